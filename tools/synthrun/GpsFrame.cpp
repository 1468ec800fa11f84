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
    const double whole = std::trunc(degrees);
    return whole * 100 + (degrees - whole) * 60;
}

} // namespace synth
