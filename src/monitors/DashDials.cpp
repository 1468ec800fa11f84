/*
 * Computes the geometry of the two-dial dashboard and draws it on drawing surfaces. ReDrawDash
 * lays the dials out over the face surface's scale extent, clears it and draws each face with
 * DrawGauge; UpdateDash then moves the needles on the surface it is given. Between calls the
 * dials' Value fields hold the readings last drawn, and JustRedrawn tells UpdateDash whether old
 * needles exist to erase. Tick, zone, text and font rules are passed through to the shared dial
 * rules.
 */
#include "monitors/DashDials.h"

#include "common/SupportFunctions.h"
#include "common/drawing/DialRules.h"
#include "common/drawing/DrawSurface.h"

#include <cmath>

namespace monitors {

namespace {

constexpr uint32_t kRed = 0x0000FF;   // 0x00BBGGRR
constexpr uint32_t kGreen = 0x00FF00;
constexpr float kHubTwips = 10;

// A point at a math angle (y upwards) on the screen, whose y runs downwards.
QPointF onScale(float cx, float cy, double radius, double degrees)
{
    const double a = dashRadians(degrees);
    // Subtracting the sine turns the upward math angle into screen y: at 90 degrees the point lies
    // one radius above the centre.
    return {cx + radius * std::cos(a), cy - radius * std::sin(a)};
}

void printCentred(draw::DrawSurface &s, const QString &text, double x, double y)
{
    // Moving back by half the text's width and height makes x, y the middle of the printed text.
    s.CurrentX = float(x - s.TextWidth(text) / 2);
    s.CurrentY = float(y - s.TextHeight(text) / 2);
    s.Print(text);
}

} // namespace

double dashRadians(double degrees) { return degrees * 2 * kDashPi / 360; }

std::array<GaugeDial, 2> dashDials()
{
    std::array<GaugeDial, 2> d;
    d[0].Max = 6000;
    d[0].TickCount = 12;
    d[0].Title = QStringLiteral("Engine RPM");
    d[1].Max = 100;
    d[1].TickCount = 10;
    d[1].Title = QStringLiteral("Speed kph");
    return d;
}

void layOutDials(std::array<GaugeDial, 2> &dials, float innerWidth, float innerHeight)
{
    // Example: an inner area of 8000 by 3000 gives radius min(1500, 2000) = 1500 and centres
    // (2000, 1500) and (6000, 1500), so each dial stays within its half.
    const float radius = kv::MinOf(innerHeight / 2, innerWidth / 4);
    dials[0].CentreX = innerWidth / 4;
    dials[1].CentreX = innerWidth / 4 * 3;
    for (GaugeDial &d : dials) {
        d.CentreY = innerHeight / 2;
        d.Radius = radius;
    }
}

// These pass straight through, so both dashboards agree on ticks, zones, texts and font size.
std::vector<double> tickAngles(int32_t tickCount) { return draw::dialTickDegrees(tickCount); }

long tickValue(float min, float max, double degrees) { return draw::dialTickValue(min, max, degrees); }

std::array<double, 2> redZone(int32_t tickCount) { return draw::dialRedZone(tickCount); }

std::array<double, 2> greenZone(int32_t tickCount) { return draw::dialGreenZone(tickCount); }

QString multiplierText(float multiplier) { return draw::dialMultiplierText(multiplier); }

float fontScale(float radius) { return draw::dialFontScale(radius); }

double needleDegrees(float min, float max, float value)
{
    // Linear in the value: min gives kScaleStart, max gives kScaleStart + kScaleSweep, and 3000 on
    // the 0 to 6000 dial gives kScaleStart + kScaleSweep / 2. Equal min and max would divide by
    // zero, so the needle then rests at kScaleStart.
    return max != min ? double(value - min) / double(max - min) * kScaleSweep + kScaleStart : kScaleStart;
}

QPointF needleTip(float centreX, float centreY, float diameter, float min, float max, float value)
{
    // The needle reaches 85% of the radius, so its tip stays inside the ring.
    const double length = diameter / 2.0 * 0.85;
    const double a = dashRadians(needleDegrees(min, max, value));
    return {centreX + length * std::cos(a), centreY + length * std::sin(a)};
}

void DrawGauge(draw::DrawSurface &s, float centreX, float centreY, float diameter, float min, float max,
               const QString &title, int32_t tickCount, float multiplier)
{
    const float r = diameter / 2;
    const float ring = r / 10;
    const float scale = fontScale(r);

    s.FontName = QStringLiteral("Arial");
    s.FontSize = scale * 7;
    s.FontBold = false;
    s.FillStyle = draw::FillSolid;
    s.DrawMode = draw::DrawModeCopyPen;
    s.DrawWidth = 1;

    s.FillColor = draw::kBlack;
    s.Circle(centreX, centreY, r, draw::kBlack);
    // The zones as pies (negative angles draw the radii), then the face
    // over all but the ring at the edge.
    const auto red = redZone(tickCount), green = greenZone(tickCount);
    s.FillColor = kRed;
    s.Circle(centreX, centreY, r, draw::kBlack,
             draw::Arc{-float(dashRadians(red[0])), -float(dashRadians(red[1]))});
    s.FillColor = kGreen;
    s.Circle(centreX, centreY, r, draw::kBlack,
             draw::Arc{-float(dashRadians(green[0])), -float(dashRadians(green[1]))});
    s.FillColor = draw::kBlack;
    // With r = 1500 the ring is 150 twips, so the zones show only as a band between 1350 and 1500
    // from the centre.
    s.Circle(centreX, centreY, r - ring, draw::kBlack);

    const std::vector<double> ticks = tickAngles(tickCount);
    for (double t : ticks) {
        const QPointF a = onScale(centreX, centreY, r - ring, t), b = onScale(centreX, centreY, r, t);
        s.Line(float(a.x()), float(a.y()), float(b.x()), float(b.y()), draw::kWhite);
    }
    s.Circle(centreX, centreY, kHubTwips, draw::kWhite);
    s.DrawWidth = 2;

    s.ForeColor = draw::kWhite;
    for (double t : ticks) {
        // Values sit one more ring width inside, clear of the ticks: 1200 twips from the centre
        // when r is 1500.
        const QPointF at = onScale(centreX, centreY, r - 2 * ring, t);
        printCentred(s, QString::number(tickValue(min, max, t)), at.x(), at.y());
    }
    s.FontSize = scale * 9.5f;
    s.FontBold = true;
    printCentred(s, multiplierText(multiplier), centreX, centreY + 0.3 * r);
    printCentred(s, title, centreX, centreY + 0.15 * r);
    s.FontBold = false;
}

void MoveGaugeNeedle(draw::DrawSurface &s, float centreX, float centreY, float diameter, float min, float max,
                     float value)
{
    const QPointF tip = needleTip(centreX, centreY, diameter, min, max, value);
    draw::drawDialNeedle(s, centreX, centreY, diameter / 2 * 0.85f, float(tip.x()), float(tip.y()));
}

void DashDials::ReDrawDash(draw::DrawSurface &face)
{
    // No needle is shown on fresh faces, so the next UpdateDash skips its erasing pass, which in
    // exclusive-or mode would draw stray needles instead.
    JustRedrawn = true;
    layOutDials(dials, face.ScaleWidth, face.ScaleHeight);
    face.BackColor = kBackColour;
    face.Cls();
    for (const GaugeDial &d : dials)
        DrawGauge(face, d.CentreX, d.CentreY, d.Radius * 2, d.Min, d.Max, d.Title, d.TickCount, d.Multiplier);
}

void DashDials::UpdateDash(draw::DrawSurface &needles, float engineRpm, float wheelKph)
{
    if (JustRedrawn) {
        JustRedrawn = false;
    } else {
        // Drawing each needle again at its last Value erases it, because needles are drawn in
        // exclusive-or mode.
        for (const GaugeDial &d : dials)
            MoveGaugeNeedle(needles, d.CentreX, d.CentreY, d.Radius * 2, d.Min, d.Max, d.Value);
    }
    const float speeds[2] = {engineRpm, wheelKph};
    for (size_t i = 0; i < dials.size(); ++i) {
        GaugeDial &d = dials[i];
        // Held to the scale; NaN counts as nothing.
        const float held = speeds[i] > d.Max ? d.Max : (speeds[i] > 0 ? speeds[i] : 0.0f);
        // Value is kept so that the next call erases exactly this needle.
        d.Value = d.Multiplier * held;
        MoveGaugeNeedle(needles, d.CentreX, d.CentreY, d.Radius * 2, d.Min, d.Max, d.Value);
    }
}

} // namespace monitors
