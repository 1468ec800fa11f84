/*
 * Tests CalcDistances and CalculateWheelSpeedMph on runs built by StepContext: each test sets the
 * analysis key "DistanceMode", fills the source channels, runs the step once for run r and reads
 * the distance columns back. DistanceMode picks the source: wheel speed over the time column's
 * steps (0), GPS speed at a fixed 10 ms a row (1), or the X/Y positions (2); 1.5 and 3 write
 * nothing after row 0. Channels that are not switched on map to the shared NoData column, which
 * the tests check stays as it was.
 */
#include "processing/PipelineSteps.h"
#include "StepRuns.h"

#include <gtest/gtest.h>

namespace {

// Channels switched on for each run; kilometres needs no entry, since a default StepContext
// already has it active.
const std::initializer_list<const char *> kAllDistances = {"Distance [miles]", "Distance [m]", "Distance [ft]",
                                                           "Position X [m]"};

} // namespace

// 3600 km/h is 1000 m/s, so 10 m in each 10 ms row, and row 100 is 1000 m: 1 km, 0.621371192 miles
// and about 3280.84 ft.
TEST(CalcDistances, AThousandMetresInEveryUnit)
{
    // GPS speed of 3600 km/h: 10 m a row.
    StepContext s(kAllDistances);
    s.analysis("DistanceMode", 1);
    const int32_t r = s.addRun(101);
    s.fill(r, ch::SpeedKph, [](int32_t) { return 3600; });
    CalcDistances(s.ctx(), r);
    EXPECT_NEAR(s.at(r, ch::DistanceM, 100), 1000, 1e-4);
    EXPECT_NEAR(s.at(r, ch::DistanceKm, 100), 1, 1e-7);
    EXPECT_NEAR(s.at(r, ch::DistanceMiles, 100), 0.621371192, 1e-7);
    EXPECT_NEAR(s.at(r, ch::DistanceFt, 100), 3280.839895, 1e-3);
    for (int channel : {ch::DistanceKm, ch::DistanceMiles, ch::DistanceM, ch::DistanceFt})
        EXPECT_EQ(s.at(r, channel, 0), 0.0f) << channel;
}

// Worked numbers: mode 0 gives 10 m/s × 0.02 s = 0.2 m a row, so 2 m at row 10; mode 1 gives 20
// m/s × 0.01 s = 0.2 m, also 2 m; mode 2 gives 10 steps of 0.5 m = 5 m.
TEST(CalcDistances, SourceChosenByDistanceMode)
{
    // Wheel speed 36 km/h (10 m/s) with rows 20 ms apart by "Time [s]"; GPS
    // speed 72 km/h (20 m/s); positions 0.5 m apart in a straight line.
    const struct { float mode; float metresAfter10Rows; } cases[] = {
        {0, 2.0f},  // the time column's steps
        {1, 2.0f},  // always 10 ms a row
        {2, 5.0f},
        {1.5f, 7.0f}, // no source: rows after the first keep what they held
        {3, 7.0f},
    };
    for (const auto &c : cases) {
        StepContext s(kAllDistances);
        s.analysis("DistanceMode", c.mode);
        const int32_t r = s.addRun(20);
        s.fill(r, ch::Time, [](int32_t k) { return k * 0.02; });
        s.fill(r, ch::WheelSpeedKph, [](int32_t) { return 36; });
        s.fill(r, ch::SpeedKph, [](int32_t) { return 72; });
        s.fill(r, ch::PositionY, [](int32_t k) { return k * 0.5; });
        // Pre-filled with 7 so that a mode with no source shows 7 at row 10, while row 0 is still
        // expected to be set to 0.
        s.fill(r, ch::DistanceM, [](int32_t) { return 7; });
        CalcDistances(s.ctx(), r);
        EXPECT_NEAR(s.at(r, ch::DistanceM, 10), c.metresAfter10Rows, 1e-5) << c.mode;
        EXPECT_EQ(s.at(r, ch::DistanceM, 0), 0.0f) << c.mode;
    }
}

// X moves 1 m at each of rows 1 to 4, so the path reaches 4; at row 5 the point is 6 m from the
// origin, beyond 5 m, and the result is that 6 m, not the path's 4 + 6 = 10. Row 6 adds 1, and row
// 7 lies 7 m from row 5, giving 13.
TEST(CalcDistances, PositionJitterBelowFiveMetresIsForgottenAtTheNextAnchor)
{
    StepContext s(kAllDistances);
    s.analysis("DistanceMode", 2);
    const int32_t r = s.addRun(8);
    // Standing at the origin with 1 m of jitter, then moving off along X.
    const float x[] = {0, 1, 0, 1, 0, 6, 7, 13};
    const float expected[] = {0, 1, 2, 3, 4, 6, 7, 13};
    s.fill(r, ch::PositionX, [&](int32_t k) { return x[k]; });
    CalcDistances(s.ctx(), r);
    for (int32_t k = 0; k < 8; ++k)
        EXPECT_FLOAT_EQ(s.at(r, ch::DistanceM, k), expected[k]) << k;
}

// With every position left at 0, no row moves, so all 50 rows hold 0 m.
TEST(CalcDistances, WithoutPositionsThePathIsNil)
{
    StepContext s(kAllDistances);
    s.analysis("DistanceMode", 2);
    const int32_t r = s.addRun(50);
    CalcDistances(s.ctx(), r);
    EXPECT_EQ(s.values(r, ch::DistanceM), std::vector<float>(50, 0.0f));
}

// 36 km/h is 10 m/s, or 0.1 m a row; 19 rows give 1.9 m, 0.0019 km. The three other distance
// channels write to NoData, which must not change.
TEST(CalcDistances, OnlyActiveChannelsAreWritten)
{
    StepContext s; // of the four, kilometres only
    s.analysis("DistanceMode", 1);
    const int32_t r = s.addRun(20);
    s.fill(r, ch::SpeedKph, [](int32_t) { return 36; });
    const std::vector<float> noData = s.values(r, ch::NoData);
    CalcDistances(s.ctx(), r);
    EXPECT_NEAR(s.at(r, ch::DistanceKm, 19), 0.0019, 1e-8);
    EXPECT_EQ(s.values(r, ch::NoData), noData);
}

// Row 4 holds 40 km/h, which converts to 40 × 0.621371192 mph; row 0 at 0 km/h stays 0. When the
// channel is off it maps to NoData, so NoData must stay untouched.
TEST(CalculateWheelSpeedMph, MilesFromKilometresWhenSwitchedOn)
{
    for (bool active : {true, false}) {
        StepContext s(active ? std::initializer_list<const char *>{"Wheel Speed [mph]"}
                             : std::initializer_list<const char *>{});
        const int32_t r = s.addRun(5);
        s.fill(r, ch::WheelSpeedKph, [](int32_t k) { return k * 10.0; });
        const std::vector<float> noData = s.values(r, ch::NoData);
        CalculateWheelSpeedMph(s.ctx(), r);
        if (active) {
            EXPECT_FLOAT_EQ(s.at(r, ch::WheelSpeedMph, 4), 40 * 0.621371192f);
            EXPECT_EQ(s.at(r, ch::WheelSpeedMph, 0), 0.0f);
        } else {
            EXPECT_EQ(s.values(r, ch::NoData), noData);
        }
    }
}
