#pragma once

#include "common/drawing/DrawSurface.h"
#include "graphs/GraphSettings.h"
#include "graphs/GraphTypes.h"

class AppContext;

// The drawing of an XY graph on any drawing surface: the window's picture
// box and the printed page share it. Everything is placed by fractions of
// the surface's width SW and height SH plus fixed lengths in twips: the plot
// box runs from x = L to 0.95 SW and from y = 0.05 SH down to SH - B, where
// L is one left margin per active series and B one bottom margin per X axis.
namespace graphs {

// Left margin per active series: on the screen and on paper.
constexpr float kScreenAxisWidth = 650;
constexpr float kPageAxisWidth = 750;
// Bottom margin per X axis.
constexpr float kAxisHeight = 500;

// What the drawing reads of a window.
struct GraphPicture {
    const GraphSettings &settings;
    const std::array<XYAxisSettings, kSeries> &axes;
    const PlotData &data;
};

// The plot area of a surface for a window's settings.
struct PlotBox {
    float SW = 0, SH = 0; // the surface's ScaleWidth and ScaleHeight
    float L = 0;          // left margin
    float B = 0;          // bottom margin
    float right() const { return 0.95f * SW; }
    float top() const { return 0.05f * SH; }
    float width() const { return 0.95f * SW - L; }
    float height() const { return 0.95f * SH - B; }
    // A value of a series on the surface, for axis ends min to max (the
    // points are drawn through ValueMaps that compute the same).
    float x(float value, float min, float max) const { return L + (value - min) * (width() / (max - min)); }
    float y(float value, float min, float max) const
    {
        return top() + height() + (value - min) * -(height() / (max - min));
    }
};

PlotBox plotBox(const draw::DrawSurface &target, const GraphSettings &settings, float axisWidth);

// The grids, then each active series' X axis, Y axis and points, so each
// series' axes lie over the earlier series' points. log: where the screen's
// drawing writes its progress (nullptr: nothing is logged).
void drawPlot(const AppContext &ctx, draw::DrawSurface &target, const GraphPicture &g, float axisWidth,
              const AppContext *log);
// Asks the surface for each font the graph's drawing uses (its axes and
// its title), so that they are found when the window opens and not in its
// first drawing. The surface's font is left as it was.
void prepareGraphFonts(draw::DrawSurface &t);
// The main title in 12-point black bold (printed also when empty), centred
// across the surface on the height centre x ScaleHeight, kept inside the top
// left corner; bold is off afterwards.
void drawMainTitle(draw::DrawSurface &target, const QString &title, float centre = 0.025f);

// The routines of the drawing, each on the target it is given.
void DrawGrid(draw::DrawSurface &target, const PlotBox &box, const XYAxisSettings &first);
void DrawCircularGrid(const GraphPicture &g, draw::DrawSurface &target, const PlotBox &box);
void DrawEllipse(draw::DrawSurface &target, const PlotBox &box, float cx, float cy, float rx, float ry);
void DrawXAxis(draw::DrawSurface &target, const PlotBox &box, float offset, float low, float high,
               int32_t ticks, const QString &title, uint32_t colour);
void DrawYAxis(draw::DrawSurface &target, const PlotBox &box, float position, float low, float high,
               int32_t ticks, const QString &title, uint32_t colour);
void DrawData(draw::DrawSurface &target, const PlotBox &box, const XYAxisSettings &axis,
              const std::vector<PlotPoint> &points, const std::vector<MarkerPoint> &markers, uint32_t colour,
              bool join, bool showMarkers);
// The zoom drag's rectangle and its diagonals in invert mode: drawn a second
// time with the same corners it is gone.
void DrawBox(draw::DrawSurface &target, float x1, float y1, float x2, float y2);

} // namespace graphs
