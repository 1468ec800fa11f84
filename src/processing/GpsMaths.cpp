/*
 * Converts GPS positions into map metres from an origin, computes floating remainders and reads
 * the satellite field of a GPS record. Each public projection converts its degree form to radians
 * and then hands off to one shared projection, so both forms give the same geometry.
 */
#include "processing/GpsMaths.h"

#include "common/Cp1252.h"
#include "common/Numeric.h"
#include "core/AppContext.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592654;
constexpr double kEarthRadius = 6379137.0;

// Example: 180 degrees gives 2 * 180 * kPi / 360 = kPi.
double degreesToRadians(double d) { return 2.0 * d * kPi / 360.0; }

void project(double lat, double lon, double originLat, double originLon, double &x, double &y)
{
    // Returning early leaves x and y holding whatever the caller passed in.
    if (!std::isfinite(lat) || !std::isfinite(lon) || !std::isfinite(originLat) || !std::isfinite(originLon))
        return;
    // Angles are in radians here, so an angle difference times the radius gives metres along the
    // arc.
    x = (lon - originLon) * kEarthRadius * std::cos(lat);
    y = (lat - originLat) * kEarthRadius;
}

void projectDegsMins(double lat, double lon, double originLat, double originLon, double &x, double &y)
{
    project(DegsMins2Rads(lat), DegsMins2Rads(lon), DegsMins2Rads(originLat), DegsMins2Rads(originLon), x, y);
}

void projectDegrees(double lat, double lon, double originLat, double originLon, double &x, double &y)
{
    project(degreesToRadians(lat), degreesToRadians(lon), degreesToRadians(originLat), degreesToRadians(originLon),
            x, y);
}

} // namespace

double DegsMins2Rads(double v)
{
    // Example: 5130.5 gives whole = 51 and minutes 30.5, so 51 + 30.5 / 60 = 51.5083 degrees.
    const double whole = kv::Fix(v / 100.0);
    const double degrees = whole + (v - whole * 100.0) / 60.0;
    return degreesToRadians(degrees);
}

void GpsCoord(double lat, double lon, double originLat, double originLon, double &x, double &y)
{
    projectDegsMins(lat, lon, originLat, originLon, x, y);
}

void CalcDistBetweenCoords(double lat, double lon, double originLat, double originLon, double &x, double &y)
{
    projectDegsMins(lat, lon, originLat, originLon, x, y);
}

void GpsCoord_FractDegree(double lat, double lon, double originLat, double originLon, double &x, double &y)
{
    projectDegrees(lat, lon, originLat, originLon, x, y);
}

void CalcDistBetweenCoords_FractDegree(double lat, double lon, double originLat, double originLon, double &x,
                                       double &y)
{
    projectDegrees(lat, lon, originLat, originLon, x, y);
}

double FpMod(double a, double b)
{
    if (b == 0)
        return kFpModByZero;
    // Example: FpMod(7, 3) = 7 - 2 * 3 = 1.
    return a - kv::Fix(a / b) * b;
}

double FpModPos(double a, double b)
{
    if (b == 0)
        return kFpModByZero;
    // Raising a by b step by step; a dividend many divisors below zero is
    // raised in one go (and a negative divisor would never end the loop).
    if (a < 0 && b > 0) {
        // Example: a = -700 and b = 10 give 70 steps, so a first becomes -700 + 690 = -10, and one
        // pass of the loop then brings it to 0.
        const double steps = std::ceil(-a / b);
        if (steps > 64)
            a += (steps - 1) * b;
        while (a < 0)
            a += b;
    }
    return a - kv::Fix(a / b) * b;
}

void ExtractSatCount(const AppContext &ctx, QString text, int32_t &count, bool &marked)
{
    if (text.isEmpty())
        text = QStringLiteral("0");
    // An empty field was turned into "0" above, so a first byte always exists here.
    const int code = static_cast<uint8_t>(cp1252::encode(text.left(1)).at(0));
    marked = code >= 129;
    if (marked)
        text = cp1252::decode(QByteArray(1, static_cast<char>(code - 128)));
    if (ctx.logging())
        ctx.DebugLog(QStringLiteral("sat string=") + text);

    count = -1;
    if (text.size() != 1)
        return;
    const char16_t c = text.at(0).unicode();
    // The codes from '1' to '@' are consecutive, so '@' - '0' gives 16.
    if (c >= u'1' && c <= u'@')
        count = c - u'0';
    else if (c == u'A')
        count = 6;
}
