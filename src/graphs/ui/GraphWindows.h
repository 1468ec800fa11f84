#pragma once

struct MainWindowParts;
class AppContext;

// Makes the XY graph window known to the program: its menu item (a new
// window in the next free slot of the graph list) and the analysis-file
// loader's opener (a window in the slot the file gives). An opener already
// installed keeps serving the other window classes.
void installGraphWindows(AppContext &ctx, MainWindowParts &parts);
