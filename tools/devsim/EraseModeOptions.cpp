/*
 * Registers the four erase options on a parser and later reads them back into EraseOptions,
 * checking each value. addEraseModeOptions must run before parsing, and the names it returns are
 * what readEraseModeOptions looks up.
 */
#include "EraseModeOptions.h"

namespace devsim {

EraseModeOptions addEraseModeOptions(QCommandLineParser &p)
{
    EraseModeOptions o;
    p.addOptions({o.count, o.chunk, o.gap, o.fault});
    return o;
}

QString readEraseModeOptions(const QCommandLineParser &p, const EraseModeOptions &names, EraseOptions &out)
{
    bool ok = false;
    out.nCount = p.value(names.count).toInt(&ok);
    if (!ok || out.nCount < 0)
        return QStringLiteral("--erase-n takes a count of \"N\"s");
    out.chunk = p.value(names.chunk).toInt(&ok);
    if (!ok || out.chunk < 1)
        return QStringLiteral("--erase-chunk takes a count of characters, at least 1");
    out.gapMs = p.value(names.gap).toInt(&ok);
    if (!ok || out.gapMs < 0)
        return QStringLiteral("--erase-gap takes milliseconds");
    // Without --erase-fault the fault field keeps whatever `out` already held.
    if (p.isSet(names.fault)) {
        QString error;
        if (!parseEraseFault(p.value(names.fault), out, &error))
            return error;
    }
    return QString();
}

} // namespace devsim
