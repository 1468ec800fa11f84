#pragma once

#include "monitors/MonitorFrame.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace monitors {

// The receive side of the TK40 monitor: each block the port hands over (at
// the receive threshold, InputLen bytes), kept as the latest block, checked
// for its alignment in the stream, decoded for the pulse rates, which need
// every frame in order, and searched for NMEA characters.
class MonitorStream {
public:
    // The receive threshold and input length the next block is read with:
    // 16, or 15 to move the frame boundary by one byte.
    int blockLength() const { return m_blockLength; }

    struct Received {
        bool decoded = false;               // a 16-byte block: the rates moved on
        std::optional<NmeaReadout> gps;     // a burst was complete and parsed
    };
    // One receive event's block. displayBusy: the window is in a menu action
    // or a display update, so a complete burst waits for the next frame of
    // filler to be parsed.
    Received receive(const QByteArray &block, bool displayBusy, float pulsesPerRev);

    // The latest block, whatever its length.
    const QByteArray &latestBlock() const { return m_latest; }
    float engineRate() const { return m_engine.Rate; }
    float wheelRate() const { return m_wheel.Rate; }
    // The NMEA characters collected since the last parse.
    const QString &gpsText() const { return m_gpsText; }

    // GpsText keeps at most this many characters, the newest, so a stream
    // that never sends a frame of filler cannot grow it without end. A
    // burst of every standard sentence is about 500.
    static constexpr qsizetype kGpsTextLimit = 4096;

private:
    int m_blockLength = kFrameBytes;
    QByteArray m_latest;
    EngineTiming m_engine;
    WheelTiming m_wheel;
    QString m_gpsText;
};

} // namespace monitors
