#pragma once

#include "core/Services.h"

#include <QElapsedTimer>

// The clock and the system queries of the machine the program runs on.
class HostClock : public Clock {
public:
    HostClock() { m_timer.start(); }
    double monotonic() const override { return m_timer.nsecsElapsed() / 1e9; }
    double secondsSinceMidnight() const override;
    QDateTime now() const override { return QDateTime::currentDateTime(); }

private:
    QElapsedTimer m_timer;
};

// Memory from /proc/meminfo (available virtual = MemAvailable + SwapFree),
// processor from /proc/cpuinfo, version from the kernel and distribution.
class HostSystemQueries : public SystemQueries {
public:
    MemoryStatus memory() const override;
    std::optional<OsVersionInfo> osVersion() const override;
    int processorType() const override { return 0; }
    QString processorName() const override;
    int timeZoneBiasMinutes() const override;
    // The volumes QStorageInfo lists that are folders; ready when valid and ready.
    std::vector<VolumeInfo> volumes() const override;

    // Parses the text of /proc/meminfo (exposed for tests).
    static MemoryStatus parseMeminfo(const QByteArray &text);
};
