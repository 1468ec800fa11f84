#include "trackview/VirtualDash.h"

#include "common/MathRoutines.h"
#include "common/Numeric.h"
#include "common/drawing/DialRules.h"
#include "common/drawing/DrawSurface.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "trackview/TrackMap.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace trackview {

namespace {

constexpr uint32_t kRed = 0x0000FF; // 0x00BBGGRR
constexpr uint32_t kGreen = 0x00FF00;
constexpr float kHubTwips = 10;
// The share of its room a dial's radius takes: a dial filling its room
// would touch the window's edges and its neighbours, its rim cut off there.
constexpr float kDialRoom = 0.95f;
// The scaling loops end long before a single runs out of powers of ten.
constexpr int kMostScalingSteps = 80;

double radians(double degrees) { return degrees * M_PI / 180; }

// The point at `distance` from the centre in the direction `degrees`, on a
// surface whose y runs downwards.
void dialPoint(float X, float Y, double distance, double degrees, float &x, float &y)
{
    const double a = radians(degrees);
    x = static_cast<float>(X + distance * std::cos(a));
    y = static_cast<float>(Y - distance * std::sin(a));
}

// The step of a scale whose larger end reads s (10..1000 scaled units):
// the first step of the table whose bound s does not pass.
float stepFor(float s, bool twoSided)
{
    struct Bound {
        float upTo, step;
    };
    static constexpr Bound oneSided[] = {{20, 1}, {50, 2}, {100, 5}, {200, 10}, {500, 20}};
    static constexpr Bound bothSides[] = {{20, 2}, {50, 5}, {100, 10}, {150, 20}, {400, 50}, {700, 100}};
    if (twoSided) {
        for (const Bound &b : bothSides)
            if (s <= b.upTo)
                return b.step;
        return 200;
    }
    for (const Bound &b : oneSided)
        if (s <= b.upTo)
            return b.step;
    return 50;
}

// Text centred on x with its top at y, moved in from an edge of the picture
// it would run past.
void printCaptionAt(draw::DrawSurface &s, const QString &text, float x, float y)
{
    const float width = s.TextWidth(text);
    s.CurrentX = std::max(std::min(x - width / 2, s.ScaleWidth - width), 0.0f);
    s.CurrentY = y;
    s.Print(text);
}

// Where a dial's caption goes in the font set on the surface: the name's
// top 0.15 r below the centre, the legend's top 0.3 r below it or under the
// name, whichever is lower.
struct CaptionPlace {
    float nameTop = 0, legendTop = 0, bottom = 0, width = 0;
};

CaptionPlace captionPlace(draw::DrawSurface &s, const QString &name, const QString &legend, float Y, float r)
{
    CaptionPlace c;
    c.nameTop = Y + 0.15f * r;
    c.legendTop = std::max(Y + 0.3f * r, c.nameTop + s.TextHeight(name));
    c.bottom = c.legendTop + s.TextHeight(legend);
    c.width = std::max(s.TextWidth(name), s.TextWidth(legend));
    return c;
}

// The bottom of a caption's room: the inner edge of the dial's coloured
// band.
float captionRoomBottom(float Y, float r) { return Y + r - r / 12; }

// Sets the caption's font size: the size asked for, or a smaller one at
// which the caption stays within its room, so that it never reaches a
// neighbouring dial or the picture's edge. False when no readable size is
// small enough (a dial a few pixels across).
bool fitCaption(draw::DrawSurface &s, const QString &name, const QString &legend, float Y, float r, float width,
                float points)
{
    constexpr float kSmallestPoints = 1;
    s.FontSize = points;
    for (int i = 0; i < 40 && s.FontSize >= kSmallestPoints; ++i) {
        const CaptionPlace c = captionPlace(s, name, legend, Y, r);
        const float across = width / c.width, down = (captionRoomBottom(Y, r) - c.nameTop) / (c.bottom - c.nameTop);
        if (c.width <= width && c.bottom <= captionRoomBottom(Y, r))
            return true;
        // Text measures about in proportion to its size; the pixel steps of
        // a real font may need a step or two more.
        s.FontSize = s.FontSize * std::clamp(std::min(across, down), 0.5f, 0.97f);
    }
    return false;
}

} // namespace

