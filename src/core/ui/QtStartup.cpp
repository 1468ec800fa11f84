/*
 * Runs the Qt side of start-up: a frameless banner centred on the primary screen, the main window,
 * and the modal first-run dialog. The banner and main window are owned here and live until reset
 * or destruction. showFirstRun gives the dialog the main window as owner, so it belongs after
 * showMainWindow.
 */
#include "core/ui/QtStartup.h"

#include "core/ui/frmFirstRun.h"
#include "core/ui/frmStartBanner.h"

#include <QGuiApplication>
#include <QScreen>

QtStartupWindows::QtStartupWindows(AppContext &ctx, MainWindowParts parts) : m_ctx(ctx), m_parts(std::move(parts)) {}

QtStartupWindows::~QtStartupWindows() = default;

void QtStartupWindows::showBanner()
{
    m_banner = std::make_unique<frmStartBanner>(m_ctx);
    m_banner->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    m_banner->adjustSize();
    // Centring is skipped when there is no primary screen, and the banner keeps its default place.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_banner->move(screen->availableGeometry().center() - m_banner->rect().center());
    m_banner->show();
    m_banner->raise();
}

// Destroying the banner closes it.
void QtStartupWindows::hideBanner() { m_banner.reset(); }

void QtStartupWindows::showMainWindow()
{
    m_main = std::make_unique<frmMain>(m_ctx, m_parts);
    m_main->load();
    m_main->show();
}

void QtStartupWindows::showFirstRun()
{
    // The dialog blocks in exec() until closed, and is destroyed on return.
    frmFirstRun screen(m_ctx, m_main.get());
    screen.exec();
}
