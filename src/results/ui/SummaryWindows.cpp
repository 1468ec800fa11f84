/*
 * Wires the summary results explorer into the program. It installs a factory for the main window's
 * parts, the Summary Runs command hook, and a link in the openWindow hook chain. The hook also
 * adds the new explorer to the main window as a child.
 */
#include "results/ui/SummaryWindows.h"

#include "core/AppContext.h"
#include "core/ui/frmMain.h"
#include "results/ui/frmKm60SummaryData.h"

namespace {

const QString kClassName = QStringLiteral("frmKm60SummaryData");

// Null when no window is loaded under that name or it is not an frmMain.
frmMain *mainWindow(AppContext &ctx) { return dynamic_cast<frmMain *>(ctx.windows.loaded(QStringLiteral("frmMain"))); }

} // namespace

void installSummaryWindows(AppContext &ctx, MainWindowParts &parts)
{
    parts.windows[kClassName] = [](AppContext &c, QWidget *owner) -> QWidget * {
        (void)owner; // a child window: the main window's area takes it
        return new frmKm60SummaryData(c);
    };
    // The command clicks the main window's own menu item so it takes the same path as the menu.
    // Without a main window it does nothing.
    ctx.hooks.mnuKm60Runs_Click = [](AppContext &c) {
        if (frmMain *main = mainWindow(c))
            main->click(QStringLiteral("mnuKm60Runs"));
    };
    // The earlier openWindow hook is kept so other classes still go to it.
    auto before = ctx.hooks.openWindow;
    ctx.hooks.openWindow = [before](AppContext &c, const QString &className, int32_t slot) -> ManagedWindow * {
        if (className == kClassName) {
            frmMain *main = mainWindow(c);
            if (!main)
                return nullptr;
            auto *explorer = new frmKm60SummaryData(c);
            main->addChild(explorer);
            return explorer;
        }
        return before ? before(c, className, slot) : nullptr;
    };
}
