#pragma once

#include <QString>

class AppContext;

// The windows the start-up sequence shows, implemented by the Qt layer and
// by fakes in tests.
class StartupWindows {
public:
    virtual ~StartupWindows() = default;
    // frmStartBanner, shown without blocking and without its Close button.
    virtual void showBanner() = 0;
    // Hides and unloads the banner.
    virtual void hideBanner() = 0;
    // Loads frmMain (its load runs MDIForm_Load) and shows it without blocking.
    virtual void showMainWindow() = 0;
    // frmFirstRun, shown modally over the main window; returns once it is closed.
    virtual void showFirstRun() = 0;
};

// The start-up sequence of Analysis. Returns true when the main window is up
// and the program is to run on its events; false when a start-up check ended
// the program without a window.
bool Main(AppContext &ctx, const QString &programFolder, const QString &commandLine, StartupWindows &windows);

// The system files: creates a missing configuration file (telling the user
// to restart), then checks the help file and that the configuration files can
// be written. False, after its message, when start-up must end.
bool CheckSystemFileAvailability(AppContext &ctx);
