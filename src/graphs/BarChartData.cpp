/*
 * Builds a bar chart's frequency table from the run data. CalcFrequency picks the bin range and
 * splits it into n equal bins. For each series that counts, it walks the rows of that series' run,
 * drops rows failing the constraint, and tallies each value into the bin that BinLocator finds.
 * Counts become percentages when asked, and the largest value becomes the top of the chart's
 * scale. The whole calculation runs inside trapErrors under a please-wait scope.
 */
#include "graphs/BarChartData.h"

#include "common/Numeric.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "runfiles/FileOpSupport.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace graphs {

// Examples: "12.7" gives 12, "0.5" gives 1, and "100" or "250" give kMaxBins, because the whole
// part must lie between 1 and 99 to be taken as it is.
int32_t binCountOf(const QString &text)
{
    const double b = numberIn(text);
    const double whole = kv::Int(b);
    if (whole >= 1 && whole <= 99)
        return static_cast<int32_t>(whole);
    return b < 1 ? 1 : kMaxBins;
}

BinLocator::BinLocator(const std::vector<float> &edges)
    : m_edges(edges.data()), m_bins(static_cast<int32_t>(edges.size()) - 1), m_low(edges.front()),
      m_high(edges.back()), m_ascending(std::is_sorted(edges.begin(), edges.end()))
{
    // Edges 0 to 10 with 5 bins give 0.5 bins per unit. m_edges points into the vector's storage,
    // so that vector must outlive the locator and must not be resized while the locator is in use.
    m_perUnit = m_bins / (static_cast<double>(m_high) - m_low);
}

// Edges that fall somewhere (a range typed upside down): the first bin whose
// edges hold the value, tried one by one.
int32_t BinLocator::firstHolding(float v) const
{
    // A plain scan from bin 0 upward, so a value on an inner edge goes to the lower bin.
    for (int32_t k = 0; k < m_bins; ++k)
        if (m_edges[k] <= v && v <= m_edges[k + 1])
            return k;
    return -1;
}

namespace {

// The bin range: typed, or the extremes of the display column over every row
// in memory (the start values when no row holds a smaller or larger one).
std::pair<float, float> binRange(const AppContext &ctx, const BarChartSettings &s, const float *display)
{
    // The extremes are scanned only when at least one bound is not typed; AutoMin and AutoMax set
    // mean that the typed text is used.
    std::pair<float, float> data{1E20f, -1E20f};
    if (!s.AutoMin || !s.AutoMax)
        data = extremes(display, Rows{1, ctx.store.RunData.lastRow()});
    float min = s.AutoMin ? static_cast<float>(numberIn(s.DispVarMin)) : data.first;
    float max = s.AutoMax ? static_cast<float>(numberIn(s.DispVarMax)) : data.second;
    // Equal ends would make zero-width bins, so they are widened: 5 to 5 becomes 4 to 6.
    if (min == max) {
        min -= 1;
        max += 1;
    }
    return {min, max};
}

// The samples of rows that bins hold, per bin; with a constraint only rows
// whose constraint value lies strictly between low and high.
void countRows(const float *display, const float *constraint, float low, float high, Rows rows,
               const BinLocator &bin, std::vector<int64_t> &counts)
{
    // Rows first to last are both included and index the columns directly. A constraint value
    // equal to low or high fails the strict test, and so does a NaN, since every comparison with
    // it is false.
    if (constraint) {
        for (int32_t r = rows.first; r <= rows.last; ++r) {
            const float c = constraint[r];
            if (!(low < c && c < high))
                continue;
            // -1 means no bin holds the value, so the row is not counted.
            const int32_t k = bin(display[r]);
            if (k >= 0)
                ++counts[static_cast<size_t>(k)];
        }
    } else {
        for (int32_t r = rows.first; r <= rows.last; ++r) {
            const int32_t k = bin(display[r]);
            if (k >= 0)
                ++counts[static_cast<size_t>(k)];
        }
    }
}

} // namespace

