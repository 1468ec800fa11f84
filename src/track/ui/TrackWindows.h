#pragma once

class AppContext;
struct MainWindowParts;

// The track subsystem's windows, by class name, for the main window and for
// the windows that open them (the track map opens frmAddTrackMarker).
void addTrackWindows(MainWindowParts &parts);

// Lets an analysis file being loaded reopen the measurement table in the
// main window's area, keeping the marked cells the file holds. Other classes
// go to the hook installed before.
void installTrackWindowHooks(AppContext &ctx);
