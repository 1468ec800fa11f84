#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// What the round dials of the program's dashboards have in common (the TK40
// monitor's two dials and the track map's four): a scale of TickCount
// intervals whose top end sits at 45 degrees (half past one) and which runs
// clockwise on the screen through six, nine and twelve o'clock to its bottom
// end at 315 degrees (half past four), the gap on the right carrying no
// scale. Angles are degrees counter-clockwise from three o'clock with y
// upwards. Each dashboard keeps its own face (ring width, tick width, label
// text) and its own figure for pi.
namespace draw {

class DrawSurface;

constexpr double kDialScaleTop = 45;  // degrees: the top end of the scale
constexpr double kDialSweep = 270;    // degrees from the top end round to the bottom end

// The fonts' factor: the larger of radius / 1500 and 0.1.
float dialFontScale(float radius);
// The legend under the name: a blank for a multiplier of 1, "x " and
// 1 / multiplier below 1, "x 1/" and the multiplier otherwise; numbers in
// their shortest general form.
QString dialMultiplierText(float multiplier);
// The tickCount + 1 tick positions, 45 to 315 degrees.
std::vector<double> dialTickDegrees(int32_t tickCount);
// The label at a tick position: max at 45 degrees down to min at 315,
// rounded to a whole number (halves away from zero).
long dialTickValue(float min, float max, double degrees);
// The red zone just below the top of the scale and the green zone just
// above its bottom, each tickCount / 5 whole intervals wide: first and last
// degrees.
std::array<double, 2> dialRedZone(int32_t tickCount);
std::array<double, 2> dialGreenZone(int32_t tickCount);
// A needle from the centre to its tip: a white line with the exclusive-or
// pen, whole(length / 500 + 1) pixels wide, so drawing it again removes it;
// then, in copy mode, a black hub with a white rim of radius length / 16
// over the needle's root. The surface is left in copy mode, width 1.
void drawDialNeedle(DrawSurface &s, float centreX, float centreY, float length, float tipX, float tipY);

} // namespace draw
