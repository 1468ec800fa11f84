#include "processing/PipelineSteps.h"
#include "StepRuns.h"

#include <gtest/gtest.h>

namespace {

const std::initializer_list<const char *> kPowerChannels = {"Power [hp]", "Power [kW]", "Torque [lbf ft]",
                                                            "Torque [N m]"};

// The power channels of one run whose rows have these speeds (km/h, from
// GPS), accelerations (g) and engine speeds.
struct PowerRow {
    double kph, g, rpm;
};

struct PowerRun {
    StepContext s{kPowerChannels};
    int32_t r = 0;

    PowerRun(float rolling, float dragArea, float mass) { vehicle(rolling, dragArea, mass); }

    void vehicle(float rolling, float dragArea, float mass)
    {
        s.car("RollingVal", rolling);
        s.car("CdaVal", dragArea);
        s.car("CarMass", mass);
        s.analysis("PowerSpeedSource", 1);
    }
    void ambient(float kPa, float celsius, float humidity)
    {
        RunRecord &run = s.ctx().store.run(r);
        run.AmbientPressure = kPa;
        run.AmbientTemperature = celsius;
        run.AmbientHumidity = humidity;
    }
    void rows(const std::vector<PowerRow> &rows)
    {
        r = s.addRun(int32_t(rows.size()));
        s.fill(r, ch::SpeedKph, [&](int32_t k) { return rows[size_t(k)].kph; });
        s.fill(r, ch::AccelLong, [&](int32_t k) { return rows[size_t(k)].g; });
        s.fill(r, ch::EngineSpeed, [&](int32_t k) { return rows[size_t(k)].rpm; });
    }
    void process() { CalcPower(s.ctx(), r); }
    float kw(int32_t k) { return s.at(r, ch::PowerKw, k); }
};

// 10 m/s at 0.1 g on a 1000 kg car without drag or rolling resistance:
// 9806.65 W at the wheels before the correction.
constexpr PowerRow kAccelerating{36, 0.1, 3000};
constexpr double kAcceleratingKw = 9.80665;

} // namespace

TEST(CalcPower, CorrectionToEachStandardAt25Degrees1013kPaHalfSaturated)
{
    // Vapour pressure 31.69 hPa, dry air 99716 Pa at 1.1651 kg/m3.
    const struct { float standard; double factor; } cases[] = {
        {1, 1.16803},  // SAE 99 kPa, 25 degC, 85 % efficiency
        {2, 0.99282},  // ECE 99 kPa, 25 degC
        {3, 1.03322},  // DIN 101.3 kPa, 20 degC
        {4, 1.25887},  // STP 103.3 kPa, 15.5 degC, 85 % efficiency
        {0, 1.25887},  // anything else is STP
        {1.5f, 1.25887},
    };
    for (const auto &c : cases) {
        PowerRun p(0, 0, 1000);
        p.s.analysis("HPCorrection", c.standard);
        p.rows({kAccelerating});
        p.ambient(101.3f, 25, 50);
        p.process();
        EXPECT_NEAR(p.kw(0) / kAcceleratingKw, c.factor, 1e-4) << c.standard;
    }
}

TEST(CalcPower, DragTakesTheWholeAmbientPressure)
{
    // 1.1836 kg/m3 at 25 degC and 101.3 kPa, humidity or not: 2 m2 at 10 m/s
    // need 1000 rho W before the ECE correction.
    PowerRun p(0, 2, 1000);
    p.s.analysis("HPCorrection", 2);
    p.rows({{36, 0, 3000}});
    p.ambient(101.3f, 25, 50);
    p.process();
    EXPECT_NEAR(p.kw(0) / 0.99282, 1.18363, 1e-4);
}

TEST(CalcPower, UnsetAmbientConditionsAre30Degrees101kPaDryAndStay)
{
    PowerRun p(0, 0, 1000);
    p.rows({kAccelerating});
    p.process();
    const RunRecord &run = p.s.run(p.r);
    EXPECT_EQ(run.AmbientTemperature, 30.0f);
    EXPECT_EQ(run.AmbientPressure, 101.0f);
    EXPECT_NEAR(p.kw(0) / kAcceleratingKw, 1.263706, 1e-4); // STP, dry air at 1.16066 kg/m3
}

