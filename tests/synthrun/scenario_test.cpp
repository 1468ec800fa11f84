/*
 * Checks the synthetic track run that simulate builds: the lap sequence, physical limits, pulse
 * counts, GPS fixes with a dropout, run length and accelerometer mounting. Most tests share one
 * cached default run (seed 3, six seconds of dropout), and one test builds its own fixed-length
 * runs. Rows are 0.01 s apart, so row / 100 gives seconds and a minute holds 6000 rows.
 */
#include "GpsFrame.h"
#include "Scenario.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace synth;

namespace {

const Scenario &defaultRun()
{
    // A function-local static: the lambda runs on the first call only, so every test that calls
    // defaultRun reads the same simulation and simulate runs once per process.
    static const Scenario sc = [] {
        ScenarioOptions o;
        o.seed = 3;
        o.gpsDropoutSeconds = 6;
        return simulate(o);
    }();
    return sc;
}

} // namespace

TEST(Scenario, DrivesOutLapTimedLapsAndInLap)
{
    const Scenario &sc = defaultRun();
    ASSERT_GE(sc.laps.size(), 5u);
    ASSERT_LE(sc.laps.size(), 7u);
    EXPECT_EQ(sc.laps.front().kind, Lap::Out);
    EXPECT_EQ(sc.laps.back().kind, Lap::In);
    for (size_t i = 1; i + 1 < sc.laps.size(); ++i) {
        EXPECT_EQ(sc.laps[i].kind, Lap::Timed);
        // Laps join at the line, and a timed lap is quicker than the out lap.
        EXPECT_DOUBLE_EQ(sc.laps[i].start, sc.laps[i - 1].end);
        EXPECT_LT(sc.laps[i].end - sc.laps[i].start, sc.laps[0].end - sc.laps[0].start);
    }
    // There is one crossing for each join between consecutive laps, so six laps have five
    // crossings.
    EXPECT_EQ(sc.lineCrossings.size(), sc.laps.size() - 1);
    // Stationary at both ends, so accelerometer zeroing has a quiet second.
    for (int32_t j = 0; j < 150; ++j)
        EXPECT_EQ(sc.speed[j], 0);
    EXPECT_EQ(sc.speed[sc.rows - 1], 0);
}

TEST(Scenario, StaysWithinGripBrakingAndTraction)
{
    const Scenario &sc = defaultRun();
    const CarParameters &car = sc.options.vehicle;
    for (int32_t j = 0; j < sc.rows; ++j) {
        ASSERT_LE(std::fabs(sc.accelLat[j]), car.gripLatG + 1e-3) << j;
        // Braking may exceed the car's brakeG by 2 %, while lateral grip and traction get only
        // 1e-3 of slack.
        ASSERT_GE(sc.accelLong[j], -car.brakeG * 1.02) << j;
        ASSERT_LE(sc.accelLong[j], car.tractionG + 1e-3) << j;
        ASSERT_GE(sc.rpm[j], car.idleRpm);
        ASSERT_LE(sc.rpm[j], car.maxRpm);
    }
    // Speed is the integral of the longitudinal acceleration.
    for (int32_t j = 0; j + 1 < sc.rows; ++j)
        ASSERT_NEAR(sc.speed[j + 1], sc.speed[j] + sc.accelLong[j] * 9.80665 * 0.01, 1e-4) << j;
}

