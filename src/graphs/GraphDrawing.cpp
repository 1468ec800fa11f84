/*
 * Draws an XY graph onto any DrawSurface, screen or page. drawPlot is the entry point: it sizes
 * the plot box from the number of active series and draws the dotted grids. Then, for each active
 * series, it draws the X axis, the Y axis and the points, moving each Y axis one margin to the
 * right and, with multiple X axes, each X axis one margin up. Each routine sets the pen, width and
 * font it needs before drawing, and the grids put the style back to solid afterwards. DrawBox
 * draws the zoom rectangle in invert mode and restores the surface's mode; prepareGraphFonts and
 * drawMainTitle deal with the fonts and the title.
 */
#include "graphs/GraphDrawing.h"

#include "common/MathRoutines.h"
#include "common/Numeric.h"
#include "core/AppContext.h"
#include "core/SlotColours.h"

#include <algorithm>
#include <cmath>

namespace graphs {

namespace {

const QString kFontName = QStringLiteral("Microsoft Sans Serif");

// Positions are rounded to whole twips, ties to even, for ticks, grid lines and title letters.
float rounded(double v) { return static_cast<float>(kv::RoundHalfEven(v)); }

// An axis can be drawn when it has a span and at least two ticks.
bool drawableAxis(float low, float high, int32_t ticks)
{
    // The span is taken in double, so infinite or NaN ends fail isfinite; fewer than two ticks
    // would leave no spacing, since spacing divides by ticks - 1.
    const double span = static_cast<double>(high) - low;
    return ticks >= 2 && span != 0 && std::isfinite(span);
}

int activeSeries(const GraphSettings &s)
{
    // This count sets the left margin: one axis width per active series.
    return static_cast<int>(std::count_if(s.Series.begin(), s.Series.end(),
                                          [](const SeriesSettings &x) { return x.ActivateYAxis; }));
}

// The series' point symbol, centred on (x, y) with half size r.
void drawSymbol(draw::DrawSurface &t, int32_t colourIndex, float x, float y, float r, uint32_t colour)
{
    // The shape follows the colour index: 0 a plus, 1 an X, 2 a circle, 3 a square, 4 a triangle
    // whose apex is at y + r; any other index draws nothing.
    switch (colourIndex) {
    case 0:
        t.Line(x - r, y, x + r, y, colour);
        t.Line(x, y - r, x, y + r, colour);
        break;
    case 1:
        t.Line(x - r, y - r, x + r, y + r, colour);
        t.Line(x + r, y - r, x - r, y + r, colour);
        break;
    case 2: t.Circle(x, y, r, colour); break;
    case 3: t.Line(x - r, y - r, x + r, y + r, colour, draw::LineKind::Box); break;
    case 4:
        t.Line(x - r, y - r, x, y + r, colour);
        t.Line(x + r, y - r, x, y + r, colour);
        t.Line(x + r, y - r, x - r, y - r, colour);
        break;
    default: break;
    }
}

} // namespace

PlotBox plotBox(const draw::DrawSurface &target, const GraphSettings &settings, float axisWidth)
{
    const int n = activeSeries(settings);
    PlotBox b;
    b.SW = target.ScaleWidth;
    b.SH = target.ScaleHeight;
    // Example: three active series on the screen give L = 3 x 650 = 1950 twips, and B = 1500 with
    // multiple X axes or 500 without; no active series gives L = 0.
    b.L = axisWidth * static_cast<float>(n);
    b.B = settings.MultipleXAxis ? kAxisHeight * static_cast<float>(n) : kAxisHeight;
    return b;
}

void DrawGrid(draw::DrawSurface &t, const PlotBox &box, const XYAxisSettings &first)
{
    t.ForeColor = draw::kBlack;
    t.DrawWidth = 1;
    t.DrawStyle = draw::StyleDot;
    // Horizontal lines; the bottom one is left to the X axis.
    const int32_t dy = first.YDivisions;
    if (dy >= 2) {
        // dy divisions make dy - 1 intervals; the lines run from j = 0 at the top to j = dy - 2,
        // so none falls on the bottom edge. Example: dy = 5 puts lines at 0, 1/4, 1/2 and 3/4 of
        // the height.
        for (int32_t j = 0; j <= dy - 2; ++j) {
            const float y = rounded(box.top() + j * box.height() / (dy - 1));
            t.Line(box.L, y, box.right(), y);
        }
    }
    const int32_t dx = first.XDivisions;
    if (dx >= 2) {
        // Vertical lines include both ends; both directions use only the first series' division
        // counts.
        for (int32_t j = 0; j <= dx - 1; ++j) {
            const float x = rounded(box.L + j * box.width() / (dx - 1));
            t.Line(x, box.SH - box.B, x, box.top());
        }
    }
    t.DrawStyle = draw::StyleSolid;
}

void DrawCircularGrid(const GraphPicture &g, draw::DrawSurface &t, const PlotBox &box)
{
    t.ForeColor = draw::kBlack;
    t.DrawWidth = 1;
    t.DrawStyle = draw::StyleDot;
    const XYAxisSettings &first = g.axes[0];
    // The number of rings is the smaller of the two division counts, but the ring spacing comes
    // from XDivisions alone.
    const int32_t circles = std::min(first.XDivisions, first.YDivisions);
    const int32_t steps = first.XDivisions - 1;
    for (int i = 0; i < kSeries; ++i) {
        const XYAxisSettings &a = g.axes[i];
        if (!g.settings.Series[i].ActivateYAxis || steps < 1 || !drawableAxis(a.XMin, a.XMax, 2) ||
            !drawableAxis(a.YMin, a.YMax, 2))
            continue;
        // Round in data units: the circles cross the axes at equal values.
        const float cx = box.x(0, a.XMin, a.XMax);
        // The centre is the data origin of this series' axes, so it may lie outside the box.
        const float cy = box.y(0, a.YMin, a.YMax);
        for (int32_t k = 1; k <= circles; ++k) {
            const float rx = k * box.width() / steps;
            // Example: X from 0 to 100 with XDivisions 6 gives steps 5, so ring k has a data
            // radius of 20k, drawn as k x width / 5 across and 20k x height / (YMax - YMin) down.
            const float dataRadius = k * (a.XMax - a.XMin) / steps;
            const float ry = dataRadius * box.height() / (a.YMax - a.YMin);
            DrawEllipse(t, box, cx, cy, rx, ry);
        }
    }
    t.DrawStyle = draw::StyleSolid;
}

void DrawEllipse(draw::DrawSurface &t, const PlotBox &box, float cx, float cy, float rx, float ry)
{
    const double pi = 3.141592654;
    // Each chord spans pi / 72, which is 2.5 degrees.
    const double step = pi / 72;
    const auto inside = [&](double x, double y) {
        return box.L < x && x < box.right() && box.top() < y && y < box.SH - box.B;
    };
    // Each segment joins the point at a to the one a step before; the first
    // repeats the last.
    for (double a = 0; a <= 2 * pi; a += step) {
        const double x1 = cx + rx * std::sin(a), y1 = cy + ry * std::cos(a);
        const double x0 = cx + rx * std::sin(a - step), y0 = cy + ry * std::cos(a - step);
        // A chord is drawn only when both of its ends lie strictly inside the plot box; a chord
        // that crosses an edge is dropped, not clipped, so rings stop a little short of the edges.
        if (inside(x1, y1) && inside(x0, y0))
            t.Line(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1));
    }
}

