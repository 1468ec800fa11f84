#pragma once

#include "core/Services.h"

#include <QString>

class SerialTransport;

namespace monitors {

// The KM60 monitor's link to the meter: the port opened, the meter woken
// into its serial mode and its version checked, and "X" to release it. Unlike
// the analysis program's connection, it sends "X" before the wake-up bytes,
// never sends "e" and reads no serial number. Its waits let other events run.
class Km60Link {
public:
    Km60Link(SerialTransport &port, const Services &services);

    // Opens the port at path and wakes and identifies the meter: 1 connected
    // (the port stays open), 0 the port or the reply failed, -1 a meter of
    // another generation. The user has been told why it failed.
    int OpenAndConnectMeter(const QString &path);
    // When the port is open: "X", then the port closed once it has gone.
    void CloseMeterPort();
    // True when n bytes or more are waiting; false after 3 s without a new
    // byte (the 3 s start again whenever more bytes come).
    bool WaitForBytes(int n);

private:
    SerialTransport &m_port;
    Services m_services;
};

} // namespace monitors
