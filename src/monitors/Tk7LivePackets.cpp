#include "monitors/Tk7LivePackets.h"

#include <cmath>

namespace monitors {

namespace {

// One tick of the frequency inputs' timer: 1/6 MHz.
constexpr double kPeriodTick = 1.6666667e-7;
// The speed input's step in km/h.
constexpr double kSpeedPulseStep = 0.001379060159;
// The program's own pi and earth radius for the map position.
constexpr double kPi = 3.141592654;
constexpr double kEarthRadius = 6379137;

uint32_t u16(const uint8_t *p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t u24(const uint8_t *p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }
uint32_t u32(const uint8_t *p) { return uint32_t(p[0]) << 24 | u24(p + 1); }
// Two's complement.
double i32(const uint8_t *p) { return double(int32_t(u32(p))); }
// Unsigned 32-bit values pass through single precision, as the logger's
// software reads them.
double single(uint32_t v) { return double(float(v)); }

// Sign and magnitude: bit 7 set is positive, bits 0-6 whole g, then 1/256 g.
double acceleration(const uint8_t *p)
{
    const double g = (p[0] & 0x7F) + p[1] / 256.0;
    return (p[0] & 0x80) ? g : -g;
}

double frequency(const uint8_t *p)
{
    const double t = u24(p) * kPeriodTick;
    return t > 0 ? 1 / t : 0;
}

} // namespace

int32_t tk7LivePacketLength(const uint8_t *bytes, int64_t size, int64_t start)
{
    if (start < 0 || start >= size)
        return 0;
    const uint8_t id = bytes[start];
    switch (id) {
    case 8:
        return 6;
    case 9:
        return 5;
    case 10:
        return 14;
    case 11:
        return 10;
    case 12:
    case 13:
        return 3;
    case 19:
        // The count byte says how many serial bytes follow it.
        return start + 1 < size ? 3 + bytes[start + 1] : 0;
    case 30:
        return 5;
    default:
        break;
    }
    if (id >= 14 && id <= 18)
        return 5;
    if (id >= 20 && id <= 27)
        return 4;
    return 0;
}

bool PacketChecksumOk(const uint8_t *bytes, int64_t size, int64_t start, int32_t length)
{
    if (length < 2 || start < 0 || start + length > size)
        return false;
    unsigned sum = 0;
    for (int64_t i = start; i < start + length - 1; ++i)
        sum += bytes[i];
    return uint8_t(sum) == bytes[start + length - 1];
}

Tk7LivePacket DecodePacket(const uint8_t *bytes, int64_t size, int64_t start)
{
    Tk7LivePacket packet;
    const int32_t length = tk7LivePacketLength(bytes, size, start);
    if (length == 0 || !PacketChecksumOk(bytes, size, start, length))
        return packet;
    packet.length = length;
    packet.id = bytes[start];
    const uint8_t *p = bytes + start + 1;
    auto &v = packet.values;
    switch (packet.id) {
    case 8:
        v = {acceleration(p), acceleration(p + 2), 0};
        break;
    case 9:
        v = {double(u24(p)), 0, 0};
        break;
    case 10:
        v = {i32(p) * 1e-7, i32(p + 4) * 1e-7, single(u32(p + 8)) / 1000};
        break;
    case 11:
        v = {single(u32(p)) / 100, single(u32(p + 4)) / 100, 0};
        break;
    case 12:
    case 13:
        v = {p[0] == 1 ? 1.0 : 0.0, 0, 0};
        break;
    case 19:
        break;
    case 30:
        v = {u24(p) * kSpeedPulseStep, 0, 0};
        break;
    default:
        if (packet.id <= 18)
            v = {frequency(p), 0, 0};
        else
            v = {u16(p) / 1000.0, 0, 0};
        break;
    }
    return packet;
}

MapPoint GpsCoord_FractDegree(double latitude, double longitude, double originLatitude, double originLongitude)
{
    MapPoint m;
    m.x = (longitude - originLongitude) * kPi / 180 * kEarthRadius * std::cos(latitude * kPi / 180);
    m.y = (latitude - originLatitude) * kPi / 180 * kEarthRadius;
    return m;
}

} // namespace monitors
