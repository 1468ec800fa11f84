/*
 * Draws the XY graph's interactive marks on the graph box: the rubber-band zoom, the Ctrl-drag
 * value read-out, the point pick, and the playback cursor that other windows send. Marks are drawn
 * with an exclusive-or or invert pen, so drawing the same mark again erases it. Labels are printed
 * in a series colour with mode 1 and over-printed in white with mode 0. Every call recomputes the
 * plot's placement through place() from the current settings and box. A pick is passed on through
 * the CursorWindows interfaces to the track map, the other graph windows, the value table and the
 * mini map.
 */
#include "graphs/GraphCursor.h"

#include "common/MathRoutines.h"
#include "common/Numeric.h"
#include "common/drawing/DrawSurface.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/SlotColours.h"
#include "graphs/ChartSupport.h"
#include "graphs/CursorWindows.h"
#include "graphs/GraphXY.h"

#include <cmath>

namespace graphs {

namespace {

const QString kLabelFont = QStringLiteral("Microsoft Sans Serif");
constexpr float kLabelSize = 7;
// Labels are placed by their extent in the window's own font.
constexpr float kWindowFontSize = 8.25f;

// Marks follow the mouse or the playback only while the selected tab's caption is "Graph".
bool onGraphTab(const GraphXY &g) { return graphTabCaption(g.window.SelectedTab) == QLatin1String("Graph"); }

// With the exclusive-or pen, a second identical drawing restores the pixels, which is how every
// cross, circle and line here is erased.
void xorPen(draw::DrawSurface &t, uint32_t colour)
{
    t.DrawMode = draw::DrawModeXorPen;
    t.DrawWidth = 1;
    t.DrawStyle = draw::StyleSolid;
    t.FillStyle = draw::FillTransparent;
    t.ForeColor = colour;
}

// Two lines of half-length r crossing at (x, y).
void cross(draw::DrawSurface &t, float x, float y, float r)
{
    t.Line(x - r, y, x + r, y);
    t.Line(x, y - r, x, y + r);
}

// A number read from a limit box as the condition reads it.
float limitOf(const QString &text) { return static_cast<float>(numberIn(text)); }

} // namespace

// Tests consecutive pairs (j-1, j) for j from 1 to n-2 and stops at the first pair whose X values
// enclose xv in either order, returning the later point. For example, with X = 0, 10, 20, 30, n =
// 4 and xv = 5, j = 1 is found.
SeriesPick bracketPoint(const std::vector<PlotPoint> &points, int32_t count, float xv)
{
    // The counted points never exceed the points stored.
    const int32_t n = std::min<int32_t>(count, static_cast<int32_t>(points.size()));
    int32_t j = 1;
    for (; j < n - 1; ++j) {
        const float a = points[size_t(j - 1)].X, b = points[size_t(j)].X;
        if ((a <= xv && xv <= b) || (b <= xv && xv <= a))
            break;
    }
    return j < n - 1 ? SeriesPick{true, j} : SeriesPick{};
}

SeriesPick nearestPoint(const std::vector<PlotPoint> &points, int32_t count, const XYAxisSettings &a, float xv,
                        float yv)
{
    const int32_t n = std::min<int32_t>(count, static_cast<int32_t>(points.size()));
    const double spanX = double(a.XMax) - a.XMin, spanY = double(a.YMax) - a.YMin;
    // Each difference is scaled by its squared axis span, so X and Y weigh the same across the
    // plot. For an X span of 100 and a Y span of 2, a 10-unit X difference scores 0.01, as a
    // 0.2-unit Y difference does. The 0.001 floor keeps a zero span from dividing by zero.
    const double dx = std::max(spanX * spanX, 0.001), dy = std::max(spanY * spanY, 0.001);
    double best = 1e20;
    int32_t j = 0;
    for (int32_t p = 0; p < n; ++p) {
        const double ex = double(points[size_t(p)].X) - xv, ey = double(points[size_t(p)].Y) - yv;
        const double d = ex * ex / dx + ey * ey / dy;
        if (d < best) {
            best = d;
            j = p;
        }
    }
    // The result is not found when no points are counted, or when the closest one is the last
    // counted point.
    return n > 0 && j < n - 1 ? SeriesPick{true, j} : SeriesPick{};
}

int32_t cursorRunOf(const QString &axisRun)
{
    // The value is clamped before the cast so a huge typed number cannot overflow int32. For
    // example, "2.5" gives 2 and "" gives 0.
    return static_cast<int32_t>(std::clamp(kv::RoundHalfEven(numberIn(axisRun)), -1e9, 1e9));
}

// The plot as the drawing places it, taken afresh at every call.
struct GraphCursor::Place {
    PlotBox box;
    int32_t n = 0; // checked series
    bool multiple = false;

