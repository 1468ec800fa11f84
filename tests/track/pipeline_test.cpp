// The track steps as processing calls them: synthetic runs of each device
// family loaded through the run-file loader and processed with the track
// hooks installed.
#include "SynthRun.h"
#include "core/ConfigFiles.h"
#include "core/Refresh.h"
#include "core/SelectVariables.h"
#include "processing/ProcessDriver.h"
#include "runfiles/LoadDataOps.h"
#include "support/TestContext.h"
#include "track/LapSectorTimes.h"
#include "track/SectorsAndLaps.h"
#include "track/TrackHooks.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Every channel of the build on, the track hooks in, the automatic lap
// marker asked for.
void prepare(TestContext &t)
{
    AppContext &ctx = t.ctx();
    SetAvailableVars(ctx);
    for (int c = 1; c < ch::Count; ++c)
        if (ctx.vars.entry(c).Available)
            SetConfig(ctx, ctx.paths.AnalysisCfgPath, ctx.vars.entry(c).Name, -1);
    SetConfig(ctx, ctx.paths.AnalysisCfgPath, "AutoPlaceLaps", 1);
    SetConfig(ctx, ctx.paths.AnalysisCfgPath, "MarkerLengthTxt", 30);
    installRunFileHooks(ctx);
    installProcessingHooks(ctx);
    installTrackHooks(ctx);
    ClearCurrentRun(ctx, true);
    t.prompts().defaultAnswer = Answer::Yes;
}

QString writeRun(const TestContext &t, Family family)
{
    synth::SynthRequest request;
    request.scenario.seed = 5;
    request.scenario.timedLaps = 2;
    request.scenario.gpsHz = 10;
    request.families = {family};
    request.outDir = t.root() + "/runs";
    request.name = "run";
    request.writeTruth = false;
    QDir().mkpath(request.outDir);
    const synth::SynthResult written = synth::writeRuns(request);
    EXPECT_TRUE(written.ok) << written.error.toStdString();
    return request.outDir + "/run.run";
}

} // namespace

// Two runs of one circuit, processed as they load: the first gets the
// automatic lap marker, the refresh files both runs' crossings of it, and
// the track map leaves no row of either run without a position.
TEST(TrackPipeline, EveryProcessedRunIsMappedAndCrossesTheAutomaticLapMarker)
{
    for (Family family : {Family::TK40, Family::TK7, Family::KW60, Family::KM60}) {
        SCOPED_TRACE(int(family));
        TestContext t(family);
        prepare(t);
        AppContext &ctx = t.ctx();
        const QString file = writeRun(t, family);
        LoadDataFromFile(ctx, file);
        LoadDataFromFile(ctx, file);
        ASSERT_EQ(ctx.store.NumRuns, 2) << t.prompts().texts().join('\n').toStdString();

        const float *x = ctx.store.RunData.column(ctx.vars.column(ch::PositionX));
        const float *y = ctx.store.RunData.column(ctx.vars.column(ch::PositionY));
        const RunRecord &run1 = ctx.store.run(1);
        bool anyFix = false;
        for (int32_t i = run1.RunStart; i <= run1.RunEnd && !anyFix; ++i)
            anyFix = x[i] != 0 || y[i] != 0;
        if (!anyFix) {
            // The family's decoder is not written yet: nothing to map.
            EXPECT_EQ(track::CheckForLapMarker(ctx), -1);
            continue;
        }

        const int lap = track::CheckForLapMarker(ctx);
        ASSERT_EQ(lap, 1);
        const TrackMarker &m = ctx.store.TrackMarkers[size_t(lap)];
        EXPECT_EQ(m.Name, "#Lap Marker ");
        EXPECT_NEAR(std::hypot(m.X2 - m.X1, m.Y2 - m.Y1), 30, 1e-3);
        ASSERT_EQ(m.Crossings.items.size(), 3u);
        for (int32_t r : {1, 2}) {
            const RunRecord &run = ctx.store.run(r);
            const TrackMarkerCrossing &c = m.Crossings.items[size_t(r)];
            EXPECT_GE(c.Count, 3) << "run " << r << ": out lap, two timed laps";
            for (int32_t k = 1; k <= c.Count; ++k) {
                EXPECT_GE(c.Samples.items[size_t(k)], run.RunStart);
                EXPECT_LE(c.Samples.items[size_t(k)], run.RunEnd);
            }
            int32_t unmapped = 0;
            for (int32_t i = run.RunStart + 1; i <= run.RunEnd; ++i)
                unmapped += x[i] == 0 && y[i] == 0;
            EXPECT_EQ(unmapped, 0) << "run " << r;
        }
        EXPECT_EQ(m.Crossings.items[1].Count, m.Crossings.items[2].Count);
        // The pipeline clears the score from the shared no-data column.
        const float *scratch = ctx.store.RunData.column(ctx.vars.noDataColumn());
        EXPECT_EQ(*std::max_element(scratch + run1.RunStart, scratch + ctx.store.run(2).RunEnd + 1), 0);
    }
}

