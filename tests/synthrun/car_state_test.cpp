/*
 * Tests carState on one shared simulated scenario. After a closed gap in an encoded TK7 stream,
 * later rows must hold later samples. Distance must be the integrated speed, and corner radii must
 * keep to the track's range.
 */
#include "CarState.h"
#include "Scenario.h"
#include "Tk40Encoder.h"
#include "Tk7Encoder.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace synth;

namespace {

const Scenario &scenario()
{
    // Simulated once with a fixed seed over 1.5 minutes and shared by both tests.
    static const Scenario sc = [] {
        ScenarioOptions o;
        o.seed = 5;
        o.minutes = 1.5;
        return simulate(o);
    }();
    return sc;
}

const Rows<float> &column(const Truth &t, const char *name)
{
    return t.values(t.find(name));
}

} // namespace

TEST(CarState, RowsAfterAClosedGapHoldLaterSamples)
{
    // A gap of 15 samples closes the stream's rows up: past it each row holds
    // the sample 15 after its number, though its time says otherwise.
    StreamOptions o;
    QString why;
    // The checks below put the gap at row 4000, which is 40 s at the 100 samples a second that
    // time = sample / 100 implies.
    ASSERT_TRUE(parseFaults("gap:15@40", o.faults, &why)) << why.toStdString();
    const Scenario &sc = scenario();
    const EncodedRun run = encodeTk7(sc, o);
    const Truth state = carState(sc, run);
    ASSERT_EQ(state.rows(), run.truth.rows());
    const Rows<float> &decodedLong = column(run.truth, "Accel Longitudinal [g]");
    const Rows<float> &time = column(state, "Time [s]");
    for (int32_t r : {100, 3999, 4100, state.rows() - 1}) {
        // For example, row 4100 holds sample 4115, whose time is 41.15 s; rows 100 and 3999 come
        // before the gap and hold their own samples.
        const int32_t sample = r < 4000 ? r : r + 15;
        EXPECT_FLOAT_EQ(time[size_t(r)], float(sample / 100.0)) << r;
        EXPECT_FLOAT_EQ(column(state, "Distance [m]")[size_t(r)], sc.distance[size_t(sample)]) << r;
        // The row's decoded reading is that sample's, mounting and noise aside.
        EXPECT_NEAR(decodedLong[size_t(r)], sc.sensorLong[size_t(sample)], 0.0025) << r;
    }
}

TEST(CarState, DistanceIsTheSpeedIntegratedAndRadiiAreTheCircuits)
{
    const Scenario &sc = scenario();
    const Truth state = carState(sc, encodeTk40(sc));
    const Rows<float> &speed = column(state, "Speed [kph]");
    const Rows<float> &distance = column(state, "Distance [m]");
    const Rows<float> &radius = column(state, "Corner Radius [m]");
    EXPECT_EQ(distance[0], 0.0f);
    for (int32_t r = 1; r < state.rows(); ++r) {
        // The mean of two speeds in kph, divided by 3.6, is in m/s; at 0.01 s a row, 36 and 36 kph
        // give a 0.1 m step.
        const double mean = (speed[size_t(r) - 1] + speed[size_t(r)]) / 2 / 3.6;
        ASSERT_NEAR(distance[size_t(r)] - distance[size_t(r) - 1], mean * 0.01, 1e-3) << r;
        const float rr = radius[size_t(r)];
        // A radius passes when it is exactly 2000 or lies within the track's limits, with 0.01 of
        // slack.
        ASSERT_TRUE(rr == 2000 || (rr >= Track::kMinRadius - 0.01 && rr <= Track::kMaxRadius + 0.01)) << r << " " << rr;
    }
}