QSizeF leastDashPicture(draw::DrawSurface &s)
{
    const QString fontName = s.FontName;
    const float fontSize = s.FontSize;
    const bool bold = s.FontBold;
    s.FontName = QStringLiteral("Arial");
    s.FontBold = true;
    s.FontSize = kLeastCaptionPoints;
    const float line = s.TextHeight(QStringLiteral("0"));
    s.FontName = fontName;
    s.FontSize = fontSize;
    s.FontBold = bold;
    // A small dial of radius r holds the two lines from 0.15 r below its
    // centre down to its band at r - r / 12 (the legend's own rule, 0.3 r,
    // asks less); its radius is 0.95 of a quarter of the height and of a
    // tenth of the width.
    const float r = 2 * line / (1 - 1.0f / 12 - 0.15f);
    return {std::ceil(10 * r / kDialRoom), std::ceil(4 * r / kDialRoom)};
}

int32_t CalcTicks(float &Max, float &Min, float &Multiplier)
{
    Multiplier = 1;
    if (Max < 0)
        Max = 0;
    if (Min > 0)
        Min = 0;
    const float m = std::max(std::fabs(Max), std::fabs(Min));
    const auto nothingToScale = [&] {
        Max = 10;
        Min = 0;
        Multiplier = 1;
        return 10;
    };
    if (!(m > 0) || !std::isfinite(m))
        return nothingToScale();
    for (int i = 0; m * Multiplier < 10 && i < kMostScalingSteps; ++i)
        Multiplier = Multiplier * 10;
    for (int i = 0; m * Multiplier > 1000 && i < kMostScalingSteps; ++i)
        Multiplier = Multiplier / 10;
    const float s = m * Multiplier;
    if (!(s >= 10 && s <= 1000) || !std::isfinite(Multiplier) || Multiplier == 0)
        return nothingToScale();

    const bool twoSided = Max > 0 && Min < 0;
    const float step = stepFor(s, twoSided);
    // The first multiple of the step above s: a value on a multiple gets
    // one more interval.
    const float top = step * (std::floor(s / step) + 1);
    const auto n = static_cast<int32_t>(std::lround(top / step));
    if (twoSided) {
        Max = top;
        Min = -top;
        return 2 * n;
    }
    if (Min == 0) {
        Max = top;
        Min = 0;
    } else {
        Max = 0;
        Min = -top;
    }
    return n;
}

ColumnRange finiteRange(const float *column, int32_t first, int32_t last)
{
    ColumnRange r;
    float low = r.low, high = r.high;
    for (int32_t i = first; i <= last; ++i) {
        const float v = column[i];
        // Infinity and NaN say nothing about the scale.
        const bool finite = std::fabs(v) <= FLT_MAX;
        low = finite && v < low ? v : low;
        high = finite && v > high ? v : high;
    }
    r.low = low;
    r.high = high;
    return r;
}

void layOutDashDials(std::array<DialRecord, 4> &d, float W, float H)
{
    d[0].CentreX = W / 5;
    d[0].CentreY = H / 2;
    d[1].CentreX = 3 * W / 5;
    d[1].CentreY = H / 2;
    d[0].Radius = d[1].Radius = kDialRoom * std::min(H / 2, W / 5);
    d[2].CentreX = d[3].CentreX = 4.5f * W / 5;
    d[2].CentreY = H / 4;
    d[3].CentreY = 3 * H / 4;
    d[2].Radius = d[3].Radius = kDialRoom * std::min(H / 4, W / 10);
}

float dashCaptionWidth(size_t dial, float W) { return kDialRoom * (dial < 2 ? 2 * W / 5 : W / 5); }

double dialDegrees(float value, float rangeMin, float rangeMax)
{
    const double f = (double(value) - rangeMin) / (double(rangeMax) - rangeMin);
    return 315 - draw::kDialSweep * f;
}

