/*
 * Registers the monitor options with a parser and turns their parsed values into MonitorOptions.
 * The option set addMonitorModeOptions returns is what readMonitorModeOptions later looks values
 * up by. Reading stops at the first unusable value and returns its message; an empty string means
 * every value was taken. Each value of a repeatable fault option adds one MonitorFault.
 */
#include "MonitorModeOptions.h"

namespace devsim {

MonitorModeOptions addMonitorModeOptions(QCommandLineParser &p)
{
    MonitorModeOptions o;
    p.addOptions({o.monitor, o.seed, o.minutes, o.nmea, o.stopAfter, o.stray, o.lost, o.setByte, o.versionReply});
    return o;
}

QString readMonitorModeOptions(const QCommandLineParser &p, const MonitorModeOptions &names, MonitorOptions &out)
{
    out.enabled = p.isSet(names.monitor);
    bool ok = false;
    // Seed, minutes and characters per frame are read even when not given, since their options
    // carry defaults.
    out.scenarioSeed = p.value(names.seed).toULongLong(&ok);
    if (!ok)
        return QStringLiteral("--monitor-seed takes a whole number");
    out.scenarioMinutes = p.value(names.minutes).toDouble(&ok);
    if (!ok || out.scenarioMinutes <= 0 || out.scenarioMinutes > 60)
        return QStringLiteral("--monitor-minutes must lie above 0 and at most 60");
    out.nmeaPerFrame = p.value(names.nmea).toInt(&ok);
    if (!ok || out.nmeaPerFrame < 1 || out.nmeaPerFrame > 8)
        return QStringLiteral("--nmea-per-frame must lie from 1 to 8");
    // Without a default, stop-after is read only when given; otherwise out keeps its existing
    // stopAfter.
    if (p.isSet(names.stopAfter)) {
        out.stopAfter = p.value(names.stopAfter).toInt(&ok);
        if (!ok || out.stopAfter < 0)
            return QStringLiteral("--stop-after takes a count of frames");
    }
    for (const QString &v : p.values(names.stray)) {
        const int frame = v.toInt(&ok);
        if (!ok || frame < 0)
            return QStringLiteral("--stray-byte takes a frame number");
        // A stray byte is always 0xA5; count is left at 1.
        out.faults.push_back({MonitorFault::Kind::StrayByte, frame, 1, 0xA5});
    }
    for (const QString &v : p.values(names.lost)) {
        const QStringList parts = v.split(QLatin1Char(','));
        bool okCount = false;
        const int frame = parts.value(0).toInt(&ok);
        // The count defaults to 1: "3" gives frame 3, count 1; "3,4" count 4; a third field is
        // refused.
        const int count = parts.value(1, QStringLiteral("1")).toInt(&okCount);
        if (!ok || !okCount || frame < 0 || count < 1 || parts.size() > 2)
            return QStringLiteral("--lose-bytes takes FRAME or FRAME,COUNT");
        out.faults.push_back({MonitorFault::Kind::LostBytes, frame, count, 0});
    }
    for (const QString &v : p.values(names.setByte)) {
        const QStringList parts = v.split(QLatin1Char(','));
        bool okIndex = false, okValue = false;
        const int frame = parts.value(0).toInt(&ok);
        const int index = parts.value(1).toInt(&okIndex);
        // Base 0 accepts "13", "0x0d" or octal "015"; the index is not checked against the frame
        // length, and giveUp skips one beyond it.
        const int value = parts.value(2).toInt(&okValue, 0);
        if (!ok || !okIndex || !okValue || parts.size() != 3 || frame < 0 || index < 0 || value < 0 || value > 255)
            return QStringLiteral("--frame-byte takes FRAME,INDEX,VALUE");
        out.faults.push_back({MonitorFault::Kind::SetByte, frame, index, uint8_t(value)});
    }
    for (const QString &v : p.values(names.versionReply)) {
        const QByteArray hex = v.toLatin1();
        const QByteArray reply = QByteArray::fromHex(hex);
        // A value that is not whole hexadecimal pairs decodes to fewer bytes than half its length;
        // an empty value passes and means no answer to that "V".
        if (reply.size() * 2 != hex.size())
            return QStringLiteral("--version-reply takes the bytes in hexadecimal");
        out.versionReplies.push_back(reply);
    }
    return QString();
}

} // namespace devsim
