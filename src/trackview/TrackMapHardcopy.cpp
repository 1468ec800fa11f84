// The track map on paper: one page drawn by a routine of its own, through
// every sample of the displayed runs (no point list), in page twips.

#include "common/ColourRoutines.h"
#include "common/MathRoutines.h"
#include "common/Numeric.h"
#include "common/drawing/DrawSurface.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/SlotColours.h"
#include "trackview/MapDrawing.h"
#include "trackview/TrackMap.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <vector>

namespace trackview {

namespace {

// Red is the colour of the value discs and green the colour of the track markers.
constexpr uint32_t kRed = 0x0000FF; // 0x00BBGGRR
constexpr uint32_t kGreen = 0x00FF00;
const uint32_t kReferenceLapGrey = kv::rgbColour(64, 64, 64);
// PrinterViewScale always lies within these (metres per page twip).
constexpr float kMinPrinterScale = 1e-4f;
constexpr float kMaxPrinterScale = 1e4f;
// Radius of each value disc that drawValues draws, in page units.
constexpr float kValueCircle = 40;

// One hardcopy's page: its transform, the store's position and colour
// columns, and the colour rule.
struct Page {
    AppContext &ctx;
    draw::DrawSurface &p;
    MapTransform t;
    const SampleMatrix &m;
    // The position columns of RunData, indexed by row; px and py pass a row's point through the
    // transform t.
    const float *x;
    const float *y;
    ColourCoding coding;
    // The colour-coding channel's column; rowColour is given it together with each row.
    const float *colourColumn;