void DrawDial(draw::DrawSurface &s, float X, float Y, float Diameter, float RangeMin, float RangeMax,
              const QString &Name, int32_t TickCount, float Multiplier, float CaptionWidth)
{
    const float r = Diameter / 2;
    const float k = draw::dialFontScale(r);
    const float b = r / 12; // the coloured band at the rim

    s.FontName = QStringLiteral("Arial");
    s.FontSize = 7 * k;
    s.FontBold = false;
    s.DrawMode = draw::DrawModeCopyPen;
    s.FillStyle = draw::FillSolid;
    s.FillColor = draw::kBlack;
    s.ForeColor = draw::kBlack;
    s.DrawWidth = 1;
    s.Circle(X, Y, r, draw::kBlack);

    // The zones as pies (negative angles draw the radii), then the face over
    // all but the band at the rim.
    if (TickCount / 5 > 0) {
        const auto red = draw::dialRedZone(TickCount), green = draw::dialGreenZone(TickCount);
        s.FillColor = kRed;
        s.Circle(X, Y, r, draw::kBlack, draw::Arc{-float(radians(red[0])), -float(radians(red[1]))});
        s.FillColor = kGreen;
        s.Circle(X, Y, r, draw::kBlack, draw::Arc{-float(radians(green[0])), -float(radians(green[1]))});
    }
    s.FillColor = draw::kBlack;
    s.Circle(X, Y, r - b, draw::kBlack);

    s.ForeColor = draw::kWhite;
    s.DrawWidth = static_cast<int32_t>(std::floor(r / 1200)) + 1;
    const std::vector<double> ticks = draw::dialTickDegrees(TickCount);
    for (double a : ticks) {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        dialPoint(X, Y, r - b, a, x1, y1);
        dialPoint(X, Y, r, a, x2, y2);
        s.Line(x1, y1, x2, y2, draw::kWhite);
    }
    s.Circle(X, Y, kHubTwips, draw::kWhite);

    // Each label as a number prints, a blank in place of the sign of one not
    // negative, placed by the box of the bare number; on a dial too small
    // for its labels (far below the window's least size) a label that would
    // stick out of it is left out.
    for (double a : ticks) {
        const long value = draw::dialTickValue(RangeMin, RangeMax, a);
        const QString bare = QString::number(value);
        const QString text = value < 0 ? bare : QLatin1Char(' ') + bare;
        float x = 0, y = 0;
        dialPoint(X, Y, r - 2 * b, a, x, y);
        const float left = x - s.TextWidth(bare) / 2, top = y - s.TextHeight(bare) / 2;
        if (left < X - r || left + s.TextWidth(text) > X + r || top < Y - r || top + s.TextHeight(text) > Y + r)
            continue;
        s.CurrentX = left;
        s.CurrentY = top;
        s.Print(text);
    }

    // The caption: the channel's name and under it the legend, bold, never
    // so small that it cannot be read (a small dial's would be 4 points at
    // the window's first size) unless it would not fit its dial otherwise;
    // each line kept within the picture's width and the legend below the
    // name.
    s.FontBold = true;
    const QString legend = draw::dialMultiplierText(Multiplier);
    const float across = CaptionWidth > 0 ? CaptionWidth : Diameter;
    if (fitCaption(s, Name, legend, Y, r, across, std::max(9.5f * k, kLeastCaptionPoints))) {
        const CaptionPlace c = captionPlace(s, Name, legend, Y, r);
        printCaptionAt(s, legend, X, c.legendTop);
        printCaptionAt(s, Name, X, c.nameTop);
    }
    s.FontBold = false;
}

void UpDateDial(draw::DrawSurface &s, float X, float Y, float Diameter, float RangeMin, float RangeMax,
                float NeedleValue)
{
    s.DrawMode = draw::DrawModeXorPen;
    if (RangeMax == RangeMin)
        return;
    const float L = 0.85f * Diameter / 2;
    float x = 0, y = 0;
    // Not held to the scale: a value outside it points into the gap.
    dialPoint(X, Y, L, dialDegrees(NeedleValue, RangeMin, RangeMax), x, y);
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    draw::drawDialNeedle(s, X, Y, L, x, y);
}

const TrackMap *loadedTrackMap(const WindowRegistry &windows)
{
    const auto *w = dynamic_cast<const TrackMapWindow *>(windows.loaded(QStringLiteral("frmTrackMap")));
    return w ? w->trackMapLogic() : nullptr;
}

VirtualDash::VirtualDash(AppContext &ctx, VirtualDashView &view) : m_ctx(ctx), m_view(view) {}

QString VirtualDash::dashVar(int i) const
{
    const TrackMap *map = loadedTrackMap(m_ctx.windows);
    return map ? map->options.DashVar[static_cast<size_t>(i)].text() : QString();
}

int32_t VirtualDash::slotRow() const
{
    const TrackMap *map = loadedTrackMap(m_ctx.windows);
    const RunStore &store = m_ctx.store;
    if (!map || store.NumRuns < 1 || SlotIndex < 0 || SlotIndex >= kSlotTables)
        return 1;
    // The run number as the track map wraps it.
    QString text = wrapRunNumber(map->rows[static_cast<size_t>(SlotIndex)].RunToDisplay, store.NumRuns);
    const auto run = static_cast<int32_t>(std::clamp(kv::RoundHalfEven(kv::GetVal(text)), 1.0, double(store.NumRuns)));
    const int64_t row = int64_t(store.run(run).RunStart) + m_ctx.windows.AnimationIndex[static_cast<size_t>(SlotIndex)];
    return static_cast<int32_t>(std::clamp<int64_t>(row, INT32_MIN, INT32_MAX));
}

