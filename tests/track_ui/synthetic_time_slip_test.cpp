#include "SyntheticLaps.h"

#include "track/SectorsAndLaps.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace track;

// A processed synthetic run with its automatic lap marker and sectors: one
// row before each lap-marker crossing the time slip is the fastest lap's
// time less that lap's, the laps timed by the simulated car's own passes of
// the marker's line.
TEST(RecalcTimeSlip, EachLapOfASyntheticRunAgainstTheFastest)
{
    SyntheticLaps s(4);
    s.load();
    AppContext &ctx = s.ctx();
    ASSERT_EQ(ctx.store.NumRuns, 1) << s.t.prompts().texts().join('\n').toStdString();
    ASSERT_TRUE(ctx.vars.active(ch::TimeSlip));
    const int lap = CheckForLapMarker(ctx);
    ASSERT_GT(lap, 0);
    ASSERT_FALSE(ctx.store.MeasurementDefs[90].Kind.isEmpty()) << "no automatic sectors";
    s.frameOf(1);

    const TrackMarker &marker = ctx.store.TrackMarkers[size_t(lap)];
    const std::vector<double> passes = s.passes(marker);
    const TrackMarkerCrossing &crossings = marker.Crossings.items.at(1);
    ASSERT_EQ(size_t(crossings.Count), passes.size());
    ASSERT_GE(passes.size(), 4u);
    std::vector<double> laps;
    for (size_t k = 1; k < passes.size(); ++k)
        laps.push_back(passes[k] - passes[k - 1]);
    const double fastest = *std::min_element(laps.begin(), laps.end());

    const float *slip = ctx.store.RunData.column(ctx.vars.column(ch::TimeSlip));
    for (size_t k = 1; k < passes.size(); ++k) {
        const int32_t end = crossings.Samples.items.at(k + 1);
        EXPECT_NEAR(slip[end - 1], fastest - laps[k - 1], 0.05) << "lap " << k << " of " << laps[k - 1] << " s";
        EXPECT_EQ(slip[end], 0.0f);
    }
}