void DrawXAxis(draw::DrawSurface &t, const PlotBox &box, float offset, float low, float high, int32_t ticks,
               const QString &title, uint32_t colour)
{
    if (!drawableAxis(low, high, ticks))
        return;
    t.ForeColor = colour;
    t.DrawWidth = 2;
    // With multiple X axes, the first active series' axis sits lowest at SH - 500 and each later
    // one 500 higher, so the last lies on the box's bottom edge; otherwise all of them lie on that
    // edge.
    t.Line(box.L, box.SH - offset, box.right(), box.SH - offset);
    const float yb = rounded(box.SH - offset);
    t.FontName = kFontName;
    t.FontSize = 7;
    for (int32_t j = 0; j < ticks; ++j) {
        const float x = rounded(box.L + j * box.width() / (ticks - 1));
        // Ticks hang 50 twips below the axis, each five-digit label is centred under its tick, and
        // the title sits 220 twips below the axis line.
        t.Line(x, yb, x, yb + 50, colour);
        const QString label = kv::FormToSD(low + j * (high - low) / (ticks - 1), 5);
        t.CurrentX = x - t.TextWidth(label) / 2;
        t.CurrentY = yb + 50;
        t.Print(label);
    }
    t.CurrentX = box.L + box.width() / 2 - t.TextWidth(title) / 2;
    t.CurrentY = box.SH - offset + 220;
    t.Print(title);
}