void CalcFrequency(const AppContext &ctx, BarChartSettings &settings, BarChartData &data)
{
    trapErrors(ctx, "CalcFrequency", [&] {
        const PleaseWaitScope wait(ctx, QStringLiteral("Calculating Bar Chart Frequencies"));
        const float *display = columnOf(ctx, settings.DisplayVar.text());
        data.DisplayVarName = settings.DisplayVar.text();
        const float *constraint = columnOf(ctx, settings.ConstrainVar.text());

        // The range comes first, then each edge is computed from min in double precision, so
        // rounding does not build up: 0 to 10 in 4 bins gives 0, 2.5, 5, 7.5 and 10.
        std::tie(data.DisplayMin, data.DisplayMax) = binRange(ctx, settings, display);
        const int32_t n = binCountOf(settings.BinCount);
        data.BinEdges.assign(static_cast<size_t>(n) + 1, 0.0f);
        const double min = data.DisplayMin;
        const double width = (static_cast<double>(data.DisplayMax) - min) / n;
        for (int32_t k = 0; k <= n; ++k)
            data.BinEdges[static_cast<size_t>(k)] = static_cast<float>(min + width * k);
        // Every series, counted or not, gets n zeros, so the drawing finds each one sized to the
        // current bins.
        for (std::vector<float> &series : data.BinCounts)
            series.assign(static_cast<size_t>(n), 0.0f);

        // Several series only under a constraint; without one, series 0 alone.
        std::array<bool, kSeries> counted{};
        // Series 0 counts unless a constraint and several bars are both on and its box is
        // unticked; the other series count only in that mode and only when ticked. With a
        // constraint but no MultiBar, series 0 alone counts, ticked or not.
        for (int s = 0; s < kSeries; ++s)
            counted[s] = s == 0 ? !(settings.Constrain && settings.MultiBar) || settings.Series[0].AxisEnabled
                                : settings.Constrain && settings.MultiBar && settings.Series[s].AxisEnabled;

        const BinLocator bin(data.BinEdges);
        std::vector<int64_t> counts;
        for (int s = 0; s < kSeries; ++s) {
            if (!counted[s])
                continue;
            // Clamped to 1 through NumRuns: "7" with 3 runs in memory becomes 3, and the clamped
            // text is written back, which runs the run handler when it differs.
            double run = kv::Int(numberIn(settings.Series[s].AxisRun));
            if (run < 1)
                run = 1;
            if (run > ctx.store.NumRuns)
                run = ctx.store.NumRuns;
            const auto r = static_cast<int32_t>(run);
            settings.setAxisRun(s, QString::number(r));

            const BarSeriesSettings &x = settings.Series[s];
            counts.assign(static_cast<size_t>(n), 0);
            // A constraint column is passed only under Constrain; its limits are this series'
            // typed ones.
            countRows(display, settings.Constrain ? constraint : nullptr, static_cast<float>(numberIn(x.ConstrainMin)),
                      static_cast<float>(numberIn(x.ConstrainMax)), rowsOf(ctx, r), bin, counts);

            int64_t total = 0;
            for (int64_t c : counts)
                total += c;
            // An empty series stays at zero.
            const bool percent = settings.PercentFreq && total > 0;
            std::vector<float> &out = data.BinCounts[s];
            for (int32_t k = 0; k < n; ++k) {
                const auto c = static_cast<double>(counts[static_cast<size_t>(k)]);
                // 3 of 12 counted samples gives 25.
                out[static_cast<size_t>(k)] = static_cast<float>(percent ? c / static_cast<double>(total) * 100 : c);
            }
        }

        // A top below 1, from all-zero counts or percentages all under 1, becomes 1, so the scale
        // never has a top of 0 after a calculation.
        float largest = -1;
        for (const std::vector<float> &series : data.BinCounts)
            for (float v : series)
                largest = std::max(largest, v);
        data.MaxFrequency = largest < 1 ? 1 : largest;
    });
}

} // namespace graphs
