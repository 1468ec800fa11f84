#include "processing/Accelerometers.h"
#include "processing/PipelineSteps.h"
#include "StepRuns.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr double kPi = 3.141592654;

double sinDeg(double d) { return std::sin(d * kPi / 180); }

} // namespace

TEST(ProcessAccels, BodyMotionFactorsPerVehicleAndMounting)
{
    // Lateral 0.4 g and longitudinal 0.3 g in, no mounting angles, no GPS.
    const struct { Family family; Vehicle vehicle; float reverse; float roll, tilt; float lat, lon; } cases[] = {
        {Family::TK40, Vehicle::Car, 0, 0, 0, 0.38f, 0.3f * (0.975f - 0.1f * 0.38f)},
        {Family::TK40, Vehicle::Bike, 0.4f, 0, 0, 0.38f, 0.3f * (0.975f - 0.1f * 0.38f)}, // rounds to 0
        {Family::TK7, Vehicle::Car, 1, 0, 0, -0.42f, -0.3f * (1.025f - 0.3f * 0.42f)},
        {Family::TK40, Vehicle::Boat, 2, 0, 0, 0.42f, 0.3f * (1.025f - 0.3f * 0.42f)}, // reversed set, not negated
        {Family::TK40, Vehicle::Kart, 0, 0, 0, 0.4f, 0.3f},
        {Family::TK40, Vehicle::Kart, 1, 0, 0, -0.4f, -0.3f},
        {Family::KM60, Vehicle::Car, 0, 0.2f, 0.1f, 0.4f * 0.8f, 0.3f * 0.9f},
        {Family::KM60, Vehicle::Car, 1, 0.2f, 0.1f, -0.4f * 0.8f, -0.3f * 0.9f},
        // A factor that would enlarge the readings (to values no channel
        // holds, at the single's limits) is not set.
        {Family::KM60, Vehicle::Car, 0, 3.4e38f, 0.1f, 0.4f, 0.3f * 0.9f},
        {Family::KM60, Vehicle::Car, 0, 0.2f, -3.4e38f, 0.4f * 0.8f, 0.3f},
        {Family::KM60, Vehicle::Car, 0, 1.5f, -0.1f, 0.4f, 0.3f},
        {Family::KM60, Vehicle::Car, 0, 1, 0, 0, 0.3f},
    };
    for (const auto &c : cases) {
        StepContext s({"Accel Total [g]"}, c.family, c.vehicle);
        s.car("ReverseAccels", c.reverse);
        s.car("Car2RollFactor", c.roll); // the run's meter vehicle
        s.car("Car2TiltFactor", c.tilt);
        const int32_t r = s.addRun(50);
        s.ctx().store.run(r).CarFile = "2";
        s.fill(r, ch::AccelLat, [](int32_t) { return 0.4; });
        s.fill(r, ch::AccelLong, [](int32_t) { return 0.3; });
        ProcessAccels(s.ctx(), r);
        const std::string label = familyPrefix(c.family).toStdString() + " " + std::to_string(int(c.vehicle)) + " " +
                                  std::to_string(c.reverse);
        EXPECT_NEAR(s.at(r, ch::AccelLat, 10), c.lat, 1e-6) << label;
        EXPECT_NEAR(s.at(r, ch::AccelLong, 10), c.lon, 1e-6) << label;
        EXPECT_NEAR(s.at(r, ch::AccelTotal, 10), std::hypot(c.lat, c.lon), 1e-6) << label;
    }
}

TEST(ProcessAccels, Km60RunWithoutMeterVehicleTakesVehicleZeroFromTheFirstProcessing)
{
    StepContext s({}, Family::KM60);
    s.car("Car0RollFactor", 0.5f);
    s.car("Car0Mass", 1000);
    const int32_t r = s.addRun(20);
    for (int pass = 0; pass < 2; ++pass) { // the power step records vehicle 0 in between
        s.fill(r, ch::AccelLat, [](int32_t) { return 0.4; });
        ProcessAccels(s.ctx(), r);
        EXPECT_FLOAT_EQ(s.at(r, ch::AccelLat, 5), 0.2f) << pass;
        CalcPower(s.ctx(), r);
        EXPECT_EQ(s.run(r).CarFile, "0");
    }
}

