#pragma once

class AppContext;
struct MainWindowParts;

namespace track {
class GraphRequester;
}

// The track subsystem's windows, by class name, for the main window and for
// the windows that open them (the track map opens frmAddTrackMarker).
// requester: where the tables' Graph, Highlight and graph buttons send the
// marked cells; without one those buttons are disabled.
void addTrackWindows(MainWindowParts &parts, track::GraphRequester *requester = nullptr);

// Lets an analysis file being loaded reopen the measurement table in the
// main window's area, keeping the marked cells the file holds. Other classes
// go to the hook installed before.
void installTrackWindowHooks(AppContext &ctx, track::GraphRequester *requester = nullptr);
