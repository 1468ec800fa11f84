#include "GpsFrame.h"

#include <cmath>

namespace synth {

namespace {
double rad(double deg) { return 2 * deg * kMapPi / 360; }
double deg(double rad) { return rad * 360 / (2 * kMapPi); }
} // namespace

void mapXY(double lat, double lon, double originLat, double originLon, double &x, double &y)
{
    x = (rad(lon) - rad(originLon)) * kMapEarthRadius * std::cos(rad(lat));
    y = (rad(lat) - rad(originLat)) * kMapEarthRadius;
}

void metresToDegrees(double originLat, double originLon, double x, double y, double &lat, double &lon)
{
    lat = originLat + deg(y / kMapEarthRadius);
    lon = originLon + deg(x / (kMapEarthRadius * std::cos(rad(lat))));
}

double toDegreesMinutes(double degrees)
{
    // Minutes to the 0.0001 the sentences write, carried into the degrees
    // as a receiver does: 51.999999 degrees is 5200.0000, never 5160.0000.
    double whole = std::trunc(degrees);
    double minutes = std::round((degrees - whole) * 60 * 1e4) / 1e4;
    if (std::fabs(minutes) >= 60) {
        whole += minutes > 0 ? 1 : -1;
        minutes = 0;
    }
    return whole * 100 + minutes;
}

} // namespace synth
