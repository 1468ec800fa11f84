/*
 * Checks the drawing state DrawSurface keeps, through a RecordingSurface that stores each call as
 * a DrawOp instead of drawing it. The tests read back the current position, the scale, and each op
 * with the state it was issued in.
 */
#include "common/drawing/RecordingSurface.h"

#include <gtest/gtest.h>

using draw::DrawOp;
using draw::RecordingSurface;

TEST(DrawSurfaceState, OperationsMoveTheCurrentPosition)
{
    RecordingSurface s(15000, 9000);
    s.Line(10, 20, 300, 400);
    EXPECT_EQ(s.CurrentX, 300);
    EXPECT_EQ(s.CurrentY, 400);
    s.Circle(50, 60, 5);
    EXPECT_EQ(s.CurrentX, 50);
    EXPECT_EQ(s.CurrentY, 60);

    // Print leaves the position at the start of the next line.
    s.FontSize = 10;
    s.CurrentX = 700;
    s.CurrentY = 100;
    s.Print("abc");
    // Print returns x to ScaleLeft and moves y down by one text height, measured here at the
    // FontSize of 10 set above.
    EXPECT_EQ(s.CurrentX, s.ScaleLeft);
    EXPECT_EQ(s.CurrentY, 100 + s.TextHeight("abc"));
    s.Cls();
    EXPECT_EQ(s.CurrentX, 0);
    EXPECT_EQ(s.CurrentY, 0);

    // The Print op keeps its starting point (700, 100) and font size, and it is still recorded
    // after Cls.
    const std::vector<DrawOp> prints = s.of(DrawOp::Kind::Print);
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].x1, 700);
    EXPECT_EQ(prints[0].y1, 100);
    EXPECT_EQ(prints[0].fontSize, 10);
}

TEST(DrawSurfaceState, EachOperationKeepsTheStateItDrewIn)
{
    RecordingSurface s;
    s.DrawWidth = 2;
    s.DrawStyle = draw::StyleDot;
    s.DrawMode = draw::DrawModeInvert;
    s.Line(0, 0, 10, 10, 0x0000FF, draw::LineKind::Box);
    s.DrawMode = draw::DrawModeCopyPen;
    s.FillStyle = draw::FillSolid;
    s.FillColor = 0x00FF00;
    s.Circle(5, 5, 3, 0xFF0000, draw::Arc{-0.5f, -1.5f, 0.5f});
    ASSERT_EQ(s.ops.size(), 2u);
    EXPECT_EQ(s.ops[0].kind, DrawOp::Kind::Box);
    EXPECT_EQ(s.ops[0].drawWidth, 2);
    EXPECT_EQ(s.ops[0].drawStyle, draw::StyleDot);
    EXPECT_EQ(s.ops[0].drawMode, draw::DrawModeInvert);
    EXPECT_EQ(s.ops[0].colour, 0x0000FFu);
    EXPECT_EQ(s.ops[1].fillStyle, draw::FillSolid);
    EXPECT_EQ(s.ops[1].fillColour, 0x00FF00u);
    EXPECT_EQ(*s.ops[1].arc.start, -0.5f);
    EXPECT_EQ(s.ops[1].arc.aspect, 0.5f);
}

TEST(DrawSurfaceState, ScaleOfTheCallersOwnOrTwips)
{
    RecordingSurface s(15000, 9000);
    EXPECT_TRUE(s.twipsScale());
    EXPECT_EQ(s.ScaleWidth, 15000);
    // Scale takes two corners: width 1 - (-1) = 2, height -1 - 1 = -2, so y runs upwards; the
    // scale is no longer twips.
    s.Scale(-1, 1, 1, -1);
    EXPECT_FALSE(s.twipsScale());
    EXPECT_EQ(s.ScaleLeft, -1);
    EXPECT_EQ(s.ScaleTop, 1);
    EXPECT_EQ(s.ScaleWidth, 2);
    EXPECT_EQ(s.ScaleHeight, -2);
}

TEST(DrawSurfaceState, PolylineOfOnePointDrawsNothingButMovesThePosition)
{
    // The default polyline is one line per pair of points.
    class Lines : public RecordingSurface {
    protected:
        void polylineImpl(const draw::PointsView &points, uint32_t colour, const draw::ValueMap &mx,
                          const draw::ValueMap &my) override
        {
            // Calls the base DrawSurface version, so the recorded ops are the lines it issues.
            DrawSurface::polylineImpl(points, colour, mx, my);
        }
    } s;
    const float one[] = {5, 6};
    s.Polyline({one, 1}, 0);
    EXPECT_TRUE(s.ops.empty());
    EXPECT_EQ(s.CurrentX, 5);
    const float three[] = {0, 0, 1, 1, 2, 0};
    // Three points give two lines, (0,0)-(1,1) and (1,1)-(2,0), each in colour 7.
    s.Polyline({three, 3}, 7);
    ASSERT_EQ(s.ops.size(), 2u);
    EXPECT_EQ(s.ops[1].x1, 1);
    EXPECT_EQ(s.ops[1].y2, 0);
    EXPECT_EQ(s.ops[1].colour, 7u);
}