void DrawYAxis(draw::DrawSurface &t, const PlotBox &box, float position, float low, float high, int32_t ticks,
               const QString &title, uint32_t colour)
{
    if (!drawableAxis(low, high, ticks))
        return;
    t.ForeColor = colour;
    t.DrawWidth = 2;
    // The Y axes stand at axisWidth times their order among the active series, so the last one
    // lies on the box's left edge L.
    t.Line(position, box.SH - box.B, position, box.top(), colour);
    const float xi = rounded(position);
    t.FontName = kFontName;
    t.FontSize = 7;
    for (int32_t j = 0; j < ticks; ++j) {
        const float y = rounded(box.top() + j * box.height() / (ticks - 1));
        t.Line(xi, y, xi - 50, y, colour);
        // Labels count down from high at the top, to four significant digits, right-aligned 50
        // twips left of the axis and centred on their ticks.
        const QString label = kv::FormToSD(high - j * (high - low) / (ticks - 1), 4);
        t.CurrentX = xi - 50 - t.TextWidth(label);
        t.CurrentY = y - t.TextHeight(label) / 2;
        t.Print(label);
    }
    // The title's letters one below the other, centred on the axis.
    const float yc = rounded(box.top() + box.height() / 2);
    const float x = rounded(position - 600);
    const float h = t.TextHeight(title);
    const auto length = static_cast<float>(title.size());
    for (qsizetype k = 1; k <= title.size(); ++k) {
        t.CurrentX = x;
        // Letters are 0.7 line heights apart and 600 twips left of the axis; for a four-letter
        // title they sit at -0.7, 0, 0.7 and 1.4 heights from the box's vertical middle.
        t.CurrentY = (static_cast<float>(k) - length / 2) * 0.7f * h + yc;
        t.Print(title.mid(k - 1, 1));
    }
}

void DrawData(draw::DrawSurface &t, const PlotBox &box, const XYAxisSettings &a, const std::vector<PlotPoint> &points,
              const std::vector<MarkerPoint> &markers, uint32_t colour, bool join, bool showMarkers)
{
    if (!drawableAxis(a.XMin, a.XMax, 2) || !drawableAxis(a.YMin, a.YMax, 2))
        return;
    // The symbol size follows the surface: 12000 by 9000 twips give min(60, 60) = 60.
    const float r = std::min(box.SW / 200, box.SH / 150);
    t.DrawWidth = 1;
    // PlotBox::x and y as maps of the values, their factors worked out once.
    const float xMin = a.XMin, xMax = a.XMax, yMin = a.YMin, yMax = a.YMax;
    const draw::ValueMap mapX{xMin, box.width() / (xMax - xMin), box.L};
    const draw::ValueMap mapY{yMin, -(box.height() / (yMax - yMin)), box.top() + box.height()};
    // Unlike the loading filter, this test counts the axis ends themselves as inside.
    const auto inside = [=](float x, float y) { return xMin <= x && x <= xMax && yMin <= y && y <= yMax; };

    if (join) {
        // A line from each inside point to the next while both are inside:
        // each run of inside points is one polyline drawn from the points
        // where they lie; a lone inside point draws nothing, except point 1,
        // which is joined to itself (a dot).
        size_t p = 0;
        while (p < points.size()) {
            if (!inside(points[p].X, points[p].Y)) {
                ++p;
                continue;
            }
            const size_t first = p;
            while (p < points.size() && inside(points[p].X, points[p].Y))
                ++p;
            if (p - first >= 2)
                t.Polyline(pointsView(points, first, p - first), colour, mapX, mapY);
            else if (first == 0)
                t.Line(mapX(points[0].X), mapY(points[0].Y), mapX(points[0].X), mapY(points[0].Y), colour);
        }
    } else {
        for (const PlotPoint &pt : points)
            if (inside(pt.X, pt.Y))
                drawSymbol(t, a.ColourIndex, mapX(pt.X), mapY(pt.Y), r, colour);
    }

    if (!showMarkers)
        return;
    // Markers are read up to the kMarkerEnd sentinel and never past kMaxMarkerPoints - 1 entries.
    for (size_t k = 0; k < markers.size() && k < static_cast<size_t>(kMaxMarkerPoints - 1); ++k) {
        const MarkerPoint &m = markers[k];
        if (m.X >= kMarkerEnd)
            break;
        if (!inside(m.X, m.Y))
            continue;
        t.FillStyle = draw::FillSolid;
        t.FillColor = colour;
        // Markers are filled circles, radius r on joined lines and 2r among symbols; the fill goes
        // back to transparent after each one.
        t.Circle(mapX(m.X), mapY(m.Y), join ? r : 2 * r, colour);
        t.FillStyle = draw::FillTransparent;
    }
}

