#include "trackview/ui/TrackMapWindows.h"

#include "core/AppContext.h"
#include "core/ui/frmMain.h"
#include "track/ui/TrackWindows.h"
#include "trackview/ui/frmTrackMap.h"

void installTrackMapWindow(AppContext &ctx, MainWindowParts &parts)
{
    const QString dialog = QStringLiteral("frmAddTrackMarker");
    if (!parts.windows.count(dialog))
        addTrackWindows(parts);
    const MainWindowParts::WindowMaker markerDialog = parts.windows.at(dialog);
    const QString trackMap = QStringLiteral("frmTrackMap");
    parts.windows[trackMap] = [markerDialog](AppContext &ctx, QWidget *owner) -> QWidget * {
        return new frmTrackMap(ctx, markerDialog, owner);
    };
    auto previous = ctx.hooks.openWindow;
    ctx.hooks.openWindow = [previous, trackMap, markerDialog](AppContext &ctx, const QString &className,
                                                              int32_t slot) -> ManagedWindow * {
        if (className != trackMap)
            return previous ? previous(ctx, className, slot) : nullptr;
        if (auto *open = ctx.windows.loaded(trackMap))
            return open;
        auto *main = dynamic_cast<frmMain *>(ctx.windows.loaded(QStringLiteral("frmMain")));
        if (!main)
            return nullptr;
        auto *window = new frmTrackMap(ctx, markerDialog, main);
        main->addChild(window);
        return window;
    };
}
