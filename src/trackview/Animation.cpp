/*
 * Works out, from the caller's position and acceleration columns, the direction a vehicle travels,
 * the ends of its g-force vectors and the run row nearest a picked point. Each function keeps no
 * state and reads only rows offset from the row and run bounds passed in.
 */
#include "trackview/Animation.h"

#include "common/MathRoutines.h"
#include "trackview/MapGeometry.h"

#include <cmath>

namespace trackview {

float travelAngle(const float *x, const float *y, int32_t row, int32_t runStart, bool reverse, float rotation)
{
    double a = 0;
    // Only with more than 10 rows before `row` in the run does row - 10 lie inside it; at row =
    // runStart + 11 it is runStart + 1.
    if (row - runStart > 10) {
        // The differences are taken in double before atan2.
        const double dx = double(x[row]) - x[row - 10], dy = double(y[row]) - y[row - 10];
        // The bearing clockwise from map north; standing still counts as north.
        const double bearing = dx == 0 && dy == 0 ? 0 : std::atan2(dx, dy);
        a = bearing - kRotationPi / 2;
    }
    // Reversing adds kRotationPi, after the screen turn and before the view's rotation.
    if (reverse)
        a += kRotationPi;
    return static_cast<float>(a + rotation);
}

GVectorEnds gVectorEnds(const float *lateral, const float *longitudinal, int32_t row, int32_t runStart,
                        int32_t runEnd, float x, float y, float angle, float scale)
{
    GVectorEnds e{x, y, x, y};
    // The averages read rows row - 5 to row + 5, so both ends need more than 5 rows of room inside
    // the run.
    if (row - runStart <= 5 || runEnd - row <= 5)
        return e;
    const float lat = kv::averageOfRange(lateral, row - 5, row + 5);
    const float lon = kv::averageOfRange(longitudinal, row - 5, row + 5);
    // A scale of 0.5 draws a 1 g vector 500 surface units long.
    const double length = double(scale) * 1000;
    const double side = double(angle) + kRotationPi / 2;
    e.LatX = static_cast<float>(x + lat * length * std::cos(side));
    e.LatY = static_cast<float>(y + lat * length * std::sin(side));
    e.LongX = static_cast<float>(x + lon * length * std::cos(angle));
    e.LongY = static_cast<float>(y + lon * length * std::sin(angle));
    return e;
}

int32_t nearestRow(const float *x, const float *y, int32_t runStart, int32_t runEnd, double px, double py)
{
    // A distance not below 1e20, or one that is not a number, never replaces the best so far.
    double best = 1e20;
    int32_t nearest = -1;
    // A 64-bit counter so that stepping by 10 cannot overflow near the top of the int32 range.
    for (int64_t r = runStart; r <= runEnd; r += 10) {
        const double dx = x[r] - px, dy = y[r] - py;
        const double d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            nearest = static_cast<int32_t>(r);
        }
    }
    // Positions too far off (or not numbers) to be compared: the first row.
    return nearest < 0 && runStart <= runEnd ? runStart : nearest;
}

} // namespace trackview
