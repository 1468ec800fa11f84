#include "processing/ProcessDriver.h"
#include "support/TestContext.h"
#include "Tk40Runs.h"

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
