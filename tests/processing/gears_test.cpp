#include "processing/PipelineSteps.h"
#include "StepRuns.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// One row per case: road speed (km/h) and engine speed. With a 1 m wheel,
// 36 km/h turns the wheel at 600 rpm, so the engine speed / 600 is the
// measured overall ratio.
struct GearRow {
    double kph, rpm;
    float gear;
};

std::vector<float> gearsFor(StepContext &s, const std::vector<GearRow> &rows, int road = ch::WheelSpeedKph)
{
    const int32_t r = s.addRun(int32_t(rows.size()));
    s.fill(r, road, [&](int32_t k) { return rows[size_t(k)].kph; });
    s.fill(r, ch::EngineSpeed, [&](int32_t k) { return rows[size_t(k)].rpm; });
    CalcGearRatios(s.ctx(), r);
    return s.values(r, ch::Gear);
}

void carWithRatios(StepContext &s, std::initializer_list<float> ratios, float finalDrive, float circumference = 1)
{
    int n = 1;
    for (float g : ratios)
        s.car(QByteArray("GearRatioVal" + QByteArray::number(n++)).constData(), g);
    s.car("FinalDriveRat", finalDrive);
    s.car("DrivenRollingCircVal", circumference);
}

std::vector<float> expectedGears(const std::vector<GearRow> &rows)
{
    std::vector<float> v;
    for (const GearRow &g : rows)
        v.push_back(g.gear);
    return v;
}

} // namespace

TEST(CalcGearRatios, NearestConfiguredRatio)
{
    StepContext s({"Gear [-]"});
    carWithRatios(s, {3.0f, 2.0f, 1.5f}, 1);
    const std::vector<GearRow> rows = {
        {36, 1140, 2},  // 1.9
        {36, 300, 4},   // 0.5: nearer to the missing gears' 0 than to 1.5
        {36, 1500, 1},  // 2.5, midway between 3 and 2: the lower gear
        {72, 3600, 1},  // 3.0
        {36, 9000, 1},  // 15
        {0.1, 900, 0},  // standing
        {0.05, 900, 0},
        {-5, 900, 0},
    };
    EXPECT_EQ(gearsFor(s, rows), expectedGears(rows));
}

TEST(CalcGearRatios, FinalDriveScalesEveryGear)
{
    StepContext s({"Gear [-]"});
    carWithRatios(s, {3.0f, 2.0f, 1.5f, 1.2f, 1.0f, 0.8f, 0.7f}, 4, 2);
    // 36 km/h on a 2 m wheel: 300 rpm at the wheel; gear 5 is 4:1 overall.
    const std::vector<GearRow> rows = {{36, 1200, 5}, {36, 3600, 1}, {36, 840, 7}, {36, 0, 7}};
    EXPECT_EQ(gearsFor(s, rows), expectedGears(rows));
}

TEST(CalcGearRatios, WithoutRatiosTheGearboxRatioIsShown)
{
    StepContext s({"Gear [-]"});
    carWithRatios(s, {}, 2.5f);
    const std::vector<float> got = gearsFor(s, {{36, 600 * 2.87 * 2.5, 0}, {36, 1500, 0}, {0, 1500, 0}});
    EXPECT_NEAR(got[0], 2.87, 1e-5);
    EXPECT_NEAR(got[1], 1.0, 1e-6);
    EXPECT_EQ(got[2], 0.0f);
}

TEST(CalcGearRatios, FailingDivisionsKeepTheLastValueThatCouldBeHad)
{
    // No circumference: the wheel speed, and so the measured ratio, cannot be
    // had; the measured ratio stays 0, which the missing fourth gear matches.
    StepContext noWheel({"Gear [-]"});
    carWithRatios(noWheel, {3.0f, 2.0f, 1.5f}, 1, 0);
    EXPECT_EQ(gearsFor(noWheel, {{36, 1140, 0}, {50, 3000, 0}}), (std::vector<float>{4, 4}));

    // No final drive and no ratios: no gearbox ratio, 0 throughout.
    StepContext noDrive({"Gear [-]"});
    carWithRatios(noDrive, {}, 0);
    EXPECT_EQ(gearsFor(noDrive, {{36, 1140, 0}, {50, 3000, 0}}), (std::vector<float>{0, 0}));

    // An engine speed of 0 on a stationary wheel never divides at all.
    StepContext still({"Gear [-]"});
    carWithRatios(still, {3.0f}, 1);
    for (float g : gearsFor(still, {{0, 0, 0}, {36, 0, 0}}))
        EXPECT_TRUE(std::isfinite(g));
}

TEST(CalcGearRatios, RoadSpeedFromGpsWhenOnlyGpsDataIsSet)
{
    for (float only : {-1.0f, 0.0f, 1.0f}) {
        StepContext s({"Gear [-]"});
        carWithRatios(s, {3.0f, 2.0f, 1.5f}, 1);
        s.analysis("OnlyGpsData", only);
        // GPS speed in channel 8; the wheel speed channel stays 0.
        const std::vector<float> got = gearsFor(s, {{36, 1140, 0}}, ch::SpeedKph);
        EXPECT_EQ(got[0], only == -1 ? 2.0f : 0.0f) << only;
    }
}

// The KW60 has no wheel speed channel: its speed input, on the wheel, gives
// Speed [kph], while the wheel speed's column is the shared no-data column
// with whatever was last written there.
TEST(CalcGearRatios, BuildWithoutWheelSpeedTakesTheSpeedChannel)
{
    StepContext s({"Gear [-]"}, Family::KW60);
    ASSERT_FALSE(s.ctx().vars.active(ch::WheelSpeedKph));
    carWithRatios(s, {3.0f, 2.0f, 1.5f}, 1);
    const int32_t r = s.addRun(2);
    s.fill(r, ch::SpeedKph, [](int32_t) { return 36; });
    s.fill(r, ch::NoData, [](int32_t) { return 500; });
    s.fill(r, ch::EngineSpeed, [](int32_t k) { return k == 0 ? 1140 : 1800; });
    CalcGearRatios(s.ctx(), r);
    EXPECT_EQ(s.values(r, ch::Gear), (std::vector<float>{2, 1}));
}

TEST(CalcGearRatios, InactiveGearChannelIsLeftAlone)
{
    StepContext s;
    carWithRatios(s, {3.0f, 2.0f, 1.5f}, 1);
    const int32_t r = s.addRun(3);
    s.fill(r, ch::WheelSpeedKph, [](int32_t) { return 36; });
    s.fill(r, ch::NoData, [](int32_t) { return 9; });
    CalcGearRatios(s.ctx(), r);
    EXPECT_EQ(s.values(r, ch::NoData), std::vector<float>(3, 9.0f));
}
