#include "BarChartFixture.h"

#include <cmath>
#include <limits>
#include <numeric>
#include <random>

using namespace graphs;

namespace {

using BarChartFrequencies = BarChartFixture;

float total(const std::vector<float> &v) { return std::accumulate(v.begin(), v.end(), 0.0f); }

// The rule the locator must give: the first bin whose closed range holds v.
int32_t firstHolding(const std::vector<float> &edges, float v)
{
    for (size_t k = 0; k + 1 < edges.size(); ++k)
        if (edges[k] <= v && v <= edges[k + 1])
            return static_cast<int32_t>(k);
    return -1;
}

} // namespace

TEST(BarChartBinCount, TheNumberOfBarsIsItsWholePartWithinOneToAHundred)
{
    const struct {
        const char *text;
        int32_t bins;
    } cases[] = {{"", 1},      {"0", 1},    {"0.5", 1},   {"-3", 1},  {"1", 1},
                 {"10", 10},   {"99.9", 99}, {"100", 100}, {"250", 100}, {"abc", 1}};
    for (const auto &c : cases)
        EXPECT_EQ(binCountOf(c.text), c.bins) << c.text;
}

// The range comes from every run in memory; the series counts its own run,
// its last row included and nothing of the next run.
TEST_F(BarChartFrequencies, TheDataRangeCoversEveryRunAndTheSeriesCountsEveryRowOfItsRun)
{
    load({{"A", {2, 3, 3, 7, 10}}, {"B", {0, 20}}});
    settings.BinCount = "4";
    settings.PercentFreq = false;
    count();
    EXPECT_EQ(data.DisplayMin, 0);
    EXPECT_EQ(data.DisplayMax, 20);
    EXPECT_EQ(data.BinEdges, (std::vector<float>{0, 5, 10, 15, 20}));
    EXPECT_EQ(counts(), (std::vector<float>{3, 2, 0, 0})); // 10, the run's last row, on an inner edge
    EXPECT_EQ(data.MaxFrequency, 3);
    EXPECT_EQ(data.DisplayVarName, kSpeed);
    EXPECT_EQ(settings.BinCount, "4");
    for (int s = 1; s < kSeries; ++s)
        EXPECT_EQ(counts(s), (std::vector<float>(4, 0))) << s;
}

TEST_F(BarChartFrequencies, AConstantChannelGivesARangeOfOneEitherSide)
{
    load({{"A", {4, 4, 4}}});
    settings.BinCount = "2";
    settings.PercentFreq = false;
    count();
    EXPECT_EQ(data.BinEdges, (std::vector<float>{3, 4, 5}));
    EXPECT_EQ(counts(), (std::vector<float>{3, 0}));
}

TEST_F(BarChartFrequencies, TypedLimitsLeaveSamplesOutsideThemUncounted)
{
    load({{"A", {1, 2, 5, 8, 9}}});
    range("2", "8", "3");
    count();
    EXPECT_EQ(data.BinEdges, (std::vector<float>{2, 4, 6, 8}));
    EXPECT_EQ(counts(), (std::vector<float>{1, 1, 1}));

    // One end typed, the other from the data.
    settings.AutoMax = false;
    count();
    EXPECT_EQ(data.DisplayMax, 9);
    EXPECT_EQ(total(counts()), 4);
}

// Whatever the sample before it, a value on an inner edge is counted in the
// lower bin (a sample of the upper bin before it changes nothing).
TEST_F(BarChartFrequencies, AValueOnAnInnerEdgeGoesToTheLowerBinWhateverCameBefore)
{
    load({{"A", {7, 5, 5, 3, 0, 10}}});
    range("0", "10", "2");
    count();
    EXPECT_EQ(counts(), (std::vector<float>{4, 2}));
}

TEST(BarChartBinLocator, FindsTheFirstBinHoldingTheValueForAnyEdges)
{
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> unit(0, 1);
    const float ends[][2] = {{0, 10}, {-3.3f, 7.1f}, {1e-6f, 3e-6f}, {-1E20f, 1E20f}, {1E20f, -1E20f},
                             {12345.6f, 12345.7f}, {5, 5}, {9, 2}};
    for (const auto &e : ends) {
        for (int32_t n : {1, 2, 3, 7, 10, 99, 100}) {
            std::vector<float> edges(static_cast<size_t>(n) + 1);
            for (int32_t k = 0; k <= n; ++k)
                edges[static_cast<size_t>(k)] =
                    static_cast<float>(e[0] + (static_cast<double>(e[1]) - e[0]) / n * k);
            const BinLocator bin(edges);
            std::vector<float> values{std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()};
            for (float edge : edges)
                for (float v : {edge, std::nextafter(edge, -1E30f), std::nextafter(edge, 1E30f)})
                    values.push_back(v);
            for (int i = 0; i < 200; ++i)
                values.push_back(static_cast<float>(e[0] + (static_cast<double>(e[1]) - e[0]) * (unit(rng) * 1.2 - 0.1)));
            for (float v : values)
                ASSERT_EQ(bin(v), firstHolding(edges, v)) << e[0] << ".." << e[1] << " n " << n << " v " << v;
        }
    }
}

