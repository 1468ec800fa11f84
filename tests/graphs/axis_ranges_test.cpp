#include "GraphFixture.h"
#include "graphs/GraphData.h"

using graphs::axisRange;
using graphs::AxisEnds;
using graphs::CalcMinMaxs;
using graphs::GraphSettings;
using graphs::XYAxisSettings;

TEST(AxisRule, SpansRoundUpAndEndsFollowTheTypedOrZeroEnd)
{
    const struct {
        float min, max;
        bool minTyped, maxTyped;
        float low, high;
    } cases[] = {
        {3.2f, 47.9f, false, false, -6, 54},  // centred on 25.55 snapped to a tenth of the span 60
        {0, 47.9f, false, false, 0, 60},      // from a zero minimum
        {-12.3f, 0, false, false, -20, 0},    // down from a zero maximum
        {5, 5, false, false, 4, 6},           // a constant channel
        {10, 0, true, true, 0, 10},           // typed the wrong way round: exchanged
        {3.2f, 50, false, true, -10, 50},     // a typed maximum, the span below it
        {12, 47.9f, true, false, 12, 52},     // a typed minimum, the span above it
        {0, 2, false, false, 0, 2},           // a span of exactly 2: 2.5 rounds to 2, no margin
        {0.0012f, 0.0047f, false, false, 0.0008f, 0.0048f},
        {0, 3e7f, false, false, 0, 3e7f}, // from a span of 1E6 on the span is not rounded to a decade
    };
    for (const auto &c : cases) {
        const AxisEnds a = axisRange(c.min, c.max, c.minTyped, c.maxTyped);
        const float tolerance = 1e-6f * std::max(1.0f, c.high - c.low);
        EXPECT_NEAR(a.low, c.low, tolerance) << c.min << " " << c.max;
        EXPECT_NEAR(a.high, c.high, tolerance) << c.min << " " << c.max;
    }
}

using CalcMinMaxsTest = GraphFixture;

TEST_F(CalcMinMaxsTest, AxesComeFromTheRunsSamplesOrTheTypedLimits)
{
    GraphSettings s(t.ctx());
    plot(s, 2, name(ch::SpeedKph), name(ch::Time));
    XYAxisSettings a;
    CalcMinMaxs(t.ctx(), s, 2, a);
    EXPECT_EQ(a.YTitle, "Speed [kph]");
    EXPECT_EQ(a.XTitle, "Time [s], First");
    EXPECT_EQ(a.ColourIndex, 2);
    EXPECT_FLOAT_EQ(a.YMin, -6);
    EXPECT_FLOAT_EQ(a.YMax, 54);
    EXPECT_FLOAT_EQ(a.XMin, 0); // 0 to 9.99 s
    EXPECT_FLOAT_EQ(a.XMax, 10);

    // Typed limits, "," read as the decimal point; an axis title of its own.
    s.Series[2].AutoMinY = s.Series[2].AutoMaxY = true;
    s.Series[2].MinYAxis = "2,5";
    s.Series[2].MaxYAxis = "7.5";
    s.Series[2].AxisTitle = "Lap time";
    CalcMinMaxs(t.ctx(), s, 2, a);
    EXPECT_FLOAT_EQ(a.YMin, 2.5f);
    EXPECT_FLOAT_EQ(a.YMax, 7.5f);
    EXPECT_EQ(a.XTitle, "Lap time");

    // A series without a Y channel plots the no-data column.
    plot(s, 0, "Select Variable", name(ch::Time));
    CalcMinMaxs(t.ctx(), s, 0, a);
    EXPECT_EQ(a.YTitle, "*No Data*");
    EXPECT_FLOAT_EQ(a.YMin, -1); // all zero
    EXPECT_FLOAT_EQ(a.YMax, 1);
}

TEST_F(CalcMinMaxsTest, TheRunIsHeldWithinTheRunsAndWrittenBack)
{
    const struct {
        const char *typed;
        const char *run;
        const char *title;
    } cases[] = {{"7", "2", "Time [s], Second"}, {"0", "1", "Time [s], First"}, {"1.5", "2", "Time [s], Second"},
                 {"2.5", "2", "Time [s], Second"}, {"x", "1", "Time [s], First"}};
    for (const auto &c : cases) {
        GraphSettings s(t.ctx());
        s.MultipleXAxis = true;
        plot(s, 1, name(ch::SpeedKph), name(ch::Time), c.typed);
        XYAxisSettings a;
        CalcMinMaxs(t.ctx(), s, 1, a);
        EXPECT_EQ(s.Series[1].AxisRun, c.run) << c.typed;
        EXPECT_EQ(a.XTitle, c.title) << c.typed;
        EXPECT_EQ(s.Series[1].AxisRunName, a.XTitle.mid(10)) << c.typed;
    }
}
