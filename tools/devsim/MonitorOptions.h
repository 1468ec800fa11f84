#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace devsim {

// A fault in the TK40 logger's live stream. Frames are counted from 0, the
// first after "z".
struct MonitorFault {
    enum class Kind {
        StrayByte, // one extra byte (value) goes out just before the frame
        LostBytes, // the frame's first `count` bytes never go out
    };
    Kind kind = Kind::StrayByte;
    int frame = 0;
    int count = 1;
    uint8_t value = 0xA5;
};

// The TK40 logger's monitor mode (docs/devsim.md): after "z" it sends a
// 16-byte frame every periodMs without being asked, until it leaves the
// mode by itself.
struct MonitorOptions {
    bool enabled = false;
    // The frames sent, in turn and over again; empty: frames made from a
    // simulated car (synthrun's scenario of this seed and length).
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
