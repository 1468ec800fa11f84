// What moves on the track map: the playback frame, the pick cursor that a
// graph places, and the pick of the nearest rows with the mouse. Every
// figure is drawn with the exclusive-or pen over the picture ReDraw left,
// so the same figure drawn again takes itself away.

#include "common/MathRoutines.h"
#include "common/Numeric.h"
#include "common/drawing/DrawSurface.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/SlotColours.h"
#include "graphs/CursorWindows.h"
#include "trackview/Animation.h"
#include "trackview/TrackMap.h"

#include <cmath>

namespace trackview {

namespace {

// A channel's column; a channel that is off reads the no-data column.
const float *columnOf(const AppContext &ctx, int channel)
{
    const ChannelTable &vars = ctx.vars;
    return ctx.store.RunData.column(vars.entry(channel).Active ? vars.column(channel) : vars.noDataColumn());
}

void pen(draw::DrawSurface &s, uint32_t colour, int32_t width, int16_t fill)
{
    s.DrawMode = draw::DrawModeXorPen;
    s.DrawStyle = draw::StyleSolid;
    s.DrawWidth = width;
    s.FillStyle = fill;
    s.ForeColor = colour;
    s.FillColor = colour;
}

void cross(draw::DrawSurface &s, float x, float y, float r)
{
    s.Line(x - r, y, x + r, y);
    s.Line(x, y - r, x, y + r);
}

float whole(float v) { return static_cast<float>(kv::RoundHalfEven(v)); }

} // namespace

void TrackMap::autoPan(float x, float y, float width, float height)
{
    // Each edge moves the view by half of it at once; all four tests use the
    // position found before any of them.
    const auto move = [&](float &centre, float by) {
        centre += by;
        ReDraw();
    };
    if (y > 0.8f * height)
        move(View.MapCentreY, -0.5f * height * View.ViewScale);
    if (y < 0.2f * height)
        move(View.MapCentreY, 0.5f * height * View.ViewScale);
    if (x < 0.2f * width)
        move(View.MapCentreX, -0.5f * width * View.ViewScale);
    if (x > 0.8f * width)
        move(View.MapCentreX, 0.5f * width * View.ViewScale);
}

void TrackMap::UpdateRunAnimation()
{
    if (SelectedTab != TabMap) {
        m_ctx.DebugLog(QStringLiteral("Animation Update aborted whilst track not in view!"));
        return;
    }
    trapErrors(m_ctx, "UpdateRunAnimation", [&] {
        WindowRegistry &w = m_ctx.windows;
        const int32_t n = slotsInUse();
        for (int32_t s = 0; s < n; ++s)
            rows[size_t(s)].PlayTime = playTimeText(play.PlaySeconds[size_t(s)]);
        m_view.showPlayTimes();

        draw::DrawSurface &map = m_view.map();
        const float radius = static_cast<float>(kv::Int(kv::FindMin(map.ScaleWidth, map.ScaleHeight) / 100));
        const bool vectors = options.ShowGVectors && m_ctx.vars.active(ch::AccelLong);

        // The last frame's figures go first, unless the map was painted since.
        if (VehicleMarksDrawn) {
            for (int32_t s = 0; s < kSlotTables; ++s) {
                const size_t i = size_t(s);
                if (!m_markDrawn[i])
                    continue;
                pen(map, KvColorIndex(m_ctx, s, true), 5, draw::FillSolid);
                map.Circle(VehicleMarkX[i], VehicleMarkY[i], radius);
                if (m_vectorsDrawn[i]) {
                    map.Line(VehicleMarkX[i], VehicleMarkY[i], LatVectorEndX[i], LatVectorEndY[i]);
                    map.Line(VehicleMarkX[i], VehicleMarkY[i], LongVectorEndX[i], LongVectorEndY[i]);
                }
            }
        }
        m_markDrawn.fill(false);
        m_vectorsDrawn.fill(false);
        // From here on the flags say which figures are on the map, also when
        // a step below fails.
        VehicleMarksDrawn = true;

        const float *px = columnOf(m_ctx, ch::PositionX), *py = columnOf(m_ctx, ch::PositionY);
        for (int32_t s = 0; s < n; ++s) {
            const size_t i = size_t(s);
            const graphs::Rows rows = slotRows(s);
            if (rows.empty())
                continue;
            const int32_t r = slotRowAt(s, w.AnimationIndex[i]);
            if (s == 0 && options.AutoPan && play.Playing[0]) {
                const MapTransform t = transform();
                autoPan(whole(t.XPos2Screen(px[r], py[r])), whole(t.YPos2Screen(px[r], py[r])), map.ScaleWidth,
                        map.ScaleHeight);
                // A repaint left a fresh map: nothing of this frame is on it.
                VehicleMarksDrawn = true;
            }
            // The view may have moved.
            const MapTransform t = transform();
            const uint32_t colour = KvColorIndex(m_ctx, s, true);
            pen(map, colour, 5, draw::FillSolid);
            const float x = whole(t.XPos2Screen(px[r], py[r])), y = whole(t.YPos2Screen(px[r], py[r]));
            VehicleMarkX[i] = x;
            VehicleMarkY[i] = y;
            if (vectors) {
                const float angle = travelAngle(px, py, r, rows.first, options.ReverseGVectors, View.MapRotation);
                GVectorScale = kv::FindMin(m_view.innerWidth(), m_view.innerHeight()) / 5 / 1000 / MaxAccel;
                const GVectorEnds e = gVectorEnds(columnOf(m_ctx, ch::AccelLat), columnOf(m_ctx, ch::AccelLong), r,
                                                  rows.first, rows.last, x, y, angle, GVectorScale);
                LatVectorEndX[i] = e.LatX;
                LatVectorEndY[i] = e.LatY;
                LongVectorEndX[i] = e.LongX;
                LongVectorEndY[i] = e.LongY;
                map.Line(x, y, e.LatX, e.LatY);
                map.Line(x, y, e.LongX, e.LongY);
                m_vectorsDrawn[i] = true;
            }
            // With the solid fill: a filled disc.
            map.Circle(x, y, radius);
            m_markDrawn[i] = true;
        }
        map.DrawMode = draw::DrawModeCopyPen;
        map.DrawWidth = 1;

        for (int32_t s = 0; s < n; ++s) {
            const DashSlot &dash = w.DashWindows[size_t(s)];
            if (dash.Open)
                if (auto *d = dynamic_cast<DashboardWindow *>(dash.Form))
                    d->UpdateDash(slotDataRow(s));
        }

        // Each graph's cursors: last frame's taken away (unless the graph
        // was painted since), this frame's drawn.
        for (int32_t g = 1; g <= w.GraphWindows.count(); ++g) {
            graphs::GraphCursorWindow *graph = graphs::graphWindow(w, g);
            if (!graph)
                continue;
            for (int32_t s = 0; s < n; ++s) {
                const int32_t run = slotRun(s);
                const int32_t now = slotRowAt(s, w.AnimationIndex[size_t(s)]);
                if (now < 0)
                    continue;
                if (w.GraphWindows.slot(g).CursorShown)
                    graph->UpDateGraphAni(slotRowAt(s, w.LastAnimationIndex[size_t(s)]), run, s, graphs::CursorOnly);
                graph->UpDateGraphAni(now, run, s, graphs::CursorOnly);
            }
            // The graph may have closed meanwhile.
            if (g <= w.GraphWindows.count() && !w.GraphWindows.slot(g).Free)
                w.GraphWindows.slot(g).CursorShown = true;
        }
        for (int32_t s = 0; s < n; ++s)
            w.LastAnimationIndex[size_t(s)] = w.AnimationIndex[size_t(s)];
    });
}

void TrackMap::UpDateGraphAni(int32_t sample, int32_t slot)
{
    m_ctx.DebugLog(QStringLiteral("update the track map animation"));
    if (sample < 1 || sample > m_ctx.store.RunData.lastRow())
        return;
    trapErrors(m_ctx, "UpDateGraphAni", [&] {
        draw::DrawSurface &map = m_view.map();
        const float r = static_cast<float>(kv::Int(kv::FindMin(map.ScaleWidth, map.ScaleHeight) / 50));
        pen(map, KvColorIndex(m_ctx, slot, true), 1, draw::FillTransparent);
        const MapTransform t = transform();
        const float mx = columnOf(m_ctx, ch::PositionX)[sample], my = columnOf(m_ctx, ch::PositionY)[sample];
        const float x = t.XPos2Screen(mx, my), y = t.YPos2Screen(mx, my);
        map.Circle(x, y, r);
        cross(map, x, y, r);
        map.DrawMode = draw::DrawModeCopyPen;
    });
}

void TrackMap::HighlightNearestPointToCursor(bool drawing)
{
    draw::DrawSurface &map = m_view.map();
    // The target, inverting whatever lies under it.
    pen(map, draw::kWhite, 1, draw::FillTransparent);
    cross(map, MouseX, MouseY, 300);
    map.Circle(MouseX, MouseY, 150);
    map.Circle(MouseX, MouseY, 300);

    const MapTransform t = transform();
    const double mx = t.Screen2XPos(MouseX, MouseY), my = t.Screen2YPos(MouseX, MouseY);
    const float *px = columnOf(m_ctx, ch::PositionX), *py = columnOf(m_ctx, ch::PositionY);
    WindowRegistry &w = m_ctx.windows;
    const int32_t n = slotsInUse();
    for (int32_t s = 0; s < n; ++s) {
        const graphs::Rows rows = slotRows(s);
        const int32_t nearest = nearestRow(px, py, rows.first, rows.last, mx, my);
        if (nearest < 0)
            continue;
        const float x = t.XPos2Screen(px[nearest], py[nearest]), y = t.YPos2Screen(px[nearest], py[nearest]);
        pen(map, KvColorIndex(m_ctx, s, true), 1, draw::FillTransparent);
        cross(map, x, y, 150);
        map.Circle(x, y, 150);

        const int32_t run = slotRun(s);
        for (int32_t g = 1; g <= w.GraphWindows.count(); ++g)
            if (graphs::GraphCursorWindow *graph = graphs::graphWindow(w, g))
                graph->UpDateGraphAni(nearest, run, s, graphs::CursorOnly);
        // The mini map shows the last slot's point only, and keeps the mark
        // of the pick after it: it is sent the point being drawn, not the one
        // taken away.
        if (drawing && s == n - 1 && w.MiniMapShown())
            if (graphs::MiniMapWindow *mini = graphs::miniMapWindow(w))
                mini->showPick(nearest, run, s);
        if (w.ValueTableShown())
            if (graphs::ValueTableWindow *table = graphs::valueTableWindow(w))
                table->UpDateMultiVarTable(nearest, s + 1, n, s);
    }
    map.DrawMode = draw::DrawModeCopyPen;
}

} // namespace trackview
