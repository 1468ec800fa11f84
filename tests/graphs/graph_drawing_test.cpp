#include "FakeGraphView.h"
#include "GraphFixture.h"
#include "core/SlotColours.h"
#include "common/drawing/PainterSurface.h"
#include "graphs/GraphDrawing.h"
#include "support/TestApplication.h"

#include <algorithm>
#include <cmath>
#include <random>

using namespace graphs;
using draw::DrawOp;

namespace {

// Drawing from hand-made axes and points on a 15000 x 9000 twips recorder.
class GraphDrawingTest : public ::testing::Test {
protected:
    TestContext t;
    GraphSettings settings{t.ctx()};
    std::array<XYAxisSettings, kSeries> axes{};
    PlotData data;
    draw::RecordingSurface target{15000, 9000};

    void on(int i, float xMin, float xMax, float yMin, float yMax)
    {
        settings.Series[i].ActivateYAxis = true;
        XYAxisSettings &a = axes[i];
        a.XMin = xMin;
        a.XMax = xMax;
        a.YMin = yMin;
        a.YMax = yMax;
        a.ColourIndex = i;
        a.XTitle = "Time [s], First";
        a.YTitle = "Speed";
    }
    void drawAll() { drawPlot(t.ctx(), target, GraphPicture{settings, axes, data}, kScreenAxisWidth, nullptr); }
    std::vector<DrawOp> ops(DrawOp::Kind kind, int16_t width = -1) const
    {
        std::vector<DrawOp> out;
        for (const DrawOp &op : target.ops)
            if (op.kind == kind && (width < 0 || op.drawWidth == width))
                out.push_back(op);
        return out;
    }
    bool printed(const QString &text) const
    {
        const auto p = target.printed();
        return std::find(p.begin(), p.end(), text) != p.end();
    }
};

} // namespace

TEST_F(GraphDrawingTest, WithNoSeriesOnlyTheGridAndTheTitleAppear)
{
    drawAll();
    drawMainTitle(target, "");
    // L = 0, B = 500: 10 dotted horizontal lines, 11 vertical from x = 0.
    const auto lines = ops(DrawOp::Kind::Line);
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_TRUE(std::all_of(lines.begin(), lines.end(), [](const DrawOp &op) { return op.drawStyle == draw::StyleDot; }));
    EXPECT_EQ(lines[0].x1, 0);
    EXPECT_EQ(lines[0].x2, 0.95f * 15000);
    EXPECT_EQ(lines[0].y1, 450);       // 0.05 SH
    EXPECT_EQ(lines[10].x1, 0);        // the first vertical line
    EXPECT_EQ(lines[10].y1, 9000 - 500);
    EXPECT_EQ(target.printed(), std::vector<QString>{""});
    EXPECT_TRUE(ops(DrawOp::Kind::Polyline).empty());
    EXPECT_EQ(target.DrawStyle, draw::StyleSolid);
}

TEST_F(GraphDrawingTest, AxesCarryTheirLabelsTicksAndTitles)
{
    settings.ShowGrid = false;
    on(0, 12.345f, 22.345f, 2.345f, 12.345f);
    on(2, -10, 10, 0, 100);
    settings.Series[2].ZeroBaseXAxis = true;
    drawAll();
    // X labels with 5 significant digits, Y labels with 4.
    EXPECT_TRUE(printed("12.345"));
    EXPECT_TRUE(printed("12.35"));
    EXPECT_TRUE(printed("2.345"));
    // From zero: 0 to the span, and the title says by how much.
    EXPECT_TRUE(printed("0.0"));
    EXPECT_TRUE(printed("20.000"));
    EXPECT_TRUE(printed("Time [s], First  (Axis Offset By 10.00)"));
    // Both X axes on one line (one X axis), Y axes at 650 and 1300.
    const auto axesLines = ops(DrawOp::Kind::Line, 2);
    std::vector<float> yAxisAt;
    int xAxes = 0;
    for (const DrawOp &op : axesLines) {
        if (op.x1 == op.x2 && op.y1 == 9000 - 500 && op.y2 == 450)
            yAxisAt.push_back(op.x1);
        if (op.y1 == op.y2 && op.x1 == 1300 && op.x2 == 0.95f * 15000 && op.y1 == 9000 - 500)
            ++xAxes;
    }
    EXPECT_EQ(yAxisAt, (std::vector<float>{650, 1300}));
    EXPECT_EQ(xAxes, 2);
    // Ticks run 50 below and left of their axes.
    EXPECT_TRUE(std::any_of(axesLines.begin(), axesLines.end(), [](const DrawOp &op) {
        return op.x1 == 1300 && op.x2 == 1300 && op.y2 - op.y1 == 50;
    }));
    // The Y title letter by letter.
    for (const char *letter : {"S", "p", "e", "d"})
        EXPECT_TRUE(printed(letter));
}

