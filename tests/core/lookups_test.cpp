#include "core/Lookups.h"

#include "support/TestContext.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// Two runs: rows 1..100 and 101..300, with a distance channel rising 0.01 per row.
class LookupsTest : public ::testing::Test {
protected:
    TestContext t{Family::TK40};
    void SetUp() override
    {
        AppContext &ctx = t.ctx();
        ctx.vars.NumVars = 0;
        ClearCurrentRun(ctx, true);
        RunStore &s = ctx.store;
        s.NumRuns = 2;
        s.run(1) = RunRecord{};
        s.run(1).Name = "First";
        s.run(1).RunStart = 1;
        s.run(1).RunEnd = 100;
        s.run(1).Length = 100;
        s.run(2).Name = "Second";
        s.run(2).RunStart = 101;
        s.run(2).RunEnd = 300;
        s.run(2).Length = 200;
        ASSERT_TRUE(PreserveRunData(ctx, 300));
        float *d = s.RunData.column(ctx.vars.column(ch::DistanceKm));
        for (int r = 1; r <= 100; ++r)
            d[r] = 0.01f * float(r - 1);
        for (int r = 101; r <= 300; ++r)
            d[r] = 0.01f * float(r - 101);
    }
};

} // namespace

TEST_F(LookupsTest, FindRunOfSample)
{
    const struct { int row, run; } cases[] = {{0, 0}, {1, 1}, {100, 1}, {101, 2}, {300, 2}, {301, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(FindRunOfSample(t.ctx(), c.row), c.run) << c.row;
    t.ctx().store.NumRuns = 0;
    EXPECT_EQ(FindRunOfSample(t.ctx(), 0), 0);
}

TEST_F(LookupsTest, FindIndexFromDistanceLandsJustBeforeTheDistance)
{
    const AppContext &ctx = t.ctx();
    // Run 2 starts at row 101 with 0 km; 0.5 km is first reached at row 151.
    const int32_t row = FindIndexFromDistance(ctx, 0.5f, 101, 2);
    EXPECT_LT(ctx.store.RunData.at(row, ctx.vars.column(ch::DistanceKm)), 0.5f);
    EXPECT_GE(row, 148);
    EXPECT_LE(row, 150);
    // Starting past the distance begins again at the run's start.
    EXPECT_EQ(FindIndexFromDistance(ctx, 0.5f, 290, 2), row);
    // Never reached: three or four rows before the last.
    const int32_t end = FindIndexFromDistance(ctx, 99.0f, 101, 2);
    EXPECT_GE(end, 296);
    EXPECT_LE(end, 297);
    // The start row already there is returned, not the run's start: a row
    // exactly at the distance does not restart the search.
    EXPECT_EQ(FindIndexFromDistance(ctx, 0.0f, 101, 2), 101);
    const float at151 = ctx.store.RunData.at(151, ctx.vars.column(ch::DistanceKm));
    EXPECT_EQ(FindIndexFromDistance(ctx, at151, 151, 2), 151);
}

TEST_F(LookupsTest, FindTrackMarkerIndexAndFindRunIndex)
{
    AppContext &ctx = t.ctx();
    auto &m = ctx.store.TrackMarkers;
    m[1].Name = "Start";
    m[2].Name = "Turn 1";
    m[100].Name = "Far";
    EXPECT_EQ(FindTrackMarkerIndex(ctx, "Turn 1"), 2);
    EXPECT_EQ(FindTrackMarkerIndex(ctx, "turn 1"), 0);
    EXPECT_EQ(FindTrackMarkerIndex(ctx, ""), 3) << "lowest free slot";
    EXPECT_EQ(FindTrackMarkerIndex(ctx, "Far"), 0) << "slot 100 is never returned";
    for (int i = 1; i <= 99; ++i)
        m[size_t(i)].Name = QString::number(i);
    EXPECT_EQ(FindTrackMarkerIndex(ctx, ""), 0);

    EXPECT_EQ(FindRunIndex(ctx, "Second"), 2);
    EXPECT_EQ(FindRunIndex(ctx, "Nobody"), 1);
    EXPECT_EQ(FindRunIndex(ctx, ""), 1);
}

TEST_F(LookupsTest, DeleteAndCopyOnlyTouchActiveChannels)
{
    AppContext &ctx = t.ctx();
    SampleMatrix &m = ctx.store.RunData;
    const int32_t noData = ctx.vars.noDataColumn();
    std::fill(m.column(noData), m.column(noData) + 301, 7.0f);

    DeleteVariableData(ctx, 1, 300, ch::AccelTotal); // inactive
    EXPECT_EQ(m.at(10, noData), 7.0f);
    CopyVariableData(ctx, 1, 300, ch::DistanceKm, ch::AccelTotal);
    EXPECT_EQ(m.at(10, noData), 7.0f) << "the no-data column is not written";
    DeleteVariableData(ctx, 5, 6, ch::NoData);
    EXPECT_EQ(m.at(5, noData), 0.0f);
    EXPECT_EQ(m.at(7, noData), 7.0f);

    CopyVariableData(ctx, 101, 300, ch::DistanceKm, ch::SpeedKph);
    EXPECT_FLOAT_EQ(m.at(151, ctx.vars.column(ch::SpeedKph)), 0.5f);
    DeleteVariableData(ctx, 101, 300, ch::DistanceKm);
    EXPECT_EQ(m.at(151, ctx.vars.column(ch::DistanceKm)), 0.0f);
    EXPECT_NE(m.at(50, ctx.vars.column(ch::DistanceKm)), 0.0f);
}

TEST_F(LookupsTest, AvVarRaisesRowsBelowOneInTheCallersVariables)
{
    AppContext &ctx = t.ctx();
    const int32_t col = ctx.vars.column(ch::DistanceKm);
    ctx.store.RunData.at(0, col) = 1000.0f; // row 0 belongs to no run and never counts
    const struct { int32_t first, last; float mean; int32_t firstAfter, lastAfter; } cases[] = {
        {0, 3, 0.01f, 1, 3},      // rows 1..3: 0, 0.01, 0.02
        {-7, -2, 0.0f, 1, 1},     // both raised: row 1 alone
        {5, 4, 0.0f, 5, 4},       // empty range
        {100, 101, 0.495f, 100, 101}, // the mean does not care about runs
        {299, 400, 0.0f, 299, 400},   // past the matrix: the trap gives 0
    };
    for (const auto &c : cases) {
        int32_t first = c.first, last = c.last;
        EXPECT_FLOAT_EQ(AvVar(ctx, first, last, col), c.mean) << c.first << ".." << c.last;
        EXPECT_EQ(first, c.firstAfter);
        EXPECT_EQ(last, c.lastAfter);
    }
}

TEST_F(LookupsTest, FindPercentileOfDataStaysInsideOneRun)
{
    AppContext &ctx = t.ctx();
    const int32_t col = ctx.vars.column(ch::DistanceKm);
    // Run 2's rows 101..201 hold 0..1.00 in steps of 0.01, shuffled.
    float *d = ctx.store.RunData.column(col);
    for (int32_t i = 0; i <= 100; ++i)
        d[101 + (i * 37) % 101] = 0.01f * float(i);
    EXPECT_FLOAT_EQ(FindPercentileOfData(ctx, 101, 201, col, 0.95f), 0.94f) << "0.95 in single precision";
    EXPECT_FLOAT_EQ(FindPercentileOfData(ctx, 101, 201, col, 2.0f), 1.0f) << "fraction clipped";
    EXPECT_EQ(FindPercentileOfData(ctx, 90, 120, col, 0.5f), 0.0f) << "across two runs";
    EXPECT_EQ(FindPercentileOfData(ctx, 0, 50, col, 0.5f), 0.0f) << "row 0 is in no run";
    EXPECT_EQ(FindPercentileOfData(ctx, 150, 150, col, 0.5f), 0.0f);
    EXPECT_EQ(FindPercentileOfData(ctx, 150, 140, col, 0.5f), 0.0f);
}

// The walk gives the search's row for every distance, whether the distance
// grows from call to call or falls back (a new pass), on runs whose distance
// rises, stands still or falls, from start rows far from and close to the
// run's end. Where the search's first stride meets the end it answers with
// the start row; the walk then gives the row one or two short of the
// distance, as the search does elsewhere.
TEST(DistanceWalk, GivesTheSearchesRowAndNearTheEndTheRowJustShort)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> step(0.0f, 0.002f);
    for (int32_t length : {7, 40, 1000, 9000, 140000}) {
        for (bool falls : {false, true}) {
            RunRecord run;
            run.RunStart = 5;
            run.Length = length;
            run.RunEnd = run.RunStart + length - 1;
            std::vector<float> D(size_t(run.RunEnd) + 1, 0.0f);
            for (int32_t k = run.RunStart + 1; k <= run.RunEnd; ++k)
                D[size_t(k)] = D[size_t(k - 1)] + (k % 97 < 10 ? 0.0f : step(random)); // stands now and then
            if (falls)
                D[size_t(run.RunStart + length * 3 / 4)] -= 0.01f;
            int32_t stride = 32768;
            while (stride > length / 4 && stride > 1)
                stride /= 2;
            for (int32_t start : {run.RunStart, run.RunStart + length / 3, run.RunEnd - length / 10, run.RunEnd - 1}) {
                DistanceWalk walk(D.data(), run, start);
                bool rising = true; // from the start row on
                for (int32_t k = start + 1; k <= run.RunEnd; ++k)
                    rising = rising && D[size_t(k)] >= D[size_t(k - 1)];
                const float from = D[size_t(start)];
                const float span = D[size_t(run.RunEnd)] - from + 0.01f;
                for (int pass = 0; pass < 3; ++pass)
                    for (int k = -5; k <= 400; ++k) {
                        const float d = from + span * float(k) / 400.0f * (pass == 1 ? 0.3f : 1.0f);
                        const int32_t searched = indexFromDistance(D.data(), run, d, start);
                        // The last row of even offset from the start short of d.
                        int32_t shortOf = start;
                        while (shortOf + 2 <= run.RunEnd && D[size_t(shortOf + 2)] < d)
                            shortOf += 2;
                        const bool plain = !rising || stride < 2 || !(from < d) || shortOf + stride < run.RunEnd;
                        ASSERT_EQ(walk.find(d), plain ? searched : shortOf)
                            << "length " << length << ", start " << start << ", pass " << pass << ", k " << k;
                    }
            }
        }
    }
}
