#include "monitors/MonitorLog.h"

#include "core/Services.h"

#include <QFileInfo>
#include <cerrno>
#include <unistd.h>

namespace monitors {

const QString MonitorLog::kHeader =
    QStringLiteral("Lat Acc, Long Acc, Analogue 1, Analogue 2, Digital, RPM, kph, GpsTime, GpsLat, GpsLong, GpsLock");

MonitorLog::MonitorLog(const Clock &clock) : m_clock(clock) {}

MonitorLog::~MonitorLog() { close(); }

bool MonitorLog::open(const QString &path)
{
    close();
    // A file the user may not change is refused. The read-only attribute is
    // checked by itself, since a privileged process could open such a file
    // anyway.
    const QFileInfo target(path);
    if (path.isEmpty() || target.isDir())
        return false;
    if (target.exists() && !(target.permissions() & QFileDevice::WriteOwner))
        return false;
    m_file.setFileName(path);
    // Unbuffered: every write is one call to the system, so nothing written
    // waits in the program.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    m_whole = 0;
    m_syncs = 0;
    m_syncedAt = m_clock.monotonic();
    m_unsynced = false;
    if (!writeLine(kHeader)) {
        m_file.close();
        return false;
    }
    return true;
}

bool MonitorLog::writeLine(const QString &line)
{
    if (!m_file.isOpen())
        return false;
    const QByteArray bytes = line.toLatin1() + "\r\n";
    if (m_file.write(bytes) != bytes.size()) {
        // A disk that filled part of the way through the row: the part is
        // taken off again, so the rows before it still read whole.
        m_file.resize(m_whole);
        m_file.seek(m_whole);
        return false;
    }
    m_whole += bytes.size();
    m_unsynced = true;
    return syncIfDue();
}

bool MonitorLog::syncIfDue()
{
    if (!m_file.isOpen() || !m_unsynced || m_clock.monotonic() - m_syncedAt < kSyncSeconds)
        return true;
    return sync();
}

bool MonitorLog::sync()
{
    m_syncedAt = m_clock.monotonic();
    m_unsynced = false;
    ++m_syncs;
    // A device or pipe chosen as the log cannot be synced (EINVAL), and
    // needs not be.
    return ::fdatasync(m_file.handle()) == 0 || errno == EINVAL;
}

bool MonitorLog::close()
{
    if (!m_file.isOpen())
        return true;
    const bool ok = !m_unsynced || sync();
    m_file.close();
    return ok;
}

} // namespace monitors
