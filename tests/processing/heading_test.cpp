#include "processing/PipelineSteps.h"
#include "StepRuns.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr double kPi = 3.141592654;

const std::initializer_list<const char *> kHeadingChannels = {
    "Position X [m]", "Vehicle Heading [Deg]", "Change in Heading [Deg/s]", "Inst. Corner Radius [m]",
    "Cycle Lean Angle [Deg]"};

struct Path {
    std::function<double(int32_t)> x, y;
    double kph = 0;
};

struct HeadingRun {
    StepContext s{kHeadingChannels, Family::TK40, Vehicle::Bike}; // the lean angle is a bike's
    int32_t r = 0;

    HeadingRun(int32_t rows, const Path &p)
    {
        r = s.addRun(rows);
        s.fill(r, ch::PositionX, p.x);
        s.fill(r, ch::PositionY, p.y);
        s.fill(r, ch::SpeedKph, [&](int32_t) { return p.kph; });
        CalculateHeadingVariables(s.ctx(), r);
    }
    float heading(int32_t k) { return s.at(r, ch::Heading, k); }
    float rate(int32_t k) { return s.at(r, ch::HeadingChange, k); }
    float radius(int32_t k) { return s.at(r, ch::CornerRadius, k); }
    float lean(int32_t k) { return s.at(r, ch::LeanAngle, k); }
};

} // namespace

TEST(CalculateHeadingVariables, CompassBearingOfAStraightLine)
{
    const struct { double dx, dy, degrees; } cases[] = {
        {0, 1, 0}, {1, 0, 90}, {0, -1, 180}, {1, 1, 45},
        {-1, 0, -90}, // 270 is three quarters of a turn from the first row's 0
    };
    for (const auto &c : cases) {
        HeadingRun h(800, {[&](int32_t k) { return k * c.dx; }, [&](int32_t k) { return k * c.dy; }, 50});
        // Away from the first row's 0, which smoothing spreads over a second or so.
        for (int32_t k : {400, 600}) {
            EXPECT_NEAR(h.heading(k), c.degrees, 1e-3) << c.dx << "," << c.dy;
            EXPECT_EQ(h.rate(k), 0.0f) << c.dx << "," << c.dy;
            EXPECT_EQ(h.radius(k), 2000.0f) << c.dx << "," << c.dy;
            EXPECT_EQ(h.lean(k), 0.0f) << c.dx << "," << c.dy;
        }
    }
}

TEST(CalculateHeadingVariables, CornerAt20MetresASecondTurningHalfARadianASecond)
{
    // Clockwise on a 40 m circle at 72 km/h for 30 s, more than two turns:
    // the heading keeps growing past 360 degrees.
    const double w = 0.5, radius = 40;
    HeadingRun h(3000, {[&](int32_t k) { return -radius * std::cos(w * k / 100); },
                        [&](int32_t k) { return radius * std::sin(w * k / 100); }, 72});
    for (int32_t k : {500, 1500, 2500}) {
        // The heading between two rows belongs half a row back, and each of
        // the three moving averages looks 1.5 rows ahead: 4 rows ahead in all.
        EXPECT_NEAR(h.heading(k), w * (k + 4) / 100 * 180 / kPi, 0.05) << k;
        EXPECT_NEAR(h.rate(k), w * 180 / kPi, 0.05) << k;
        EXPECT_NEAR(h.radius(k), 40, 0.05) << k;
        EXPECT_NEAR(h.lean(k), -45.559, 0.01) << k;
    }
    EXPECT_GT(h.heading(2900), 720.0f);
}

TEST(CalculateHeadingVariables, TurningTheOtherWayLeansTheOtherWay)
{
    const double w = 0.5, radius = 40;
    HeadingRun h(1000, {[&](int32_t k) { return radius * std::cos(w * k / 100); },
                        [&](int32_t k) { return radius * std::sin(w * k / 100); }, 72});
    EXPECT_NEAR(h.rate(500), -w * 180 / kPi, 0.05);
    EXPECT_NEAR(h.lean(500), 45.559, 0.01);
}

TEST(CalculateHeadingVariables, StandingStillOnJitteringPositions)
{
    HeadingRun h(400, {[](int32_t k) { return 0.3 * std::sin(k * 0.7); }, [](int32_t k) { return 0.2 * std::cos(k); }, 0});
    for (int32_t k = 0; k < 400; ++k) {
        if (h.rate(k) != 0) {
            EXPECT_EQ(h.radius(k), 0.0f) << k;
        }
        EXPECT_EQ(h.lean(k), 0.0f) << k;
    }
}

TEST(CalculateHeadingVariables, WithoutPositionsAndShortRuns)
{
    // All positions 0 in a run too short to smooth: repeated positions point
    // the heading at 90 degrees from the second row, a jump of 90 degrees in
    // 10 ms.
    HeadingRun h(110, {[](int32_t) { return 0.0; }, [](int32_t) { return 0.0; }, 36});
    EXPECT_EQ(h.heading(0), 0.0f);
    EXPECT_NEAR(h.heading(1), 90, 1e-4);
    EXPECT_NEAR(h.rate(1), 9000, 0.01);
    EXPECT_NEAR(h.radius(1), 10 / (kPi / 2 * 100), 1e-5);
    for (int32_t k : {2, 50, 109}) {
        EXPECT_NEAR(h.heading(k), 90, 1e-4) << k;
        EXPECT_EQ(h.rate(k), 0.0f) << k;
        EXPECT_EQ(h.radius(k), 2000.0f) << k;
        EXPECT_EQ(h.lean(k), 0.0f) << k;
    }
}

TEST(CalculateHeadingVariables, WithoutThePositionChannelTheHeadingIsNil)
{
    StepContext s({"Vehicle Heading [Deg]", "Inst. Corner Radius [m]"});
    const int32_t r = s.addRun(300);
    s.fill(r, ch::SpeedKph, [](int32_t) { return 50; });
    CalculateHeadingVariables(s.ctx(), r);
    EXPECT_EQ(s.values(r, ch::Heading), std::vector<float>(300, 0.0f));
    EXPECT_EQ(s.values(r, ch::CornerRadius), std::vector<float>(300, 2000.0f));
}
