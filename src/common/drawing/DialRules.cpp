/*
 * Derives every dial angle and label from one step, the 270-degree sweep divided among the tick
 * intervals. Ticks, tick values and the red and green zones all build on that step. The needle is
 * drawn through the DrawSurface state, which drawDialNeedle leaves as it found the defaults.
 */
#include "common/drawing/DialRules.h"

#include "common/drawing/DrawSurface.h"

#include <algorithm>
#include <cmath>

namespace draw {

namespace {

// Without a positive tick count the whole sweep is one interval. With 9 ticks the step is 30
// degrees.
double stepDegrees(int32_t tickCount) { return tickCount > 0 ? kDialSweep / tickCount : kDialSweep; }

} // namespace

float dialFontScale(float radius) { return std::max(radius / 1500, 0.1f); }

QString dialMultiplierText(float multiplier)
{
    if (multiplier == 1)
        return QStringLiteral(" ");
    if (multiplier > 0 && multiplier < 1)
        return QStringLiteral("x ") + QString::number(double(1 / multiplier), 'g', 7);
    return QStringLiteral("x 1/") + QString::number(double(multiplier), 'g', 7);
}

std::vector<double> dialTickDegrees(int32_t tickCount)
{
    std::vector<double> degrees;
    const double step = stepDegrees(tickCount);
    // The loop runs one past tickCount so that both ends get a tick, and a count of 0 or less
    // gives the top tick only.
    for (int32_t i = 0; i <= std::max(tickCount, 0); ++i)
        degrees.push_back(kDialScaleTop + i * step);
    return degrees;
}

long dialTickValue(float min, float max, double degrees)
{
    // For min 0, max 100 and 180 degrees, (180 - 45) / 270 is 0.5, so the label is 100 - 50, which
    // is 50.
    return std::lround(max - (degrees - kDialScaleTop) / kDialSweep * (max - min));
}

std::array<double, 2> dialRedZone(int32_t tickCount)
{
    // tickCount / 5 is whole-number division. With 9 ticks the zone is one interval, 45 to 75
    // degrees, and below 5 ticks it is empty.
    return {kDialScaleTop, kDialScaleTop + tickCount / 5 * stepDegrees(tickCount)};
}

std::array<double, 2> dialGreenZone(int32_t tickCount)
{
    const double bottom = kDialScaleTop + kDialSweep;
    return {bottom - tickCount / 5 * stepDegrees(tickCount), bottom};
}

void drawDialNeedle(DrawSurface &s, float centreX, float centreY, float length, float tipX, float tipY)
{
    s.DrawMode = DrawModeXorPen;
    s.DrawWidth = static_cast<int32_t>(length / 500 + 1);
    s.Line(centreX, centreY, tipX, tipY, kWhite);
    s.DrawWidth = 1;
    s.DrawMode = DrawModeCopyPen;
    s.FillStyle = FillSolid;
    s.FillColor = kBlack;
    s.ForeColor = kWhite;
    s.Circle(centreX, centreY, length / 16, kWhite);
}

} // namespace draw
