// A user's way to a processed example run: the example's car file through
// Load Car Options, every channel through Select Variables, then the runs
// reprocessed in the program and processed again by runtool from the same
// configuration folder.
#include "RunToolHarness.h"

#include "core/ChannelTable.h"
#include "core/RunStore.h"
#include "core/SelectVariables.h"
#include "processing/ProcessDriver.h"
#include "runfiles/CarFiles.h"
#include "runfiles/LoadDataOps.h"
#include "track/TrackHooks.h"
#include "support/TestContext.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <algorithm>

namespace {

// Base path of a bundled example, with .run and .car appended to it below.
const QString kExample = QStringLiteral(VELMORA_EXAMPLES "/tk40_seed1");
// Channels that must vary over the run in the program's store and hold a nonzero value in
// runtool's CSV.
const QStringList kWanted = {"Wheel Speed [kph]", "Engine Speed [rpm]", "Position X [m]", "Position Y [m]"};

} // namespace

TEST(CarOptionsEndToEnd, LoadedCarFileAndEveryChannelGiveWheelAndEngineSpeedAndPositions)
{
    TestContext t(Family::TK40);
    AppContext &ctx = t.ctx();
    installRunFileHooks(ctx);
    installProcessingHooks(ctx);
    installTrackHooks(ctx);
    ClearCurrentRun(ctx, true);
    t.prompts().answers = {Answer::Yes}; // process as it loads
    LoadDataFromFile(ctx, kExample + ".run");
    // On failure, the texts of every prompt shown so far explain why no run was stored.
    ASSERT_EQ(ctx.store.NumRuns, 1) << t.prompts().texts().join('\n').toStdString();
    // Engine speed starts inactive, so finding it active after Okay_Click shows that the selection
    // turned it on.
    ASSERT_FALSE(ctx.vars.active(ch::EngineSpeed)) << "off until chosen";

    // The next open dialog returns the example's .car file, which LoadCarFile reads.
    t.prompts().openResults = {{kExample + ".car"}};
    ASSERT_TRUE(LoadCarFile(ctx));
    SelectVariablesModel select;
    select.fill(ctx);
    // Every channel is ticked, and the queued Ok answers the prompt raised while Okay_Click
    // applies the selection.
    select.SetAllVars_Click();
    t.prompts().answers = {Answer::Ok};
    ASSERT_TRUE(select.Okay_Click(ctx));

    const RunRecord &run = ctx.store.run(1);
    for (const QString &name : kWanted) {
        ASSERT_TRUE(ctx.vars.active(ctx.vars.FindVar(name))) << name.toStdString();
        const float *col = ctx.store.RunData.column(ctx.vars.FindVarIndex(name));
        // RunEnd is the run's last row, inclusive, hence the +1 for an end pointer. lo below hi
        // means the column is not constant.
        const auto [lo, hi] = std::minmax_element(col + run.RunStart, col + run.RunEnd + 1);
        EXPECT_LT(*lo, *hi) << name.toStdString() << " varies over the run";
    }
    const float *wheel = ctx.store.RunData.column(ctx.vars.FindVarIndex("Wheel Speed [kph]"));
    const float *engine = ctx.store.RunData.column(ctx.vars.FindVarIndex("Engine Speed [rpm]"));
    // Beyond merely varying, these thresholds check the magnitudes: a wheel speed past 60 kph and
    // an engine speed past 3000 rpm somewhere in the run.
    EXPECT_GT(*std::max_element(wheel + run.RunStart, wheel + run.RunEnd + 1), 60.0f);
    EXPECT_GT(*std::max_element(engine + run.RunStart, engine + run.RunEnd + 1), 3000.0f);

    // runtool reads the same configuration folder.
    const RunToolResult r =
        runRunTool({"--build", "<tk40><car>", "--config", QFileInfo(ctx.paths.AnalysisCfgPath).absolutePath(), "--csv",
                    "-", kExample + ".run"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QList<QByteArray> lines = r.out.split('\n');
    const QList<QByteArray> header = lines[0].split(',');
    for (const QString &name : kWanted) {
        // Header names are written in double quotes, so the search adds them.
        const qsizetype k = header.indexOf('"' + name.toUtf8() + '"');
        ASSERT_GE(k, 0) << name.toStdString();
        bool moving = false;
        // i + 1 < size skips the empty piece after the trailing newline, and the scan stops at the
        // first nonzero cell.
        for (qsizetype i = 1; i + 1 < lines.size() && !moving; ++i)
            moving = lines[i].split(',')[k].toDouble() != 0;
        EXPECT_TRUE(moving) << name.toStdString() << " holds values in the CSV";
    }
}