TEST(ProcessAccels, MountingAnglesTypedInOrMeasured)
{
    // A kart build, so only the angle correction shows. The logger tilted 4
    // degrees laterally and -3 degrees longitudinally reads a*cos + sin.
    const double a = 0.2, latTilt = 4, longTilt = -3;
    auto reading = [&](double tilt) { return a * std::cos(tilt * kPi / 180) + sinDeg(tilt); };
    const struct { float autoZero; int32_t rows; bool corrected; bool noted; } cases[] = {
        {0, 300, true, false},  // the typed angles
        {1, 300, true, true},   // measured from the first 100 rows
        {1, 102, true, true},
        {1, 101, false, true},  // too short to measure, but noted
        {2, 300, false, false}, // neither
    };
    for (const auto &c : cases) {
        StepContext s({}, Family::TK40, Vehicle::Kart);
        s.car("AutoZeroAccelerometers", c.autoZero);
        s.car("LatAccelOffset", float(c.autoZero == 0 ? latTilt : 25)); // ignored unless autoZero is 0
        s.car("LongAccelOffset", float(c.autoZero == 0 ? longTilt : 25));
        const int32_t r = s.addRun(c.rows);
        // Auto-zero takes the car as still while the first 100 rows are read.
        s.fill(r, ch::AccelLat, [&](int32_t k) { return k < 100 ? sinDeg(latTilt) : reading(latTilt); });
        s.fill(r, ch::AccelLong, [&](int32_t k) { return k < 100 ? sinDeg(longTilt) : reading(longTilt); });
        ProcessAccels(s.ctx(), r);
        const std::string label = std::to_string(c.autoZero) + " " + std::to_string(c.rows);
        const int32_t k = c.rows - 1;
        EXPECT_NEAR(s.at(r, ch::AccelLat, k), c.corrected ? a : reading(latTilt), 2e-4) << label;
        EXPECT_NEAR(s.at(r, ch::AccelLong, k), c.corrected ? a : reading(longTilt), 2e-4) << label;
        EXPECT_EQ(s.run(r).Notes.contains("Accelerometers were auto-zeroed at the beginning of the run."), c.noted)
            << label;
        EXPECT_TRUE(s.notices().isEmpty()) << label;
    }
}

TEST(ProcessAccels, AutoZeroWarnsOfALoggerTiltedMoreThanTenDegrees)
{
    for (double tilt : {-10.5, 10.5, 9.5}) {
        StepContext s({}, Family::TK40, Vehicle::Kart);
        s.car("AutoZeroAccelerometers", 1);
        const int32_t r = s.addRun(200);
        s.fill(r, ch::AccelLong, [&](int32_t) { return sinDeg(tilt); });
        ProcessAccels(s.ctx(), r);
        const QStringList expected =
            std::fabs(tilt) > 10 ? QStringList{"The logger is mounted at an angle greater than 10 degrees to the "
                                               "horizontal, measurements maybe inaccurate"}
                                 : QStringList{};
        EXPECT_EQ(s.notices(), expected) << tilt;
        // A still logger reads sin(tilt), which the correction makes tan - sin.
        const double angle = float(std::asin(sinDeg(tilt)));
        EXPECT_NEAR(s.at(r, ch::AccelLong, 150), std::tan(angle) - std::sin(angle), 1e-5) << tilt;
    }
}

namespace {

// A kart run of n rows whose longitudinal reading is `reading` g while GPS
// speed samples every 10 rows (0.1 s apart, unless the time is left at 0)
// follow a car accelerating at `actual` g from startKph.
struct BiasRun {
    StepContext s{{"Accel Total [g]"}, Family::TK40, Vehicle::Kart};
    int32_t r = 0;

    BiasRun(int32_t n, double reading, double actual, double startKph, bool timed)
    {
        r = s.addRun(n);
        if (!timed)
            s.fill(r, ch::Time, [](int32_t) { return 0.0; });
        s.fill(r, ch::AccelLong, [&](int32_t) { return reading; });
        s.fill(r, ch::SpeedKph,
               [&](int32_t k) { return k % 10 == 0 ? startKph + actual * 9.80665 * 3.6 * k / 100.0 : -1.0; });
        ProcessAccels(s.ctx(), r);
    }
    float longAt(int32_t k) { return s.at(r, ch::AccelLong, k); }
};

} // namespace