void VirtualDash::FindDialLimits()
{
    trapErrors(m_ctx, "FindDialLimits", [&] {
        const SampleMatrix &m = m_ctx.store.RunData;
        // Rows of the loaded runs only: with none there is nothing to scan.
        const int32_t last = m_ctx.store.NumRuns > 0 ? m.lastRow() : 0;
        std::array<ColumnRange, 4> ranges{};
        for (size_t i = 0; i < Dials.size(); ++i) {
            DialRecord &d = Dials[i];
            d.Column = m_ctx.vars.FindVarIndex(dashVar(int(i)));
            // Dials showing one column share its scan.
            size_t same = 0;
            while (same < i && Dials[same].Column != d.Column)
                ++same;
            if (same < i)
                ranges[i] = ranges[same];
            else if (d.Column >= 0 && d.Column < m.columns())
                ranges[i] = finiteRange(m.column(d.Column), 1, last);
            d.RangeMax = ranges[i].high;
            d.RangeMin = ranges[i].low;
            if (d.RangeMax == d.RangeMin) {
                d.RangeMin = d.RangeMin - 1;
                d.RangeMax = d.RangeMax + 1;
            }
        }
        for (DialRecord &d : Dials)
            d.TickCount = CalcTicks(d.RangeMax, d.RangeMin, d.Multiplier);
    });
}

void VirtualDash::ReDrawDash()
{
    trapErrors(m_ctx, "ReDrawDash", [&] {
        FreshFace = true;
        m_view.setNeedlesOnly(false);
        draw::DrawSurface &s = m_view.picture();
        layOutDashDials(Dials, s.ScaleWidth, s.ScaleHeight);
        s.Cls();
        for (size_t i = 0; i < Dials.size(); ++i) {
            const DialRecord &d = Dials[i];
            // A dial on the column of inactive channels (its name no active
            // channel's) is labelled as that column is, "*No Data*".
            const int32_t channel =
                d.Column == m_ctx.vars.noDataColumn() ? ch::NoData : m_ctx.vars.FindVar(dashVar(int(i)));
            const QString &name = m_ctx.vars.entry(channel).Name;
            DrawDial(s, d.CentreX, d.CentreY, 2 * d.Radius, d.RangeMin, d.RangeMax, name, d.TickCount, d.Multiplier,
                     dashCaptionWidth(i, s.ScaleWidth));
        }
    });
}

bool VirtualDash::UpdateDash(int32_t &Row)
{
    trapErrors(m_ctx, "UpdateDash", [&] {
        const SampleMatrix &m = m_ctx.store.RunData;
        if (Row < 1)
            Row = 1;
        if (Row > m.lastRow())
            Row = m.lastRow();
        LastRow = Row;
        // The needles go over the faces on the screen only.
        m_view.setNeedlesOnly(true);
        draw::DrawSurface &s = m_view.picture();
        if (!FreshFace) {
            for (const DialRecord &d : Dials)
                UpDateDial(s, d.CentreX, d.CentreY, 2 * d.Radius, d.RangeMin, d.RangeMax, d.NeedleValue);
        } else {
            FreshFace = false;
        }
        for (DialRecord &d : Dials) {
            const float value = m.contains(Row, d.Column) ? m.at(Row, d.Column) : 0.0f;
            d.NeedleValue = value * d.Multiplier;
            UpDateDial(s, d.CentreX, d.CentreY, 2 * d.Radius, d.RangeMin, d.RangeMax, d.NeedleValue);
        }
        s.DrawMode = draw::DrawModeCopyPen;
        m_view.setNeedlesOnly(false);
    });
    return true;
}

void VirtualDash::DataChanged()
{
    FindDialLimits();
    Form_Paint();
}

QString VirtualDash::caption() const
{
    const TrackMap *map = loadedTrackMap(m_ctx.windows);
    return map ? map->dashCaption(SlotIndex) : QString();
}

void VirtualDash::Form_Load()
{
    FindDialLimits();
    Loading = true;
    m_view.setOuterSize(7000, 3000);
    Loading = false;
}

void VirtualDash::Form_Paint()
{
    ReDrawDash();
    int32_t row = slotRow();
    UpdateDash(row);
}

void VirtualDash::Form_Resize()
{
    if (Loading)
        return;
    ReDrawDash();
    UpdateDash(LastRow);
}

void VirtualDash::Form_Unload()
{
    if (SlotIndex >= 0 && SlotIndex < static_cast<int32_t>(m_ctx.windows.DashWindows.size()))
        m_ctx.windows.DashWindows[static_cast<size_t>(SlotIndex)].Open = false;
}

} // namespace trackview
