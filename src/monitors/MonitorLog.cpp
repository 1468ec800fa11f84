#include "monitors/MonitorLog.h"

#include <QFile>
#include <QFileInfo>

namespace monitors {

const QString MonitorLog::kHeader =
    QStringLiteral("Lat Acc, Long Acc, Analogue 1, Analogue 2, Digital, RPM, kph, GpsTime, GpsLat, GpsLong, GpsLock");

MonitorLog::~MonitorLog() { close(); }

bool MonitorLog::open(const QString &path)
{
    close();
    // A file the user may not change (read-only, or one that will not open
    // for writing) is refused, although the folder would let a new file be
    // put in its place. The read-only attribute is checked by itself, since
    // a privileged process could open such a file anyway.
    const QFileInfo target(path);
    if (path.isEmpty() || target.isDir())
        return false;
    if (target.exists()) {
        QFile existing(path);
        if (!(target.permissions() & QFileDevice::WriteOwner) ||
            !existing.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
            return false;
    }
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        return false;
    m_file = std::move(file);
    writeLine(kHeader);
    return true;
}

void MonitorLog::writeLine(const QString &line)
{
    if (m_file)
        m_file->write(line.toLatin1() + "\r\n");
}

bool MonitorLog::close()
{
    if (!m_file)
        return true;
    // commit() does not see a failure to write out the buffered tail.
    bool ok = m_file->flush();
    if (ok)
        ok = m_file->commit();
    else
        m_file->cancelWriting();
    m_file.reset();
    return ok;
}

} // namespace monitors