TEST(ProcessAccels, LongitudinalBiasFollowsTheGpsSpeed)
{
    // The mean reading between two samples counts the rows of both samples
    // over the rows between them (11 over 10), so a steady bias b settles
    // where b = 1.1 (reading - b) - G, G the GPS acceleration: at
    // (1.1 reading - G) / 2.1, held within +-0.2 g.
    const struct { double reading, actual, startKph; int32_t rows; bool timed; double corrected; const char *why; } cases[] = {
        {0.1, 0, 100, 6000, true, 0.1 - 0.11 / 2.1, "reading above the GPS"},
        {-0.2, -0.2, 100, 1000, true, -0.2 - (-0.22 + 0.2) / 2.1, "reading that agrees"},
        {0.05, 0.3, 100, 3000, true, 0.05, "pairs at 0.25 g or more say nothing"},
        {0.23, 0, 100, 3000, true, 0.23, "a mean reading of 0.25 g or more (0.253: 11 rows over 10) says nothing"},
        {0.22, 0, 100, 3000, true, 0.22 - 0.242 / 2.1, "0.242 counts"},
        {0.22, -0.24, 200, 2000, true, 0.22 - 0.2, "the bias is held at 0.2 g"},
        // All samples at one time: the GPS acceleration keeps its last value
        // (0) and nothing that is not a finite number reaches the channel.
        {0.1, 0.1, 100, 3000, false, 0.1 - 0.11 / 2.1, "no time between samples"},
    };
    for (const auto &c : cases) {
        BiasRun run(c.rows, c.reading, c.actual, c.startKph, c.timed);
        EXPECT_NEAR(run.longAt(c.rows - 1), c.corrected, 1e-4) << c.why;
        EXPECT_FLOAT_EQ(run.longAt(0), float(c.reading)) << c.why << ": the first row is never corrected";
        EXPECT_FLOAT_EQ(run.s.at(run.r, ch::AccelTotal, c.rows - 1), float(std::fabs(c.reading)))
            << c.why << ": the total is taken before the bias";
        for (int32_t k = 0; k < c.rows; ++k)
            ASSERT_TRUE(std::isfinite(run.longAt(k))) << c.why << " row " << k;
    }
}

// The bias the run starts with is estimated over its first 300 s (30000
// rows): a reading of 0.1 g that turns to -0.1 g for the last 10 s of them
// leaves it negative, so the first rows come out above their reading. A
// window ending earlier would leave it positive, and one running on past
// 300 s would take it back up (a second either way shows).
TEST(ProcessAccels, TheStartingBiasComesFromTheFirst300Seconds)
{
    StepContext s({}, Family::TK40, Vehicle::Kart);
    const int32_t r = s.addRun(40000);
    s.fill(r, ch::AccelLong, [](int32_t k) { return k >= 29000 && k < 30000 ? -0.1 : 0.1; });
    s.fill(r, ch::SpeedKph, [](int32_t k) { return k % 10 == 0 ? 100.0 : -1.0; });
    ProcessAccels(s.ctx(), r);
    EXPECT_NEAR(s.at(r, ch::AccelLong, 50), 0.1386, 1e-3);
    EXPECT_NEAR(s.at(r, ch::AccelLong, 5000), 0.1 - 0.11 / 2.1, 1e-3) << "then it follows the GPS again";
}

TEST(ProcessAccels, StationaryOrMissingGpsLeavesTheBiasAtZero)
{
    for (double speed : {-1.0, 0.0}) {
        StepContext s({}, Family::TK40, Vehicle::Kart);
        const int32_t r = s.addRun(500);
        s.fill(r, ch::AccelLong, [](int32_t) { return 0.1; });
        s.fill(r, ch::SpeedKph, [&](int32_t) { return speed; });
        ProcessAccels(s.ctx(), r);
        EXPECT_FLOAT_EQ(s.at(r, ch::AccelLong, 499), 0.1f) << speed;
    }
}

TEST(CalculateAccelAngles, AnglesFromTheStartOfRunOne)
{
    const struct {
        int32_t rows;
        float offset;
        double lat, lon; // degrees the first 100 rows show
        QStringList notices;
        float wantLat, wantLong; // 7 = left as it was
    } cases[] = {
        {0, 0, 3, -4, {"To calculate offset, the first run must contain at least 100 data samples"}, 7, 7},
        {99, 0, 3, -4, {"To calculate offset, the first run must contain at least 100 data samples"}, 7, 7},
        {100, 0.5f, 3, -4, {"To calculate offset, the first run must have been processed with no manual offsets"}, 7, 7},
        {100, 0, 0, 0, {"To calculate offset, the first run must contain a valid processed data"}, 7, 7},
        {100, 0, 3, -4, {}, 3, -4},
        {150, 0, 3, -12, {}, 3, -12}, // only a tilt upwards warns
        {150, 0, 12, -4, {"Warning! The device is mounted at an angle greater than 10°"}, 12, -4},
    };
    for (const auto &c : cases) {
        StepContext s;
        s.car("LatAccelOffset", c.offset);
        if (c.rows > 0) {
            const int32_t r = s.addRun(c.rows);
            s.fill(r, ch::AccelLat, [&](int32_t k) { return k < 100 ? sinDeg(c.lat) : 1.0; });
            s.fill(r, ch::AccelLong, [&](int32_t k) { return k < 100 ? sinDeg(c.lon) : 1.0; });
        }
        float lat = 7, lon = 7;
        CalculateAccelAngles(s.ctx(), lat, lon);
        EXPECT_EQ(s.notices(), c.notices) << c.rows << " " << c.lat;
        EXPECT_NEAR(lat, c.wantLat, 1e-4) << c.rows << " " << c.lat;
        EXPECT_NEAR(lon, c.wantLong, 1e-4) << c.rows << " " << c.lat;
    }
}