void DrawBox(draw::DrawSurface &t, float x1, float y1, float x2, float y2)
{
    // The caller's draw mode is saved and restored, so later drawing is not left in invert mode.
    const int16_t mode = t.DrawMode;
    t.DrawMode = draw::DrawModeInvert;
    t.Line(x1, y1, x2, y2, t.ForeColor, draw::LineKind::Box);
    t.Line(x1, y1, x2, y2);
    t.Line(x1, y2, x2, y1);
    t.DrawMode = mode;
}

void drawPlot(const AppContext &ctx, draw::DrawSurface &t, const GraphPicture &g, float axisWidth,
              const AppContext *log)
{
    const GraphSettings &s = g.settings;
    const PlotBox box = plotBox(t, s, axisWidth);
    // The grids come first, so the axes and points are drawn over them.
    if (s.ShowGrid)
        DrawGrid(t, box, g.axes[0]);
    if (s.DispCircGrid)
        DrawCircularGrid(g, t, box);
    float position = 0; // Y axis of the series, from the left
    float offset = 0;   // X axis of the series, from the bottom
    for (int i = 0; i < kSeries; ++i) {
        // A progress line is written for every series index, active or not.
        if (log)
            log->DebugLog(QStringLiteral("Draw axis: ") + QString::number(i));
        if (!s.Series[i].ActivateYAxis)
            continue;
        const XYAxisSettings &a = g.axes[i];
        const uint32_t colour = KvColorIndex(ctx, a.ColourIndex, false);
        position += axisWidth;
        // With multiple X axes the offset grows by one axis height per active series; otherwise
        // every X axis is drawn at the same height.
        offset = s.MultipleXAxis ? offset + kAxisHeight : kAxisHeight;
        // Example: X ends 20 to 70 are labelled 0 to 50, and the title states an offset of -20;
        // the points still use the 20..70 mapping.
        if (s.Series[i].ZeroBaseXAxis) {
            // The axis shows the distance from its low end; the points stay.
            const QString title = a.XTitle + QStringLiteral("  (Axis Offset By ") +
                                  (std::isfinite(a.XMin) ? kv::FormToSD(-a.XMin, 4) : QString()) + QStringLiteral(")");
            DrawXAxis(t, box, offset, 0, a.XMax - a.XMin, a.XDivisions, title, colour);
        } else {
            DrawXAxis(t, box, offset, a.XMin, a.XMax, a.XDivisions, a.XTitle, colour);
        }
        DrawYAxis(t, box, position, a.YMin, a.YMax, a.YDivisions, a.YTitle, colour);
        DrawData(t, box, a, g.data.PlotPoints[i], g.data.MarkerData[i], colour, s.JoinPoints, s.DispTrackMarkers);
    }
}

void prepareGraphFonts(draw::DrawSurface &t)
{
    const QString name = t.FontName;
    const float size = t.FontSize;
    const bool bold = t.FontBold;
    t.FontName = kFontName;
    // The two faces measured match the 7-point axis labels and the 12-point bold main title.
    for (const auto &[points, isBold] : {std::pair{7.0f, false}, {12.0f, true}}) {
        t.FontSize = points;
        t.FontBold = isBold;
        (void)t.TextWidth(QStringLiteral("0.123456789-E"));
    }
    t.FontName = name;
    t.FontSize = size;
    t.FontBold = bold;
}

void drawMainTitle(draw::DrawSurface &t, const QString &title, float centre)
{
    t.ForeColor = draw::kBlack;
    t.FontName = kFontName;
    t.FontSize = 12;
    t.FontBold = true;
    // Both coordinates are floored at 0, so a title wider or taller than its place starts at the
    // surface's edge.
    t.CurrentX = std::max(0.0f, t.ScaleWidth / 2 - t.TextWidth(title) / 2);
    t.CurrentY = std::max(0.0f, centre * t.ScaleHeight - t.TextHeight(title) / 2);
    t.Print(title);
    t.FontBold = false;
}

} // namespace graphs
