#pragma once

class AppContext;
struct MainWindowParts;

// The performance table window for the main window (Results > Performance
// Calculations opens it, or brings it forward when open).
void addPerformanceTableWindow(MainWindowParts &parts);

// Lets an analysis file being loaded reopen the performance table in the
// main window's area: the window is loaded and shown before the loader puts
// the file's values into it. Other classes go to the hook installed before.
void installPerformanceTableHooks(AppContext &ctx);
