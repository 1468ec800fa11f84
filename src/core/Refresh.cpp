#include "core/Refresh.h"

#include "common/MathRoutines.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"

#include <algorithm>

namespace {

void refreshWindow(AppContext &ctx, ManagedWindow *w)
{
    // A window that fails to refresh does not keep the next from refreshing.
    if (w)
        trapErrors(ctx, "CheckInternalDataStillValid", [&] { w->refresh(); });
}

void refreshOnce(AppContext &ctx)
{
    WindowRegistry &w = ctx.windows;
    ShowPleaseWait(ctx, QStringLiteral("Check Internal Data"));
    CheckAllTrackMarkers(ctx);
    if (ctx.hooks.RecalcTimeSlip)
        trapErrors(ctx, "RecalcTimeSlip", [&] { ctx.hooks.RecalcTimeSlip(ctx); });
    for (ManagedWindow *g : w.GraphWindows.inUse())
        refreshWindow(ctx, g);
    refreshWindow(ctx, w.loaded(QStringLiteral("frmTrackMap")));
    for (ManagedWindow *b : w.BarChartWindows.inUse())
        refreshWindow(ctx, b);
    for (const char *name : {"frmTrackMeasurements", "frmMiniMap", "frmValueTable", "frmPerformanceTable",
                             "frmKm60SummaryData", "FrmLapAndSectorTimes"})
        refreshWindow(ctx, w.loaded(QString::fromLatin1(name)));
    HidePleaseWait(ctx);
}

// Does the path segment (xa, ya)-(xb, yb) cross the marker line? All in
// double precision, ranges widened by the tolerant range test.
struct MarkerLine {
    double X1, Y1, X2, Y2, a1, b1, minX, maxX, minY, maxY;
    explicit MarkerLine(const TrackMarker &m)
        : X1(m.X1), Y1(m.Y1), X2(m.X2), Y2(m.Y2)
    {
        a1 = X1 == X2 ? 1e9 : (Y1 - Y2) / (X1 - X2);
        b1 = Y1 - a1 * X1;
        minX = std::min(X1, X2) - 0.0001;
        maxX = std::max(X1, X2) + 0.0001;
        minY = std::min(Y1, Y2) - 0.0001;
        maxY = std::max(Y1, Y2) + 0.0001;
    }
    bool crossedBy(double xa, double ya, double xb, double yb) const
    {
        // Quick rejection: the segment lies wholly beside the marker's box.
        if (std::max(xa, xb) < minX || std::min(xa, xb) > maxX || std::max(ya, yb) < minY || std::min(ya, yb) > maxY)
            return false;
        const bool xOverlap = kv::IsBetween(xa, xb, X1) || kv::IsBetween(xa, xb, X2) || kv::IsBetween(X1, X2, xa) ||
                              kv::IsBetween(X1, X2, xb);
        const bool yOverlap = kv::IsBetween(ya, yb, Y1) || kv::IsBetween(ya, yb, Y2) || kv::IsBetween(Y1, Y2, ya) ||
                              kv::IsBetween(Y1, Y2, yb);
        if (!xOverlap || !yOverlap)
            return false;
        const double a2 = xa == xb ? 1e9 : (ya - yb) / (xa - xb);
        const double b2 = ya - a2 * xa;
        const double x = a1 == a2 ? 1e9 : (b2 - b1) / (a1 - a2);
        const double y = a2 * x + b2;
        return kv::IsBetween(xa, xb, x) && kv::IsBetween(X1, X2, x) && kv::IsBetween(ya, yb, y) &&
               kv::IsBetween(Y1, Y2, y);
    }
};

} // namespace

void CheckAllTrackMarkers(AppContext &ctx)
{
    trapErrors(ctx, "CheckAllTrackMarkers", [&] {
        RunStore &s = ctx.store;
        const SampleMatrix &m = s.RunData;
        const float *px = m.column(ctx.vars.column(ch::PositionX));
        const float *py = m.column(ctx.vars.column(ch::PositionY));
        bool first = true;
        for (int mi = 1; mi <= 100; ++mi) {
            TrackMarker &marker = s.TrackMarkers[static_cast<size_t>(mi)];
            if (marker.Name.isEmpty())
                continue;
            const MarkerLine line(marker);
            // Crossings per run. Each run is scanned on its own, so no segment
            // joins two runs, and the 100-row skip after a crossing restarts
            // at every run's start.
            std::vector<std::vector<int32_t>> found(static_cast<size_t>(s.NumRuns) + 1);
            bool any = false;
            for (int32_t r = 1; r <= s.NumRuns; ++r) {
                const RunRecord &run = s.run(r);
                const int32_t last = std::min(run.RunEnd, m.lastRow());
                for (int32_t i = std::max(run.RunStart, 0); i < last; ++i) {
                    if (line.crossedBy(px[i], py[i], px[i + 1], py[i + 1])) {
                        found[static_cast<size_t>(r)].push_back(i);
                        any = true;
                        i += 100;
                    }
                }
            }
            if (first) {
                HidePleaseWait(ctx);
                first = false;
            }
            if (!any) {
                marker.Name.clear();
                continue;
            }
            auto &lists = marker.Crossings;
            lists.hasStorage = true;
            lists.lowerBound = 0;
            if (lists.items.size() < found.size())
                lists.items.resize(found.size());
            for (int32_t r = 1; r <= s.NumRuns; ++r) {
                ctx.DebugLog(QStringLiteral("resetting node cross count while checking all track markers after processing"));
                TrackMarkerCrossing &c = lists.items[static_cast<size_t>(r)];
                const auto &rows = found[static_cast<size_t>(r)];
                c.Count = static_cast<int32_t>(rows.size());
                c.Samples.hasStorage = true;
                c.Samples.lowerBound = 0;
                c.Samples.items.assign(rows.size() + 1, 0);
                std::copy(rows.begin(), rows.end(), c.Samples.items.begin() + 1);
            }
        }
    });
}

void CheckInternalDataStillValid(AppContext &ctx)
{
    auto &guard = ctx.refreshState;
    if (guard.running) {
        guard.again = true;
        return;
    }
    struct Running {
        AppContext::RefreshState &g;
        ~Running() { g.running = false; }
    } running{guard};
    guard.running = true;
    do {
        guard.again = false;
        trapErrors(ctx, "CheckInternalDataStillValid", [&] { refreshOnce(ctx); });
    } while (guard.again);
}