TEST_F(GraphDrawingTest, SeveralXAxesStackUpFromTheBottom)
{
    settings.MultipleXAxis = true;
    settings.ShowGrid = false;
    on(1, 0, 10, 0, 10);
    on(3, 0, 10, 0, 10);
    drawAll();
    std::vector<float> xAxisAt;
    for (const DrawOp &op : ops(DrawOp::Kind::Line, 2))
        if (op.y1 == op.y2 && op.x2 == 0.95f * 15000)
            xAxisAt.push_back(op.y1);
    EXPECT_EQ(xAxisAt, (std::vector<float>{9000 - 500, 9000 - 1000}));
}

// Joined points: a break ends a run of points; a lone point between breaks
// draws nothing, point 1 draws a dot; a point on an axis end is inside.
TEST_F(GraphDrawingTest, JoinedPointsBreakWhereSamplesWereLeftOut)
{
    settings.ShowGrid = false;
    on(0, 0, 10, 0, 10);
    data.PlotPoints[0] = {{0, 0, 1},          {1, 1, 2}, {kBreakValue, kBreakValue, 3}, {5, 5, 4},
                          {kBreakValue, kBreakValue, 5}, {6, 6, 6}, {10, 10, 7},    {11, 5, 8}};
    drawAll();
    const auto runs = ops(DrawOp::Kind::Polyline);
    ASSERT_EQ(runs.size(), 2u);
    const PlotBox box = plotBox(target, settings, kScreenAxisWidth);
    // Points 1 and 2; point 1 lies on both axes' low ends.
    ASSERT_EQ(runs[0].points.size(), 4u);
    EXPECT_FLOAT_EQ(runs[0].points[0], box.L);
    EXPECT_FLOAT_EQ(runs[0].points[1], box.SH - box.B);
    // Points 6 and 7; point 7 lies on both axes' high ends.
    ASSERT_EQ(runs[1].points.size(), 4u);
    EXPECT_FLOAT_EQ(runs[1].points[2], box.right());
    EXPECT_FLOAT_EQ(runs[1].points[3], box.top());
    EXPECT_EQ(runs[1].colour, 0u);
    EXPECT_TRUE(ops(DrawOp::Kind::Line, 1).empty());

    // Point 1 alone before a break: joined to itself, a dot.
    target.ops.clear();
    data.PlotPoints[0] = {{2, 2, 1}, {kBreakValue, kBreakValue, 2}, {3, 3, 3}};
    drawAll();
    EXPECT_TRUE(ops(DrawOp::Kind::Polyline).empty());
    const auto dots = ops(DrawOp::Kind::Line, 1);
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_EQ(dots[0].x1, dots[0].x2);
    EXPECT_EQ(dots[0].y1, dots[0].y2);
}

TEST_F(GraphDrawingTest, SymbolsAndMarkerDiscsWithoutJoinedPoints)
{
    settings.ShowGrid = false;
    settings.JoinPoints = false;
    settings.DispTrackMarkers = true;
    on(2, 0, 10, 0, 10);
    data.PlotPoints[2] = {{1, 1, 1}, {kBreakValue, kBreakValue, 2}, {2, 2, 3}};
    data.MarkerData[2] = {{3, 3}, {20, 20}, {4, 4}, {kMarkerEnd, kMarkerEnd}, {5, 5}};
    drawAll();
    const auto circles = ops(DrawOp::Kind::Circle);
    const float r = std::min(15000.0f / 200, 9000.0f / 150);
    // Two symbols (circles for the third series), then two marker discs of
    // twice the symbol size; the one outside the axes and those after the
    // end mark are not drawn.
    ASSERT_EQ(circles.size(), 4u);
    EXPECT_FLOAT_EQ(circles[0].x2, r);
    EXPECT_EQ(circles[0].fillStyle, draw::FillTransparent);
    EXPECT_FLOAT_EQ(circles[2].x2, 2 * r);
    EXPECT_EQ(circles[2].fillStyle, draw::FillSolid);
    EXPECT_EQ(circles[2].fillColour, circles[2].colour);
    EXPECT_EQ(target.FillStyle, draw::FillTransparent);
}

// An axis without a span or without two ticks draws nothing, and nor do the
// points that cannot be placed on it; the rest of the graph is drawn.
TEST_F(GraphDrawingTest, AnAxisWithoutASpanOrTicksDrawsNothing)
{
    settings.ShowGrid = false;
    on(0, 5, 5, 0, 10);
    on(1, 0, 10, 0, 10);
    axes[1].YDivisions = 1;
    data.PlotPoints[0] = {{5, 5, 1}, {5, 6, 2}};
    data.PlotPoints[1] = {{5, 5, 1}, {6, 6, 2}};
    drawAll();
    const auto polylines = ops(DrawOp::Kind::Polyline);
    ASSERT_EQ(polylines.size(), 1u);
    EXPECT_EQ(polylines[0].colour, KvColorIndex(t.ctx(), 1, false));
    // Series 1's Y axis and series 2's X axis, each a line and 11 ticks.
    EXPECT_EQ(ops(DrawOp::Kind::Line, 2).size(), 2u * (1 + 11));
}

