#include "BruteForcePerfGrid.h"
#include "PerfRuns.h"
#include "common/KvError.h"
#include "common/NumberText.h"
#include "results/PerformanceGrid.h"
#include "support/TestContext.h"

#include <QStringList>
#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

using results::GenPerfGrid;
using results::PerfGridSettings;

namespace {

class PerfGridTest : public ::testing::Test {
protected:
    void SetUp() override { activatePerfChannels(ctx()); }
    AppContext &ctx() { return t.ctx(); }

    // The grid of the whole of run r over the measured channel.
    kv::TableGrid grid(int32_t r, int channel = ch::Time, PerfGridSettings s = {})
    {
        const RunRecord &run = ctx().store.run(r);
        kv::TableGrid g;
        GenPerfGrid(ctx(), g, ctx().vars.column(channel), run.RunStart, run.RunEnd, s);
        return g;
    }
    int32_t row(int32_t r, int32_t index) { return ctx().store.run(r).RunStart + index; }

    TestContext t;
};

PerfGridSettings assembled(const QString &point = QStringLiteral("."))
{
    PerfGridSettings s;
    s.assembled = true;
    s.decimalPoint = point;
    return s;
}

// A standing start from rest, the launch on the first row of the ramp.
RunDrawing &launch(RunDrawing &d) { return d.hold(0, 20); }

} // namespace

