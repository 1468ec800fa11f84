// Zoom and pan of the XY graph window: the view lives in the typed limits of
// the Setup tab, so every step writes them and regenerates; the zoom
// history keeps the views left behind.

#include "common/NumberText.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "graphs/GraphDrawing.h"
#include "graphs/GraphXY.h"

#include <utility>

namespace graphs {

namespace {

// The history's slots run from 0 to this index, 21 in all. Head equal to tail means no saved view,
// so at most 20 views are kept.
constexpr int32_t kLastLevel = 20;

// Puts the user's decimal point in place of '.', so "1.5" becomes "1,5" where the point is a
// comma.
QString inUserDecimals(QString text)
{
    const QString point = kv::userDecimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

} // namespace

// Float limits come from the zoom history and AutoSetMinsMaxs; double limits come from the
// arithmetic of ZoomOut and PanBtn_Click.
QString limitText(float value) { return inUserDecimals(kv::configNumber(double(value), 7)); }

QString limitText(double value) { return inUserDecimals(kv::configNumber(value, 15)); }

// Advances head first, wrapping 20 to 0, and when head lands on the tail the tail moves on too,
// dropping the oldest view. Callers record before changing limits, so the view stored is the one
// being left.
void GraphXY::RecordZoomLevels()
{
    ZoomHistory &z = zoom;
    if (++z.ZoomHead > kLastLevel)
        z.ZoomHead = 0;
    // A full ring drops its oldest view.
    if (z.ZoomHead == z.ZoomTail && ++z.ZoomTail > kLastLevel)
        z.ZoomTail = 0;
    for (int s = 0; s < kSeries; ++s) {
        const XYAxisSettings &a = AxisSettings[size_t(s)];
        z.ZoomLevels[size_t(s)][size_t(z.ZoomHead)] = {a.XMin, a.XMax, a.YMin, a.YMax};
    }
}

// Writes the view at head back into every series' limit texts and then steps head back, wrapping 0
// to 20, so repeated calls walk further back. With head equal to tail nothing is restored, but the
// graph is still regenerated.
void GraphXY::GoBackZoomLevel()
{
    trapErrors(m_ctx, "GoBackZoomLevel", [&] {
        ZoomHistory &z = zoom;
        if (z.ZoomHead != z.ZoomTail) {
            for (int s = 0; s < kSeries; ++s) {
                const AxisLimits &l = z.ZoomLevels[size_t(s)][size_t(z.ZoomHead)];
                settings.setMinXAxis(s, limitText(l.XMin));
                settings.setMaxXAxis(s, limitText(l.XMax));
                settings.setMinYAxis(s, limitText(l.YMin));
                settings.setMaxYAxis(s, limitText(l.YMax));
                settings.setAutoMinY(s, true);
                settings.setAutoMaxY(s, true);
                settings.setAutoMinX(s, true);
                settings.setAutoMaxX(s, true);
            }
            if (--z.ZoomHead < 0)
                z.ZoomHead = kLastLevel;
        }
        ReGenerateGraph();
    });
}

// Widens every series' axes by a fifth of their span on each side: X from 0 to 10 becomes -2 to
// 12, a span of 14, which is 1.4 times the old one.
void GraphXY::ZoomOut()
{
    trapErrors(m_ctx, "ZoomBtn_Click", [&] {
        RecordZoomLevels();
        for (int s = 0; s < kSeries; ++s) {
            const XYAxisSettings &a = AxisSettings[size_t(s)];
            const float dX = a.XMax - a.XMin;
            const float dY = a.YMax - a.YMin;
            settings.setMinXAxis(s, limitText(double(a.XMin) - 0.2 * double(dX)));
            settings.setMaxXAxis(s, limitText(double(a.XMax) + 0.2 * double(dX)));
            settings.setMinYAxis(s, limitText(double(a.YMin) - 0.2 * double(dY)));
            settings.setMaxYAxis(s, limitText(double(a.YMax) + 0.2 * double(dY)));
            settings.setAutoMinX(s, true);
            settings.setAutoMaxX(s, true);
            settings.setAutoMinY(s, true);
            settings.setAutoMaxY(s, true);
        }
        ReGenerateGraph();
    });
}

// Empties every typed limit and clears all four flags per series. The view left is recorded first,
// so GoBackZoomLevel can return to it.
void GraphXY::ResetAllAxis()
{
    trapErrors(m_ctx, "ZoomBtn_Click", [&] {
        RecordZoomLevels();
        for (int s = 0; s < kSeries; ++s) {
            settings.setMinXAxis(s, QString());
            settings.setMaxXAxis(s, QString());
            settings.setMinYAxis(s, QString());
            settings.setMaxYAxis(s, QString());
            settings.setAutoMinX(s, false);
            settings.setAutoMaxX(s, false);
            settings.setAutoMinY(s, false);
            settings.setAutoMaxY(s, false);
        }
        ReGenerateGraph();
    });
}

// Index 0 moves X down and 3 moves X up, 2 moves Y down and 1 moves Y up, each by a tenth of the
// span with the span kept: X from 0 to 10 with Index 3 becomes 1 to 11.
void GraphXY::PanBtn_Click(int16_t Index)
{
    trapErrors(m_ctx, "PanBtn_Click", [&] {
        RecordZoomLevels();
        // Any other index changes no limit and does not regenerate.
        if (Index < 0 || Index > 3)
            return;
        const bool alongX = Index == 0 || Index == 3;
        const double step = Index == 0 || Index == 2 ? -0.1 : 0.1;
        for (int s = 0; s < kSeries; ++s) {
            const XYAxisSettings &a = AxisSettings[size_t(s)];
            if (alongX) {
                const float d = a.XMax - a.XMin;
                settings.setMinXAxis(s, limitText(double(a.XMin) + step * double(d)));
                settings.setMaxXAxis(s, limitText(double(a.XMax) + step * double(d)));
                settings.setAutoMinX(s, true);
                settings.setAutoMaxX(s, true);
            } else {
                const float d = a.YMax - a.YMin;
                settings.setMinYAxis(s, limitText(double(a.YMin) + step * double(d)));
                settings.setMaxYAxis(s, limitText(double(a.YMax) + step * double(d)));
                settings.setAutoMinY(s, true);
                settings.setAutoMaxY(s, true);
            }
        }
        ReGenerateGraph();
    });
}

// Zooms to a rectangle dragged on the chart surface, given by two corners in surface coordinates,
// in any order.
void GraphXY::AutoSetMinsMaxs(float x1, float y1, float x2, float y2)
{
    trapErrors(m_ctx, "AutoSetMinsMaxs", [&] {
        // The plot as it is drawn now; the fractions are not held to the
        // plot, so a rectangle reaching into the margins zooms beyond the
        // current ends.
        const PlotBox box = plotBox(m_view.graphBox(), settings, kScreenAxisWidth);
        const float plotHeight = box.SH - box.B - box.top();
        // A plot with no width or height would divide by zero; the negated tests also stop on NaN.
        if (!(box.width() > 0) || !(plotHeight > 0))
            return;
        // Y fractions are measured up from the plot's bottom. With L 100 and width 400, x values
        // 200 and 300 give 0.25 and 0.5, so an X axis from 0 to 100 becomes 25 to 50.
        float fx1 = (x1 - box.L) / box.width(), fx2 = (x2 - box.L) / box.width();
        float fy1 = 1 - (y1 - box.top()) / plotHeight, fy2 = 1 - (y2 - box.top()) / plotHeight;
        if (fx2 < fx1)
            std::swap(fx1, fx2);
        if (fy2 < fy1)
            std::swap(fy1, fy2);

        // Every checked series' new axes first: a rectangle narrower than
        // 0.0001 in X or Y of any of them (a click) changes nothing at all.
        std::array<AxisLimits, kSeries> next{};
        for (int s = 0; s < kSeries; ++s) {
            if (!settings.Series[size_t(s)].ActivateYAxis)
                continue;
            const XYAxisSettings &a = AxisSettings[size_t(s)];
            AxisLimits &n = next[size_t(s)];
            n.YMin = a.YMin + fy1 * (a.YMax - a.YMin);
            n.YMax = a.YMin + fy2 * (a.YMax - a.YMin);
            n.XMin = a.XMin + fx1 * (a.XMax - a.XMin);
            n.XMax = a.XMin + fx2 * (a.XMax - a.XMin);
            const float spanX = n.XMax - n.XMin, spanY = n.YMax - n.YMin;
            // Negated so that a NaN span also stops before any setting changes.
            if (!(10000 * spanX >= 1) || !(10000 * spanY >= 1))
                return;
        }

        for (int s = 0; s < kSeries; ++s) {
            if (!settings.Series[size_t(s)].ActivateYAxis)
                continue;
            settings.setAutoMaxX(s, true);
            settings.setAutoMinX(s, true);
            settings.setAutoMaxY(s, true);
            settings.setAutoMinY(s, true);
        }
        for (int s = 0; s < kSeries; ++s) {
            const SeriesSettings &x = settings.Series[size_t(s)];
            if (!x.ActivateYAxis)
                continue;
            const AxisLimits &n = next[size_t(s)];
            settings.setMinYAxis(s, limitText(n.YMin));
            settings.setMaxYAxis(s, limitText(n.YMax));
            settings.setMinXAxis(s, limitText(n.XMin));
            settings.setMaxXAxis(s, limitText(n.XMax));
            const QString crlf = QStringLiteral("\r\n");
            const QString arrow = QStringLiteral("  ->  ");
            // Logs each computed limit beside the text the series setting holds after its setter
            // ran.
            m_ctx.DebugLog(limitText(n.YMin) + arrow + x.MinYAxis + crlf + limitText(n.YMax) + arrow + x.MaxYAxis +
                           crlf + limitText(n.XMin) + arrow + x.MinXAxis + crlf + limitText(n.XMax) + arrow +
                           x.MaxXAxis + crlf);
        }

        // One X axis: every series takes the first checked series' X limits.
        if (!settings.MultipleXAxis) {
            // Falls back to the last series when none is checked.
            int f = kSeries - 1;
            for (int s = 0; s < kSeries; ++s)
                if (settings.Series[size_t(s)].ActivateYAxis) {
                    f = s;
                    break;
                }
            const QString minX = settings.Series[size_t(f)].MinXAxis, maxX = settings.Series[size_t(f)].MaxXAxis;
            for (int s = 0; s < kSeries; ++s) {
                settings.setMinXAxis(s, minX);
                settings.setMaxXAxis(s, maxX);
                settings.setAutoMaxX(s, true);
                settings.setAutoMinX(s, true);
            }
        }
        // The surface is cleared before regenerating so the old picture does not stay under the
        // new one.
        m_view.graphBox().Cls();
        ReGenerateGraph();
    });
}

} // namespace graphs
