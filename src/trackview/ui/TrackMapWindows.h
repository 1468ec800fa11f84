#pragma once

struct MainWindowParts;
class AppContext;

// Makes the track map window known to the program: its menu item and the
// analysis-file loader's opener, which also makes the dashboards of its
// display slots; and the mini map and the value table for the Window menu.
// The window names its markers through the marker-name dialog registered in
// the same parts (added here when missing).
// An opener already installed keeps serving the other window classes.
void installTrackMapWindow(AppContext &ctx, MainWindowParts &parts);
