#include "processing/DecoderSupport.h"
#include "processing/ProcessDriver.h"
#include "support/TestContext.h"
#include "Tk40Runs.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(ProcessDerivedVariables, StepNoticesComeInPipelineOrder)
{
    // A logger tilted nearly 11 degrees (47/256 g at rest) with auto-zero on,
    // and a vehicle without a mass: the accelerometer step speaks before the
    // power step, once each per processing.
    TestContext t;
    AppContext &ctx = t.ctx();
    SetConfig(ctx, ctx.paths.CarCfgPath, "AutoZeroAccelerometers", 1);
    ClearCurrentRun(ctx, true);
    Records recs = plainRecords(300);
    for (Record &r : recs)
        r[3] = 47;
    appendRun(ctx, recs);
    ConvertRawToRunData(ctx, 1);
    EXPECT_EQ(t.prompts().texts(),
              (QStringList{"The logger is mounted at an angle greater than 10 degrees to the horizontal, measurements "
                           "maybe inaccurate",
                           "The specified vehicle mass is outside the allowable range"}));
    EXPECT_TRUE(ctx.store.run(1).Notes.endsWith(" Accelerometers were auto-zeroed at the beginning of the run."));
}

TEST(DecodeProgress, EachMarkShowsOnceWhenRowsComeAgain)
{
    // A stream whose stamps jump back reaches the same rows again; the
    // progress text must not grow with every pass.
    TestContext t;
    AppContext &ctx = t.ctx();
    const DecodeProgress progress(1000);
    for (int pass = 0; pass < 3; ++pass)
        for (int64_t n = 0; n <= 1000; ++n)
            progress.show(ctx, n);
    const QString text = ctx.processWindow.text;
    for (const char *mark : {"1%", "5%", "10%", "50%", "100%"})
        EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("(^|[^0-9])%1").arg(QLatin1String(mark)))), 1) << mark;
}
