#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace devsim {

// A fault in the live stream. Frames are counted from 0, the first after
// "z".
struct MonitorFault {
    enum class Kind {
        StrayByte, // one extra byte (value) goes out just before the frame
        LostBytes, // the frame's first `count` bytes never go out
        SetByte,   // the frame's byte `count` (from 0) is value, e.g. a KM60 data byte of 13
    };
    Kind kind = Kind::StrayByte;
    int frame = 0;
    int count = 1;
    uint8_t value = 0xA5;
};

// The TK40 logger's monitor mode and the KM60 meter's live mode
// (docs/devsim.md): after "z" the logger sends a 16-byte frame, the meter a
// 4-byte frame, every periodMs without being asked, until the logger leaves
// the mode by itself or the meter hears "X".
struct MonitorOptions {
    bool enabled = false;
    // The frames sent, in turn and over again; empty: for the logger frames
    // made from a simulated car (synthrun's scenario of this seed and
    // length), for the meter frames made from its first continuous run.
    std::vector<QByteArray> frames;
    uint64_t scenarioSeed = 1;
    double scenarioMinutes = 2;
    // NMEA characters a frame carries in bytes 8 to 15 while a burst goes
    // out (1 to 8); the rest of the eight bytes are "?". Five match a
    // receiver at 4800 baud, whose characters come at about 5 per 10 ms.
    int nmeaPerFrame = 5;
    int periodMs = 10;
    // Frames sent before the logger leaves monitor mode by itself; -1: never.
    int stopAfter = -1;
    std::vector<MonitorFault> faults;
    // Sent in answer to the first "V"s in place of the version reply, one
    // each (an empty entry: no answer at all); later "V"s get the real reply.
    std::vector<QByteArray> versionReplies;
};

} // namespace devsim
