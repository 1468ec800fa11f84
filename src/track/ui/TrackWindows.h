#pragma once

struct MainWindowParts;

// The track subsystem's windows, by class name, for the main window and for
// the windows that open them (the track map opens frmAddTrackMarker).
void addTrackWindows(MainWindowParts &parts);
