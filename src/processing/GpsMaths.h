#pragma once

#include <QString>
#include <cstdint>

class AppContext;

// GPS positions as map metres, the offset between two GPS origins, floating
// remainders and the satellite field of a TK40 GPS record.
//
// Positions are latitude first, then longitude. The TK40 logger gives them as
// degrees and minutes in one number (ddmm.mmmm = degrees * 100 + minutes), the
// other devices as decimal degrees. Map X is metres east and Y metres north
// of the origin, by a local equirectangular projection: no ellipsoid, no wrap
// at +-180 degrees of longitude. The earth radius (6379137 m) and pi
// (3.141592654) are the program's own figures; stored maps depend on them.
// A projection with an input that is not a finite number leaves X and Y as
// they were.

// A ddmm.mmmm value in radians; a negative value gives negative degrees and
// minutes.
double DegsMins2Rads(double v);

// The point's X and Y from the origin (ddmm.mmmm). X is scaled by the cosine
// of the point's latitude, not the origin's.
void GpsCoord(double lat, double lon, double originLat, double originLon, double &x, double &y);
// The same projection; the pipeline measures one GPS origin from another with it.
void CalcDistBetweenCoords(double lat, double lon, double originLat, double originLon, double &x, double &y);
// The two forms for decimal degrees.
void GpsCoord_FractDegree(double lat, double lon, double originLat, double originLon, double &x, double &y);
void CalcDistBetweenCoords_FractDegree(double lat, double lon, double originLat, double originLon, double &x,
                                       double &y);

// The value a zero divisor gives: the single-precision 1E+20 widened.
constexpr double kFpModByZero = static_cast<double>(1e20f);
// a - Fix(a / b) * b, with the sign of a.
double FpMod(double a, double b);
// As FpMod after a negative a has been raised by b until it is not negative.
double FpModPos(double a, double b);

// The satellite field of a TK40 GPS record: "0" plus the satellites used
// ("1".."@" give 1..16), "A" 6, "V" and "0" -1, anything else -1. A first
// character of code 129 or more (Windows-1252) marks the field: the flag is
// set and that character less 128 is read alone.
void ExtractSatCount(const AppContext &ctx, QString text, int32_t &count, bool &marked);
