#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>
#include <vector>

// The KM60 meter's live stream and the raw records a capture of it becomes.
namespace monitors {

// MeterStreamFrame: 4 bytes the meter sends continuously after "z".
//   byte 0: bit 4 longitudinal adds 1 g, bit 5 lateral adds 1 g,
//           bit 6 lateral sign (set: positive), bit 7 longitudinal sign
//           (set: negative); bits 0-3 not read
//   byte 1: longitudinal fraction in 1/256 g; byte 2: lateral fraction
//   byte 3: carriage return (13)
// The two sign bits run opposite ways. Magnitudes reach 1.996 g.
constexpr int kMeterFrameBytes = 4;
constexpr char kMeterFrameEnd = 13;

struct MeterAccel {
    float longitudinal = 0;
    float lateral = 0;
};
MeterAccel DecodeAccelFrame(const uint8_t *frame);

// One raw record's acceleration bytes (columns 4, 5 and 8 of the record of
// a KM60 raw run, columns 1, 2, 3, 6 and 7 being 0): the whole part of 256 x
// the fractional part of each magnitude, and the flags 16 when the
// longitudinal magnitude is 1 g or more, 32 when longitudinal is negative,
// 64 when the lateral magnitude is 1 g or more, 128 when lateral is positive.
//
// The analysis decoder takes a record with bit 5 set as a negative
// longitudinal value, so a capture reads in the analysis program with the
// sign the monitor showed.
struct RawAccelBytes {
    uint8_t longitudinal = 0; // column 4
    uint8_t lateral = 0;      // column 5
    uint8_t flags = 0;        // column 8
};
RawAccelBytes EncodeRawAccelBytes(float longitudinal, float lateral);

// The bytes of a KM60 raw run file (code 202) of captured frames: n records
// after an all-zero header row, column by column.
QByteArray meterCaptureFile(const std::vector<MeterAccel> &frames);

} // namespace monitors
