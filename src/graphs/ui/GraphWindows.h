#pragma once

struct MainWindowParts;
class AppContext;

// Makes the XY graph and bar chart windows known to the program: their menu
// items (a new window in the next free slot of the graph or bar chart list)
// and the analysis-file loader's opener (a window in the slot the file
// gives). An opener already installed keeps serving the other window
// classes.
void installGraphWindows(AppContext &ctx, MainWindowParts &parts);
