/*
 * Drives the small window that shows one run's path. ReDraw recompresses the points when the
 * positions' fingerprint or the store's data generation changes, refitting the scale only on a
 * fingerprint change. It then clears the surface and draws the run in black without colour coding.
 * Sample marks are drawn with an XOR pen, so drawing the same mark twice erases it. ShowPick
 * relies on this to remove the previous pick, and m_pick is dropped on every redraw because
 * clearing already erased the mark. The window's event handlers run these routines inside
 * trapErrors.
 */
#include "trackview/MiniMap.h"

#include "common/MathRoutines.h"
#include "common/Numeric.h"
#include "common/drawing/DrawSurface.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"
#include "core/SlotColours.h"
#include "runfiles/FileOpSupport.h"
#include "trackview/MapDrawing.h"

#include <algorithm>
#include <utility>

namespace trackview {

namespace {

constexpr float kMargin = 1.05f; // 5 % of the window left round the run

const float *positionColumn(const AppContext &ctx, int channel)
{
    // The channel is first mapped to its matrix column through ctx.vars.
    return ctx.store.RunData.column(ctx.vars.column(channel));
}

} // namespace

MiniMap::MiniMap(AppContext &ctx, MiniMapView &view) : m_ctx(ctx), m_view(view) {}

MapTransform MiniMap::transform() const
{
    const draw::DrawSurface &map = m_view.map();
    return MapTransform(View, map.ScaleWidth, map.ScaleHeight);
}

int32_t MiniMap::shownRun()
{
    // With no runs the result is 0, and ReDraw(0) only clears the surface.
    const int32_t runs = m_ctx.store.NumRuns;
    if (runs < 1)
        return 0;
    // Runs may have been deleted since the run was picked.
    if (DisplayedRun > runs)
        DisplayedRun = runs;
    // A DisplayedRun of 0 is returned unchanged.
    if (DisplayedRun < 0)
        DisplayedRun = 1;
    return DisplayedRun;
}

void MiniMap::SetMapScale(int32_t Run)
{
    const RunStore &s = m_ctx.store;
    const SampleMatrix &m = s.RunData;
    // An invalid run leaves first > last, so the limits come out -100..100 each way.
    int32_t first = 1, last = 0;
    if (Run >= 1 && Run <= s.NumRuns) {
        // The run's last row is not scanned.
        first = std::max(s.run(Run).RunStart, 1);
        last = std::min(s.run(Run).RunEnd - 1, m.lastRow());
    }
    limits = FindTrackLimits(positionColumn(m_ctx, ch::PositionX), positionColumn(m_ctx, ch::PositionY), first, last);
    const draw::DrawSurface &map = m_view.map();
    fitWholeTrack(View, limits, map.ScaleWidth, map.ScaleHeight, kMargin);
}

void MiniMap::CompressData()
{
    const PleaseWaitScope wait(m_ctx, QStringLiteral("Compressing Graph Data"));
    trackview::CompressData(m_ctx.store, positionColumn(m_ctx, ch::PositionX), positionColumn(m_ctx, ch::PositionY),
                            CompressedPoints, kMiniMapChordTolerance);
    // Recorded so that ReDraw can see later row changes the fingerprint misses.
    pointsGeneration = m_ctx.store.DataGeneration;
}

void MiniMap::ReDraw(int32_t Run)
{
    trapErrors(m_ctx, "ReDraw", [&] {
        const RunStore &s = m_ctx.store;
        const DataFingerprint now = dataFingerprint(positionColumn(m_ctx, ch::PositionX),
                                                    positionColumn(m_ctx, ch::PositionY), s.RunData.lastRow());
        if (now != fingerprint) {
            fingerprint = now;
            CompressData();
            SetMapScale(Run);
        } else if (pointsGeneration != s.DataGeneration) {
            // The rows changed without moving the fingerprint.
            CompressData();
        }
        // Clipped again because other code may have set View directly.
        View.ViewScale = clipViewScale(View.ViewScale);

        draw::DrawSurface &map = m_view.map();
        map.DrawMode = draw::DrawModeCopyPen;
        map.DrawWidth = 1;
        map.Cls();
        // Cls has already erased any XOR mark. Forgetting the pick stops ShowPick from XOR-drawing
        // it back.
        m_pick.reset();
        // Runs of length 10 or less are left blank.
        if (Run < 1 || Run > s.NumRuns || s.run(Run).Length <= 10)
            return;
        drawRunPath(m_ctx, map, CompressedPoints, transform(), s.run(Run), ColourCoding{}, draw::kBlack);
    });
}

void MiniMap::Map_Paint() { ReDraw(shownRun()); }

void MiniMap::UpDateGraphAni(int32_t Sample, int32_t Run, int32_t Slot)
{
    trapErrors(m_ctx, "UpDateGraphAni", [&] { toggleMark(Sample, Run, Slot); });
}

void MiniMap::ShowPick(int32_t Sample, int32_t Run, int32_t Slot)
{
    trapErrors(m_ctx, "ShowPick", [&] {
        // Drawn again, the last pick's mark goes: a redraw since (a run
        // changed, the data, the size) has cleared it and forgotten it.
        if (const std::optional<Pick> last = std::exchange(m_pick, std::nullopt))
            toggleMark(last->sample, last->run, last->slot);
        if (const int32_t run = toggleMark(Sample, Run, Slot))
            m_pick = Pick{Sample, run, Slot};
    });
}

int32_t MiniMap::toggleMark(int32_t Sample, int32_t Run, int32_t Slot)
{
    const RunStore &s = m_ctx.store;
    if (s.NumRuns < 1)
        return 0;
    // Out-of-range runs are clamped. Example: Run 0 with three runs shows run 1.
    Run = std::clamp(Run, 1, s.NumRuns);
    if (Run != DisplayedRun) {
        DisplayedRun = Run;
        SetMapScale(Run);
        ReDraw(Run);
    }
    const SampleMatrix &m = s.RunData;
    if (Sample < 1 || Sample > m.lastRow())
        return 0;
    draw::DrawSurface &map = m_view.map();
    // The mark's radius is a fifteenth of the smaller side, truncated. Example: 1500 x 3000 gives
    // 100.
    const auto R = static_cast<float>(kv::Int(kv::FindMin(map.ScaleWidth, map.ScaleHeight) / 15));
    // XOR means a second identical drawing at the same spot in the same colour restores the
    // pixels.
    map.DrawMode = draw::DrawModeXorPen;
    map.FillStyle = draw::FillTransparent;
    map.DrawWidth = 1;
    const MapTransform t = transform();
    const float x = positionColumn(m_ctx, ch::PositionX)[Sample], y = positionColumn(m_ctx, ch::PositionY)[Sample];
    const float sx = t.XPos2Screen(x, y), sy = t.YPos2Screen(x, y);
    map.ForeColor = KvColorIndex(m_ctx, Slot, true);
    map.Circle(sx, sy, R);
    map.Line(sx - R, sy, sx + R, sy);
    map.Line(sx, sy - R, sx, sy + R);
    map.DrawMode = draw::DrawModeCopyPen;
    // Returns the clamped run, or 0 when no mark was drawn; ShowPick records a pick only for a
    // nonzero result.
    return Run;
}

::TwipsRect MiniMap::Form_Load() { return readWindowPlace(m_ctx, kMiniMapPlaceKey); }

void MiniMap::Form_Activate()
{
    trapErrors(m_ctx, "Form_Activate", [&] {
        // The first activation shows run 1.
        if (DisplayedRun == 0)
            DisplayedRun = 1;
        const int32_t run = shownRun();
        SetMapScale(run);
        ReDraw(run);
    });
}

void MiniMap::Form_Resize()
{
    trapErrors(m_ctx, "Form_Resize", [&] {
        // Before the first activation, DisplayedRun is 0 and a resize draws nothing.
        if (DisplayedRun > 0) {
            const int32_t run = shownRun();
            SetMapScale(run);
            ReDraw(run);
        }
    });
}

void MiniMap::Form_Unload(const ::TwipsRect &place) { writeWindowPlace(m_ctx, kMiniMapPlaceKey, place); }

} // namespace trackview