namespace {

// Data > Select Variables with both positions ticked or unticked, OK, and
// the runs reprocessed.
void selectPositions(TestContext &t, bool on)
{
    AppContext &ctx = t.ctx();
    SelectVariablesModel dialog;
    dialog.fill(ctx);
    for (auto &e : dialog.entries)
        if (e.name == "Position X [m]" || e.name == "Position Y [m]")
            e.selected = on;
    t.prompts().answers = {Answer::Ok};
    ASSERT_TRUE(dialog.Okay_Click(ctx));
    ASSERT_EQ(ctx.vars.active(ch::PositionX), on);
    ASSERT_EQ(ctx.vars.active(ch::PositionY), on);
}

// The names of marker slots 1 to 100, free ones empty.
std::string markerNames(const AppContext &ctx)
{
    QStringList names;
    for (size_t m = 1; m <= 100; ++m)
        names << ctx.store.TrackMarkers[m].Name;
    return names.join('|').toStdString();
}

// The lap and sector times as the window shows them: one line per lap.
std::string lapLines(AppContext &ctx)
{
    QStringList lines;
    for (const track::LapTimesRow &lap : track::lapSectorTimesValues(ctx).laps) {
        QString line = QString("%1/%2 %3").arg(lap.run).arg(lap.lap).arg(lap.seconds);
        for (const auto &sector : lap.sectors)
            line += sector ? QString(" %1").arg(*sector) : QString(" -");
        lines << line;
    }
    return lines.join('\n').toStdString();
}

} // namespace

// Switching the positions off leaves no path to cross: the markers, the
// automatic ones and one laid by hand, stay with empty crossing lists, and
// once the positions are back the laps and sectors are timed as before. A
// marker that no run crosses goes at the first refresh with a path.
TEST(TrackPipeline, MarkersAndSectorsOutlastThePositionsSwitchedOffAndOn)
{
    TestContext t(Family::TK40);
    prepare(t);
    AppContext &ctx = t.ctx();
    LoadDataFromFile(ctx, writeRun(t, Family::TK40));
    ASSERT_EQ(ctx.store.NumRuns, 1);
    ASSERT_EQ(track::CheckForLapMarker(ctx), 1);
    auto &markers = ctx.store.TrackMarkers;
    const auto &laps = markers[1].Crossings.items.at(1).Samples.items;
    ASSERT_GE(laps.size(), 4u);

    int32_t hand = 0;
    QString name = "By Hand";
    ASSERT_TRUE(track::AllocateTrackMarker(ctx, hand, name));
    track::PlaceTrackMarkerAtSample(ctx, hand, (laps[2] + laps[3]) / 2, 15, name);
    track::AutoAddSectorMarkers(ctx, 1, 2, 15);
    CheckInternalDataStillValid(ctx);
    const TrackMarker placed = markers[size_t(hand)];
    ASSERT_EQ(placed.Name, "By Hand");
    ASSERT_GT(placed.Crossings.items.at(1).Count, 0);
    const auto sectors = ctx.store.MeasurementDefs;
    ASSERT_FALSE(sectors[92].Kind.isEmpty());
    const std::string timed = lapLines(ctx);
    ASSERT_NE(timed.find('\n'), std::string::npos) << "two laps or more";
    ASSERT_EQ(timed.find(" -"), std::string::npos) << timed;

    int32_t lost = 0;
    QString lostName = "Nowhere";
    ASSERT_TRUE(track::AllocateTrackMarker(ctx, lost, lostName));
    markers[size_t(lost)] = TrackMarker{1e5f, 1e5f, 1e5f + 10, 1e5f, lostName};
    const std::string named = markerNames(ctx);

    selectPositions(t, false);
    EXPECT_EQ(markerNames(ctx), named) << "no path: every marker stays";
    for (size_t m = 1; m <= 100; ++m)
        if (!markers[m].Name.isEmpty()) {
            EXPECT_EQ(markers[m].Crossings.items.at(1).Count, 0) << m;
            EXPECT_EQ(markers[m].Crossings.items.at(1).Samples.items, std::vector<int32_t>{0}) << m;
        }
    EXPECT_EQ(markers[size_t(hand)].X1, placed.X1);
    EXPECT_EQ(markers[size_t(hand)].Y2, placed.Y2);
    EXPECT_EQ(lapLines(ctx), "");

    selectPositions(t, true);
    EXPECT_TRUE(markers[size_t(lost)].Name.isEmpty()) << "crossed by no run";
    markers[size_t(lost)].Name = lostName;
    EXPECT_EQ(markerNames(ctx), named) << "every other marker kept";
    EXPECT_EQ(markers[size_t(hand)].Crossings.items.at(1).Samples.items, placed.Crossings.items.at(1).Samples.items);
    for (int d = 90; d <= 100; ++d) {
        EXPECT_EQ(ctx.store.MeasurementDefs[size_t(d)].StartMarker, sectors[size_t(d)].StartMarker) << d;
        EXPECT_EQ(ctx.store.MeasurementDefs[size_t(d)].EndMarker, sectors[size_t(d)].EndMarker) << d;
    }
    EXPECT_EQ(lapLines(ctx), timed) << "laps and sectors timed again";
}
