/*
 * Tests ReprocessAllRuns on three runs built by threeRuns and first converted one by one. Hooks
 * stand in for the track-map and time-slip steps, so the order of the run numbers and a refresh
 * counter show how reprocessing went. The tests check four things: the reference run goes first,
 * the others follow in order, and one refresh comes at the end. Run bounds, notes and every stored
 * sample come back unchanged. A marker crossed only by run 3 keeps its crossing. A store with no
 * runs just refreshes.
 */
#include "processing/ProcessDriver.h"

#include "core/ChannelTable.h"
#include "core/Refresh.h"
#include "support/TestContext.h"
#include "Tk40Runs.h"

#include <gtest/gtest.h>

namespace {

// Three runs of different lengths; the third drives 18.5 m north at its
// second GPS fix.
void threeRuns(AppContext &ctx)
{
    // Run 1 is 300 plain records with no GPS.
    appendRun(ctx, plainRecords(300));
    Records second = plainRecords(400);
    // Each record's bytes come from its index cut to 8 bits, so the 400 records wrap past 255 and
    // the run is not uniform.
    for (size_t k = 0; k < second.size(); ++k)
        second[k] = Record{uint8_t(k), 0, 0, uint8_t(k * 3), 0, 0x80, 0, 0x01};
    appendRun(ctx, second);
    Records third = plainRecords(700);
    for (size_t f : {100, 200, 300})
        putGpsBlock(third, f, gpsSentence("5130.2500", "N", "00007.5000", "W"));
    putGpsBlock(third, 400, gpsSentence("5130.2600", "N", "00007.5000", "W"));
    appendRun(ctx, third);
}

} // namespace

TEST(ReprocessAllRuns, ReferenceRunFirstThenTheOthersAndOneRefreshAtTheEnd)
{
    TestContext t;
    AppContext &ctx = t.ctx();
    installProcessingHooks(ctx);
    activate(ctx, {"Position X [m]", "Analogue Ch 1 [V]"});
    threeRuns(ctx);
    for (int r = 1; r <= 3; ++r)
        ConvertRawToRunData(ctx, r);
    // Snapshots taken after the first conversion; reprocessing must reproduce them exactly.
    const SampleMatrix before = ctx.store.RunData;
    const auto runsBefore = ctx.store.RunInfo;

    QStringList order;
    int refreshes = 0;
    // Called once per run as its GPS track is mapped, so the list records the order in which runs
    // were processed.
    ctx.hooks.TrackMapGps = [&](AppContext &, int32_t r) { order << QString::number(r); };
    ctx.hooks.RecalcTimeSlip = [&](AppContext &) { ++refreshes; };
    ctx.hooks.ReprocessAllRuns(ctx);

    EXPECT_EQ(order, (QStringList{"1", "2", "3"})) << "the reference-lap run, run 1 after the clear, first";
    EXPECT_EQ(refreshes, 1);
    const RunStore &s = ctx.store;
    EXPECT_EQ(s.NumRuns, 3);
    for (int r = 1; r <= 3; ++r) {
        // RunInfo is indexed by run number, so entry r is run r.
        EXPECT_EQ(s.run(r).RunStart, runsBefore[size_t(r)].RunStart) << r;
        EXPECT_EQ(s.run(r).RunEnd, runsBefore[size_t(r)].RunEnd) << r;
        EXPECT_EQ(s.run(r).Notes, runsBefore[size_t(r)].Notes) << r;
    }
    ASSERT_EQ(s.RunData.lastRow(), before.lastRow());
    ASSERT_EQ(s.RunData.columns(), before.columns());
    for (int32_t c = 0; c < before.columns(); ++c)
        EXPECT_TRUE(std::equal(before.column(c), before.column(c) + before.lastRow() + 1, s.RunData.column(c)))
            << "column " << c;
}

TEST(ReprocessAllRuns, MarkersCrossedOnlyByALaterRunSurvive)
{
    // A refresh after each run would see runs 2 and 3 as zeros and drop the marker.
    TestContext t;
    AppContext &ctx = t.ctx();
    activate(ctx, {"Position X [m]"});
    threeRuns(ctx);
    for (int r = 1; r <= 3; ++r)
        ConvertRawToRunData(ctx, r);
    // CheckInternalDataStillValid fills the crossings; the assert confirms that run 3 crosses the
    // marker before reprocessing starts.
    ctx.store.TrackMarkers[1] = TrackMarker{-5, 5, 5, 5, "Start #"};
    CheckInternalDataStillValid(ctx);
    ASSERT_EQ(ctx.store.TrackMarkers[1].Crossings.items.at(3).Count, 1);

    ReprocessAllRuns(ctx);
    const TrackMarker &m = ctx.store.TrackMarkers[1];
    EXPECT_EQ(m.Name, "Start #");
    // Run 1 never reaches the marker, so only the later run's crossing keeps it alive.
    EXPECT_EQ(m.Crossings.items.at(1).Count, 0);
    EXPECT_EQ(m.Crossings.items.at(3).Count, 1);
}

TEST(ReprocessAllRuns, WithoutRunsOnlyRefreshes)
{
    TestContext t;
    // Clearing with true leaves the store with no runs.
    ClearCurrentRun(t.ctx(), true);
    int refreshes = 0;
    t.ctx().hooks.RecalcTimeSlip = [&](AppContext &) { ++refreshes; };
    ReprocessAllRuns(t.ctx());
    EXPECT_EQ(refreshes, 1);
    // With nothing to decode, no progress text is written.
    EXPECT_TRUE(t.services().progress.progressText.isEmpty());
}

// The run chosen as the reference is processed first and stays chosen while
// it is loaded, with its reference lap emptied for rebuilding; a choice that
// names no loaded run gives way to run 1, as the clear sets it. Clearing
// everything makes run 1 the reference again.
TEST(ReprocessAllRuns, ChosenReferenceRunFirstAndKeptWhileLoaded)
{
    // The chosen reference run, the processing order that should follow, and the reference run
    // expected afterwards.
    struct Case {
        int32_t chosen;
        QStringList order;
        int32_t after;
    };
    // Only three runs are loaded, so 4 names none and falls back to run 1, as 0 does.
    for (const Case &c : {Case{3, {"3", "1", "2"}, 3}, Case{2, {"2", "1", "3"}, 2}, Case{4, {"1", "2", "3"}, 1},
                          Case{0, {"1", "2", "3"}, 1}}) {
        TestContext t;
        AppContext &ctx = t.ctx();
        activate(ctx, {"Position X [m]"});
        threeRuns(ctx);
        ReferenceLapRecord &lap = ctx.store.ReferenceLap;
        lap.Run = c.chosen;
        // A non-empty lap, so the test can see that reprocessing empties it.
        lap.PointCount = 2;
        lap.X = lap.Y = {0, 1, 2};
        lap.Length = 0.2f;

        QStringList order;
        ctx.hooks.TrackMapGps = [&](AppContext &, int32_t r) { order << QString::number(r); };
        ReprocessAllRuns(ctx);

        EXPECT_EQ(order, c.order) << c.chosen;
        EXPECT_EQ(lap.Run, c.after) << c.chosen;
        EXPECT_EQ(lap.PointCount, 0) << c.chosen;
        EXPECT_EQ(lap.Length, 0) << c.chosen;

        // Clearing everything resets the reference to run 1 whatever was chosen.
        ClearCurrentRun(ctx, true);
        EXPECT_EQ(lap.Run, 1) << c.chosen;
    }
}
