/*
 * Implements the recorder's drawing hooks by appending one DrawOp to ops per call, each stamped by
 * record() with the line, fill and font state in force at that moment, so a test can check both
 * what was drawn and how. of() and printed() filter that list and keep its order. Text measurement
 * follows a fixed rule rather than a real font.
 */
#include "common/drawing/RecordingSurface.h"

namespace draw {

RecordingSurface::RecordingSurface(float widthTwips, float heightTwips) { setTwipsExtent(widthTwips, heightTwips); }

std::vector<DrawOp> RecordingSurface::of(DrawOp::Kind kind) const
{
    std::vector<DrawOp> out;
    for (const DrawOp &op : ops)
        if (op.kind == kind)
            out.push_back(op);
    return out;
}

std::vector<QString> RecordingSurface::printed() const
{
    std::vector<QString> out;
    for (const DrawOp &op : ops)
        if (op.kind == DrawOp::Kind::Print)
            out.push_back(op.text);
    return out;
}

// The state is copied at the moment of the call, so a later change to DrawWidth or the font does
// not alter earlier entries. The returned reference points into ops, and the next push_back may
// move it, so each hook fills it in at once.
DrawOp &RecordingSurface::record(DrawOp::Kind kind)
{
    DrawOp op;
    op.kind = kind;
    op.drawWidth = DrawWidth;
    op.drawStyle = DrawStyle;
    op.drawMode = DrawMode;
    op.fillStyle = FillStyle;
    op.fillColour = FillColor;
    op.fontName = FontName;
    op.fontSize = FontSize;
    op.fontBold = FontBold;
    ops.push_back(std::move(op));
    return ops.back();
}

void RecordingSurface::lineImpl(float x1, float y1, float x2, float y2, uint32_t colour, LineKind kind)
{
    // One hook serves three shapes, and the LineKind picks the recorded kind.
    DrawOp &op = record(kind == LineKind::Segment ? DrawOp::Kind::Line
                        : kind == LineKind::Box   ? DrawOp::Kind::Box
                                                  : DrawOp::Kind::FilledBox);
    op.x1 = x1;
    op.y1 = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.colour = colour;
}

void RecordingSurface::circleImpl(float x, float y, float radius, uint32_t colour, const Arc &arc)
{
    DrawOp &op = record(DrawOp::Kind::Circle);
    op.x1 = x;
    op.y1 = y;
    // The radius goes into x2, as DrawOp's field comment says; y2 stays 0.
    op.x2 = radius;
    op.colour = colour;
    op.arc = arc;
}

void RecordingSurface::psetImpl(float x, float y, uint32_t colour)
{
    DrawOp &op = record(DrawOp::Kind::PSet);
    op.x1 = x;
    op.y1 = y;
    op.colour = colour;
}

void RecordingSurface::textImpl(float x, float y, const QString &text)
{
    DrawOp &op = record(DrawOp::Kind::Print);
    op.x1 = x;
    op.y1 = y;
    // textImpl receives no colour, so the current ForeColor is recorded as the text's colour.
    op.colour = ForeColor;
    op.text = text;
}

void RecordingSurface::measureImpl(const QString &text, float &width, float &height)
{
    // Takes 12 twips per character per point and 24 twips per point of height. For example, "abc"
    // at FontSize 10 measures 3 × 10 × 12 = 360 wide and 240 high.
    width = static_cast<float>(text.size()) * FontSize * 12.0f;
    height = FontSize * 24.0f;
}

void RecordingSurface::clsImpl()
{
    DrawOp &op = record(DrawOp::Kind::Cls);
    // Records BackColor, the colour the surface is cleared with.
    op.colour = BackColor;
}

void RecordingSurface::polylineImpl(const PointsView &points, uint32_t colour, const ValueMap &mapX,
                                    const ValueMap &mapY)
{
    DrawOp &op = record(DrawOp::Kind::Polyline);
    op.colour = colour;
    // The points are stored flat as x, y pairs after passing through mapX and mapY, so they are
    // surface coordinates rather than data values.
    op.points.reserve(points.count * 2);
    for (size_t i = 0; i < points.count; ++i) {
        op.points.push_back(mapX(points.x(i)));
        op.points.push_back(mapY(points.y(i)));
    }
}

} // namespace draw
