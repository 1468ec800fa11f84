/*
 * Implements the start-up windows with Qt widgets. Takes the application context by reference, so
 * that context must outlive the object, and hands MainWindowParts on to the main window.
 */
#pragma once

#include "core/Startup.h"
#include "core/ui/frmMain.h"

#include <QPointer>
#include <memory>

class frmStartBanner;

// The start-up sequence's windows on the screen.
class QtStartupWindows : public StartupWindows {
public:
    QtStartupWindows(AppContext &ctx, MainWindowParts parts = {});
    ~QtStartupWindows() override;

    void showBanner() override;
    void hideBanner() override;
    void showMainWindow() override;
    void showFirstRun() override;

    frmMain *mainWindow() const { return m_main.get(); }

private:
    AppContext &m_ctx;
    MainWindowParts m_parts;
    // Both windows are empty until their show call creates them.
    std::unique_ptr<frmStartBanner> m_banner;
    std::unique_ptr<frmMain> m_main;
};
