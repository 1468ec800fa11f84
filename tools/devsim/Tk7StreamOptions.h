#pragma once

#include "Options.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace devsim {

// A fault in the TK7 logger's stream, at one packet. Packets are counted from
// 0 in the order they go out, over every repeat of the stream.
struct Tk7StreamFault {
    enum class Kind {
        BadCheck,  // the packet's check byte one more than it should be
        UnknownId, // one byte (value), an id no reader knows, just before the packet
        CutPacket, // the packet's first half, a pause of pauseMs, then the rest
    };
    Kind kind = Kind::BadCheck;
    int64_t packet = 0;
    uint8_t value = 0x01;
    int pauseMs = 300;
};

// The TK7 logger (docs/devsim.md): it needs no command and sends its packet
// stream while the host has the port open.
struct Tk7StreamOptions {
    // The stream: a raw run file of the TK7 stream (code 200), or the bytes
    // themselves when not empty.
    QString runFile;
    QByteArray stream;
    // Bytes a second, 1 up to the line rate.
    int bytesPerSecond = kLineBytesPerSecond;
    // Start again at the beginning after the last byte; false: silence then.
    bool repeat = true;
    // Quiet after the host opens the port, before the stream goes on.
    int startDelayMs = 0;
    std::vector<Tk7StreamFault> faults;
};

} // namespace devsim
