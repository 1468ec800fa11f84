/*
 * Rebuilds what is derived from the run store after it changes. CheckInternalDataStillValid guards
 * against re-entry and repeats refreshOnce. refreshOnce bumps DataGeneration, recounts every
 * marker's crossings through CheckAllTrackMarkers, RunCrossings, FindMarkerCrossings and
 * MarkerLine, recomputes the time slip through an optional hook, and then refreshes the open
 * windows in a fixed order. Each of these steps runs inside trapErrors, so an error in one step or
 * window is caught there and the following ones still run. Crossings are stored per run, with
 * index 0 left empty, in each marker's Crossings lists.
 */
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

// The marker crossings and the time slip are updated before any window refreshes, so the windows
// read fresh values.
void refreshOnce(AppContext &ctx)
{
    WindowRegistry &w = ctx.windows;
    ShowPleaseWait(ctx, QStringLiteral("Check Internal Data"));
    // Windows that keep something derived from the rows rebuild it when
    // this count has moved since they built it.
    ++ctx.store.DataGeneration;
    CheckAllTrackMarkers(ctx);
    // The time slip hook is optional; when it is not set, the step is skipped.
    if (ctx.hooks.RecalcTimeSlip)
        trapErrors(ctx, "RecalcTimeSlip", [&] { ctx.hooks.RecalcTimeSlip(ctx); });
    for (ManagedWindow *g : w.GraphWindows.inUse())
        refreshWindow(ctx, g);
    refreshWindow(ctx, w.loaded(QStringLiteral("frmTrackMap")));
    // The dashboards read the track map's channel choices and slots.
    for (const DashSlot &d : w.DashWindows)
        if (d.Open)
            refreshWindow(ctx, d.Form);
    for (ManagedWindow *b : w.BarChartWindows.inUse())
        refreshWindow(ctx, b);
    for (const char *name : {"frmTrackMeasurements", "frmMiniMap", "frmValueTable", "frmPerformanceTable",
                             "frmKm60SummaryData", "FrmLapAndSectorTimes"})
        refreshWindow(ctx, w.loaded(QString::fromLatin1(name)));
    HidePleaseWait(ctx);
}

} // namespace

MarkerLine::MarkerLine(double x1, double y1, double x2, double y2) : X1(x1), Y1(y1), X2(x2), Y2(y2)
{
    // A vertical line gets slope 1e9 instead of a division by zero. For example, (0,0)-(2,4) gives
    // a1 = 2 and b1 = 0.
    a1 = X1 == X2 ? 1e9 : (Y1 - Y2) / (X1 - X2);
    b1 = Y1 - a1 * X1;
    // Each bounding range is widened by 0.0001 so that an end point lying exactly on the box's
    // edge still passes the quick rejection.
    minX = std::min(X1, X2) - 0.0001;
    maxX = std::max(X1, X2) + 0.0001;
    minY = std::min(Y1, Y2) - 0.0001;
    maxY = std::max(Y1, Y2) + 0.0001;
}

MarkerLine::MarkerLine(const TrackMarker &m) : MarkerLine(m.X1, m.Y1, m.X2, m.Y2) {}

bool MarkerLine::crossedBy(double xa, double ya, double xb, double yb) const
{
    // Quick rejection: the segment lies wholly beside the marker's box.
    if (std::max(xa, xb) < minX || std::min(xa, xb) > maxX || std::max(ya, yb) < minY || std::min(ya, yb) > maxY)
        return false;
    // The ranges overlap when either segment has an end, or an end coordinate, inside the other's
    // range on that axis.
    const bool xOverlap = kv::IsBetween(xa, xb, X1) || kv::IsBetween(xa, xb, X2) || kv::IsBetween(X1, X2, xa) ||
                          kv::IsBetween(X1, X2, xb);
    const bool yOverlap = kv::IsBetween(ya, yb, Y1) || kv::IsBetween(ya, yb, Y2) || kv::IsBetween(Y1, Y2, ya) ||
                          kv::IsBetween(Y1, Y2, yb);
    if (!xOverlap || !yOverlap)
        return false;
    // A vertical segment gets the same 1e9 slope as a vertical marker.
    const double a2 = xa == xb ? 1e9 : (ya - yb) / (xa - xb);
    const double b2 = ya - a2 * xa;
    // Equal slopes put the intersection at x = 1e9, outside both ranges, so parallel lines never
    // cross. With the marker (0,0)-(2,4) and the segment (0,2)-(2,0), a2 = -1 and b2 = 2, so x =
    // 2/3 and y = 4/3, which lies inside both and counts as a crossing.
    const double x = a1 == a2 ? 1e9 : (b2 - b1) / (a1 - a2);
    const double y = a2 * x + b2;
    return kv::IsBetween(xa, xb, x) && kv::IsBetween(X1, X2, x) && kv::IsBetween(ya, yb, y) &&
           kv::IsBetween(Y1, Y2, y);
}

