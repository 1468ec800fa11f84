#include "common/drawing/RecordingSurface.h"
#include "monitors/DashDials.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace monitors;
using draw::DrawOp;

namespace {

// The needles a surface was given, in order: centre to tip, exclusive-or.
std::vector<DrawOp> needles(const draw::RecordingSurface &s)
{
    std::vector<DrawOp> out;
    for (const DrawOp &op : s.of(DrawOp::Kind::Line))
        if (op.drawMode == draw::DrawModeXorPen)
            out.push_back(op);
    return out;
}

// Direction of a needle on the screen, degrees counter-clockwise from three
// o'clock with y upwards.
double screenDegrees(const DrawOp &n)
{
    return std::atan2(-(n.y2 - n.y1), n.x2 - n.x1) * 180 / M_PI;
}

} // namespace

TEST(DashDials, NeedlesPointAlongTheScale)
{
    draw::RecordingSurface face(7000, 3000), screen(7000, 3000);
    DashDials dash;
    dash.ReDrawDash(face);
    dash.UpdateDash(screen, 3000, 50);
    auto n = needles(screen);
    ASSERT_EQ(n.size(), 2u);
    // Mid-scale: straight left (9 o'clock) on both dials, within the
    // dashboard's own figure for pi.
    EXPECT_NEAR(std::fabs(screenDegrees(n[0])), 180, 0.4);
    EXPECT_NEAR(std::fabs(screenDegrees(n[1])), 180, 0.4);
    EXPECT_NEAR(n[0].x1, 7000 / 4.0, 0.01);
    EXPECT_NEAR(n[1].x1, 7000 * 3 / 4.0, 0.01);

    // Beyond the scale: held at Max (half past one) and Min (half past four);
    // the old needles are drawn again first, which erases them.
    screen.ops.clear();
    dash.UpdateDash(screen, 7000, -5);
    n = needles(screen);
    ASSERT_EQ(n.size(), 4u);
    EXPECT_NEAR(std::fabs(screenDegrees(n[0])), 180, 0.4); // the old ones
    EXPECT_EQ(dash.dials[0].Value, 6000);
    EXPECT_EQ(dash.dials[1].Value, 0);
    // 3.147 for pi turns 315 degrees into 315.54.
    EXPECT_NEAR(screenDegrees(n[2]), 45, 0.6);
    EXPECT_NEAR(screenDegrees(n[3]), -45, 0.6);
    // Needle length 0.85 of the radius, width from the length.
    const float r = dash.dials[0].Radius;
    EXPECT_NEAR(std::hypot(n[2].x2 - n[2].x1, n[2].y2 - n[2].y1), 0.85 * r, 0.5);
    EXPECT_EQ(n[2].drawWidth, int(0.85 * r / 500 + 1));
}

TEST(DashDials, AFreshFaceTakesNoErasingStroke)
{
    draw::RecordingSurface face, screen;
    DashDials dash;
    dash.ReDrawDash(face);
    dash.UpdateDash(screen, 1000, 10);
    dash.ReDrawDash(face);
    screen.ops.clear();
    dash.UpdateDash(screen, 2000, 20);
    EXPECT_EQ(needles(screen).size(), 2u);
}

TEST(DashDials, TicksValuesAndZones)
{
    draw::RecordingSurface face(7000, 3000);
    DashDials dash;
    dash.ReDrawDash(face);
    std::vector<QString> printed = face.printed();
    const std::vector<QString> rpm{"6000", "5500", "5000", "4500", "4000", "3500", "3000",
                                   "2500", "2000", "1500", "1000", "500",  "0"};
    const std::vector<QString> kph{"100", "90", "80", "70", "60", "50", "40", "30", "20", "10", "0"};
    ASSERT_EQ(printed.size(), rpm.size() + 2 + kph.size() + 2);
    EXPECT_EQ(std::vector<QString>(printed.begin(), printed.begin() + 13), rpm);
    EXPECT_EQ(printed[14], QStringLiteral("Engine RPM"));
    EXPECT_EQ(std::vector<QString>(printed.begin() + 15, printed.begin() + 26), kph);
    EXPECT_EQ(printed.back(), QStringLiteral("Speed kph"));

    EXPECT_EQ(tickAngles(12).size(), 13u);
    EXPECT_DOUBLE_EQ(tickAngles(12).back(), 315);
    EXPECT_EQ(tickValue(0, 6000, 180), 3000);
    // Red just below Max, green just above Min: 2 of 12 intervals, 2 of 10.
    EXPECT_EQ(redZone(12), (std::array<double, 2>{45, 90}));
    EXPECT_EQ(greenZone(12), (std::array<double, 2>{270, 315}));
    EXPECT_EQ(greenZone(10), (std::array<double, 2>{261, 315}));
    EXPECT_EQ(multiplierText(1), QStringLiteral(" "));
    EXPECT_EQ(multiplierText(0.1f), QStringLiteral("x 10"));
    EXPECT_EQ(multiplierText(4), QStringLiteral("x 1/4"));
}

TEST(DashDials, RadiusAndFontsFollowTheWindow)
{
    const struct {
        float width, height, radius;
    } cases[] = {{7000, 3000, 1500}, {20000, 2000, 1000}, {2000, 9000, 500}, {400, 200, 100}};
    for (const auto &c : cases) {
        std::array<GaugeDial, 2> dials = dashDials();
        layOutDials(dials, c.width, c.height);
        EXPECT_FLOAT_EQ(dials[0].Radius, c.radius) << c.width;
        EXPECT_FLOAT_EQ(dials[1].CentreX, c.width * 3 / 4) << c.width;
        EXPECT_FLOAT_EQ(dials[0].CentreY, c.height / 2) << c.width;
    }
    // Below 150 twips the fonts keep their smallest sizes.
    draw::RecordingSurface small(400, 200);
    DashDials dash;
    dash.ReDrawDash(small);
    float smallest = 100, smallestBold = 100;
    for (const DrawOp &op : small.of(DrawOp::Kind::Print))
        (op.fontBold ? smallestBold : smallest) = std::min(op.fontBold ? smallestBold : smallest, op.fontSize);
    EXPECT_FLOAT_EQ(smallest, 0.7f);
    EXPECT_FLOAT_EQ(smallestBold, 0.95f);
}
