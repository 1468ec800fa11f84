/*
 * Turns one packet-fault rule, written as "kind,key=value,...", into a FaultRule, or returns
 * nothing with a reason in error when error is not null.
 */
#include "FaultRule.h"

#include <QStringList>

namespace devsim {

std::optional<FaultRule> parseFaultRule(const QString &text, QString *error)
{
    const auto fail = [&](const QString &why) -> std::optional<FaultRule> {
        if (error)
            *error = QStringLiteral("fault \"%1\": %2").arg(text, why);
        return std::nullopt;
    };
    // Empty pieces are dropped, so "flip,,at=2" reads as "flip,at=2"; text of only commas fails as
    // empty.
    const QStringList parts = text.split(',', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return fail(QStringLiteral("empty"));
    FaultRule r;
    const QString kind = parts[0].trimmed();
    if (kind == QLatin1String("flip"))
        r.fault = Fault::FlipByte;
    else if (kind == QLatin1String("short"))
        r.fault = Fault::ShortPacket;
    else if (kind == QLatin1String("silence"))
        r.fault = Fault::Silence;
    else if (kind == QLatin1String("tail"))
        r.fault = Fault::DelayedTail;
    else if (kind == QLatin1String("shift"))
        r.fault = Fault::ShiftedPacket;
    else
        return fail(QStringLiteral("unknown kind %1").arg(kind));

    bool countGiven = false;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString key = parts[i].section('=', 0, 0).trimmed();
        const QString value = parts[i].section('=', 1).trimmed();
        bool ok = false;
        // Chance is the only fractional key and is handled before the integer parse.
        if (key == QLatin1String("chance")) {
            r.probability = value.toDouble(&ok);
            if (!ok || r.probability < 0 || r.probability > 1)
                return fail(QStringLiteral("chance must lie from 0 to 1"));
            continue;
        }
        // Any count key, "all" or a number, marks the count as given, so a later chance leaves it
        // alone.
        if (key == QLatin1String("count"))
            countGiven = true;
        if (key == QLatin1String("count") && value == QLatin1String("all")) {
            r.packetCount = kEveryPacket;
            continue;
        }
        // Every other key needs a whole number of 0 or more; an unknown key is reported only after
        // its value parses, so "foo=x" fails on the number. A repeated key keeps its last value.
        const int n = value.toInt(&ok);
        if (!ok || n < 0)
            return fail(QStringLiteral("%1 needs a whole number of 0 or more").arg(key));
        if (key == QLatin1String("run"))
            r.run = n;
        else if (key == QLatin1String("at"))
            r.firstPacket = n;
        else if (key == QLatin1String("count"))
            r.packetCount = n;
        else if (key == QLatin1String("byte"))
            r.byteIndex = n;
        else if (key == QLatin1String("keep"))
            r.keepBytes = n;
        else if (key == QLatin1String("tail"))
            r.tailBytes = n;
        else if (key == QLatin1String("delay"))
            r.delayMs = n;
        else
            return fail(QStringLiteral("unknown key %1").arg(key));
    }
    // A chance without a count hits any packet of the download.
    if (r.probability > 0 && !countGiven)
        r.packetCount = kEveryPacket;
    return r;
}

} // namespace devsim
