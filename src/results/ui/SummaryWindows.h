#pragma once

class AppContext;
struct MainWindowParts;

// The summary results explorer in the program: Results > Summary Runs opens
// it (KM60 build) or brings it forward, the Summary Runs command is the one
// the summary run loader runs (hooks.mnuKm60Runs_Click), and an analysis
// file being loaded reopens it in the main window's area (other classes go
// to the openWindow hook installed before).
void installSummaryWindows(AppContext &ctx, MainWindowParts &parts);