TEST(Scenario, PulsesFollowDistanceAndEngineSpeed)
{
    const Scenario &sc = defaultRun();
    const CarParameters &car = sc.options.vehicle;
    double distance = 0, revs = 0;
    long wheel = 0, engine = 0;
    for (int32_t j = 0; j < sc.rows; ++j) {
        // Distance over a 0.01 s row is v·dt plus a·dt²/2, with the acceleration converted from g
        // at 9.80665 m/s².
        distance += sc.speed[j] * 0.01 + sc.accelLong[j] * 9.80665 * 0.01 * 0.01 / 2;
        // rpm / 60 is revolutions a second, and times 0.01 s it gives the revolutions in one row.
        revs += sc.rpm[j] / 60 * 0.01;
        wheel += sc.wheelPulses[j];
        engine += sc.enginePulses[j];
        ASSERT_LE(sc.wheelPulses[j], 3);
        ASSERT_LE(sc.enginePulses[j], 3);
        if (sc.wheelPulses[j]) {
            ASSERT_GT(sc.wheelLastPulse[j], 0);
            ASSERT_LE(sc.wheelLastPulse[j], 1);
        }
    }
    // The summed pulse counts must match distance over circumference, times pulses per revolution,
    // to within two pulses.
    EXPECT_NEAR(wheel, distance / car.rollingCircumference * car.wheelPulsesPerRev, 2);
    EXPECT_NEAR(engine, revs * car.enginePulsesPerRev, 2);
}

TEST(Scenario, GpsFixesNearTheCarWithDropout)
{
    const Scenario &sc = defaultRun();
    ASSERT_GE(sc.gpsHz, 5);
    ASSERT_LE(sc.gpsHz, 10);
    // Expects rows / 100 seconds times the fix rate, within two fixes; e.g. 10 Hz over 600 s
    // expects about 6000 fixes.
    EXPECT_NEAR(double(sc.fixes.size()), sc.rows / 100.0 * sc.gpsHz, 2);
    EXPECT_NEAR(sc.dropoutEnd - sc.dropoutStart, 6, 1e-9);
    int lost = 0;
    for (const GpsFix &f : sc.fixes) {
        const double t = f.row / 100.0;
        const bool inDropout = t >= sc.dropoutStart && t < sc.dropoutEnd;
        // A fix has lock exactly when its time lies outside the half-open dropout interval [start,
        // end).
        EXPECT_EQ(f.lock, !inDropout);
        lost += !f.lock;
        if (f.lock) {
            EXPECT_GE(f.satellites, 7);
            EXPECT_LE(f.satellites, 9);
        } else {
            EXPECT_LT(f.satellites, 4);
        }
        double x, y;
        mapXY(f.latitude, f.longitude, sc.options.originLat, sc.options.originLon, x, y);
        EXPECT_NEAR(x, sc.x[f.row], 1.5);
        EXPECT_NEAR(y, sc.y[f.row], 1.5);
        EXPECT_NEAR(f.speed, sc.speed[f.row], 0.3);
    }
    // Six dropout seconds at the fix rate, within one: at 10 Hz that is 59 to 61 unlocked fixes.
    EXPECT_NEAR(lost, 6 * sc.gpsHz, 1);
}

TEST(Scenario, FixedLengthRunFillsItsMinutes)
{
    ScenarioOptions o;
    o.seed = 11;
    o.minutes = 12;
    const Scenario sc = simulate(o);
    // 12 minutes at 6000 rows a minute is 72000 rows.
    EXPECT_EQ(sc.rows, 12 * 6000);
    EXPECT_GE(sc.laps.size(), 10u);
    EXPECT_EQ(sc.laps.back().kind, Lap::In);
    EXPECT_LT(sc.laps.back().end, 12 * 60.0);

    o.minutes = 0.5; // too short for an in lap
    const Scenario cut = simulate(o);
    EXPECT_EQ(cut.rows, 3000);
    EXPECT_EQ(cut.laps.back().kind, Lap::Partial);
}

TEST(Scenario, SensorsSeeTheMountingAngle)
{
    const Scenario &sc = defaultRun();
    double longSum = 0, latSum = 0;
    for (int32_t j = 0; j < 100; ++j) {
        longSum += sc.sensorLong[j];
        latSum += sc.sensorLat[j];
    }
    // The first 100 rows are a second of standing still, so each sensor reads only the sine of its
    // mounting angle; the asin of the mean, in degrees, recovers the angle to within 0.1°.
    EXPECT_NEAR(std::asin(longSum / 100) * 180 / M_PI, sc.options.mountLongDeg, 0.1);
    EXPECT_NEAR(std::asin(latSum / 100) * 180 / M_PI, sc.options.mountLatDeg, 0.1);
}