// The ladder runs in tens from 0 to the highest speed of the window, in the
// unit of the speed option; one spike cannot make it longer than 1000.
TEST(PerfGridSize, FromTheHighestSpeed)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        float vmax;
        int32_t size;
    } cases[] = {{0, 2}, {9.9f, 2}, {10, 3}, {30, 5}, {999.9f, 101}, {1000, 102}, {1e6f, 102},
                 {inf, 102}, {-0.5f, 2}, {-400, 2}, {nan, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(results::perfGridSize(c.vmax), c.size) << c.vmax;
}

TEST_F(PerfGridTest, HeadersFollowTheUnitAndTheHighestSpeed)
{
    RunDrawing slow;
    launch(slow).ramp(9.9f, 50, 0.3f).hold(9.9f, 10);
    RunDrawing thirty;
    launch(thirty).ramp(30, 300, 0.3f).hold(30, 10);
    const int32_t r1 = addPerfRun(ctx(), slow.rows), r2 = addPerfRun(ctx(), thirty.rows);

    const kv::TableGrid small = grid(r1);
    EXPECT_EQ(gridTexts(small), "|0 kph\n0 kph|==\n");
    PerfGridSettings mph;
    mph.mph = true;
    const kv::TableGrid g = grid(r2, ch::Time, mph);
    ASSERT_EQ(g.rows(), 5);
    ASSERT_EQ(g.cols(), 5);
    QStringList top, left;
    for (int32_t k = 0; k < 5; ++k) {
        top << g.text(0, k);
        left << g.text(k, 0);
        EXPECT_EQ(g.colWidth(k), 800);
        EXPECT_EQ(g.rowHeight(k), 350);
    }
    EXPECT_EQ(top, (QStringList{"", "0 mph", "10 mph", "20 mph", "30 mph"}));
    EXPECT_EQ(left, top);
}

// Of two passages from 0 to 60 the faster gives the time; the slower one,
// which crawled at first, covered less ground and gives the distance.
TEST_F(PerfGridTest, TimeAndDistanceKeepTheirOwnBestPassage)
{
    RunDrawing d;
    launch(d);
    const int32_t startA = d.size();
    d.ramp(10, 501, 0.3f).ramp(60, 110, 0.3f);
    const int32_t endA = d.size() - 1;
    d.hold(60, 20).ramp(0, 300, 0.5f).hold(0, 30);
    const int32_t startB = d.size();
    d.ramp(60, 588, 0.3f);
    const int32_t endB = d.size() - 1;
    d.hold(60, 20);
    const int32_t r = addPerfRun(ctx(), d.rows);

    const kv::TableGrid times = grid(r, ch::Time);
    const kv::TableGrid distances = grid(r, ch::DistanceM);
    const float *m = perfColumn(ctx(), ch::DistanceM);
    const QString shortA = kv::fixedNumber(m[row(r, endA)] - m[row(r, startA)], 2, ".");
    const QString shortB = kv::fixedNumber(m[row(r, endB)] - m[row(r, startB)], 2, ".");
    EXPECT_EQ(times.text(7, 1), "5.87");
    ASSERT_NE(shortA, shortB);
    EXPECT_EQ(distances.text(7, 1), shortA);
}

// An end met only on the window's last row does not count.
TEST_F(PerfGridTest, AnEndOnTheLastRowIsNotReached)
{
    RunDrawing d;
    launch(d).ramp(30, 300, 0.3f);
    const int32_t r = addPerfRun(ctx(), d.rows);
    const kv::TableGrid g = grid(r);
    EXPECT_EQ(g.text(4, 1), "na");
    EXPECT_EQ(g.text(3, 1), "1.99");
    EXPECT_EQ(g.text(4, 3), "na");

    d.hold(30, 1);
    const int32_t longer = addPerfRun(ctx(), d.rows);
    EXPECT_EQ(grid(longer).text(4, 1), "2.99");
}

// Rolling from 20 with the acceleration never crossing the trigger: no
// standing start, so the whole column of start speed 0 below the diagonal
// reads "na"; rolling pairs still have times.
TEST_F(PerfGridTest, NoStandingStartLeavesColumnOneEmpty)
{
    RunDrawing d;
    d.hold(20, 10, 0.3f).ramp(50, 300, 0.3f).hold(50, 10, 0.3f);
    const int32_t r = addPerfRun(ctx(), d.rows);
    const kv::TableGrid g = grid(r);
    ASSERT_EQ(g.rows(), 7);
    for (int32_t k = 2; k < 7; ++k)
        EXPECT_EQ(g.text(k, 1), "na") << k;
    EXPECT_EQ(g.text(5, 3), "1.99") << "from the last row at 20";
    EXPECT_EQ(g.text(4, 2), "na") << "10 was never crossed";
}

// Standing starts and stops on their edges: an acceleration exactly at the
// trigger on the row before the launch still lets it count; a launch or a
// stop counts at 5 or less and not at 5.5.
TEST_F(PerfGridTest, StandingStartsAndStopsOnTheirEdges)
{
    const float trigger = PerfGridSettings{}.trigger;
    const struct {
        const char *what;
        RunDrawing drawing;
        int32_t row, col;
        QString text;
    } cases[] = {
        {"trigger met on the row before", RunDrawing().hold(0, 20, trigger).ramp(30, 300, 0.3f).hold(30, 10), 3, 1,
         "1.99"},
        {"launch at 5", RunDrawing().hold(5, 20).row(5, 0.3f).ramp(30, 250, 0.3f).hold(30, 10), 3, 1, "1.50"},
        {"launch at 5.5", RunDrawing().hold(5.5f, 20).row(5.5f, 0.3f).ramp(30, 250, 0.3f).hold(30, 10), 3, 1, "na"},
        {"stop at 5", RunDrawing().hold(30, 20).ramp(5, 250, 0.3f).row(5, 0).hold(5, 20), 1, 3, "1.50"},
        {"stop at 5.5", RunDrawing().hold(30, 20).ramp(5.5f, 250, 0.3f).row(5.5f, 0).hold(5.5f, 20), 1, 3, "na"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(grid(addPerfRun(ctx(), c.drawing.rows)).text(c.row, c.col), c.text);
    }
}

// Braking: from every crossing of the start speed to the first stop (the
// acceleration falling through the trigger at 5 or less) or the first
// crossing of the end speed; the latest start on the hold at 50 is the best.
TEST_F(PerfGridTest, BrakingToAStop)
{
    RunDrawing d;
    d.hold(50, 50).ramp(0, 500, 0.5f).hold(0, 20);
    const int32_t r = addPerfRun(ctx(), d.rows);
    const kv::TableGrid g = grid(r);
    EXPECT_EQ(g.text(1, 6), "5.00");
    EXPECT_EQ(g.text(2, 6), "3.99");
    EXPECT_EQ(g.text(5, 6), "0.99");
    EXPECT_EQ(g.foreColor(1, 6), results::kBrakeText);
    EXPECT_EQ(g.text(6, 1), "na") << "no acceleration in this run";
    EXPECT_EQ(g.foreColor(6, 1), results::kAccelText);

    // Still decelerating hard when standing: never a stop.
    RunDrawing noStop;
    noStop.hold(50, 50).ramp(0, 500, 0.5f).hold(0, 20, 0.5f);
    EXPECT_EQ(grid(addPerfRun(ctx(), noStop.rows)).text(1, 6), "na");
}

// The assembled method rebuilds every pair more than one step apart from
// the one-step values: 2.10 (0 to 10) + 1.85 (10 to 20) = 3.95 although no
// passage did 0 to 20 in that time; the same with a comma as separator.
TEST_F(PerfGridTest, AssembledSumsOfOneStepValues)
{
    RunDrawing d;
    launch(d).ramp(10, 211, 0.3f).ramp(20, 500, 0.3f).hold(20, 10, 0.3f).ramp(0, 300, 0.5f).hold(0, 20);
    d.ramp(10, 401, 0.3f).ramp(20, 186, 0.3f).hold(20, 10);
    const int32_t r = addPerfRun(ctx(), d.rows);

    const kv::TableGrid direct = grid(r);
    EXPECT_EQ(direct.text(2, 1), "2.10");
    EXPECT_EQ(direct.text(3, 2), "1.85");
    EXPECT_EQ(direct.text(3, 1), "5.86");
    EXPECT_EQ(direct.foreColor(3, 1), results::kAccelText);

    const kv::TableGrid sums = grid(r, ch::Time, assembled());
    EXPECT_EQ(sums.text(2, 1), "2.10");
    EXPECT_EQ(sums.text(3, 2), "1.85");
    EXPECT_EQ(sums.text(3, 1), "3.95");
    EXPECT_EQ(sums.foreColor(3, 1), results::kAssembledText);
    EXPECT_EQ(sums.foreColor(2, 1), results::kAccelText);
    // Braking 20 to 0 is 20 to 10 plus 10 to 0.
    EXPECT_EQ(sums.text(2, 3), "1.49");
    EXPECT_EQ(sums.text(1, 2), "1.50");
    EXPECT_EQ(sums.text(1, 3), "2.99");
    EXPECT_EQ(sums.foreColor(1, 3), results::kAssembledText);
    EXPECT_EQ(sums.foreColor(0, 1), kv::kCellBlack);
    EXPECT_EQ(sums.foreColor(2, 2), kv::kCellBlack);

    const kv::TableGrid comma = grid(r, ch::Time, assembled(","));
    EXPECT_EQ(comma.text(2, 1), "2,10");
    EXPECT_EQ(comma.text(3, 1), "3,95") << "the sums read the comma texts back";
}

// A missing one-step value makes every pair built on it "na", in the colour
// of its side.
TEST_F(PerfGridTest, AssembledNaSpreads)
{
    RunDrawing d;
    d.hold(15, 10, 0.3f).ramp(40, 500, 0.3f).hold(40, 10, 0.3f);
    const int32_t r = addPerfRun(ctx(), d.rows);
    const kv::TableGrid g = grid(r, ch::Time, assembled());
    ASSERT_EQ(g.rows(), 6);
    EXPECT_EQ(g.text(3, 2), "na") << "10 to 20: never crossed 10";
    for (const auto &[row, col] : {std::pair{3, 1}, {4, 1}, {5, 1}, {4, 2}, {5, 2}}) {
        EXPECT_EQ(g.text(row, col), "na") << row << "," << col;
        EXPECT_EQ(g.foreColor(row, col), results::kAccelText);
    }
    EXPECT_EQ(g.text(4, 3), "1.99");
    EXPECT_EQ(g.text(5, 4), "1.99");
    EXPECT_EQ(g.text(5, 3), "3.98");
    EXPECT_EQ(g.foreColor(5, 3), results::kAssembledText);
}

// Speeds that are spikes, not numbers or negative give a bounded grid.
TEST_F(PerfGridTest, BadSpeedsGiveABoundedGrid)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    RunDrawing spike;
    launch(spike).ramp(30, 100, 0.3f).row(1e6f, 0.3f).row(nan, nan).row(-50, 0.3f).hold(30, 10);
    const kv::TableGrid g = grid(addPerfRun(ctx(), spike.rows));
    ASSERT_EQ(g.rows(), results::kMaxPerfGridSize);
    EXPECT_EQ(g.text(0, 101), "1000 kph");
    EXPECT_EQ(g.text(101, 1), "1.00") << "the spike crosses every speed on the ladder";

    RunDrawing notANumber;
    notANumber.row(nan, 0).hold(20, 10).ramp(40, 100, 0.3f);
    EXPECT_EQ(gridTexts(grid(addPerfRun(ctx(), notANumber.rows))), "|0 kph\n0 kph|==\n");
    RunDrawing backwards;
    backwards.hold(-10, 10).ramp(-40, 100, 0.3f);
    EXPECT_EQ(grid(addPerfRun(ctx(), backwards.rows)).rows(), 2);
}

TEST_F(PerfGridTest, RowsOrColumnsOutsideTheMatrixAreRefused)
{
    RunDrawing d;
    launch(d).ramp(30, 100, 0.3f);
    const int32_t r = addPerfRun(ctx(), d.rows);
    kv::TableGrid g;
    const int32_t time = ctx().vars.column(ch::Time);
    EXPECT_THROW(GenPerfGrid(ctx(), g, time, 1, ctx().store.run(r).RunEnd + 5, {}), KvError);
    EXPECT_THROW(GenPerfGrid(ctx(), g, 9999, 1, 50, {}), KvError);
}

// --- the same grids as the brute-force search

namespace {

// A noisy run of drives: launches, cruising, braking and stops, speeds to
// about 60, the acceleration hovering around the trigger, the odd spike.
std::vector<PerfRow> noisyRun(uint32_t seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<float> noise(0, 0.4f);
    std::uniform_real_distribution<float> uniform(0, 1);
    RunDrawing d;
    d.hold(0, 10);
    while (d.size() < 900) {
        const float target = 5 + 55 * uniform(rng);
        d.ramp(target, 30 + int32_t(uniform(rng) * 200), 0.05f + 0.3f * uniform(rng));
        d.hold(target, int32_t(uniform(rng) * 40), 0.01f);
        d.ramp(uniform(rng) < 0.4f ? 0 : target * uniform(rng), 30 + int32_t(uniform(rng) * 150),
               0.05f + 0.3f * uniform(rng));
        d.hold(d.rows.back().v, int32_t(uniform(rng) * 30), 0);
    }
    for (PerfRow &r : d.rows) {
        r.v = std::max(r.v + noise(rng), r.v < 1 ? 0.0f : -1.0f);
        r.a = std::fabs(r.a + 0.01f * noise(rng));
        if (uniform(rng) < 0.002f)
            r.v *= 1.5f;
    }
    return d.rows;
}

} // namespace

// Both grids of random noisy runs, both methods and both units, against the
// loops above: every text and every colour, over the whole run and over a
// window inside it.
TEST_F(PerfGridTest, SameGridsAsTheBruteForceSearch)
{
    for (uint32_t seed : {1u, 2u, 3u, 7u, 11u, 42u}) {
        const int32_t r = addPerfRun(ctx(), noisyRun(seed));
        const RunRecord &run = ctx().store.run(r);
        const float *v = perfColumn(ctx(), ch::SpeedKph), *a = perfColumn(ctx(), ch::AccelLong);
        for (const auto &[first, last] : {std::pair{run.RunStart, run.RunEnd}, {run.RunStart + 137, run.RunEnd - 211}}) {
            for (const bool sums : {false, true}) {
                PerfGridSettings s;
                s.assembled = sums;
                s.mph = seed % 2;
                s.trigger = seed == 7 ? 0.2f : 0.02f;
                kv::TableGrid time, distance, expectTime, expectDistance;
                results::GenPerfGrids(ctx(), time, distance, ctx().vars.column(ch::DistanceM), first, last, s);
                bruteForceGrid(v, a, perfColumn(ctx(), ch::Time), first, last, s, expectTime);
                bruteForceGrid(v, a, perfColumn(ctx(), ch::DistanceM), first, last, s, expectDistance);
                for (const auto &[got, want] : {std::pair{&time, &expectTime}, {&distance, &expectDistance}}) {
                    ASSERT_EQ(gridTexts(*got), gridTexts(*want)) << "seed " << seed << " assembled " << sums;
                    for (int32_t i = 0; i < got->rows(); ++i)
                        for (int32_t j = 0; j < got->cols(); ++j)
                            ASSERT_EQ(got->foreColor(i, j), want->foreColor(i, j)) << seed << ": " << i << "," << j;
                }
            }
        }
    }
}
