#pragma once

#include "common/drawing/DrawSurface.h"
#include "graphs/BarChartData.h"
#include "graphs/BarChartSettings.h"

class AppContext;

// The drawing of a bar chart on any drawing surface: the window's picture
// box and the printed page share it. The plot is placed by fractions of the
// surface's width SW and height SH plus fixed lengths in twips, which stay
// the same on paper: the vertical axis at x = 800 (its ticks from 750, their
// labels ending at 740, the title's letters at 100), the right end at
// 0.95 SW, the baseline at 0.8 SH and the top of the scale at 0.2 SH.
namespace graphs {

// What the drawing reads of a window.
struct BarChartPicture {
    const BarChartSettings &settings;
    const BarChartData &data;
};

// The plot area of a surface.
struct BarPlot {
    float SW = 0, SH = 0;
    static constexpr float x0 = 800; // the vertical axis
    float x1() const { return 0.95f * SW; }
    float y0() const { return 0.8f * SH; } // the baseline
    float H() const { return 0.6f * SH; }  // the height of the scale
    // The height of a value on a scale from 0 to top.
    float y(float value, float top) const { return y0() - H() * value / top; }
};

// Title, legend (several series), grid, axes, then the series' bars or lines
// and circles (with two bins or more), ticks and labels, and the axis titles.
// Nothing is cleared first.
void ReDraw(const AppContext &ctx, draw::DrawSurface &target, const BarChartPicture &chart);

// The legend text of series s: its title, or the constraint channel and the
// series' limits as typed.
QString legendText(const BarChartSettings &settings, int s);

} // namespace graphs
