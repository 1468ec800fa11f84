/*
 * Turns a graph window's Setup controls into axis ranges and plot points. CalcMinMaxs fills each
 * series' titles and axis ends, rounding the data's or the typed extremes through axisRange.
 * LoadDataArray then reads those ends back to decide which rows pass, so a series' axes must be
 * computed before its points are loaded. Both find a series' run through takeRun, which writes the
 * run used back into the run box, and pointsLimit caps how many points a series may hold. Rows are
 * thinned either by a pass test or by a fixed stride, and track-marker crossings are gathered per
 * series, ending in a sentinel.
 */
#include "graphs/GraphData.h"

#include "common/MathRoutines.h"
#include "common/Numeric.h"
#include "core/AppContext.h"

#include <cmath>
#include <utility>

namespace graphs {

namespace {

// One axis from the run's samples or the typed limits.
AxisEnds axisFromLimits(const float *column, Rows rows, bool minTyped, const QString &minText, bool maxTyped,
                        const QString &maxText)
{
    // Untyped ends come from the run's own samples; a typed end replaces its extreme even when it
    // lies inside the data.
    const auto [lo, hi] = extremes(column, rows);
    const float min = minTyped ? static_cast<float>(numberIn(minText)) : lo;
    const float max = maxTyped ? static_cast<float>(numberIn(maxText)) : hi;
    return axisRange(min, max, minTyped, maxTyped);
}

// The run of series i, written back into its run box.
int32_t takeRun(const AppContext &ctx, GraphSettings &settings, int i)
{
    // Writing the resolved number back makes the box show the run that was used, not the text that
    // was typed.
    const int32_t run = seriesRun(ctx, settings.Series[i].AxisRun);
    settings.setAxisRun(i, QString::number(run));
    return run;
}

QString channelName(const AppContext &ctx, const QString &name) { return ctx.vars.entry(ctx.vars.FindVar(name)).Name; }

} // namespace

AxisEnds axisRange(float min, float max, bool minTyped, bool maxTyped)
{
    // A zero span is widened by one unit on each side so the decade search has a span to scale;
    // reversed ends are swapped rather than rejected.
    if (min == max) {
        min = min - 1;
        max = max + 1;
    } else if (min > max) {
        std::swap(min, max);
    }
    float range = max - min;
    // Finds the smallest power of ten, from 10^-6 up, that makes the span at least 1. Example: min
    // 3 and max 40 give range 37, the loop stops at e = -1 (3.7), 4.2 rounds to 4, which is even,
    // so the range becomes 40.
    int32_t e = -6;
    while (std::pow(10.0, e) * range < 1)
        ++e;
    const float scale = static_cast<float>(std::pow(10.0, e));
    double r = kv::RoundHalfEven(static_cast<double>(range * scale) + 0.5);
    // An odd count is raised by one, e.g. a scaled 4.6 rounds to 5 and becomes 6.
    if (std::fmod(r, 2.0) != 0)
        r += 1;
    range = static_cast<float>(r) / scale;
    float centre = (max + min) / 2;
    const float step = range / 10;
    // In the 3..40 example the centre 21.5 over step 4 rounds to 5, giving 20, so with neither end
    // typed the axis becomes 0..40.
    centre = static_cast<float>(kv::RoundHalfEven(centre / step)) * step;

    // An untyped low end hangs the span below a typed or zero high end, and vice versa; when both
    // ends are typed they come back as given, unrounded.
    if (!minTyped && (maxTyped || max == 0))
        return {max - range, max};
    if (!maxTyped && (minTyped || min == 0))
        return {min, min + range};
    if (!minTyped && !maxTyped)
        return {centre - range / 2, centre + range / 2};
    return {min, max};
}

void CalcMinMaxs(const AppContext &ctx, GraphSettings &settings, int i, XYAxisSettings &axis)
{
    const SeriesSettings &s = settings.Series[i];
    axis.YTitle = channelName(ctx, s.SelYAxis.text());
    axis.ColourIndex = i;
    const int32_t run = takeRun(ctx, settings, i);
    const Rows rows = rowsOf(ctx, run);

    const AxisEnds y = axisFromLimits(columnOf(ctx, s.SelYAxis.text()), rows, s.AutoMinY, s.MinYAxis, s.AutoMaxY,
                                      s.MaxYAxis);
    axis.YMin = y.low;
    axis.YMax = y.high;

    // With no custom title, the X title joins the X channel's name and the run's name with a
    // comma.
    axis.XTitle = s.AxisTitle.isEmpty() ? channelName(ctx, s.SelXAxis.text()) + QStringLiteral(", ") + ctx.store.run(run).Name
                                        : s.AxisTitle;
    const AxisEnds x = axisFromLimits(columnOf(ctx, s.SelXAxis.text()), rows, s.AutoMinX, s.MinXAxis, s.AutoMaxX,
                                      s.MaxXAxis);
    axis.XMin = x.low;
    axis.XMax = x.high;
}

int32_t pointsLimit(const AppContext &ctx, const GraphSettings &settings)
{
    const int32_t lastRow = ctx.store.RunData.lastRow();
    // Without fast plotting the cap is the store's last row; with it, the typed count is clipped
    // to that range and rounded.
    if (!settings.FastPlot)
        return lastRow;
    const float typed = static_cast<float>(numberIn(settings.MaximumPoints));
    return static_cast<int32_t>(kv::RoundHalfEven(kv::FindClip(50, typed, static_cast<float>(lastRow))));
}

namespace {

// The rows of one series and the test a row must pass to be plotted.
struct SeriesRows {
    const float *x;
    const float *y;
    const float *condition;
    float xMin, xMax, yMin, yMax, low, high;

