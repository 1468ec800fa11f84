/*
 * Registers the XY graph and bar chart window classes in two ways. A factory in parts.windows
 * makes a new window from the menus. A link in the chain of ctx.hooks.openWindow makes a window in
 * a given slot. Each link wraps the hook that was installed before it, so names it does not own
 * pass down the chain.
 */
#include "graphs/ui/GraphWindows.h"

#include "core/AppContext.h"
#include "core/ui/frmMain.h"
#include "graphs/ui/frmGraphXY.h"
#include "graphs/ui/frmHistoGraph.h"

namespace {

template <class Window>
void addNumberedWindow(AppContext &ctx, MainWindowParts &parts, const QString &className)
{
    // The opener has just taken the slot and named it in NewWindowIndex.
    parts.windows[className] = [](AppContext &ctx, QWidget *owner) -> QWidget * {
        // The factory reads the slot from NewWindowIndex rather than taking it as an argument.
        return new Window(ctx, ctx.windows.NewWindowIndex, owner);
    };
    // The current hook is copied before it is replaced, so earlier openers stay reachable. A name
    // that no link owns ends at nullptr.
    auto previous = ctx.hooks.openWindow;
    ctx.hooks.openWindow = [previous, className](AppContext &ctx, const QString &name,
                                                 int32_t slot) -> ManagedWindow * {
        if (name != className)
            return previous ? previous(ctx, name, slot) : nullptr;
        auto *main = dynamic_cast<frmMain *>(ctx.windows.loaded(QStringLiteral("frmMain")));
        // Without a loaded main window, nothing is made.
        if (!main)
            return nullptr;
        auto *window = new Window(ctx, slot, main);
        main->addChild(window);
        return window;
    };
}

} // namespace

void installGraphWindows(AppContext &ctx, MainWindowParts &parts)
{
    addNumberedWindow<frmGraphXY>(ctx, parts, QStringLiteral("frmGraphXY"));
    addNumberedWindow<frmHistoGraph>(ctx, parts, QStringLiteral("frmHistoGraph"));
}
