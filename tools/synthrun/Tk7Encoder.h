#pragma once

#include "Truth.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace synth {

struct Scenario;

// The TK7 logger's side of its packet stream (the KW60 logger sends the same
// packets): an id byte, a big-endian payload and a check byte holding the sum
// of the bytes before it modulo 256. Each builder appends one packet.
namespace tk7 {

void identity(QByteArray &out, uint16_t serial, uint8_t versionA, uint8_t versionB); // id 6
void timeOfWeek(QByteArray &out, uint32_t ms);                                        // id 7
void accelerations(QByteArray &out, double latG, double longG);                       // id 8
void timeStamp(QByteArray &out, uint32_t hundredths);                                 // id 9, 24 bits
// id 10: degrees in 1e-7, and the accuracy, sent as 100 times its value.
void position(QByteArray &out, double longitude, double latitude, double accuracy);
void gpsSpeed(QByteArray &out, double metresPerSecond, double accuracy); // id 11, both in 1/100 m/s
void beacon(QByteArray &out, bool on);                                    // id 12
void timePulse(QByteArray &out, bool on);                                 // id 13
// ids 14 to 17 (input 1 to 4) and 18 (engine): the period in ticks of 1/6 MHz,
// 0 for no frequency or one too low to time in 24 bits.
void frequency(QByteArray &out, uint8_t id, double hz);
uint32_t periodTicks(double hz);
void serialData(QByteArray &out, const QByteArray &bytes); // id 19, 1 to 255 bytes
void analogue(QByteArray &out, uint8_t id, double volts);  // ids 20 to 27, millivolts
void wheelSpeed(QByteArray &out, double kph);               // id 30, units of 0.001379060159 km/h

// Bytes that begin a packet; any other byte is skipped by a reader looking
// for the next packet.
bool isPacketId(uint8_t b);

} // namespace tk7

// Faults a stream can be given, each at one sample.
struct StreamFault {
    enum Kind { Corrupt, MissingStamp, Gap, Repeat, Backward, Serial };
    Kind kind = Corrupt;
    double at = -1; // run seconds; -1 spreads the faults over the run
    int size = 0;   // Gap: samples lost (default 5); Backward: samples back (default 3)
};

// "corrupt,missing-stamp,gap:25@60,repeat,backward:12,serial" or "all".
bool parseFaults(const QString &text, std::vector<StreamFault> &faults, QString *error);
const char *faultName(StreamFault::Kind k);

struct StreamOptions {
    bool kw60 = false;
    std::vector<StreamFault> faults;
};

// The scenario as a TK7 (type code 200) or KW60 (201) raw run and the truth
// of its decoding.
EncodedRun encodeTk7(const Scenario &sc, const StreamOptions &options);

} // namespace synth
