/*
 * Registers the track windows' factories by class name and wraps the context's openWindow hook, so
 * frmTrackMeasurements can be reopened inside the main window. The dialog factories pass the owner
 * on. The two table factories ignore it, create their window with no parent and give it the
 * requester. The hook handles only frmTrackMeasurements and hands every other class name to the
 * hook that was installed before it.
 */
#include "track/ui/TrackWindows.h"

#include "core/AppContext.h"
#include "core/ui/frmMain.h"
#include "track/ui/FrmLapAndSectorTimes.h"
#include "track/ui/FrmLapsSectors.h"
#include "track/ui/frmAddTrackMarker.h"
#include "track/ui/frmRefLapOptions.h"
#include "track/ui/frmTrackMeasurements.h"

void addTrackWindows(MainWindowParts &parts, track::GraphRequester *requester)
{
    parts.windows[QStringLiteral("frmAddTrackMarker")] = [](AppContext &ctx, QWidget *owner) -> QWidget * {
        return new frmAddTrackMarker(ctx, owner);
    };
    parts.windows[QStringLiteral("frmTrackMeasurements")] = [requester](AppContext &ctx, QWidget *owner) -> QWidget * {
        (void)owner; // a child window: the main window's area takes it
        return new frmTrackMeasurements(ctx, nullptr, false, requester);
    };
    parts.windows[QStringLiteral("FrmLapAndSectorTimes")] = [requester](AppContext &ctx, QWidget *owner) -> QWidget * {
        (void)owner;
        return new FrmLapAndSectorTimes(ctx, nullptr, requester);
    };
    parts.windows[QStringLiteral("FrmLapsSectors")] = [](AppContext &ctx, QWidget *owner) -> QWidget * {
        return new FrmLapsSectors(ctx, owner);
    };
    parts.windows[QStringLiteral("frmRefLapOptions")] = [](AppContext &ctx, QWidget *owner) -> QWidget * {
        return new frmRefLapOptions(ctx, owner);
    };
}

void installTrackWindowHooks(AppContext &ctx, track::GraphRequester *requester)
{
    // The earlier hook is copied before it is replaced so the wrapper can still call it; each call
    // of this function adds one more layer to the chain.
    auto before = ctx.hooks.openWindow;
    ctx.hooks.openWindow = [before, requester](AppContext &c, const QString &className,
                                               int32_t slot) -> ManagedWindow * {
        if (className == QLatin1String("frmTrackMeasurements")) {
            auto *main = dynamic_cast<frmMain *>(c.windows.loaded(QStringLiteral("frmMain")));
            // Without a loaded frmMain there is no area to put the table in, so nothing opens.
            if (!main)
                return nullptr;
            auto *table = new frmTrackMeasurements(c, nullptr, true, requester);
            // The table is placed in the main window's area as a child window before it is
            // returned.
            main->addChild(table);
            return table;
        }
        // slot is passed through unchanged; with no earlier hook the class stays unopened.
        return before ? before(c, className, slot) : nullptr;
    };
}