    float W() const { return box.SW; }
    float H() const { return box.SH; }
    // Fractions of the plot under a surface point, held within 0 to 1.
    float fx(float x) const
    {
        const float w = box.width();
        // A zero-width plot gives 0 instead of dividing by zero.
        return w > 0 ? kv::FindClip(0, (x - box.L) / w, 1) : 0;
    }
    float fy(float y) const
    {
        const float h = H() - box.B - box.top();
        // The fraction is measured from the bottom: the top edge gives 1, and the bottom margin
        // box.B is left out of the height.
        return h > 0 ? kv::FindClip(0, 1 - (y - box.top()) / h, 1) : 0;
    }
    // The axis places of the k-th checked series (k from 1).
    float Lk(int32_t k) const { return kScreenAxisWidth * float(k); }
    // With multiple X axes, each checked series has its own axis row, kAxisHeight further down per
    // series. Otherwise all series share the first row.
    float Bk(int32_t k) const { return multiple ? kAxisHeight * float(k) : kAxisHeight; }
};

GraphCursor::GraphCursor(GraphXY &graph, ChartView &view, std::function<void(bool)> persistentImage)
    : m_ctx(graph.ctx()), m_graph(graph), m_view(view), m_persistentImage(std::move(persistentImage))
{
}

GraphCursor::Place GraphCursor::place() const
{
    const GraphSettings &s = m_graph.settings;
    Place p;
    p.box = plotBox(m_view.graphBox(), s, kScreenAxisWidth);
    for (const SeriesSettings &x : s.Series)
        p.n += x.ActivateYAxis ? 1 : 0;
    p.multiple = s.MultipleXAxis;
    return p;
}

void GraphCursor::printLabel(float right, float top, bool aboveTop, const QString &text, uint32_t colour)
{
    draw::DrawSurface &t = m_view.graphBox();
    t.FontName = kLabelFont;
    t.FontBold = t.FontItalic = false;
    t.FontSize = kWindowFontSize;
    // The text is measured at the window's font size but printed at kLabelSize, so the placement
    // follows the larger extent.
    const float tw = t.TextWidth(text), th = t.TextHeight(text);
    t.FontSize = kLabelSize;
    t.DrawMode = draw::DrawModeCopyPen;
    t.ForeColor = colour;
    t.CurrentX = right - tw;
    // Y labels rise 1.4 text heights above the plot's top so they sit over it. X labels hang down
    // from top.
    t.CurrentY = aboveTop ? top - 1.4f * th : top;
    t.Print(text);
}

namespace {
QString labelText(float value) { return QStringLiteral("<") + kv::FormToSD(value, 4) + QStringLiteral(">"); }
} // namespace

void GraphCursor::printXLabel(const Place &p, int32_t k, float value, uint32_t colour)
{
    // X labels are right-aligned at 95% of the surface width, 220 units below the series' X axis
    // row.
    printLabel(0.95f * p.W(), p.H() - p.Bk(k) + 220, false, labelText(value), colour);
}

void GraphCursor::printYLabel(const Place &p, int32_t k, float value, uint32_t colour)
{
    // Y labels are right-aligned at the series' axis place, Lk(k).
    printLabel(p.Lk(k), p.box.top(), true, labelText(value), colour);
}

// ---------------------------------------------------------------------------
// Zoom buttons

void GraphCursor::ZoomBtn_Click(int16_t Index)
{
    trapErrors(m_ctx, "ZoomBtn_Click", [&] {
        switch (Index) {
        case 0: m_graph.GoBackZoomLevel(); break;
        case 1:
            // Index 1 only arms the band zoom and sets the cross pointer. The zoom itself happens
            // on mouse up.
            DragZoomArmed = true;
            if (crossPointer)
                crossPointer(true);
            break;
        case 2: m_graph.ZoomOut(); break;
        case 3: m_graph.ResetAllAxis(); break;
        default: break;
        }
    });
}

// ---------------------------------------------------------------------------
// Mouse

void GraphCursor::GraphBox_MouseDown(int16_t button, int16_t shift, float x, float y)
{
    trapErrors(m_ctx, "GraphBox_MouseDown", [&] {
        // Any press stops the track map's playback in every slot.
        if (m_ctx.windows.TrackMapOpen())
            if (PlaybackCursorSource *map = trackMapWindow(m_ctx.windows))
                map->StopButton_Click(map->runSlotCount());
        // Only a left press starts a band, a pick or a read-out.
        if (button != GraphLeftButton)
            return;
        if (DragZoomArmed) {
            // The band starts at zero size. Being drawn exclusive-or, the next DrawBox of the same
            // corners erases it.
            DragStartX = DragEndX = x;
            DragStartY = DragEndY = y;
            DrawBox(m_view.graphBox(), DragStartX, DragStartY, DragEndX, DragEndY);
            return;
        }
        DragEndX = x;
        DragEndY = y;
        // The persistent image is turned off while marks are live, and turned on again once they
        // are erased on release.
        m_persistentImage(false);
        // Ctrl gives the value read-out; any other shift state gives the pick.
        if (shift != GraphCtrlKey) {
            PickActive = true;
            ShowNearestValueAxis(1);
        } else {
            ReadOutActive = true;
            ShowGraphValue(1);
        }
    });
}

void GraphCursor::GraphBox_MouseMove(int16_t button, int16_t, float x, float y)
{
    // These checks run before trapErrors, so a move off the Graph tab or with another button draws
    // nothing.
    if (!onGraphTab(m_graph) || button != GraphLeftButton)
        return;
    trapErrors(m_ctx, "GraphBox_MouseMove", [&] {
        const auto show = [&](int32_t mode) {
            if (DragZoomArmed)
                DrawBox(m_view.graphBox(), DragStartX, DragStartY, DragEndX, DragEndY);
            if (ReadOutActive)
                ShowGraphValue(mode);
            if (PickActive)
                ShowNearestValueAxis(mode);
        };
        // The old marks are erased at the old end point before the new one is stored and drawn.
        // The order matters because the marks are exclusive-or.
        show(0);
        DragEndX = x;
        DragEndY = y;
        show(1);
    });
}

void GraphCursor::GraphBox_MouseUp(int16_t button, int16_t, float x, float y)
{
    if (!onGraphTab(m_graph) || button != GraphLeftButton)
        return;
    trapErrors(m_ctx, "GraphBox_MouseUp", [&] {
        DragEndX = x;
        DragEndY = y;
        if (DragZoomArmed) {
            // The rubber band goes and the view zooms to it.
            DragZoomArmed = false;
            if (crossPointer)
                crossPointer(false);
            // Drawing the band again erases it. The current levels are recorded before
            // AutoSetMinsMaxs sets new ones from the band's corners.
            DrawBox(m_view.graphBox(), DragStartX, DragStartY, DragEndX, DragEndY);
            m_graph.RecordZoomLevels();
            m_graph.AutoSetMinsMaxs(DragStartX, DragStartY, DragEndX, DragEndY);
        }
        if (ReadOutActive) {
            ReadOutActive = false;
            // Drawing with mode 0 erases the cross and prints the labels in white before the
            // persistent image is restored.
            ShowGraphValue(0);
            m_persistentImage(true);
        }
        if (PickActive) {
            PickActive = false;
            ShowNearestValueAxis(0);
            m_persistentImage(true);
        }
    });
}

// ---------------------------------------------------------------------------
// The pick

void GraphCursor::passPickOn(int32_t row, int32_t series, int32_t k, int32_t n, int32_t graphMode)
{
    const WindowRegistry &w = m_ctx.windows;
    if (w.TrackMapOpen())
        if (PlaybackCursorSource *map = trackMapWindow(w))
            map->UpDateGraphAni(row, series);
    // Other graph windows get the run that this series' run box names, so they only mark a series
    // of the same run.
    const int32_t run = cursorRunOf(m_graph.settings.Series[size_t(series)].AxisRun);
    // Graph slots from 1 are visited, skipping this window's own FormIndex.
    for (int32_t i = 1; i <= w.GraphWindows.count(); ++i)
        if (i != m_graph.FormIndex)
            if (GraphCursorWindow *other = graphWindow(w, i))
                other->UpDateGraphAni(row, run, series, graphMode);
    if (w.ValueTableShown())
        if (ValueTableWindow *table = valueTableWindow(w))
            table->UpDateMultiVarTable(row, k, n, series);
}

void GraphCursor::ShowNearestValueAxis(int32_t mode)
{
    const GraphSettings &s = m_graph.settings;
    draw::DrawSurface &t = m_view.graphBox();
    const Place p = place();
    const float fx = p.fx(DragEndX), fy = p.fy(DragEndY);
    const bool nearest = s.SelectMultiNearestChk;

    // The mouse's mark, white with the exclusive-or pen: black on the plot.
    xorPen(t, draw::kWhite);
    if (nearest) {
        cross(t, DragEndX, DragEndY, 300);
        t.Circle(DragEndX, DragEndY, 150);
        t.Circle(DragEndX, DragEndY, 300);
    } else {
        const float x = p.box.L + fx * p.box.width();
        // Without nearest-point mode the mouse's mark is a vertical line from the X axis row to
        // the plot top.
        t.Line(x, p.H() - kAxisHeight, x, p.box.top());
    }

    std::array<SeriesPick, kSeries> picks{};
    int32_t k = 0;
    for (int i = 0; i < kSeries; ++i) {
        if (!s.Series[size_t(i)].ActivateYAxis)
            continue;
        // k counts every checked series, including one skipped below for having too few points, so
        // axis places match the drawing.
        ++k;
        const XYAxisSettings &a = m_graph.AxisSettings[size_t(i)];
        const std::vector<PlotPoint> &points = m_graph.data.PlotPoints[size_t(i)];
        // Series with fewer than 3 points get no pick.
        if (a.NumPoints < 3)
            continue;
        // Mouse fractions become data values through the axis range. For example, XMin 0, XMax 200
        // and fx 0.25 give xv = 50.
        const float xv = a.XMin + fx * (a.XMax - a.XMin);
        const float yv = a.YMin + fy * (a.YMax - a.YMin);
        picks[size_t(i)] = nearest ? nearestPoint(points, a.NumPoints, a, xv, yv) : bracketPoint(points, a.NumPoints, xv);
        if (!picks[size_t(i)].found)
            continue;
        const PlotPoint &pt = points[size_t(picks[size_t(i)].index)];
        if (s.MultipleXAxis || nearest)
            passPickOn(pt.Row, i, k, p.n, CursorOnly);

        // The point's mark shows in the series' own colour on the white plot.
        xorPen(t, KvColorIndex(m_ctx, a.ColourIndex, true));
        const float px = p.box.x(pt.X, a.XMin, a.XMax), py = p.box.y(pt.Y, a.YMin, a.YMax);
        cross(t, px, py, 150);
        t.Circle(px, py, 150);

        // In nearest-point mode the labels are always printed in white.
        const uint32_t colour = mode == 1 && !nearest ? KvColorIndex(m_ctx, a.ColourIndex, false) : draw::kWhite;
        printXLabel(p, k, pt.X, colour);
        printYLabel(p, k, pt.Y, colour);
    }

    // With one X axis the pick is passed on once, as the first series' own.
    if (!s.MultipleXAxis && !nearest && picks[0].found)
        passPickOn(m_graph.data.PlotPoints[0][size_t(picks[0].index)].Row, 0, 1, 1, mode);

    // The mini map follows the last checked series.
    const WindowRegistry &w = m_ctx.windows;
    // Only a series whose pick was found moves the mini map. A last checked series without a pick
    // leaves it as it is.
    if (w.MiniMapShown()) {
        int last = -1;
        for (int i = 0; i < kSeries; ++i)
            if (s.Series[size_t(i)].ActivateYAxis)
                last = i;
        if (last >= 0 && picks[size_t(last)].found)
            if (MiniMapWindow *mini = miniMapWindow(w))
                mini->UpDateGraphAni(m_graph.data.PlotPoints[size_t(last)][size_t(picks[size_t(last)].index)].Row,
                                     cursorRunOf(s.Series[size_t(last)].AxisRun), last);
    }
    // The copy pen and black are restored for the drawing that follows.
    t.DrawMode = draw::DrawModeCopyPen;
    t.ForeColor = draw::kBlack;
}

void GraphCursor::ShowGraphValue(int32_t mode)
{
    const GraphSettings &s = m_graph.settings;
    draw::DrawSurface &t = m_view.graphBox();
    const Place p = place();
    const float fx = p.fx(DragEndX), fy = p.fy(DragEndY);

    // Inverted pixels whatever the pen's colour.
    xorPen(t, draw::kBlack);
    // xorPen sets the width, style and fill, and the invert mode then replaces the pen mode.
    t.DrawMode = draw::DrawModeInvert;
    cross(t, DragEndX, DragEndY, 300);
    t.Circle(DragEndX, DragEndY, 150);
    t.Circle(DragEndX, DragEndY, 300);
    t.DrawMode = draw::DrawModeCopyPen;

    int32_t k = 0;
    for (int i = 0; i < kSeries; ++i) {
        if (!s.Series[size_t(i)].ActivateYAxis)
            continue;
        ++k;
        const XYAxisSettings &a = m_graph.AxisSettings[size_t(i)];
        const uint32_t colour = mode == 1 ? KvColorIndex(m_ctx, a.ColourIndex, false) : draw::kWhite;
        // The read-out shows the axis values under the mouse, not values of data points.
        printXLabel(p, k, a.XMin + fx * (a.XMax - a.XMin), colour);
        printYLabel(p, k, a.YMin + fy * (a.YMax - a.YMin), colour);
    }
    t.ForeColor = draw::kBlack;
}

// ---------------------------------------------------------------------------
// The playback cursor

void GraphCursor::UpDateGraphAni(int32_t sample, int32_t run, int32_t slot, int32_t mode)
{
    const GraphSettings &s = m_graph.settings;
    // Playback marks appear only on the Graph tab with RealTimeUpdate set.
    if (!onGraphTab(m_graph) || !s.RealTimeUpdate)
        return;
    const SampleMatrix &m = m_ctx.store.RunData;
    // Rows outside 1 to the matrix's last row are ignored before any column is read.
    if (sample < 1 || sample > m.lastRow())
        return;
    trapErrors(m_ctx, "UpDateGraphAni", [&] {
        draw::DrawSurface &t = m_view.graphBox();
        const Place p = place();
        const auto valueAt = [&](const QString &channel) { return m.column(m_ctx.vars.FindVarIndex(channel))[sample]; };
        // The mark takes the sender's slot colour, while the labels take the series' own colour.
        const uint32_t pen = KvColorIndex(m_ctx, slot, true);

        if (s.MultipleXAxis) {
            int32_t k = 0;
            for (int i = 0; i < kSeries; ++i) {
                const SeriesSettings &x = s.Series[size_t(i)];
                if (!x.ActivateYAxis)
                    continue;
                ++k;
                // Only series whose run box rounds to the sent run are marked.
                if (cursorRunOf(x.AxisRun) != run)
                    continue;
                // The limits apply only when both the series' DisplayIf and LimitVariables are
                // set. Otherwise the bounds are ±1e10.
                const bool condition = x.DisplayIf && s.LimitVariables;
                const float lo = condition ? limitOf(x.LimitVarMin) : -1e10f;
                const float hi = condition ? limitOf(x.LimitVarMax) : 1e10f;
                const float xv = valueAt(x.SelXAxis.text()), yv = valueAt(x.SelYAxis.text());
                const float cv = valueAt(x.LimitVar.text());
                const XYAxisSettings &a = m_graph.AxisSettings[size_t(i)];
                // The bounds are strict. For example, with XMin 0, a value of exactly 0 is not
                // drawn.
                if (!(lo < cv && cv < hi && a.XMin < xv && xv < a.XMax && a.YMin < yv && yv < a.YMax))
                    continue;
                xorPen(t, pen);
                const float px = p.box.x(xv, a.XMin, a.XMax), py = p.box.y(yv, a.YMin, a.YMax);
                cross(t, px, py, 200);
                t.Circle(px, py, 100);
                t.Circle(px, py, 200);
                t.DrawMode = draw::DrawModeCopyPen;
                // CursorOnly draws no labels. CursorEraseLabels prints them in white.
                if (mode != CursorOnly) {
                    const uint32_t colour = mode != CursorEraseLabels ? KvColorIndex(m_ctx, a.ColourIndex, false)
                                                                      : draw::kWhite;
                    printXLabel(p, k, xv, colour);
                    printYLabel(p, k, yv, colour);
                }
            }
            return;
        }

        // One X axis: the first series alone, checked or not, as a line
        // across the plot.
        const SeriesSettings &x = s.Series[0];
        if (cursorRunOf(x.AxisRun) != run)
            return;
        const float xv = valueAt(x.SelXAxis.text()), yv = valueAt(x.SelYAxis.text());
        const XYAxisSettings &a = m_graph.AxisSettings[0];
        // The X value may sit on either end, and the span must be above zero; the Y value is not
        // checked.
        if (!(a.XMin <= xv && xv <= a.XMax && a.XMax > a.XMin))
            return;
        xorPen(t, pen);
        const float px = p.box.x(xv, a.XMin, a.XMax);
        t.Line(px, p.box.top(), px, p.H() - kAxisHeight);
        t.DrawMode = draw::DrawModeCopyPen;
        if (mode != CursorOnly) {
            const uint32_t colour =
                mode != CursorEraseLabels ? KvColorIndex(m_ctx, a.ColourIndex, false) : draw::kWhite;
            // The copy with one axis row puts the labels on the shared X axis row.
            Place first = p;
            first.multiple = false;
            printXLabel(first, 1, xv, colour);
            printYLabel(first, 1, yv, colour);
        }
    });
}

} // namespace graphs
