#pragma once

#include "Tk40Encoder.h"
#include "Truth.h"

#include <array>
#include <cstdint>

namespace synth {

struct Scenario;

// The KM60 meter's side of its records: 8 bytes, each standing for a fixed
// number of 10 ms samples (the first header byte), and blocks of three
// records carrying a GPS fix as packed integers, announced by a flag in the
// sample record before them.
namespace km60 {

using Record = tk40::Record;

struct Sample {
    double accelLong = 0, accelLat = 0; // g
    bool gpsFollows = false;            // byte 0 bit 2: the next three records are a GPS fix
    bool timePulse = false;             // byte 1 bit 2: the receiver's time pulse
};

struct Fix {
    double kph = 0;
    double latitude = 0, longitude = 0; // degrees
};

Record sampleRecord(const Sample &s);
// Speed in units of 0.8 mph, rounded and held to 0..255.
uint8_t speedCode(double kph);
// Speed in the first record's nibble byte; latitude (1e-7 degree, most
// significant byte first) in bytes 4, 3 of the first and 4, 3 of the second
// record; longitude in the second record's nibble byte, bytes 4, 3 of the
// third and the third's nibble byte. A nibble byte's high half goes in the low
// half of byte 0, its low half in the low half of byte 1.
std::array<Record, 3> gpsBlock(const Fix &f);
// The header row: its first byte is the samples per record.
Record header(int samplesPerRecord);

} // namespace km60

struct Km60Options {
    int samplesPerRecord = 1; // 1 to 20
};

// The scenario as a KM60 raw run (type code 202) and the truth of its decoding.
EncodedRun encodeKm60(const Scenario &sc, const Km60Options &options);

} // namespace synth
