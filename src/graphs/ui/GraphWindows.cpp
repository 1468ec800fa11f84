#include "graphs/ui/GraphWindows.h"

#include "core/AppContext.h"
#include "core/ui/frmMain.h"
#include "graphs/ui/frmGraphXY.h"

void installGraphWindows(AppContext &ctx, MainWindowParts &parts)
{
    const QString graph = QStringLiteral("frmGraphXY");
    // The opener has just taken the slot and named it in NewWindowIndex.
    parts.windows[graph] = [](AppContext &ctx, QWidget *owner) -> QWidget * {
        return new frmGraphXY(ctx, ctx.windows.NewWindowIndex, owner);
    };
    auto previous = ctx.hooks.openWindow;
    ctx.hooks.openWindow = [previous, graph](AppContext &ctx, const QString &className,
                                             int32_t slot) -> ManagedWindow * {
        if (className != graph)
            return previous ? previous(ctx, className, slot) : nullptr;
        auto *main = dynamic_cast<frmMain *>(ctx.windows.loaded(QStringLiteral("frmMain")));
        if (!main)
            return nullptr;
        auto *window = new frmGraphXY(ctx, slot, main);
        main->addChild(window);
        return window;
    };
}
