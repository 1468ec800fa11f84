#pragma once

#include "common/drawing/DialRules.h"

#include <QPointF>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// The two-dial dashboard of the TK40 monitor ("Virtual Dashboard"): engine
// speed on the left, wheel speed on the right, each a round dial with a
// coloured ring, white ticks and values, a title and a needle. The geometry
// is plain numbers; the drawing goes through the drawing surface in twips.
//
// A scale position is a math angle in degrees, counter-clockwise from three
// o'clock with y upwards: Max at 45 (half past one), Min at 315 (half past
// four), the scale running clockwise on the screen through six, nine and
// twelve o'clock. Degrees become radians as degrees * 2 * 3.147 / 360
// throughout the dashboard (its own figure for pi).
namespace monitors {

constexpr double kDashPi = 3.147;
constexpr double kScaleStart = draw::kDialScaleTop;  // degrees: Max
constexpr double kScaleSweep = draw::kDialSweep;     // degrees from Max round to Min

double dashRadians(double degrees);

struct GaugeDial {
    float Min = 0;
    float Max = 0;
    float CentreX = 0;
    float CentreY = 0;
    float Radius = 0;  // twips
    float Value = 0;   // where the needle stands now
    int32_t TickCount = 0; // scale intervals
    float Multiplier = 1;  // the scale reads input x Multiplier
    QString Title;
};

// Dial 0: 0 to 6000, 12 intervals, "Engine RPM"; dial 1: 0 to 100, 10
// intervals, "Speed kph".
std::array<GaugeDial, 2> dashDials();

// The dials' centres and radius in an inner area of the given size: the
// centres at a quarter and three quarters of the width, half the height;
// the radius the smaller of half the height and a quarter of the width.
void layOutDials(std::array<GaugeDial, 2> &dials, float innerWidth, float innerHeight);

// The rules it shares with the track map's dashboard (common/drawing/
// DialRules.h): the TickCount + 1 tick positions from 45 to 315 degrees and
// the value printed at one (whole numbers, Max at 45), the zones, the
// multiplier text and the fonts' factor.
std::vector<double> tickAngles(int32_t tickCount);
long tickValue(float min, float max, double degrees);
// The ring's red zone (just below Max) and green zone (just above Min),
// each k = TickCount / 5 intervals wide: first and last degrees.
std::array<double, 2> redZone(int32_t tickCount);
std::array<double, 2> greenZone(int32_t tickCount);
// The text under the title: blank for 1, "x " 1/m below 1, "x 1/" m above.
QString multiplierText(float multiplier);
// The factor of the dial's fonts: the larger of radius / 1500 and 0.1.
float fontScale(float radius);

// The needle's angle in degrees for a value, and its tip for a dial of the
// given diameter (y downwards, as on the screen).
double needleDegrees(float min, float max, float value);
QPointF needleTip(float centreX, float centreY, float diameter, float min, float max, float value);

// One dial face: ring, zones, ticks, values, hub, multiplier and title.
void DrawGauge(draw::DrawSurface &s, float centreX, float centreY, float diameter, float min, float max,
               const QString &title, int32_t tickCount, float multiplier);
// One needle in exclusive-or mode (drawn again, it is gone), then its hub.
void MoveGaugeNeedle(draw::DrawSurface &s, float centreX, float centreY, float diameter, float min, float max,
                     float value);

// The dashboard window's drawing logic over its surface.
class DashDials {
public:
    DashDials() : dials(dashDials()) {}

    std::array<GaugeDial, 2> dials;
    // No needle is on the surface: the faces have just been drawn.
    bool JustRedrawn = false;

    // Lays the dials out over the surface's extent and draws both faces.
    void ReDrawDash(draw::DrawSurface &face);
    // Moves both needles: the old ones erased unless the faces are new,
    // the speeds held to the scales.
    void UpdateDash(draw::DrawSurface &needles, float engineRpm, float wheelKph);

    // The colour between the dials.
    static constexpr uint32_t kBackColour = 0xF0F0F0;
};

} // namespace monitors
