/*
 * Answers the clock and system queries from the host. The time of day comes from QTime, and memory
 * from the text of /proc/meminfo. The processor is the model name in /proc/cpuinfo, falling back
 * to the CPU architecture. The version comes from Qt's product and kernel strings, the bias from
 * the system time zone, and the volumes from QStorageInfo. Each call reads afresh, and memory
 * gives an empty status when the file cannot be opened.
 */
#include "core/HostSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QSysInfo>
#include <QTimeZone>

double HostClock::secondsSinceMidnight() const
{
    const QTime t = QTime::currentTime();
    return t.msecsSinceStartOfDay() / 1000.0;
}

MemoryStatus HostSystemQueries::parseMeminfo(const QByteArray &text)
{
    // Finds the first "label:" in the text, skips spaces and reads the digits after it as
    // kibibytes: "MemTotal:  16384 kB" gives 16777216 bytes, and a missing label gives 0.
    auto kb = [&](const char *label) -> int64_t {
        const QByteArray key = QByteArray(label) + ':';
        const qsizetype at = text.indexOf(key);
        if (at < 0)
            return 0;
        qsizetype i = at + key.size();
        while (i < text.size() && text[i] == ' ')
            ++i;
        qsizetype e = i;
        while (e < text.size() && text[e] >= '0' && text[e] <= '9')
            ++e;
        return text.mid(i, e - i).toLongLong() * 1024;
    };
    MemoryStatus m;
    m.totalPhysical = kb("MemTotal");
    m.availablePhysical = kb("MemAvailable");
    m.totalVirtual = m.totalPhysical + kb("SwapTotal");
    m.availableVirtual = m.availablePhysical + kb("SwapFree");
    return m;
}

MemoryStatus HostSystemQueries::memory() const
{
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parseMeminfo(f.readAll());
}

std::optional<OsVersionInfo> HostSystemQueries::osVersion() const
{
    OsVersionInfo v;
    v.platformCode = -1;
    v.platformName = QSysInfo::prettyProductName() + QLatin1Char(' ');
    const QString kernel = QSysInfo::kernelVersion();
    // Only the leading "major.minor" digits of the kernel string are parsed: "6.5.0-generic" gives
    // 6 and 5. A string without them leaves major and minor as they came, and the whole string
    // still goes to build.
    static const QRegularExpression re(QStringLiteral("^(\\d+)\\.(\\d+)"));
    const auto m = re.match(kernel);
    if (m.hasMatch()) {
        v.major = m.captured(1).toInt();
        v.minor = m.captured(2).toInt();
    }
    v.build = kernel;
    return v;
}

QString HostSystemQueries::processorName() const
{
    QFile f(QStringLiteral("/proc/cpuinfo"));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.startsWith("model name")) {
                const qsizetype c = line.indexOf(':');
                if (c >= 0)
                    return QString::fromUtf8(line.mid(c + 1).trimmed());
            }
        }
    }
    return QSysInfo::currentCpuArchitecture();
}

int HostSystemQueries::timeZoneBiasMinutes() const
{
    const QTimeZone tz = QTimeZone::systemTimeZone();
    // The standard offset is in seconds east of UTC; negated and divided by 60 it is the minutes
    // to subtract from GMT: UTC+5:30 is 19800 s, a bias of -330.
    return -tz.standardTimeOffset(QDateTime::currentDateTimeUtc()) / 60;
}

std::vector<VolumeInfo> HostSystemQueries::volumes() const
{
    std::vector<VolumeInfo> out;
    // A single file mounted in place (as containers do) is no drive.
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes())
        if (QFileInfo(v.rootPath()).isDir())
            out.push_back({v.rootPath(), v.name(), v.isValid() && v.isReady()});
    return out;
}