// A g-g plot: circles round the origin, round in data units, cut to the
// plot box (only segments wholly inside it are drawn).
TEST_F(GraphDrawingTest, CircularGridStaysInsideThePlot)
{
    settings.ShowGrid = false;
    settings.DispCircGrid = true;
    on(0, -1, 3, -2, 2); // the origin a quarter in from the left
    drawAll();
    const PlotBox box = plotBox(target, settings, kScreenAxisWidth);
    const auto dotted = [&] {
        std::vector<DrawOp> out;
        for (const DrawOp &op : ops(DrawOp::Kind::Line))
            if (op.drawStyle == draw::StyleDot)
                out.push_back(op);
        return out;
    }();
    ASSERT_GT(dotted.size(), 100u);
    for (const DrawOp &op : dotted) {
        for (const auto &[x, y] : {std::pair{op.x1, op.y1}, std::pair{op.x2, op.y2}}) {
            // Strictly inside before the ends are held in single precision.
            ASSERT_GE(x, box.L);
            ASSERT_LE(x, box.right());
            ASSERT_GE(y, box.top());
            ASSERT_LE(y, box.SH - box.B);
        }
    }
    // The first circle crosses the X axis one tenth of the span (0.4) from
    // the origin.
    float firstCircle = 0;
    for (const DrawOp &op : dotted)
        if (std::abs(op.y2 - box.y(0, -2, 2)) < 1 && op.x2 > box.x(0, -1, 3))
            firstCircle = firstCircle == 0 ? op.x2 : std::min(firstCircle, op.x2);
    EXPECT_NEAR(firstCircle, box.x(0.4f, -1, 3), 1);
}

TEST(DrawBox, ARubberBandDrawnTwiceLeavesThePictureAsItWas)
{
    draw::RecordingSurface s;
    s.DrawMode = draw::DrawModeCopyPen;
    DrawBox(s, 100, 200, 900, 700);
    ASSERT_EQ(s.ops.size(), 3u);
    EXPECT_EQ(s.ops[0].kind, DrawOp::Kind::Box);
    EXPECT_TRUE(std::all_of(s.ops.begin(), s.ops.end(),
                            [](const DrawOp &op) { return op.drawMode == draw::DrawModeInvert; }));
    EXPECT_EQ(s.DrawMode, draw::DrawModeCopyPen);
}

// The plotted series looks the same as the points joined one line at a time
// by the rule of the drawing (a line from each inside point to the next
// inside one, nothing across a point outside, a dot for point 1).
TEST(DrawDataPicture, EqualsJoiningEveryPointInTurn)
{
    ensureApplication();
    std::vector<PlotPoint> points;
    std::mt19937 rng(11);
    std::normal_distribution<float> noise(0, 3);
    for (int32_t k = 0; k < 200000; ++k) {
        const float x = 0.0005f * static_cast<float>(k);
        float y = 50 + 40 * std::sin(x / 7) + noise(rng);
        if (k % 5000 < 20)
            y = kBreakValue; // left-out stretches
        if (k % 7919 == 0)
            y = 120;         // above the axis
        points.push_back({y == kBreakValue ? kBreakValue : x, y, k});
    }
    XYAxisSettings a;
    a.XMin = 0;
    a.XMax = 100;
    a.YMin = 0;
    a.YMax = 100;
    const uint32_t colour = 0x0000FF;

    draw::ImageSurface drawn(1600, 1000), joined(1600, 1000);
    PlotBox box;
    box.SW = drawn.ScaleWidth;
    box.SH = drawn.ScaleHeight;
    box.L = 650;
    box.B = 500;
    DrawData(drawn, box, a, points, {}, colour, true, false);

    const auto inside = [&](const PlotPoint &p) { return p.X >= 0 && p.X <= 100 && p.Y >= 0 && p.Y <= 100; };
    float px = box.x(points[0].X, 0, 100), py = box.y(points[0].Y, 0, 100);
    bool previousInside = true;
    for (const PlotPoint &p : points) {
        const float x = box.x(p.X, 0, 100), y = box.y(p.Y, 0, 100);
        const bool in = inside(p);
        if (in && previousInside)
            joined.Line(px, py, x, y, colour);
        px = x;
        py = y;
        previousInside = in;
    }
    EXPECT_EQ(drawn.image(), joined.image());
}
