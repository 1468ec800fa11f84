#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>

// The TK7 monitor's own reading of the logger's packet stream. A packet is an
// id byte, a big-endian payload and a check byte equal to the sum of the id
// and payload bytes modulo 256. The monitor knows fewer ids than the analysis
// decoder: ids 6 and 7 are skipped byte by byte like any unknown id, and the
// position accuracy reads in thousandths of a metre.
namespace monitors {

// Packet ids the monitor shows, and their total lengths (id, payload and
// check byte):
//   8  (6)  lateral, longitudinal acceleration: bit 7 of the first byte set =
//           positive, bits 0-6 whole g, second byte 1/256 g
//   9  (5)  time stamp, 24 bits (not shown)
//   10 (14) longitude, latitude (signed 32 bits, 1e-7 degree), accuracy
//           (unsigned 32 bits, 1/1000 m)
//   11 (10) speed, speed accuracy (unsigned 32 bits, 1/100 m/s)
//   12, 13 (3) lap beacon, time pulse: 1 when the byte is 1
//   14-18 (5) period in ticks of 1/6 MHz (24 bits), shown in hertz
//   19 (3 + n) n serial bytes, not shown
//   20-27 (4) millivolts, 16 bits
//   30 (5)  speed input, 24 bits x 0.001379060159 (not shown)
struct Tk7LivePacket {
    int32_t length = 1; // bytes the decoder moves on by
    int32_t id = -1;    // -1: not recognised, or its check byte is wrong
    // The packet's values in the order above (at most three).
    std::array<double, 3> values{};
};

// The packet's total length from its id, and for id 19 from its count byte at
// start + 1; 0 for an id the monitor does not know, and for a packet 19
// whose count byte lies beyond the bytes read.
int32_t tk7LivePacketLength(const uint8_t *bytes, int64_t size, int64_t start);

// False when the packet's last byte would lie beyond the bytes read;
// otherwise whether the sum of its id and payload bytes modulo 256 equals
// its last byte.
bool PacketChecksumOk(const uint8_t *bytes, int64_t size, int64_t start, int32_t length);

// The packet at start: its length, id and values, or length 1 and id -1
// when the id is unknown or the packet fails its check. Nothing is read
// beyond size.
Tk7LivePacket DecodePacket(const uint8_t *bytes, int64_t size, int64_t start);

// Map X and Y in metres of a position from an origin, on a sphere of radius
// 6379137 m (the radius the analysis program uses).
struct MapPoint {
    double x = 0, y = 0;
};
MapPoint GpsCoord_FractDegree(double latitude, double longitude, double originLatitude, double originLongitude);

} // namespace monitors