// A constraint value must lie strictly between the series' limits; without
// "Only Count If" the limits count for nothing.
TEST_F(BarChartFrequencies, ConstraintLimitsThemselvesAreNotCounted)
{
    load({{"A", {1, 1, 1, 1, 1}, {0, 1, 2, 3, 4}}});
    settings.PercentFreq = false;
    const struct {
        bool constrain;
        const char *low, *high;
        float counted;
    } cases[] = {{true, "1", "3", 1}, {true, "0", "0", 0}, {true, "-10000", "10000", 5}, {false, "1", "3", 5},
                 {true, "-0,5", "4", 4}};
    for (const auto &c : cases) {
        settings.Constrain = c.constrain;
        settings.Series[0].ConstrainMin = c.low;
        settings.Series[0].ConstrainMax = c.high;
        count();
        EXPECT_EQ(total(counts()), c.counted) << c.low << " to " << c.high;
    }
}

// Several series count only under a constraint with "Show Multiple Bar
// Charts"; otherwise series 0 alone, ticked or not.
TEST_F(BarChartFrequencies, WhichSeriesCountFollowsConstrainAndMultiBar)
{
    load({{"A", {1, 1}, {1, 1}}, {"B", {1, 1, 1}, {1, 1, 1}}, {"C", {1, 1, 1, 1}, {1, 1, 1, 1}}});
    settings.PercentFreq = false;
    settings.Series[1] = {true, "2"};
    settings.Series[2] = {false, "3"};
    settings.Series[3] = {true, "3"};
    settings.Series[4] = {false, "1"};
    const struct {
        bool constrain, multiBar, firstTicked;
        std::array<float, kSeries> totals;
    } cases[] = {
        {false, false, true, {2, 0, 0, 0, 0}}, {false, true, true, {2, 0, 0, 0, 0}},
        {true, false, true, {2, 0, 0, 0, 0}},  {true, false, false, {2, 0, 0, 0, 0}},
        {true, true, true, {2, 3, 0, 4, 0}},   {true, true, false, {0, 3, 0, 4, 0}},
    };
    for (const auto &c : cases) {
        settings.Constrain = c.constrain;
        settings.MultiBar = c.multiBar;
        settings.Series[0].AxisEnabled = c.firstTicked;
        count();
        for (int s = 0; s < kSeries; ++s)
            EXPECT_EQ(total(counts(s)), c.totals[static_cast<size_t>(s)])
                << "constrain " << c.constrain << " multi " << c.multiBar << " first " << c.firstTicked << " series " << s;
        EXPECT_EQ(data.MaxFrequency, c.constrain && c.multiBar ? 4 : 2);
    }
}

// The run box is taken down to a whole run in memory and written back.
TEST_F(BarChartFrequencies, TheRunBoxIsClampedToTheRunsInMemoryAndWrittenBack)
{
    load({{"A", {1}}, {"B", {1, 1}}, {"C", {1, 1, 1}}});
    settings.PercentFreq = false;
    const struct {
        const char *typed, *written, *name;
        float counted;
    } cases[] = {{"2.7", "2", "B", 2}, {"7", "3", "C", 3}, {"-2", "1", "A", 1}, {"", "1", "A", 1}};
    for (const auto &c : cases) {
        settings.Series[0].AxisRun = c.typed;
        count();
        EXPECT_EQ(settings.Series[0].AxisRun, c.written) << c.typed;
        EXPECT_EQ(settings.Series[0].AxisRunName, c.name) << c.typed;
        EXPECT_EQ(total(counts()), c.counted) << c.typed;
    }
}

TEST_F(BarChartFrequencies, WithNoRunNothingIsCountedAndTheScaleIsOne)
{
    load({});
    count();
    EXPECT_EQ(settings.Series[0].AxisRun, "0");
    EXPECT_EQ(settings.Series[0].AxisRunName, "");
    EXPECT_EQ(total(counts()), 0);
    EXPECT_EQ(data.MaxFrequency, 1);
    EXPECT_EQ(t.services().progress.events.filter("wait: Calculating Bar Chart Frequencies").size(), 1);
    EXPECT_FALSE(t.services().progress.pleaseWaitShown);

    // A matrix without a row beyond row 0: the range keeps its start values
    // and the edges run downwards.
    t.ctx().store.RunData.reset(0, t.ctx().store.RunData.columns());
    settings.BinCount = "2";
    count();
    EXPECT_EQ(data.DisplayMin, 1E20f);
    EXPECT_EQ(data.DisplayMax, -1E20f);
    EXPECT_EQ(data.BinEdges, (std::vector<float>{1E20f, 0, -1E20f}));
    EXPECT_EQ(data.MaxFrequency, 1);
}

// Percentages are of the samples a series counted: they add up to 100.
TEST_F(BarChartFrequencies, PercentagesAreOfTheSeriesCountedSamples)
{
    load({{"A", std::vector<float>(99, 5.0f), std::vector<float>(99, 1.0f)},
          {"B", {1, 1, 1, 9}, {1, 1, 1, 1}},
          {"C", {1, 9}, {0, 0}}});
    range("0", "10", "2");
    settings.PercentFreq = true;
    count();
    EXPECT_EQ(counts(), (std::vector<float>{100, 0}));
    EXPECT_EQ(data.MaxFrequency, 100);

    settings.Constrain = settings.MultiBar = true;
    settings.Series[0].ConstrainMin = "0.5";
    settings.Series[1] = {true, "2", "0.5"};
    settings.Series[2] = {true, "3", "0.5"}; // its constraint lets nothing pass
    count();
    EXPECT_EQ(counts(1), (std::vector<float>{75, 25}));
    EXPECT_EQ(counts(2), (std::vector<float>{0, 0}));
}
