// Beacon passes and their laps: the passes of a run, the choice of the pass
// that starts the lap sequence, and the table of passes lap by lap.
#include "track/FindTrackMarkers.h"

#include "TrackRuns.h"
#include "support/TestContext.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// A TK7 car build with wheel speed and beacon channels, beacons a lap stored.
struct BeaconContext {
    explicit BeaconContext(int beacons = 4)
    {
        activateNoGpsChannels(ctx, beacons);
    }
    TestContext t{Family::TK7};
    AppContext &ctx = t.ctx();
};

} // namespace

TEST(TestLapDistance, BoundsAreStrictAndScaleWithTheReference)
{
    const struct {
        float ref, test;
        bool inside;
    } cases[] = {{100, 77.5f, true}, {100, 122.9f, true}, {100, 77, false}, {100, 123, false},
                 {1000, 960, true},  {10, 60, false},     {0, 19.9f, true}};
    for (const auto &c : cases)
        EXPECT_EQ(track::TestLapDistance(c.ref, c.test), c.inside) << c.ref << " " << c.test;
}

// Only a step up to exactly 1 is a pass; a signal held at 1 is one pass. Two
// passes make a table without laps, as does a count below 2 beacons a lap.
TEST(BeaconPasses, OnlyAStepUpToExactlyOneIsAPass)
{
    BeaconContext b;
    AppContext &ctx = b.ctx;
    const int32_t r = addRun(ctx, 12);
    const int32_t s = ctx.store.run(r).RunStart;
    const float values[] = {1, 1, 0, 0.5f, 2, 1, 1, 1, 0, 1, 0.99f, 0};
    for (int j = 0; j < 12; ++j)
        col(ctx, ch::Beacon)[s + j] = values[j];
    // The first row is never a pass: there is no row before it in the run.
    EXPECT_EQ(track::findBeaconPasses(ctx, r, 4), (std::vector<int32_t>{s + 5, s + 9}));

    track::BeaconTable table;
    track::ExtractValidMarkers(ctx, r, table, {}, false);
    EXPECT_EQ(table.LapCount, 0);
}

// Four laps of the oval with one spurious pass (lap 1) and one missed pass
// (lap 2). Every candidate whose own sections are clean meets each fault
// once, for an error of 1 each; the earliest of them wins. The table then
// holds every pass at its lap and beacon, the missed one empty, the
// spurious one nowhere.
TEST(ExtractValidMarkers, ChoosesTheEarliestBestStartAndFilesThePassesLapByLap)
{
    BeaconContext b;
    AppContext &ctx = b.ctx;
    b.t.setDebug(true);
    OvalOptions o;
    const double lap = OvalRun::lapLength(), first = lap - o.startAt; // the first pass: beacon 0
    const double spurious = first + lap + 120, missed = first + 2 * lap + 210;
    o.extra = {spurious};
    o.missed = {missed};
    const OvalRun oval = addOvalRun(ctx, o);

    track::BeaconTable table;
    track::ExtractValidMarkers(ctx, oval.run, table, {}, false);

    const QString log = QString::fromLatin1(b.t.debugLog());
    QRegularExpression candidate(QStringLiteral("Starting from beacon (\\d+), total error = (\\d+)"));
    int best = 1 << 30, firstBest = 0, ties = 0;
    for (auto it = candidate.globalMatch(log); it.hasNext();) {
        const auto m = it.next();
        const int c = m.captured(1).toInt(), error = m.captured(2).toInt();
        if (error < best)
            best = error, firstBest = c, ties = 0;
        else if (error == best)
            ++ties;
    }
    EXPECT_EQ(best, 2);
    EXPECT_GT(ties, 0) << "the choice should be between equal candidates";
    EXPECT_TRUE(log.contains(QStringLiteral("Minimum Error= 2, at %1").arg(firstBest)));
    EXPECT_EQ(firstBest, 1);

    ASSERT_GE(table.LapCount, 5);
    ASSERT_EQ(table.BeaconsPerLap, 4);
    const double total = o.laps * lap + 100;
    for (int L = 0; L < table.LapCount; ++L)
        for (int k = 0; k < 4; ++k) {
            const double at = first + L * lap + o.beacons[size_t(k)];
            // The run's last pass starts no section and is not filed.
            const bool filed = at < total - 10 && std::fabs(at - missed) > 1;
            EXPECT_EQ(table.row(L, k), filed ? oval.rowAtRunDistance(ctx, at) : 0) << "lap " << L << " beacon " << k;
        }
    EXPECT_EQ(table.row(1, 4), table.row(2, 0)) << "one past the last beacon is the next lap's first";
}

// Against given reference sections (as the overlay does): a pass missed in
// every lap joins two reference sections, leaving that beacon empty while
// the others stay in step.
TEST(BuildBeaconTable, ALongSectionSpansTheReferenceSectionsItCovers)
{
    BeaconContext b;
    AppContext &ctx = b.ctx;
    OvalOptions o;
    const double lap = OvalRun::lapLength(), first = lap - o.startAt;
    for (int L = 0; L <= o.laps; ++L)
        o.missed.push_back(first + L * lap + 210);
    const OvalRun oval = addOvalRun(ctx, o);

    track::BeaconTable table;
    track::BuildBeaconTable(ctx, table, {60, 150, 100, float(lap - 310)}, oval.run);
    for (int L = 0; L < 4; ++L) {
        EXPECT_EQ(table.row(L, 0), oval.rowAtRunDistance(ctx, first + L * lap)) << L;
        EXPECT_EQ(table.row(L, 1), oval.rowAtRunDistance(ctx, first + L * lap + 60)) << L;
        EXPECT_EQ(table.row(L, 2), 0) << L;
        EXPECT_EQ(table.row(L, 3), oval.rowAtRunDistance(ctx, first + L * lap + 310)) << L;
    }
}
