/*
 * Draws a bar chart in the surface's own units. ReDraw sets up the pen, main title and legend,
 * then the grid and axes, hands each series to drawSeries, and finishes with ticks, labels and
 * axis titles. BarPlot turns each value into a height on a scale running from 0 to MaxFrequency,
 * and bin k spans x0 + b k to x0 + b (k + 1), where b is the bin width. Drawing width, style and
 * colour are set on the surface before each part, since each earlier part leaves them changed.
 */
#include "graphs/BarChartDrawing.h"

#include "common/MathRoutines.h"
#include "core/AppContext.h"
#include "core/SlotColours.h"
#include "graphs/GraphDrawing.h"

namespace graphs {

namespace {

// The font of the legend, labels and axis titles; the main title is drawn with its own font before
// this one is set.
const QString kFontName = QStringLiteral("Microsoft Sans Serif");

// Each series' bars, or its lines and circles, over bins whose edges on the
// surface are x0 + b k; insets narrow each bin's bar from the left and right.
void drawSeries(draw::DrawSurface &t, const BarPlot &p, const BarChartSettings &s, const std::vector<float> &counts,
                float top, float b, float leftInset, float rightInset, uint32_t colour)
{
    const auto n = static_cast<int32_t>(counts.size());
    const auto height = [&](int32_t k) { return p.y(counts[static_cast<size_t>(k)], top); };
    const auto centre = [&](int32_t k) { return BarPlot::x0 + b * (static_cast<float>(k) + 0.5f); };
    if (s.ShowBars) {
        // Thinner outlines when lines are drawn over the bars as well. Each bar is an open
        // outline: both sides and a top, with no bottom, since ReDraw draws the baseline.
        t.DrawWidth = s.ShowLines ? 1 : 2;
        for (int32_t k = 0; k < n; ++k) {
            const float xl = BarPlot::x0 + b * static_cast<float>(k) + leftInset;
            const float xr = BarPlot::x0 + b * static_cast<float>(k + 1) - rightInset;
            const float y = height(k);
            t.Line(xl, p.y0(), xl, y, colour);
            t.Line(xr, p.y0(), xr, y, colour);
            t.Line(xl, y, xr, y, colour);
        }
    }
    if (s.ShowLines) {
        t.DrawWidth = 2;
        // n bins give n - 1 segments joining the centres of neighbouring bins, then a circle at
        // each centre whose radius is the smaller of SW/200 and SH/200.
        for (int32_t k = 0; k + 1 < n; ++k)
            t.Line(centre(k), height(k), centre(k + 1), height(k + 1), colour);
        t.DrawWidth = 1;
        const float r = kv::FindMin(t.ScaleWidth / 200, t.ScaleHeight / 200);
        for (int32_t k = 0; k < n; ++k)
            t.Circle(centre(k), height(k), r, colour);
    }
}

} // namespace

// With no title, a constraint channel "Speed" and limits "10" and "20" give "Speed, 10 to 20".
QString legendText(const BarChartSettings &settings, int s)
{
    const BarSeriesSettings &x = settings.Series[s];
    if (!x.AxisTitle.isEmpty())
        return x.AxisTitle;
    return settings.ConstrainVar.text() + QStringLiteral(", ") + x.ConstrainMin + QStringLiteral(" to ") +
           x.ConstrainMax;
}

void ReDraw(const AppContext &ctx, draw::DrawSurface &t, const BarChartPicture &chart)
{
    const BarChartSettings &s = chart.settings;
    const BarChartData &d = chart.data;
    BarPlot p;
    p.SW = t.ScaleWidth;
    p.SH = t.ScaleHeight;
    const int32_t n = d.bins();
    // The bin width in surface units. n is at least 1, because BinEdges holds at least two edges,
    // both before and after a calculation.
    const float b = (p.x1() - BarPlot::x0) / static_cast<float>(n);

    t.DrawMode = draw::DrawModeCopyPen;
    t.DrawStyle = draw::StyleSolid;
    drawMainTitle(t, s.MainTitle, 0.1f);
    t.FontName = kFontName;
    t.FontSize = 7;
    t.FontBold = false;

    // Each ticked series' legend text is centred at (i + 1) sixths of the width, at 0.95 SH, in
    // that series' colour.
    if (s.MultiBar) {
        for (int i = 0; i < kSeries; ++i) {
            if (!s.Series[i].AxisEnabled)
                continue;
            const QString label = legendText(s, i);
            t.ForeColor = KvColorIndex(ctx, i, false);
            t.CurrentX = p.SW / 6 * static_cast<float>(i + 1) - t.TextWidth(label) / 2;
            t.CurrentY = 0.95f * p.SH;
            t.Print(label);
        }
    }
    t.ForeColor = draw::kBlack;

    // Ten dotted lines at ninths of the scale's height, from the baseline up to its top, the same
    // heights that the scale labels use below.
    if (s.ShowGrid) {
        t.DrawStyle = draw::StyleDot;
        t.DrawWidth = 1;
        for (int g = 0; g <= 9; ++g) {
            const float y = p.y0() - p.H() * static_cast<float>(g) / 9;
            t.Line(BarPlot::x0, y, p.x1(), y);
        }
        t.DrawStyle = draw::StyleSolid;
    }
    t.DrawWidth = 2;
    t.Line(BarPlot::x0, p.y0(), p.x1(), p.y0());
    // The vertical axis ends at 0.2 SH, the top of the scale, since y0 - H = 0.8 SH - 0.6 SH.
    t.Line(BarPlot::x0, p.y0(), BarPlot::x0, 0.2f * p.SH);

    // Never with one bin, so the scale of a window never calculated (whose
    // top is 0) is never divided by.
    if (n >= 2) {
        for (int i = 0; i < kSeries; ++i) {
            const auto &counts = d.BinCounts[static_cast<size_t>(i)];
            // Skips a series whose counts do not match the bins, such as one that was never
            // filled.
            if (static_cast<int32_t>(counts.size()) != n)
                continue;
            // Several series stand side by side, each 0.1 b right of the one before.
            float left = 0.1f * b, right = 0.1f * b;
            if (s.MultiBar) {
                if (!s.Series[i].AxisEnabled)
                    continue;
                // Each bar is b - 0.1 b (i + 1) - 0.1 b (5 - i) = 0.4 b wide: series 0 spans 0.1 b
                // to 0.5 b of its bin and series 1 spans 0.2 b to 0.6 b. A single series keeps 0.1
                // b on each side, leaving 0.8 b.
                left = 0.1f * b * static_cast<float>(i + 1);
                right = 0.1f * b * static_cast<float>(5 - i);
            } else if (i > 0) {
                // Without MultiBar only series 0 is drawn.
                break;
            }
            drawSeries(t, p, s, counts, d.MaxFrequency, b, left, right, KvColorIndex(ctx, i, false));
        }
    }

    t.ForeColor = draw::kBlack;
    t.DrawWidth = 2;
    // n + 1 ticks, one at each bin edge, each labelled with that edge's value through kv::FormToSD
    // and centred under its tick.
    for (int32_t g = 0; g <= n; ++g) {
        const float x = BarPlot::x0 + b * static_cast<float>(g);
        t.Line(x, p.y0(), x, p.y0() + 0.02f * p.H());
        const QString label = kv::FormToSD(d.BinEdges[static_cast<size_t>(g)], 3);
        t.CurrentX = x - t.TextWidth(label) / 2;
        t.CurrentY = p.y0() + 0.05f * p.H();
        t.Print(label);
    }
    // Ten ticks run from x = 750 to the axis, and their labels end at 740 and are centred on the
    // tick: a top of 18 gives 0, 2, 4 and so on up to 18.
    for (int g = 0; g <= 9; ++g) {
        const float y = p.y0() - p.H() * static_cast<float>(g) / 9;
        t.Line(750, y, BarPlot::x0, y);
        const QString label = kv::FormToSD(d.MaxFrequency / 9 * static_cast<float>(g), 3);
        t.CurrentX = 740 - t.TextWidth(label);
        t.CurrentY = y - t.TextHeight(label) / 2;
        t.Print(label);
    }

    // The counted channel's name is centred between the axis and the right edge of the surface, at
    // 0.9 SH.
    t.CurrentX = BarPlot::x0 + (p.SW - BarPlot::x0) / 2 - t.TextWidth(d.DisplayVarName) / 2;
    t.CurrentY = 0.9f * p.SH;
    t.Print(d.DisplayVarName);

    // The vertical title's letters one below the other, centred on the plot.
    const QString title = s.PercentFreq ? QStringLiteral("Frequency %") : QStringLiteral("Frequency Count");
    const float h = t.TextHeight(title);
    const auto length = static_cast<float>(title.size());
    for (qsizetype i = 1; i <= title.size(); ++i) {
        t.CurrentX = 100;
        // Letter i sits 0.8 text heights times (length / 2 - i) above the middle: for the 11
        // letters of "Frequency %", the first is 4.5 steps up and the last is 5.5 steps down.
        t.CurrentY = 0.5f * p.SH - 0.8f * h * (length / 2 - static_cast<float>(i));
        t.Print(title.mid(i - 1, 1));
    }
}

} // namespace graphs