    float px(int32_t row) const { return t.XPos2Screen(x[row], y[row]); }
    float py(int32_t row) const { return t.YPos2Screen(x[row], y[row]); }
    // Row 0 is left out: rows run from 1 to lastRow, so every column may be read at any row this
    // accepts.
    bool inMatrix(int64_t row) const { return row >= 1 && row <= m.lastRow(); }
};

// Points kept between hardcopies for their storage.
thread_local std::vector<float> t_path;

// From the pen, a line to each row from..to in that row's colour, as the
// printer is sent them: consecutive lines of one colour as one polyline.
// With setForeColour the fore colour follows each row's colour, as it does
// for the highlighted sections. Stops at the first row outside the matrix.
void traceRows(Page &pg, int32_t from, int32_t to, uint32_t slotColour, bool setForeColour)
{
    draw::DrawSurface &p = pg.p;
    std::vector<float> &xy = t_path;
    // The path starts from the pen's present position, so the first line joins the caller's last
    // point to row `from`.
    xy.assign({p.CurrentX, p.CurrentY});
    // Colour starts at 0, but no flush can happen while only the pen point has been gathered.
    uint32_t colour = 0;
    // Draws the gathered points as one polyline, then keeps the last point as the start of the
    // next one, so a change of colour leaves no gap.
    const auto flush = [&] {
        if (xy.size() >= 4)
            p.Polyline(draw::PointsView{xy.data(), xy.size() / 2, 2}, colour);
        const float lx = xy[xy.size() - 2], ly = xy[xy.size() - 1];
        xy.assign({lx, ly});
    };
    // r is 64-bit so that `to` at INT32_MAX cannot overflow the increment.
    for (int64_t r = from; r <= to && pg.inMatrix(r); ++r) {
        const auto row = static_cast<int32_t>(r);
        const uint32_t c = rowColour(pg.coding, pg.colourColumn, row, slotColour);
        // Example: for rows coloured A, A, B the pen, r1 and r2 go out as one polyline in A, then
        // r2 and r3 as one in B.
        if (c != colour && xy.size() >= 4)
            flush();
        colour = c;
        xy.push_back(pg.px(row));
        xy.push_back(pg.py(row));
    }
    // Fore colour is changed only when at least one line was drawn, and it ends as the last row's
    // colour.
    if (xy.size() >= 4) {
        flush();
        if (setForeColour)
            p.ForeColor = colour;
    }
}

// Null for a run number outside RunInfo; callers then draw nothing for it.
const RunRecord *runOf(const AppContext &ctx, int32_t run)
{
    const auto &runs = ctx.store.RunInfo;
    return run >= 0 && run < static_cast<int32_t>(runs.size()) ? &runs[static_cast<size_t>(run)] : nullptr;
}

// A gradient of round(W / 10) one-unit lines from 0.8 W, between 0.925 H and 0.95 H, so it ends
// near 0.9 W; the coding's Min and Max are printed at its two ends.
void drawColourStrip(Page &pg, float W, float H)
{
    draw::DrawSurface &p = pg.p;
    p.DrawWidth = 1;
    const auto n = static_cast<int32_t>(kv::RoundHalfEven(W / 10));
    for (int32_t i = 0; i <= n; ++i) {
        int32_t level = static_cast<int32_t>(kv::Int(static_cast<double>(i) / n * 600 + 2));
        const float x = 0.8f * W + static_cast<float>(i);
        p.Line(x, 0.95f * H, x, 0.925f * H, kv::GraphColorGen2(level));
    }
    p.ForeColor = draw::kBlack;
    const QString low = kv::FormToSD(pg.coding.Min, 3);
    const QString high = kv::FormToSD(pg.coding.Max, 3);
    // The low label ends a tenth of its width before the strip and is centred on the strip's
    // middle height.
    p.CurrentX = 0.8f * W - 1.1f * p.TextWidth(low);
    p.CurrentY = 0.9375f * H - p.TextHeight(low) / 2;
    p.Print(low);
    p.CurrentX = 0.9f * W + 0.1f * p.TextWidth(high);
    p.CurrentY = 0.9375f * H - p.TextHeight(high) / 2;
    p.Print(high);
}

// In the page's present fore colour and line width.
void drawPageScaleBar(draw::DrawSurface &p, float printerScale, float W, float H)
{
    const ScaleBar bar = scaleBarFor(printerScale);
    // Bars of 100 km or more are not drawn at all.
    if (bar.Metres >= 100000)
        return;
    const float left = 0.85f * W - bar.Twips / 2, right = 0.85f * W + bar.Twips / 2;
    p.Line(left, 0.9f * H, right, 0.9f * H);
    p.Line(left, 0.9f * H, left, 0.895f * H);
    p.Line(right, 0.9f * H, right, 0.895f * H);
    QLocale locale;
    // Without group separators, 1000 prints as "1000".
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString text = QStringLiteral("scale: ") + locale.toString(static_cast<double>(bar.Metres), 'g', 7) +
                         QStringLiteral("m");
    p.CurrentX = 0.85f * W - p.TextWidth(text) / 2;
    p.CurrentY = 0.895f * H - p.TextHeight(text) / 2;
    p.Print(text);
}

void drawReferenceLap(Page &pg)
{
    const ReferenceLapRecord &lap = pg.ctx.store.ReferenceLap;
    // Points are read from index 1 to n, so n is limited to the last index both coordinate arrays
    // hold; 0 or less means there is nothing to draw.
    const int32_t n = std::min({lap.PointCount, static_cast<int32_t>(lap.X.size()) - 1,
                                static_cast<int32_t>(lap.Y.size()) - 1});
    if (n <= 0)
        return;
    draw::DrawSurface &p = pg.p;
    const auto at = [&](int32_t i) {
        return std::pair{pg.t.XPos2Screen(lap.X[size_t(i)], lap.Y[size_t(i)]),
                         pg.t.YPos2Screen(lap.X[size_t(i)], lap.Y[size_t(i)])};
    };
    p.ForeColor = kReferenceLapGrey;
    p.DrawWidth = 5;
    const auto [x1, y1] = at(1);
    p.PSet(x1, y1, p.ForeColor);
    std::vector<float> &xy = t_path;
    xy.assign({x1, y1});
    // Only every fifth point from index 2 onward goes into the polyline; point n is then appended,
    // so the lap always ends on its last point.
    for (int32_t i = 2; i <= n; i += 5) {
        const auto [x, y] = at(i);
        xy.insert(xy.end(), {x, y});
    }
    const auto [xn, yn] = at(n);
    xy.insert(xy.end(), {xn, yn});
    p.Polyline(draw::PointsView{xy.data(), xy.size() / 2, 2}, p.ForeColor);
    // Black and width 1 are restored for the drawing that follows.
    p.ForeColor = draw::kBlack;
    p.DrawWidth = 1;
}

// A slot's run through every sample, then its run's highlighted sections
// five pixels wide.
void drawRun(Page &pg, int32_t slot, int32_t runNo)
{
    const RunRecord *run = runOf(pg.ctx, runNo);
    if (!run)
        return;
    draw::DrawSurface &p = pg.p;
    const uint32_t slotColour = KvColorIndex(pg.ctx, slot, false);
    // Runs of 10 samples or fewer get no trace, but their highlighted sections are still drawn
    // below.
    if (run->Length > 10 && pg.inMatrix(run->RunStart)) {
        p.DrawWidth = 1;
        p.PSet(pg.px(run->RunStart), pg.py(run->RunStart), p.ForeColor);
        traceRows(pg, run->RunStart + 1, run->RunEnd, slotColour, false);
    }
    p.DrawWidth = 5;
    // Highlighted sections are indexed 1..5; a section's fore colour stays at its last row's
    // colour, and the next section's dot is drawn in it.
    for (size_t h = 1; h <= 5; ++h) {
        const HighlightedSection &hs = pg.ctx.store.HighlightedSections[h];
        if (!hs.Active || hs.Run != runNo || !pg.inMatrix(hs.FirstSample))
            continue;
        p.PSet(pg.px(hs.FirstSample), pg.py(hs.FirstSample), p.ForeColor);
        traceRows(pg, hs.FirstSample + 1, hs.LastSample, slotColour, true);
    }
}

// Red discs with the value beside them every run length / ticks samples
// from the run's first; the step keeps its sign, so a negative one goes
// nowhere past the first sample.
void drawValues(Page &pg, int32_t runNo, double ticks, const float *values)
{
    const RunRecord *run = runOf(pg.ctx, runNo);
    if (!run)
        return;
    draw::DrawSurface &p = pg.p;
    // Example: Length 1000 with 4 ticks gives a disc every 250 samples from RunStart; a zero or
    // non-finite step becomes 1.
    double step = kv::RoundHalfEven(static_cast<double>(run->Length) / ticks);
    if (step == 0 || !std::isfinite(step))
        step = 1;
    // Clamping to the int32 range keeps the conversion from overflowing when the step is huge.
    const auto k = static_cast<int64_t>(std::clamp(step, -2147483648.0, 2147483647.0));
    const int64_t end = run->RunEnd;
    for (int64_t i = run->RunStart; k > 0 ? i <= end : i >= end; i += k) {
        // Rows outside the matrix are skipped; once i has passed the matrix in the step's
        // direction no later row can be inside it, so the loop ends.
        if (!pg.inMatrix(i)) {
            if (k > 0 ? i > pg.m.lastRow() : i < 1)
                break;
            continue;
        }
        const auto row = static_cast<int32_t>(i);
        p.CurrentX = pg.px(row);
        p.CurrentY = pg.py(row);
        p.ForeColor = kRed;
        p.Circle(p.CurrentX, p.CurrentY, kValueCircle);
        p.ForeColor = draw::kBlack;
        // A non-finite value gets its disc but no text.
        if (std::isfinite(values[row]))
            p.Print(kv::FormToSD(values[row], 3));
    }
}

void drawMarkers(Page &pg)
{
    draw::DrawSurface &p = pg.p;
    // Markers are indexed 1..100, and an empty name marks an unused entry.
    for (size_t i = 1; i <= 100; ++i) {
        const TrackMarker &mk = pg.ctx.store.TrackMarkers[i];
        if (mk.Name.isEmpty())
            continue;
        p.ForeColor = kGreen;
        p.FillStyle = draw::FillSolid;
        p.FillColor = kGreen;
        p.DrawWidth = 1;
        const float x1 = pg.t.XPos2Screen(mk.X1, mk.Y1), y1 = pg.t.YPos2Screen(mk.X1, mk.Y1);
        drawMarkerFigure(p, x1, y1, pg.t.XPos2Screen(mk.X2, mk.Y2), pg.t.YPos2Screen(mk.X2, mk.Y2));
        p.ForeColor = draw::kBlack;
        // Placed by the name's size in the window's font, printed in the page's.
        float w = 0, h = 0;
        windowTextExtent(p, mk.Name, w, h);
        // The name ends at the marker's first point and is centred on it vertically.
        p.CurrentX = x1 - w;
        p.CurrentY = y1 - h / 2;
        p.Print(mk.Name);
    }
}

} // namespace

// Draws in this order: colour strip, scale bar, reference lap, each slot's run, the value discs
// and the markers; each later item paints over the ones before it.
void TrackMap::GenerateHardcopy(draw::DrawSurface &printer)
{
    trapErrors(m_ctx, "GenerateHardcopy", [&] {
        const float W = printer.ScaleWidth, H = printer.ScaleHeight;
        const SampleMatrix &m = m_ctx.store.RunData;
        const float *x = m.column(m_ctx.vars.column(ch::PositionX));
        const float *y = m.column(m_ctx.vars.column(ch::PositionY));

        m_ctx.DebugLog(QStringLiteral("Set map scale"));
        // The whole map area on the page, centred, as large as it fits.
        const draw::DrawSurface &screen = m_view.map();
        const double wm = screen.ScaleWidth, hm = screen.ScaleHeight;
        // Example: a 8000 x 6000 window on a 16000 x 10000 page gives fit = min(2, 1.667) = 1.667,
        // so the page shows the window's area at ViewScale / 1.667.
        const double fit = std::min(W / wm, H / hm);
        MapView page = View;
        double scale = View.ViewScale / fit;
        // The negated test also catches the NaN or infinity that comes from a zero width or
        // height.
        if (!(wm > 0 && hm > 0 && std::isfinite(scale) && scale > 0)) {
            // No map area (a minimised window): the track's extent fills the page.
            const TrackLimits l = trackview::FindTrackLimits(x, y, m.lastRow());
            fitWholeTrack(page, l, W, H);
            // Metres per page unit at which the track's larger extent fills its side; a track with
            // no extent falls back to the window's scale.
            scale = std::max((l.TrackXMax - l.TrackXMin) / static_cast<double>(W),
                             (l.TrackYMax - l.TrackYMin) / static_cast<double>(H));
            if (!std::isfinite(scale) || scale <= 0)
                scale = View.ViewScale;
        }
        // The scale is clamped into [1e-4, 1e4], kept in the member PrinterViewScale and also used
        // for this page.
        PrinterViewScale = std::max(std::min(static_cast<float>(scale), kMaxPrinterScale), kMinPrinterScale);
        page.ViewScale = PrinterViewScale;

        m_ctx.DebugLog(QStringLiteral("get the min and max colors"));
        const ColourCoding coding = colourCodingFor(m_ctx, options.MapColorVar.text());
        Page pg{m_ctx, printer, MapTransform(page, W, H, false), m, x, y, coding, m.column(coding.Column)};

        m_ctx.DebugLog(QStringLiteral("Draw the color strip"));
        if (coding.On)
            drawColourStrip(pg, W, H);

        m_ctx.DebugLog(QStringLiteral("Calculate the scale strip length"));
        drawPageScaleBar(printer, PrinterViewScale, W, H);

        m_ctx.DebugLog(QStringLiteral("Draw the reference lap"));
        if (options.ShowReferenceLap)
            drawReferenceLap(pg);

        m_ctx.DebugLog(QStringLiteral("Draw the actual data"));
        // Slots from kMaxSlots on are never drawn, even when RunSlotCount is larger.
        for (int32_t slot = 0; slot < RunSlotCount && slot < kMaxSlots; ++slot)
            drawRun(pg, slot, slotRun(slot));

        m_ctx.DebugLog(QStringLiteral("Plot the variables around the track"));
        if (options.ShowVariable) {
            printer.FillStyle = draw::FillSolid;
            QString typed = options.NumOfTicks;
            // The typed count is truncated to a whole number and 0 becomes 2; a negative count
            // keeps its sign for drawValues.
            double ticks = kv::Int(kv::GetVal(typed));
            if (ticks == 0)
                ticks = 2;
            const float *values = m.column(m_ctx.vars.FindVarIndex(options.VarToAdd.text()));
            for (int32_t slot = 0; slot < RunSlotCount && slot < kMaxSlots; ++slot)
                drawValues(pg, slotRun(slot), ticks, values);
        }

        m_ctx.DebugLog(QStringLiteral("Draw the track markers around the track map"));
        drawMarkers(pg);

        // The pen width is left at 1 for whatever the caller prints next.
        printer.DrawWidth = 1;
        m_ctx.DebugLog(QStringLiteral("Got the the end of the track map printer!"));
    });
}

} // namespace trackview
