#include "track/ui/TrackWindows.h"

#include "core/ui/frmMain.h"
#include "track/ui/frmAddTrackMarker.h"

void addTrackWindows(MainWindowParts &parts)
{
    parts.windows[QStringLiteral("frmAddTrackMarker")] = [](AppContext &ctx, QWidget *owner) -> QWidget * {
        return new frmAddTrackMarker(ctx, owner);
    };
}
