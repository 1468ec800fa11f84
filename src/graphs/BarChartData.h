#pragma once

#include "graphs/BarChartSettings.h"
#include "graphs/GraphTypes.h"

#include <QString>
#include <array>
#include <vector>

class AppContext;

// How often the values of one channel fall into equal bins: the computed
// state of a bar chart window and the calculation that rebuilds it.
namespace graphs {

// Bins at the most.
constexpr int32_t kMaxBins = 100;

struct BarChartData {
    // Edges 0 to n of n bins: bin k covers BinEdges[k] to BinEdges[k + 1],
    // both included. Until the first calculation two zeros: one empty bin.
    std::vector<float> BinEdges = std::vector<float>(2, 0.0f);
    // Per series, per bin: the count, or the percentage of the series'
    // counted samples. Empty until the first calculation.
    std::array<std::vector<float>, kSeries> BinCounts;
    // The largest value of BinCounts, at least 1 after a calculation: the top
    // of the chart's scale (0 until then).
    float MaxFrequency = 0;
    QString DisplayVarName; // the counted channel's list text at the calculation
    float DisplayMin = 0;   // the bin range of the calculation
    float DisplayMax = 0;

    int32_t bins() const { return static_cast<int32_t>(BinEdges.size()) - 1; }
};

// The number of bins a "Number of Bars" text gives: its whole part when that
// is 1 to 99, 1 below that, 100 from 100 up.
int32_t binCountOf(const QString &text);

// The bin of a value: the first bin whose closed range holds it, so a value
// on an inner edge goes to the lower bin; -1 when no bin holds it (outside
// the range, or not a number).
class BinLocator {
public:
    explicit BinLocator(const std::vector<float> &edges);
    int32_t operator()(float v) const
    {
        if (!m_ascending)
            return firstHolding(v);
        if (!(m_low <= v && v <= m_high))
            return -1;
        // The bin from the value, then moved onto the stored edges: the
        // lowest k whose upper edge reaches v.
        const double at = (static_cast<double>(v) - m_low) * m_perUnit;
        int32_t k = at > 0 && at < m_bins ? static_cast<int32_t>(at) : (at >= m_bins ? m_bins - 1 : 0);
        while (k > 0 && m_edges[k] >= v)
            --k;
        while (k < m_bins - 1 && m_edges[k + 1] < v)
            ++k;
        return k;
    }

private:
    int32_t firstHolding(float v) const;

    const float *m_edges;
    int32_t m_bins;
    float m_low, m_high;
    double m_perUnit; // bins per unit of value
    bool m_ascending;
};

// Counts the samples of the settings' series into fresh bins (a please-wait
// window shows meanwhile):
// - the bin range is typed (AutoMin, AutoMax) or the display channel's
//   extremes over every row in memory, widened by 1 each way when empty;
// - with "Only Count If" and "Show Multiple Bar Charts" every ticked series
//   counts, each in its own run and limits; otherwise series 0 alone, with
//   a constraint only under "Only Count If";
// - a series counts every row of its run (its run box clamped to the runs in
//   memory and written back) whose value some bin holds and, under a
//   constraint, whose constraint value lies strictly between its limits;
// - percentages are of the series' counted samples.
void CalcFrequency(const AppContext &ctx, BarChartSettings &settings, BarChartData &data);

} // namespace graphs
