/*
 * Registers the window makers for the track map, mini map and value table, and wraps the context's
 * openWindow hook. The wrapper answers only for the track map and its dashboards and passes every
 * other class name to the hook that was installed before it. The track map gets the marker-name
 * dialog's maker, which is captured once here.
 */
#include "trackview/ui/TrackMapWindows.h"

#include "core/AppContext.h"
#include "core/ui/frmMain.h"
#include "track/ui/TrackWindows.h"
#include "trackview/ui/frmMiniMap.h"
#include "trackview/ui/frmTrackMap.h"
#include "trackview/ui/frmValueTable.h"
#include "trackview/ui/frmVirtualDash.h"

void installTrackMapWindow(AppContext &ctx, MainWindowParts &parts)
{
    // The track map needs the marker-name dialog's maker. addTrackWindows is called when that
    // maker is missing, so the at() lookup below finds it.
    const QString dialog = QStringLiteral("frmAddTrackMarker");
    if (!parts.windows.count(dialog))
        addTrackWindows(parts);
    const MainWindowParts::WindowMaker markerDialog = parts.windows.at(dialog);
    const QString trackMap = QStringLiteral("frmTrackMap");
    parts.windows[trackMap] = [markerDialog](AppContext &ctx, QWidget *owner) -> QWidget * {
        return new frmTrackMap(ctx, markerDialog, owner);
    };
    // The mini map and the value table open from the Window menu (and at
    // start-up when they were open last time).
    parts.windows[QStringLiteral("frmMiniMap")] = [](AppContext &ctx, QWidget *) -> QWidget * {
        return new frmMiniMap(ctx);
    };
    parts.windows[QStringLiteral("frmValueTable")] = [](AppContext &ctx, QWidget *) -> QWidget * {
        return new frmValueTable(ctx);
    };
    const QString dashboard = QStringLiteral("frmVirtualDash");
    // Keeps the earlier hook so the other window classes are still opened through it.
    auto previous = ctx.hooks.openWindow;
    ctx.hooks.openWindow = [previous, trackMap, dashboard, markerDialog](AppContext &ctx, const QString &className,
                                                                         int32_t slot) -> ManagedWindow * {
        if (className != trackMap && className != dashboard)
            return previous ? previous(ctx, className, slot) : nullptr;
        // Only one track map exists: an already loaded one is returned instead of making a second.
        if (className == trackMap)
            if (auto *open = ctx.windows.loaded(trackMap))
                return open;
        auto *main = dynamic_cast<frmMain *>(ctx.windows.loaded(QStringLiteral("frmMain")));
        // Both windows are added as children of the main window, so nothing opens before it is
        // loaded.
        if (!main)
            return nullptr;
        // A new dashboard each time: the caller puts it in the display slot.
        QWidget *window = className == dashboard ? static_cast<QWidget *>(new frmVirtualDash(ctx))
                                                 : new frmTrackMap(ctx, markerDialog, main);
        main->addChild(window);
        // Yields nullptr if the window made is not a ManagedWindow.
        return dynamic_cast<ManagedWindow *>(window);
    };
}
