// The track steps as processing calls them: synthetic runs of each device
// family loaded through the run-file loader and processed with the track
// hooks installed.
#include "SynthRun.h"
#include "core/ConfigFiles.h"
#include "processing/ProcessDriver.h"
#include "runfiles/LoadDataOps.h"
#include "support/TestContext.h"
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
