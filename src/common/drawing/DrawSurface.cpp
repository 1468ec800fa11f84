/*
 * Holds the scale and the current position for every surface, and hands each drawing call to the
 * subclass's Impl hooks, moving CurrentX/CurrentY afterwards the way a picture box does. Scale()
 * switches to the caller's own scale; ScaleToTwips() switches back, and the twips extent itself
 * only arrives when the subclass calls setTwipsExtent with its device size.
 */
#include "common/drawing/DrawSurface.h"

namespace draw {

void DrawSurface::Scale(float x1, float y1, float x2, float y2)
{
    ScaleLeft = x1;
    ScaleTop = y1;
    ScaleWidth = x2 - x1;
    ScaleHeight = y2 - y1;
    m_twipsScale = false;
}

void DrawSurface::ScaleToTwips()
{
    m_twipsScale = true;
}

void DrawSurface::setTwipsExtent(float width, float height)
{
    // Under a caller's own scale a resize changes nothing here, so that scale keeps its corners.
    if (!m_twipsScale)
        return;
    ScaleLeft = 0;
    ScaleTop = 0;
    ScaleWidth = width;
    ScaleHeight = height;
}

float DrawSurface::TextWidth(const QString &text)
{
    float w = 0, h = 0;
    measureImpl(text, w, h);
    return w;
}

float DrawSurface::TextHeight(const QString &text)
{
    float w = 0, h = 0;
    measureImpl(text, w, h);
    return h;
}

void DrawSurface::Print(const QString &text)
{
    textImpl(CurrentX, CurrentY, text);
    // An empty text still moves down a line: it is measured as a single space, so its height is
    // not zero.
    const float h = TextHeight(text.isEmpty() ? QStringLiteral(" ") : text);
    // The next line starts at the scale's left edge, not at x 0, which matters when Scale() has
    // set a non-zero left.
    CurrentX = ScaleLeft;
    CurrentY += h;
}

void DrawSurface::Line(float x1, float y1, float x2, float y2, uint32_t colour, LineKind kind)
{
    lineImpl(x1, y1, x2, y2, colour, kind);
    CurrentX = x2;
    CurrentY = y2;
}

void DrawSurface::Circle(float x, float y, float radius, uint32_t colour, const Arc &arc)
{
    circleImpl(x, y, radius, colour, arc);
    CurrentX = x;
    CurrentY = y;
}

void DrawSurface::PSet(float x, float y, uint32_t colour)
{
    psetImpl(x, y, colour);
    CurrentX = x;
    CurrentY = y;
}

void DrawSurface::Cls()
{
    clsImpl();
    CurrentX = 0;
    CurrentY = 0;
}

void DrawSurface::Polyline(const PointsView &points, uint32_t colour, const ValueMap &mapX, const ValueMap &mapY)
{
    // With no points the current position stays where it was.
    if (points.count == 0)
        return;
    polylineImpl(points, colour, mapX, mapY);
    // The position goes to the last point mapped into the scale, as Line would leave it after the
    // final pair.
    CurrentX = mapX(points.x(points.count - 1));
    CurrentY = mapY(points.y(points.count - 1));
}

void DrawSurface::polylineImpl(const PointsView &points, uint32_t colour, const ValueMap &mapX, const ValueMap &mapY)
{
    // Counting from 1 means a single point draws nothing, as Polyline promises.
    for (size_t i = 1; i < points.count; ++i)
        lineImpl(mapX(points.x(i - 1)), mapY(points.y(i - 1)), mapX(points.x(i)), mapY(points.y(i)), colour,
                 LineKind::Segment);
}

} // namespace draw
