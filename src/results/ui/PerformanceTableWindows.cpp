/*
 * Registers the performance table window in two ways. One is a factory in the main window's parts.
 * The other is a link in the chain of openWindow hooks, which builds the window over the given
 * AppContext and adds it to the main window as a child.
 */
#include "results/ui/PerformanceTableWindows.h"

#include "core/AppContext.h"
#include "core/ui/frmMain.h"
#include "results/ui/frmPerformanceTable.h"

void addPerformanceTableWindow(MainWindowParts &parts)
{
    parts.windows[QStringLiteral("frmPerformanceTable")] = [](AppContext &ctx, QWidget *owner) -> QWidget * {
        (void)owner; // a child window: the main window's area takes it
        return new frmPerformanceTable(ctx);
    };
}

void installPerformanceTableHooks(AppContext &ctx)
{
    // The earlier openWindow hook is captured so other class names still reach it.
    auto before = ctx.hooks.openWindow;
    ctx.hooks.openWindow = [before](AppContext &c, const QString &className, int32_t slot) -> ManagedWindow * {
        if (className == QLatin1String("frmPerformanceTable")) {
            auto *main = dynamic_cast<frmMain *>(c.windows.loaded(QStringLiteral("frmMain")));
            // With no loaded main window there is no area to hold the table, so nothing is
            // created.
            if (!main)
                return nullptr;
            auto *table = new frmPerformanceTable(c);
            main->addChild(table);
            return table;
        }
        // Any other class goes to the earlier hook; with none, the answer is null.
        return before ? before(c, className, slot) : nullptr;
    };
}
