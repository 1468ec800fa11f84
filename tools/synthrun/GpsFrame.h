#pragma once

namespace synth {

// The map frame of the analysis program: metres east (X) and north (Y) of an
// origin on a sphere of radius 6,379,137 m, longitude scaled by the cosine of
// the point's own latitude, pi taken as 3.141592654. Positions are in decimal
// degrees.
constexpr double kMapEarthRadius = 6379137.0;
constexpr double kMapPi = 3.141592654;

void mapXY(double lat, double lon, double originLat, double originLon, double &x, double &y);

// The inverse used to place the simulated car on the globe: a point x, y
// metres from the origin, in degrees. mapXY of the result against the same
// origin gives x and y back.
void metresToDegrees(double originLat, double originLon, double x, double y, double &lat, double &lon);

// Degrees and minutes packed as ddmm.mmmm (degrees times 100 plus minutes
// to 0.0001, below 60), the sign kept on both parts.
double toDegreesMinutes(double degrees);

} // namespace synth