    bool passes(int32_t r) const
    {
        // Every bound is strict, so a sample lying exactly on an axis end is left out; with the
        // condition off, the ±1E10 bounds admit any condition value between them.
        return xMin < x[r] && x[r] < xMax && yMin < y[r] && y[r] < yMax && low < condition[r] && condition[r] < high;
    }
};

// One point per `step` passing rows; a stretch with a failing row is marked
// by a break point. Each point is the row where the previous group ended,
// so a point may itself be a failing row. Never more than `limit` points.
void loadFiltered(const SeriesRows &s, Rows rows, int32_t limit, std::vector<PlotPoint> &out)
{
    int64_t count = 0;
    for (int32_t r = rows.first; r <= rows.last; ++r)
        count += s.passes(r);
    // The stride grows once the passing rows reach the cap: 2500 passing rows with a limit of 1000
    // give int(3.5) = 3.
    const int64_t step = count >= limit ? static_cast<int64_t>(kv::Int(static_cast<double>(count) / limit + 1)) : 1;
    out.reserve(static_cast<size_t>(std::min<int64_t>(limit, count / step + 2)));
    int32_t row = rows.first;
    bool breakPending = false;
    // The first point is taken at rows.first whether it passes or not, and the row at rows.last is
    // never emitted.
    while (row < rows.last && static_cast<int32_t>(out.size()) < limit) {
        // A group that met a failing row is followed by a break point at the next group's first
        // row, in place of that row's sample.
        if (breakPending) {
            out.push_back({kBreakValue, kBreakValue, row});
            breakPending = false;
        } else {
            out.push_back({s.x[row], s.y[row], row});
        }
        int64_t k = 1;
        // Runs until step passing rows have been seen (k starts at 1); failing rows inside a group
        // only set the break flag.
        while (k <= step && row < rows.last) {
            if (s.passes(row))
                ++k;
            else
                breakPending = true;
            ++row;
        }
    }
}

// Every step-th row after the run's first.
void loadEveryStep(const SeriesRows &s, Rows rows, int32_t limit, std::vector<PlotPoint> &out)
{
    const int64_t length = int64_t(rows.last) - rows.first + 1;
    const int64_t step = length > limit ? static_cast<int64_t>(kv::Int(static_cast<double>(length) / limit + 1)) : 1;
    // Example: 2500 rows with a limit of 1000 give step 3 and counted = round(833.3 - 1) = 832,
    // while (length - 1) / step = 833 keeps the last index inside the run, so rows first+3 to
    // first+2496 are taken.
    const double counted = kv::RoundHalfEven(static_cast<double>(length) / static_cast<double>(step) - 1);
    const int64_t n = std::max<int64_t>(0, std::min<int64_t>(static_cast<int64_t>(counted), (length - 1) / step));
    out.resize(static_cast<size_t>(n));
    for (int64_t k = 1; k <= n; ++k) {
        const int32_t row = static_cast<int32_t>(rows.first + k * step);
        out[static_cast<size_t>(k - 1)] = {s.x[row], s.y[row], row};
    }
}

void loadMarkers(const AppContext &ctx, int32_t run, const float *x, const float *y, std::vector<MarkerPoint> &out)
{
    const int32_t lastRow = ctx.store.RunData.lastRow();
    // Marker slots 1 to 100 are scanned and slot 0 is not; the kMaxMarkerPoints cap counts the
    // points of all markers together.
    for (int m = 1; m <= 100 && static_cast<int32_t>(out.size()) < kMaxMarkerPoints; ++m) {
        const TrackMarker &marker = ctx.store.TrackMarkers[static_cast<size_t>(m)];
        const auto &lists = marker.Crossings;
        // Crossing lists are indexed from lowerBound, so the run and each sample number are
        // shifted before the bounds checks; a marker with no name, or with no list for this run,
        // is skipped.
        const int64_t at = int64_t(run) - lists.lowerBound;
        if (marker.Name.isEmpty() || at < 0 || at >= static_cast<int64_t>(lists.items.size()))
            continue;
        const TrackMarkerCrossing &c = lists.items[static_cast<size_t>(at)];
        for (int32_t k = 1; k <= c.Count && static_cast<int32_t>(out.size()) < kMaxMarkerPoints; ++k) {
            const int64_t i = int64_t(k) - c.Samples.lowerBound;
            if (i < 0 || i >= static_cast<int64_t>(c.Samples.items.size()))
                break;
            const int32_t row = c.Samples.items[static_cast<size_t>(i)];
            if (row >= 0 && row <= lastRow)
                out.push_back({x[row], y[row]});
        }
    }
    // The kMarkerEnd pair ends the list for DrawData; a full list gets no sentinel.
    if (static_cast<int32_t>(out.size()) < kMaxMarkerPoints)
        out.push_back({kMarkerEnd, kMarkerEnd});
}

} // namespace

void LoadDataArray(const AppContext &ctx, GraphSettings &settings, std::array<XYAxisSettings, kSeries> &axes,
                   PlotData &data)
{
    const int32_t limit = pointsLimit(ctx, settings);
    for (int i = 0; i < kSeries; ++i) {
        data.PlotPoints[i].clear();
        data.MarkerData[i].clear();
    }
    // A cap of zero or less gives every series, active or not, one default point and NumPoints 1.
    if (limit <= 0) {
        // Nothing to load: one zero point and no crossings for every series.
        for (int i = 0; i < kSeries; ++i) {
            data.PlotPoints[i].assign(1, PlotPoint{});
            data.MarkerData[i].push_back({kMarkerEnd, kMarkerEnd});
            axes[i].NumPoints = 1;
        }
        return;
    }
    for (int i = 0; i < kSeries; ++i) {
        const SeriesSettings &s = settings.Series[i];
        // An inactive series keeps its cleared vectors, with no points and no marker sentinel.
        if (!s.ActivateYAxis) {
            axes[i].NumPoints = 0;
            continue;
        }
        const int32_t run = takeRun(ctx, settings, i);
        const Rows rows = rowsOf(ctx, run);
        // The pass test reads the axis ends already in axes, so CalcMinMaxs must have run for this
        // series first.
        const XYAxisSettings &a = axes[i];
        // The condition bounds apply only when both DisplayIf and LimitVariables are on, yet
        // DisplayIf alone already selects filtered loading below.
        const bool condition = s.DisplayIf && settings.LimitVariables;
        const SeriesRows series{columnOf(ctx, s.SelXAxis.text()),
                                columnOf(ctx, s.SelYAxis.text()),
                                columnOf(ctx, s.LimitVar.text()),
                                a.XMin,
                                a.XMax,
                                a.YMin,
                                a.YMax,
                                condition ? static_cast<float>(numberIn(s.LimitVarMin)) : -1E10f,
                                condition ? static_cast<float>(numberIn(s.LimitVarMax)) : 1E10f};
        std::vector<PlotPoint> &points = data.PlotPoints[i];
        // An empty row range leaves no points, but the marker crossings are still loaded.
        if (!rows.empty()) {
            if (s.AutoMinX || s.AutoMaxX || s.AutoMinY || s.AutoMaxY || s.DisplayIf)
                loadFiltered(series, rows, limit, points);
            else
                loadEveryStep(series, rows, limit, points);
        }
        axes[i].NumPoints = static_cast<int32_t>(points.size());
        loadMarkers(ctx, run, series.x, series.y, data.MarkerData[i]);
    }
}

} // namespace graphs
