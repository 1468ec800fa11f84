#pragma once

#include "core/Services.h"

#include <QByteArray>
#include <QString>
#include <array>

class SerialTransport;

namespace monitors {

// The TK40 monitor's link to the logger, up to the stream: the port opened,
// the version handshake with its one retry, the full scale of the two
// analogue channels read by toggling each span twice (so the logger keeps
// its settings), then "z", after which the logger sends frames unasked and
// the monitor sends nothing more. Every wait here blocks without letting
// other events run.
class Tk40Link {
public:
    Tk40Link(SerialTransport &port, const Services &services);

    // Opens the port, runs the handshake and reads both spans. On false the
    // user has been told why and the port is closed again.
    bool Connect(const QString &path);

    // The version handshake: true when the logger's reply starts with 2, at
    // the first request or at the one retry 1 s later. Otherwise the user
    // hears "Incorrect Logger Firmware Version" (a reply starting with
    // anything but 0) or "Logger Communications Error".
    bool EnterMonitorMode();
    // The full scale of channel 1 or 2 in volts: 12, 5, or 0 when the logger
    // did not answer (or answered something else).
    float GetAnalogueSpan(int channel);
    // True as soon as n bytes are waiting; false after more than 3 s.
    bool WaitForBytes(int n);
    // MonitorStart: whatever is waiting is dropped, then "z".
    void MonitorStart();

    // Full scale of analogue channels 1 and 2 in volts, read by Connect.
    std::array<float, 2> SpanVolts{0, 0};

private:
    QByteArray versionReply();

    SerialTransport &m_port;
    Services m_services;
};

} // namespace monitors