void FindMarkerCrossings(const MarkerLine &line, const float *x, const float *y, int32_t first, int32_t end,
                         std::vector<int32_t> &rows, size_t limit)
{
    // The limit is checked before each segment, and x[i + 1] is read, so rows up to end must
    // exist.
    for (int32_t i = std::max(first, 1); i < end && rows.size() < limit; ++i) {
        if (line.crossedBy(x[i], y[i], x[i + 1], y[i + 1])) {
            rows.push_back(i);
            // Together with the loop's ++i, the next segment tested after a crossing at i is i +
            // 101.
            i += 100;
        }
    }
}

std::vector<std::vector<int32_t>> RunCrossings(const AppContext &ctx, const MarkerLine &line, size_t limit)
{
    const RunStore &s = ctx.store;
    const SampleMatrix &m = s.RunData;
    const float *px = m.column(ctx.vars.column(ch::PositionX));
    const float *py = m.column(ctx.vars.column(ch::PositionY));
    // Sized NumRuns + 1 so runs can be indexed by their number; a negative NumRuns gives a single
    // empty entry.
    std::vector<std::vector<int32_t>> found(static_cast<size_t>(std::max(s.NumRuns, 0)) + 1);
    std::vector<int32_t> rows;
    for (int32_t r = 1; r <= s.NumRuns; ++r) {
        // Each run is scanned on its own, so no segment joins two runs, and
        // the 100-row skip after a crossing restarts at every run's start.
        const RunRecord &run = s.run(r);
        rows.clear();
        // End is clamped to the matrix's last row so the read of row i + 1 stays inside the
        // matrix.
        FindMarkerCrossings(line, px, py, run.RunStart, std::min(run.RunEnd, m.lastRow()), rows, limit);
        // rows never holds more than limit entries, so this subtraction cannot wrap below zero;
        // the default limit is the largest size_t.
        limit -= rows.size();
        found[static_cast<size_t>(r)] = rows;
        if (limit == 0)
            break;
    }
    return found;
}

void StoreMarkerCrossings(TrackMarker &marker, const std::vector<std::vector<int32_t>> &found)
{
    auto &lists = marker.Crossings;
    lists.hasStorage = true;
    lists.lowerBound = 0;
    // The lists only grow: entries beyond found's size keep what they held before.
    if (lists.items.size() < found.size())
        lists.items.resize(found.size());
    for (size_t r = 1; r < found.size(); ++r) {
        TrackMarkerCrossing &c = lists.items[r];
        const auto &rows = found[r];
        c.Count = static_cast<int32_t>(rows.size());
        c.Samples.hasStorage = true;
        c.Samples.lowerBound = 0;
        // Samples holds Count + 1 entries, with entry 0 set to 0 and the crossing rows at
        // 1..Count. For example, rows {120, 450} become {0, 120, 450} with Count 2.
        c.Samples.items.assign(rows.size() + 1, 0);
        std::copy(rows.begin(), rows.end(), c.Samples.items.begin() + 1);
    }
}

void CheckAllTrackMarkers(AppContext &ctx)
{
    trapErrors(ctx, "CheckAllTrackMarkers", [&] {
        RunStore &s = ctx.store;
        // With either position switched off there is no path to cross: the
        // markers stay, with empty crossing lists, until the positions are
        // back. Scanning the shared no-data column instead would find nothing
        // and delete every marker, hand-placed ones included.
        const bool path = ctx.vars.active(ch::PositionX) && ctx.vars.active(ch::PositionY);
        // Built once for all markers, with one empty list per run.
        const std::vector<std::vector<int32_t>> noCrossings(static_cast<size_t>(std::max(s.NumRuns, 0)) + 1);
        bool first = true;
        // Markers occupy slots 1..100, so TrackMarkers needs at least 101 entries; an empty name
        // marks a free slot.
        for (int mi = 1; mi <= 100; ++mi) {
            TrackMarker &marker = s.TrackMarkers[static_cast<size_t>(mi)];
            if (marker.Name.isEmpty())
                continue;
            const auto found = path ? RunCrossings(ctx, MarkerLine(marker)) : noCrossings;
            const bool any = std::any_of(found.begin(), found.end(), [](const auto &rows) { return !rows.empty(); });
            // The please-wait notice is hidden once, when the first named marker is reached.
            if (first) {
                HidePleaseWait(ctx);
                first = false;
            }
            // Only when a path exists does crossing nothing delete the marker; clearing its name
            // frees the slot.
            if (!any && path) {
                marker.Name.clear();
                continue;
            }
            // Writes one debug line per run and does nothing else.
            for (int32_t r = 1; r <= s.NumRuns; ++r)
                ctx.DebugLog(QStringLiteral("resetting node cross count while checking all track markers after processing"));
            StoreMarkerCrossings(marker, found);
        }
    });
}

void CheckInternalDataStillValid(AppContext &ctx)
{
    auto &guard = ctx.refreshState;
    // A nested call only flags another pass and returns; the pass already running repeats after it
    // finishes.
    if (guard.running) {
        guard.again = true;
        return;
    }
    // The destructor clears running even when an exception leaves this function, so later calls
    // are not blocked.
    struct Running {
        AppContext::RefreshState &g;
        ~Running() { g.running = false; }
    } running{guard};
    guard.running = true;
    // Any number of requests made during one pass lead to exactly one more pass.
    do {
        guard.again = false;
        trapErrors(ctx, "CheckInternalDataStillValid", [&] { refreshOnce(ctx); });
    } while (guard.again);
}
