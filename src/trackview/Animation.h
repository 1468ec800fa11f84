#pragma once

#include <cstdint>

// The geometry of the moving figures on the track map: the direction and
// ends of a vehicle's g-force vectors and the row nearest to a picked point.
// Plain functions over the caller's columns; every row they read lies within
// the run bounds given, which the caller has checked against the matrix.
namespace trackview {

// The screen angle (radians, clockwise from three o'clock, the surface's y
// growing downwards) in which the vehicle travels at `row`: the compass
// bearing of its last 10 rows turned onto the screen, so travel due east
// points right and due west left. Within the first 10 rows of the run it is
// 0. reverse turns it round; rotation is the view's (clockwise).
float travelAngle(const float *x, const float *y, int32_t row, int32_t runStart, bool reverse, float rotation);

// Where the lateral and longitudinal vectors of a mark at (x, y) end: each
// channel's mean over the 11 rows round `row`, times scale x 1000 surface
// units per g, the longitudinal along `angle` and the lateral a quarter turn
// clockwise from it. Within 5 rows of either end of the run both end at the
// mark.
struct GVectorEnds {
    float LatX = 0, LatY = 0;
    float LongX = 0, LongY = 0;
};
GVectorEnds gVectorEnds(const float *lateral, const float *longitudinal, int32_t row, int32_t runStart,
                        int32_t runEnd, float x, float y, float angle, float scale);

// The row of the run nearest to map point (px, py), looking at every tenth
// row from runStart only; of equally near rows the earliest. -1 for a run
// without rows.
int32_t nearestRow(const float *x, const float *y, int32_t runStart, int32_t runEnd, double px, double py);

} // namespace trackview
