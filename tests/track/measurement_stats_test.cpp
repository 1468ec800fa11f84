#include "track/RegenMeasurementsTable.h"

#include "TableRuns.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>
#include <vector>

using namespace track;

namespace {

// One run per list of values, written into the speed column; returns each
// run's first row.
std::vector<int32_t> runsOf(AppContext &ctx, const std::vector<std::vector<float>> &runs)
{
    activateTrackChannels(ctx);
    std::vector<int32_t> first;
    for (const auto &values : runs) {
        const int32_t r = addRun(ctx, int32_t(values.size()));
        const int32_t b = ctx.store.run(r).RunStart;
        for (size_t j = 0; j < values.size(); ++j)
            col(ctx, ch::SpeedKph)[b + int32_t(j)] = values[j];
        first.push_back(b);
    }
    return first;
}

} // namespace

// Every kind over the rows 20, 60, 10: the mean and the sample deviation, the
// kinds compared exactly (anything else is a difference).
TEST(CalcRunStat, EveryKindOverThreeRows)
{
    TestContext t;
    AppContext &ctx = t.ctx();
    const int32_t s = runsOf(ctx, {{20, 60, 10}})[0];
    const int32_t c = ctx.vars.column(ch::SpeedKph);
    const float sd = std::sqrt(1400.0f / 2.0f);
    const struct {
        const char *kind;
        float expected;
    } cases[] = {
        {"Change in", -10},     {"Average of", 30},        {"Maximum of", 60},    {"Minimum of", 10},
        {"Std Dev of", sd},     {"COV of", sd / 30},       {"95th percentile", 20}, {"Sector 1", -10},
        {"average of", -10},    {"Average of ", -10},      {"", -10},
    };
    for (const auto &k : cases)
        EXPECT_NEAR(CalcRunStat(ctx, s, s + 2, k.kind, c), k.expected, 1e-4) << k.kind;
    // One row is no stretch, whatever the kind.
    for (const QString &kind : measurementKinds())
        EXPECT_EQ(CalcRunStat(ctx, s + 1, s + 1, kind, c), 0) << kind.toStdString();
}

TEST(CalcRunStat, EdgesOfTheSpreadKinds)
{
    TestContext t;
    AppContext &ctx = t.ctx();
    std::vector<float> shuffled;
    for (int k = 0; k < 21; ++k)
        shuffled.push_back(float((k * 8) % 21 + 1)); // 1..21 out of order
    const auto s = runsOf(ctx, {{-5, 5}, shuffled, {7, 3}, {-2e20f, -3e20f}});
    const int32_t c = ctx.vars.column(ch::SpeedKph);
    EXPECT_EQ(CalcRunStat(ctx, s[0], s[0] + 1, "COV of", c), 1e20f); // mean 0
    EXPECT_EQ(CalcRunStat(ctx, s[1], s[1] + 20, "95th percentile", c), 19);
    EXPECT_EQ(CalcRunStat(ctx, s[2], s[2] + 1, "95th percentile", c), 3); // two rows: the smaller
    EXPECT_EQ(CalcRunStat(ctx, s[3], s[3] + 1, "Maximum of", c), -1e20f);
    // The percentile of a stretch that leaves its run is 0.
    EXPECT_EQ(FindPercentileOfData(ctx, s[1] + 10, s[2] + 1, c, 0.95f), 0);
}

// A sector's time: its kind is its name, its channel the time.
TEST(CalcRunStat, SectorTimeIsTheTimeBetweenItsRows)
{
    TestContext t;
    AppContext &ctx = t.ctx();
    activateTrackChannels(ctx);
    addTimedRuns(ctx, {1000});
    const int32_t b = ctx.store.run(1).RunStart;
    EXPECT_NEAR(CalcRunStat(ctx, b + 150, b + 912, "Sector 3", ctx.vars.column(ch::Time)), 7.62, 1e-5);
}
