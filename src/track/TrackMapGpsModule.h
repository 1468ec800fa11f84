#pragma once

#include <cstdint>

class AppContext;

// The map of a run from its GPS fixes. The decoders leave each fix's
// position (metres east and north of the GPS origin) in "Position X [m]" and
// "Position Y [m]" at its row and 0 elsewhere; TrackMapGps fills every row of
// the run from them:
//  - at 30 km/h or more it dead-reckons from lateral acceleration and GPS
//    speed, fitting an acceleration offset and a distance multiplier so that
//    the path over a look-ahead window (1.5 s, 3 s in TK40 builds) ends on
//    the window's last fix, and keeps the path up to the next fix only;
//  - below that it interpolates between consecutive fixes;
//  - before the first fix it reckons backwards, after the last forwards.
// The options TrustAccels and UseRawGPSData are read at every call.
namespace track {

// Rewrites the map position of every row of run r, and "Sat Count [-]" (when
// active) over a stretch whose fixes it discards.
void TrackMapGps(AppContext &ctx, int32_t r);

// One dead-reckoning step over one row (0.01 s): lateral acceleration in g
// (positive turns clockwise), speed in km/h, heading in radians from +Y
// towards +X. Nothing moves at a speed of 0 or below. Returns 0.
int16_t CalcCourse(float latAccel, float speed, float &x, float &y, float &heading, float distMultiplier);

// value wrapped periodically into low..high by a remainder, so a value of
// any size takes the same time; low when low is not below high.
float wrapInto(float value, float low, float high);

} // namespace track
