#pragma once

#include "Truth.h"

#include <QByteArray>
#include <array>
#include <cstdint>

namespace synth {

struct Scenario;

// The TK40 logger's side of its records: 8 bytes per 10 ms sample, and
// blocks of seven records carrying a GPS sentence, announced by a flag in the
// sample record before them.
namespace tk40 {

using Record = std::array<uint8_t, 8>;

// The pulse timer counts from 19487 to 65535 across one sample; a capture is
// stored as its top 11 bits (the value divided by 32).
constexpr int kCaptureFirst = 19487;
constexpr int kCaptureLast = 65535;
constexpr int kCaptureSpan = kCaptureLast - kCaptureFirst;

struct Sample {
    uint8_t analogue1 = 0, analogue2 = 0; // 0 to 255 of each input's span
    bool gpsFollows = false;              // the next seven records are a GPS sentence
    bool beacon = false;                  // digital input 1
    uint8_t wheelPulses = 0, enginePulses = 0; // 0 to 3
    uint16_t wheelCapture = 0, engineCapture = 0; // timer at the last pulse; 0 without one
    double accelLong = 0, accelLat = 0;  // g; magnitudes up to 511/256
};

Record sampleRecord(const Sample &s);
// Accelerations as the TK40 and KM60 records carry them: 1/256 g in bytes 3
// (longitudinal) and 4 (lateral); in byte 7 bit 4 a whole longitudinal g,
// bit 5 set for a negative longitudinal value, bit 6 a whole lateral g, bit 7
// set for a positive lateral value. Leaves bits 3..0 of byte 7 alone.
void putAccelerations(Record &r, double longG, double latG);
// The header row: bit 5 (input 1) and bit 6 (input 2) of its fifth byte select
// a 12 V span, clear a 5 V span.
Record header(bool input1At12V, bool input2At12V);
// Timer capture of a pulse at a fraction (0 to 1) of the sample.
uint16_t pulseCapture(double fraction);
// An input's reading in 1/255 of its span, rounded and held to 0..255.
uint8_t analogueCode(double volts, double span);

struct Sentence {
    double utc = 0;      // seconds of the day
    int satellites = 0;  // 0 to 16, one character from "0"
    double latitude = 0, longitude = 0; // decimal degrees
    double knots = 0;
    int day = 1, month = 1, year = 0; // two-digit year
};
constexpr int kSentenceLength = 56;
// ",hhmmss,s,ddmm.mmmm,N,dddmm.mmmm,E,kkk.kk,ddmmyy" padded with blanks to 56.
QByteArray sentenceText(const Sentence &s);
// The seven block records of a 56-character text: its first eight characters
// go in the last record, the next eight in the one before, and so on.
std::array<Record, 7> sentenceBlock(const QByteArray &text);

} // namespace tk40

// The scenario as a TK40 raw run (type code 1) and the truth of its decoding.
EncodedRun encodeTk40(const Scenario &sc);

} // namespace synth