TEST(CalcPower, PowerAndTorqueOfEachRow)
{
    PowerRun p(0.1f, 0.5f, 800);
    p.rows({
        {72, 0.2, 6000}, // accelerating hard
        {72, -0.5, 6000}, // braking: no power
        {0, 0.3, 6000},  // standing
        {36, 0.1, 200},  // power, but an engine too slow for torque
        {36, 0.1, 290},  // just above 30 rad/s
    });
    p.ambient(99, 25, 0);
    p.s.analysis("HPCorrection", 2);
    p.process();
    const double rho = 99000 / (287.05 * 298.15);
    const double factor = 1.0; // ECE at its own reference conditions, dry
    auto power = [&](double v, double g) { return (0.1 * 800 * v + rho * 0.5 * 0.5 * v * v * v + 800 * v * g * 9.80665) * factor; };
    const double p0 = power(20, 0.2);
    const double omega0 = 6000 / 60.0 * 2 * 3.141592654;
    EXPECT_NEAR(p.kw(0), p0 / 1000, 1e-4);
    EXPECT_NEAR(p.s.at(p.r, ch::TorqueNm, 0), p0 / omega0, 1e-3);
    EXPECT_NEAR(p.s.at(p.r, ch::TorqueLbf, 0), p0 / omega0 / (0.3048 * 9.80665 * 0.45359), 1e-3);
    EXPECT_NEAR(p.s.at(p.r, ch::PowerHp, 0), p0 / 745.7, 1e-3);
    for (int channel : {ch::PowerKw, ch::PowerHp, ch::TorqueNm, ch::TorqueLbf}) {
        EXPECT_EQ(p.s.at(p.r, channel, 1), 0.0f) << channel;
        EXPECT_EQ(p.s.at(p.r, channel, 2), 0.0f) << channel;
    }
    EXPECT_NEAR(p.kw(3), power(10, 0.1) / 1000, 1e-4);
    EXPECT_EQ(p.s.at(p.r, ch::TorqueNm, 3), 0.0f);
    EXPECT_GT(p.s.at(p.r, ch::TorqueNm, 4), 0.0f);
}

TEST(CalcPower, HorsepowerUnit)
{
    const struct { float unit; double watts; } cases[] = {{1, 735.499}, {2, 745.7}, {0, 745.7}};
    for (const auto &c : cases) {
        PowerRun p(0, 0, 1000);
        p.s.analysis("PowerUnit", c.unit);
        p.rows({kAccelerating});
        p.process();
        EXPECT_NEAR(p.s.at(p.r, ch::PowerHp, 0), p.kw(0) * 1000 / c.watts, 1e-4) << c.unit;
    }
}

TEST(CalcPower, RoadSpeedFromWheelOrGps)
{
    for (float source : {0.0f, 1.0f}) {
        PowerRun p(0, 0, 1000);
        p.s.analysis("PowerSpeedSource", source);
        p.rows({{0, 0.1, 3000}});
        p.s.set(p.r, source == 0 ? ch::WheelSpeedKph : ch::SpeedKph, 0, 36);
        p.process();
        EXPECT_GT(p.kw(0), 9.0f) << source;
    }
}

TEST(CalcPower, ConstantsOutsideTheirRangeAreRefusedInOrder)
{
    const struct { float rolling, dragArea, mass; const char *notice; } cases[] = {
        {0.3f, 7, 65535, nullptr},
        {0, 0, 1, nullptr},
        {0.31f, 8, 0, "The specified rolling resistance is outside the allowable range"},
        {-0.01f, 0, 1000, "The specified rolling resistance is outside the allowable range"},
        {0.1f, 7.1f, 0, "The specified aerodynamic drag is outside the allowable range"},
        {0.1f, -1, 1000, "The specified aerodynamic drag is outside the allowable range"},
        {0.1f, 1, 0, "The specified vehicle mass is outside the allowable range"}, // CarMass missing
        {0.1f, 1, 65536, "The specified vehicle mass is outside the allowable range"},
    };
    for (const auto &c : cases) {
        PowerRun p(c.rolling, c.dragArea, c.mass);
        p.rows({kAccelerating});
        p.process();
        const QStringList expected = c.notice ? QStringList{c.notice} : QStringList{};
        EXPECT_EQ(p.s.notices(), expected) << c.rolling << " " << c.dragArea << " " << c.mass;
        EXPECT_EQ(p.kw(0) == 0.0f, c.notice != nullptr) << c.rolling << " " << c.dragArea << " " << c.mass;
    }
}

TEST(CalcPower, MeterVehicleOfAKm60Run)
{
    // A KM60 run without a meter vehicle takes vehicle 0, for good.
    StepContext s({"Power [kW]"}, Family::KM60);
    s.car("Car0RollRes", 0);
    s.car("Car0Cda", 0);
    s.car("Car0Mass", 1000);
    s.car("CarMass", 5); // the other builds' key plays no part
    const int32_t r = s.addRun(1);
    s.set(r, ch::SpeedKph, 0, 36);
    s.set(r, ch::AccelLong, 0, 0.1);
    CalcPower(s.ctx(), r);
    EXPECT_EQ(s.run(r).CarFile, "0");
    EXPECT_NEAR(s.at(r, ch::PowerKw, 0) / kAcceleratingKw, 1.263706, 1e-4);
}
