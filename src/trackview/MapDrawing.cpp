/*
 * Draws the track map onto a DrawSurface in twips. drawMap clears the surface and lays down, in
 * order, the reference lap, each slot's run path and highlighted sections, the optional values
 * along the paths, the track markers and the sector names, each layer inside its own trapErrors
 * call. Positions come from the PositionX and PositionY columns of the run matrix, turned to
 * screen by a MapTransform built from the view and the surface's scale. A path's colour is the
 * slot's, or, with colour coding on, a level from the coded channel's absolute value passed to
 * GraphColorGen2. The colour strip, scale bar, marker and zoom box helpers draw on whatever
 * surface the caller passes.
 */
#include "trackview/MapDrawing.h"

#include "common/ColourRoutines.h"
#include "common/MathRoutines.h"
#include "common/Numeric.h"
#include "common/drawing/DrawSurface.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/Lookups.h"
#include "core/SlotColours.h"
#include "track/SectorsAndLaps.h"

#include <algorithm>
#include <cmath>

namespace trackview {

namespace {

constexpr uint32_t kGreen = 0x00FF00;
constexpr float kMarkerInset = 100;   // twips the marker line stops short of each end
constexpr float kMarkerDisc = 80;     // radius of the discs on its ends
constexpr float kValueCircle = 40;    // radius of the circles under values along the path
const QString kWindowFont = QStringLiteral("Microsoft Sans Serif");
constexpr float kWindowFontSize = 8.25f;

double valueOf(QString text) { return kv::GetVal(text); }

// Matrix rows are numbered from 1; row 0 counts as outside.
bool inMatrix(const SampleMatrix &m, int32_t row) { return row >= 1 && row <= m.lastRow(); }

// A text's top left corner placed so that the text ends at (x, y) and is
// centred on it vertically, as the marker and sector names are.
void printEndingAt(draw::DrawSurface &s, const QString &text, float x, float y)
{
    float w = 0, h = 0;
    // The extent is measured in the window font by windowTextExtent, whatever font the surface is
    // set to.
    windowTextExtent(s, text, w, h);
    s.CurrentX = x - w;
    s.CurrentY = y - h / 2;
    s.Print(text);
}

struct Columns {
    const float *x;
    const float *y;
};

Columns positions(AppContext &ctx)
{
    const SampleMatrix &m = ctx.store.RunData;
    return {m.column(ctx.vars.column(ch::PositionX)), m.column(ctx.vars.column(ch::PositionY))};
}

// Points of the map surface kept between passes for their storage.
thread_local std::vector<float> t_path;

void drawReferenceLap(AppContext &ctx, draw::DrawSurface &map, const MapTransform &t)
{
    const ReferenceLapRecord &lap = ctx.store.ReferenceLap;
    // The lap arrays are indexed from 1, so n is held to the last index of each as well as to
    // PointCount.
    const int32_t n = std::min({lap.PointCount, static_cast<int32_t>(lap.X.size()) - 1,
                                static_cast<int32_t>(lap.Y.size()) - 1});
    if (n <= 0)
        return;
    const auto at = [&](int32_t i, float &sx, float &sy) {
        sx = t.XPos2Screen(lap.X[size_t(i)], lap.Y[size_t(i)]);
        sy = t.YPos2Screen(lap.X[size_t(i)], lap.Y[size_t(i)]);
    };
    map.ForeColor = kv::rgbColour(178, 178, 178);
    map.DrawWidth = 5;
    map.DrawMode = draw::DrawModeCopyPen;
    float sx = 0, sy = 0;
    // From point 1 the line steps every 50 points (2, 52, 102, …), then always ends on point n
    // even when n is not on a step.
    at(1, sx, sy);
    map.PSet(sx, sy, map.ForeColor);
    for (int32_t i = 2; i <= n; i += 50) {
        at(i, sx, sy);
        map.LineTo(sx, sy, map.ForeColor);
    }
    at(n, sx, sy);
    map.LineTo(sx, sy, map.ForeColor);
    // Black and width 1 are restored for the layers drawn after this one.
    map.ForeColor = draw::kBlack;
    map.DrawWidth = 1;
}

void drawHighlightedSections(AppContext &ctx, draw::DrawSurface &map, const MapPicture &pic,
                             const MapTransform &t, int32_t run, uint32_t slotColour)
{
    const SampleMatrix &m = ctx.store.RunData;
    const Columns c = positions(ctx);
    const float *colourColumn = m.column(pic.colour.Column);
    map.DrawWidth = 5;
    // Sections 1 to 5 are drawn only for this run, when active and when their first sample lies in
    // the matrix.
    for (int h = 1; h <= 5; ++h) {
        const HighlightedSection &hs = ctx.store.HighlightedSections[static_cast<size_t>(h)];
        if (hs.Run != run || !hs.Active || !inMatrix(m, hs.FirstSample))
            continue;
        const int32_t f = hs.FirstSample;
        // The first sample is set in the current colour; every fifth row after it is joined in its
        // own row colour, up to the last sample or the matrix's last row.
        map.PSet(t.XPos2Screen(c.x[f], c.y[f]), t.YPos2Screen(c.x[f], c.y[f]), map.ForeColor);
        const int32_t end = std::min(hs.LastSample, m.lastRow());
        for (int32_t r = f + 1; r <= end; r += 5) {
            map.ForeColor = rowColour(pic.colour, colourColumn, r, slotColour);
            map.LineTo(t.XPos2Screen(c.x[r], c.y[r]), t.YPos2Screen(c.x[r], c.y[r]), map.ForeColor);
        }
    }
}

void drawValues(AppContext &ctx, draw::DrawSurface &map, const MapPicture &pic, const MapTransform &t)
{
    const SampleMatrix &m = ctx.store.RunData;
    const Columns c = positions(ctx);
    map.FillStyle = draw::FillSolid;
    // The tick count from NumOfTicks, passed through FindClip with 2 and 100; the rows between
    // circles are the run length over it, so a 1000 row run with 10 ticks gets a circle every 100
    // rows.
    const auto ticks = static_cast<float>(kv::FindClip(2, static_cast<float>(kv::Int(valueOf(pic.NumOfTicks))), 100));
    const float *values = m.column(ctx.vars.FindVarIndex(pic.VarToAdd));
    for (size_t slot = 0; slot < pic.slotRuns.size(); ++slot) {
        const int32_t runNo = pic.slotRuns[slot];
        // Only run numbers 0 to 11 are drawn.
        if (runNo < 0 || runNo > 11)
            continue;
        const RunRecord &run = ctx.store.run(runNo);
        const auto length = static_cast<float>(run.Length);
        const auto step = static_cast<int32_t>(kv::FindClip(1, static_cast<float>(kv::RoundHalfEven(length / ticks)), length));
        const int32_t end = std::min(run.RunEnd, m.lastRow());
        for (int32_t r = std::max(run.RunStart, 1); r <= end; r += step) {
            map.ForeColor = KvColorIndex(ctx, static_cast<int32_t>(slot), false);
            map.Circle(t.XPos2Screen(c.x[r], c.y[r]), t.YPos2Screen(c.x[r], c.y[r]), kValueCircle);
            // A value that is not finite keeps its circle but gets no label.
            if (std::isfinite(values[r]))
                map.Print(kv::FormToSD(values[r], 3));
        }
    }
}

void drawMarkers(AppContext &ctx, draw::DrawSurface &map, const MapTransform &t)
{
    map.FontName = kWindowFont;
    map.FontSize = 7;
    // Marker slots run 1 to 100; a slot with an empty name is unused.
    for (size_t i = 1; i <= 100; ++i) {
        const TrackMarker &mk = ctx.store.TrackMarkers[i];
        if (mk.Name.isEmpty())
            continue;
        map.ForeColor = kGreen;
        map.FillColor = kGreen;
        map.FillStyle = draw::FillSolid;
        map.DrawWidth = 1;
        const float x1 = t.XPos2Screen(mk.X1, mk.Y1), y1 = t.YPos2Screen(mk.X1, mk.Y1);
        drawMarkerFigure(map, x1, y1, t.XPos2Screen(mk.X2, mk.Y2), t.YPos2Screen(mk.X2, mk.Y2));
        map.ForeColor = draw::kBlack;
        // The name is printed ending at the marker's first end.
        printEndingAt(map, mk.Name, x1, y1);
    }
}

// The crossings of run 1 of a marker slot (rows 1..Count of its list).
std::vector<int32_t> run1Crossings(const AppContext &ctx, int32_t slot)
{
    // An index outside 1 to 100, such as one not found, gives no crossings.
    if (slot < 1 || slot > 100)
        return {};
    const auto &lists = ctx.store.TrackMarkers[static_cast<size_t>(slot)].Crossings;
    // The lists are indexed from 1 with entry 0 unused, so run 1 needs at least two entries.
    if (!lists.hasStorage || lists.items.size() < 2)
        return {};
    const TrackMarkerCrossing &c = lists.items[1];
    // A negative Count gives none, and the count never runs past the samples stored.
    const auto n = std::min<size_t>(static_cast<size_t>(std::max(c.Count, 0)), c.Samples.items.size() - 1);
    return {c.Samples.items.begin() + 1, c.Samples.items.begin() + 1 + static_cast<std::ptrdiff_t>(n)};
}

void drawSectorNames(AppContext &ctx, draw::DrawSurface &map, const MapTransform &t)
{
    const RunStore &s = ctx.store;
    const SampleMatrix &m = s.RunData;
    // With a lap marker the sector names follow run 1's fastest lap between consecutive crossings;
    // without one, the whole of run 1.
    const int32_t lap = track::CheckForLapMarker(ctx);
    int32_t lapStart = 0, lapEnd = 0;
    if (lap >= 1) {
        const std::vector<int32_t> x = run1Crossings(ctx, lap);
        const float *time = m.column(ctx.vars.column(ch::Time));
        // At least three crossings are needed here, so two laps can be compared.
        if (x.size() > 2) {
            float best = 0;
            for (size_t j = 1; j < x.size(); ++j) {
                if (!inMatrix(m, x[j]) || !inMatrix(m, x[j - 1]))
                    continue;
                const float lapTime = time[x[j]] - time[x[j - 1]];
                // lapStart 0 stands for no lap yet; on equal times the earlier lap is kept, as the
                // comparison is strict.
                if (lapStart == 0 || lapTime < best) {
                    best = lapTime;
                    lapStart = x[j - 1];
                    lapEnd = x[j];
                }
            }
        }
    } else {
        lapStart = s.run(1).RunStart;
        lapEnd = s.run(1).RunEnd;
    }
    const float *distance = m.column(ctx.vars.column(ch::DistanceKm));
    const Columns c = positions(ctx);
    // Only definitions 90 to 100 with a non-empty Kind are labelled, and the Kind is the text
    // printed.
    for (size_t d = 90; d <= 100; ++d) {
        const MeasurementDef &def = s.MeasurementDefs[d];
        if (def.Kind.isEmpty())
            continue;
        int32_t a = -1, b = -1;
        // The last start crossing inside the chosen lap is kept, since each later match overwrites
        // a.
        for (int32_t row : run1Crossings(ctx, FindTrackMarkerIndex(ctx, def.StartMarker)))
            if (lapStart <= row && row < lapEnd)
                a = row;
        if (a < 0)
            continue;
        // The end is the first listed end crossing after the start.
        for (int32_t row : run1Crossings(ctx, FindTrackMarkerIndex(ctx, def.EndMarker))) {
            if (row > a) {
                b = row;
                break;
            }
        }
        if (b < 0 || !inMatrix(m, a) || !inMatrix(m, b))
            continue;
        // The name goes at the row nearest the midpoint distance; a start at 1.2 km and end at 1.8
        // km put it at 1.5 km.
        const float mid = (distance[a] + distance[b]) / 2;
        const int32_t r = FindIndexFromDistance(ctx, mid, 0, 1);
        if (!inMatrix(m, r))
            continue;
        printEndingAt(map, def.Kind, t.XPos2Screen(c.x[r], c.y[r]), t.YPos2Screen(c.x[r], c.y[r]));
    }
}

} // namespace

ColourCoding colourCodingFor(const AppContext &ctx, const QString &channelName)
{
    ColourCoding coding;
    coding.Column = ctx.vars.FindVarIndex(channelName);
    // Coding is on only when the channel is found, not the no-data column.
    coding.On = coding.Column != ctx.vars.noDataColumn();
    if (!coding.On)
        return coding;
    const SampleMatrix &m = ctx.store.RunData;
    const float *v = m.column(coding.Column);
    // The scan starts from the coding's own Min and Max, so the range always includes them.
    float lo = coding.Min, hi = coding.Max;
    for (int32_t r = 1; r <= m.lastRow(); ++r) {
        const float a = std::fabs(v[r]);
        hi = std::max(hi, a);
        lo = std::min(lo, a);
    }
    coding.Min = lo;
    coding.Max = hi;
    return coding;
}

int32_t colourLevel(const ColourCoding &coding, float value)
{
    // |value| at Min gives level 2 and at Max 602; with Min 0 and Max 10, a value of -5 gives 302.
    const double level = (std::fabs(value) - coding.Min) / (coding.Max - coding.Min) * 600 + 2;
    return static_cast<int32_t>(std::clamp(kv::Int(level), -1e9, 1e9));
}

uint32_t rowColour(const ColourCoding &coding, const float *column, int32_t row, uint32_t slotColour)
{
    // Equal Min and Max would divide by zero, so the slot colour is used instead.
    if (!coding.On || coding.Min == coding.Max)
        return slotColour;
    int32_t level = colourLevel(coding, column[row]);
    return kv::GraphColorGen2(level);
}

void drawColourStrip(draw::DrawSurface &strip, bool on)
{
    strip.Cls();
    if (!on)
        return;
    strip.DrawMode = draw::DrawModeCopyPen;
    strip.DrawWidth = 1;
    // Every 15 twips a vertical line runs across the whole height; x / w from 0 to 1 gives levels
    // 2 to 602, the same scale as colourLevel.
    const auto w = static_cast<float>(kv::Int(strip.ScaleWidth));
    const float h = strip.ScaleHeight;
    if (w > 0) {
        for (float x = 0; x <= w; x += 15) {
            int32_t level = static_cast<int32_t>(kv::Int(x / w * 600 + 2));
            strip.Line(x, 0, x, h, kv::GraphColorGen2(level));
        }
    }
    strip.ForeColor = draw::kBlack;
}

QString drawScaleBar(draw::DrawSurface &box, float viewScale)
{
    box.Cls();
    box.ForeColor = draw::kWhite;
    const ScaleBar bar = scaleBarFor(viewScale);
    // The bar is centred at x = 1000 on y = 350, with end ticks up to y = 200.
    const float half = bar.Twips / 2;
    box.Line(1000 - half, 350, 1000 + half, 350);
    box.Line(1000 - half, 350, 1000 - half, 200);
    box.Line(1000 + half, 350, 1000 + half, 200);
    // Up to 7 significant digits of the bar's length in metres.
    return QStringLiteral("scale: ") + QString::number(bar.Metres, 'g', 7) + QStringLiteral("m");
}

void drawMarkerFigure(draw::DrawSurface &s, float x1, float y1, float x2, float y2)
{
    // (sin a, cos a) is the unit vector from the first end to the second; for
    // ends that meet it is (1, 0).
    const double a = kv::Atan2(x2 - x1, y2 - y1);
    const auto ux = static_cast<float>(std::sin(a)), uy = static_cast<float>(std::cos(a));
    // The line stops 100 twips short of each end, 20 twips outside the 80 twip discs drawn there.
    s.Line(x1 + kMarkerInset * ux, y1 + kMarkerInset * uy, x2 - kMarkerInset * ux, y2 - kMarkerInset * uy);
    s.Circle(x1, y1, kMarkerDisc);
    s.Circle(x2, y2, kMarkerDisc);
}

void drawZoomBoxFigure(draw::DrawSurface &s, float x1, float y1, float x2, float y2)
{
    // An outline box plus both diagonals.
    s.Line(x1, y1, x2, y2, s.ForeColor, draw::LineKind::Box);
    s.Line(x1, y1, x2, y2);
    s.Line(x1, y2, x2, y1);
}

void windowTextExtent(draw::DrawSurface &s, const QString &text, float &width, float &height)
{
    // The surface's font is saved and put back afterwards, so measuring in the window font leaves
    // the caller's settings as they were.
    const QString name = s.FontName;
    const float size = s.FontSize;
    const bool bold = s.FontBold, italic = s.FontItalic;
    s.FontName = kWindowFont;
    s.FontSize = kWindowFontSize;
    s.FontBold = s.FontItalic = false;
    width = s.TextWidth(text);
    height = s.TextHeight(text);
    s.FontName = name;
    s.FontSize = size;
    s.FontBold = bold;
    s.FontItalic = italic;
}

void drawRunPath(AppContext &ctx, draw::DrawSurface &map, const std::vector<int32_t> &pts, const MapTransform &t,
                 const RunRecord &run, const ColourCoding &coding, uint32_t slotColour)
{
    // Entry 0 of the list is unused, so fewer than two entries leave no rows to draw.
    if (pts.size() < 2)
        return;
    const SampleMatrix &m = ctx.store.RunData;
    const Columns c = positions(ctx);
    const float *colourColumn = m.column(coding.Column);
    const size_t last = pts.size() - 1;
    // The first listed row not before the run's start (the list is in row order).
    size_t k = static_cast<size_t>(
        std::lower_bound(pts.begin() + 1, pts.begin() + static_cast<std::ptrdiff_t>(std::max<size_t>(last, 1)),
                         run.RunStart) -
        pts.begin());
    k = std::min(k, std::max<size_t>(last - 1, 1));
    if (!inMatrix(m, pts[k]))
        return;
    const auto sxOf = [&](int32_t r) { return t.XPos2Screen(c.x[r], c.y[r]); };
    const auto syOf = [&](int32_t r) { return t.YPos2Screen(c.x[r], c.y[r]); };
    map.DrawWidth = 1;
    // PSet moves CurrentX and CurrentY to the first point, which then starts the buffer.
    map.PSet(sxOf(pts[k]), syOf(pts[k]), map.ForeColor);

    std::vector<float> &xy = t_path;
    xy.clear();
    xy.push_back(map.CurrentX);
    xy.push_back(map.CurrentY);
    uint32_t colour = 0;
    // Draws the buffered points in the current colour and keeps the last one as the start of the
    // next piece, so pieces of different colours still join.
    const auto flush = [&] {
        if (xy.size() >= 4)
            map.Polyline(draw::PointsView{xy.data(), xy.size() / 2, 2}, colour);
        const float lx = xy[xy.size() - 2], ly = xy[xy.size() - 1];
        xy.assign({lx, ly});
    };
    // Stops at the first listed row past RunEnd or outside the matrix.
    for (; k < pts.size() && pts[k] <= run.RunEnd; ++k) {
        const int32_t r = pts[k];
        if (!inMatrix(m, r))
            break;
        const uint32_t rc = rowColour(coding, colourColumn, r, slotColour);
        // On a change of colour the piece so far is drawn in the old colour; the step into the new
        // row is drawn with the new one.
        if (rc != colour && xy.size() >= 4)
            flush();
        colour = rc;
        map.ForeColor = rc;
        xy.push_back(sxOf(r));
        xy.push_back(syOf(r));
    }
    // Draws whatever is left after the last colour change.
    flush();
}

void drawMap(AppContext &ctx, draw::DrawSurface &map, const MapPicture &pic)
{
    // The transform is rebuilt on each call from the surface's current scale, so a resized surface
    // is drawn to fit.
    const MapTransform t(pic.view, map.ScaleWidth, map.ScaleHeight);
    map.DrawMode = draw::DrawModeCopyPen;
    map.DrawWidth = 1;
    map.Cls();

    if (pic.ShowReferenceLap)
        trapErrors(ctx, "ReDraw", [&] { drawReferenceLap(ctx, map, t); });

    trapErrors(ctx, "ReDraw", [&] {
        for (size_t slot = 0; slot < pic.slotRuns.size(); ++slot) {
            const int32_t runNo = pic.slotRuns[slot];
            if (ctx.logging())
                ctx.DebugLog(QStringLiteral("draw run %1  %2").arg(slot).arg(runNo));
            if (runNo < 0 || runNo > 11)
                continue;
            const uint32_t colour = KvColorIndex(ctx, static_cast<int32_t>(slot), false);
            const RunRecord &run = ctx.store.run(runNo);
            // Paths need a run longer than 10 and a point list; highlighted sections below are
            // drawn either way.
            if (run.Length > 10 && pic.points) {
                ctx.DebugLog(QStringLiteral(" there is some data!"));
                drawRunPath(ctx, map, *pic.points, t, run, pic.colour, colour);
            }
            ctx.DebugLog(QStringLiteral("draw any highlighted sections"));
            drawHighlightedSections(ctx, map, pic, t, runNo, colour);
        }
    });

    if (pic.ShowVariable) {
        ctx.DebugLog(QStringLiteral("plot the variables around the track"));
        trapErrors(ctx, "ReDraw", [&] { drawValues(ctx, map, pic, t); });
    }

    ctx.DebugLog(QStringLiteral("redraw the active nodes"));
    trapErrors(ctx, "ReDraw", [&] { drawMarkers(ctx, map, t); });
    trapErrors(ctx, "ReDraw", [&] { drawSectorNames(ctx, map, t); });
}

} // namespace trackview
