#pragma once

#include "MonitorOptions.h"
#include "MeterImage.h"
#include "Erase.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

// The simulated devices' settings, runs and faults (docs/devsim.md).
namespace devsim {

enum class Kind { TK40Logger, KM60Meter };

// 115200 baud, 8 data bits, no parity, 1 stop bit: ten bit times a byte.
constexpr int kLineBytesPerSecond = 11520;
// A paced device is never further ahead of the line than this many bytes, so
// its writes stay small enough for the pacing to be smooth.
constexpr int kPaceBurstBytes = 64;

// One run in the device's memory: L records of 8 bytes, record 0 first (the
// header row of a raw run file, which the host keeps as the run's header).
struct Run {
    QByteArray records;   // 8 x L bytes
    int type = 0;         // directory byte 4: 0 continuous; KM60 summary runs 3, 5, 7
    int number = -1;      // directory byte 0; -1: directory position - 1
    QByteArray gpsTime;   // six characters "hhmmss" (GMT), empty: no GPS time

    int32_t recordCount() const { return static_cast<int32_t>(records.size() / 8); }
};

// Injected into the packets of a download. Packets are counted per download
// from 0 (the first packet after "M"), every transmission counting, resends
// included.
enum class Fault {
    FlipByte,    // one byte of the packet inverted (byteIndex)
    ShortPacket, // only the first keepBytes bytes sent, the rest never
    Silence,     // nothing sent
    DelayedTail, // the last tailBytes bytes sent delayMs after the others
    // The data one byte on (the run's bytes from one past the packet's first
    // record) with a check byte made over those bytes: the packet passes its
    // check and every byte is in the wrong place.
    ShiftedPacket,
};

constexpr int kEveryPacket = -1;

struct FaultRule {
    Fault fault = Fault::FlipByte;
    int run = 0;            // directory position (1-based) it applies to; 0: every run
    int firstPacket = 0;    // first transmission hit
    int packetCount = 1;    // consecutive transmissions hit; kEveryPacket: all from firstPacket
    double probability = 0; // above 0: each transmission in range is hit with this chance
    int byteIndex = 0;      // FlipByte: index in the packet (n x 32 is the check byte)
    int keepBytes = -1;     // ShortPacket: bytes sent; -1: the data without the check byte
    int tailBytes = 2;      // DelayedTail: bytes held back (2: the check byte and the last)
    int delayMs = 4000;     // DelayedTail: pause before the held-back bytes
};

// The settings a TK40 logger keeps (and reports through its set-up commands).
struct LoggerSettings {
    bool checksums = false;     // packets carry their check byte ("c" toggles)
    int span1 = 12, span2 = 12; // analogue full scale in volts, 12 or 5 ("S" toggles)
    bool autoStartSupported = true; // answers "h"
    uint8_t trigger = 25;       // auto-start trigger, g x 255 ("h")
    bool autoStart = false;     // ("H" toggles)
    uint8_t upper = 150, lower = 50, fullScale = 200; // digital thresholds ("l")
    int packetSize = 255;       // blocks of 32 bytes ("s")
};

struct Options {
    Kind kind = Kind::TK40Logger;
    QStringList runFiles;       // raw run files (TK40: code 1; KM60: 202, and 101 as summary runs)
    std::vector<Run> runs;      // further runs, after those of the files
    QByteArray fileGpsTime;     // GPS time given to the runs of the files; empty: none

    bool pace = false;          // output at kLineBytesPerSecond
    int serialNumber = 1234;    // 0 to 65535
    int generation = 2;         // first byte of the version reply
    bool silent = false;        // answers nothing at all
    LoggerSettings settings;

    // Command letter -> bytes sent in place of its reply. The command's
    // arguments are taken as usual, then these bytes are sent (nothing when
    // empty) and the command has no other effect.
    QMap<char, QByteArray> replyOverrides;
    // Replies to commands (not packets) are written in pieces of replyChunk
    // bytes, replyChunkGapMs apart; 0: whole.
    int replyChunk = 0;
    int replyChunkGapMs = 0;

    std::vector<FaultRule> faults;
    uint32_t faultSeed = 1;     // for rules with a probability

    // The device leaves a download after this much quiet from the host (once
    // its own output has gone); 0: 5 s for the logger, 12 s for the meter.
    int downloadIdleMs = 0;

    // The TK40 logger's live stream after "z" (MonitorOptions.h).
    MonitorOptions monitor;
    // KM60: the set-up memory it holds (256 bytes), or the file holding it;
    // neither: factoryMeterImage(). memoryFaults spoil its "S" and "F".
    QByteArray meterImage;
    QString meterImageFile;
    std::vector<MemoryFaultRule> memoryFaults;
    // "E": how the device answers while it erases its run memory (Erase.h).
    EraseOptions erase;
};

// One packet transmission of a download.
struct PacketLog {
    int run = 0;               // directory position, 1-based
    int transmission = 0;      // counted from 0 per download
    int64_t firstRecord = 0;
    int blocks = 0;
    std::optional<Fault> fault;
};

// One write to the line: when (nanoseconds since start) and how many bytes.
struct WriteMark {
    int64_t ns = 0;
    int32_t bytes = 0;
};

// The speed the host had set its end of the line to (baud; 0: unreadable)
// for the bytes it wrote from index `from` of received() on.
struct SpeedMark {
    qsizetype from = 0;
    int baud = 0;
    bool operator==(const SpeedMark &) const = default;
};

struct Stats {
    int64_t bytesReceived = 0;
    int64_t bytesSent = 0;
    int packets = 0;        // transmissions, resends included
    int faults = 0;         // transmissions a fault rule hit
    int downloads = 0;      // "M" answered with a packet
    int stops = 0;          // downloads ended by "A"
    int abandoned = 0;      // downloads or commands given up after the host went quiet
};

} // namespace devsim
