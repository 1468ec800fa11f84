/*
 * Builds a table of serial ports, numbered from 1, from the ports QSerialPortInfo reports, sorted
 * by the text of each path before its trailing number and then by that number. Paths the user
 * types are added after them with the next free number. connectionPortPath picks the path a
 * connection opens: a nonblank CommPortName wins; otherwise CommPort is rounded and looked up by
 * number.
 */
#include "comms/PortTable.h"

#include "common/Numeric.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"

#include <QSerialPortInfo>
#include <algorithm>
#include <cmath>

namespace {

// Names compare by their text before the trailing number, then by that
// number, so ttyS2 comes before ttyS10.
std::pair<QString, qint64> nameKey(const QString &path)
{
    // Digits are taken from the end back, so "/dev/ttyUSB10" gives {"/dev/ttyUSB", 10}.
    int i = int(path.size());
    while (i > 0 && path[i - 1].isDigit())
        --i;
    const QString digits = path.mid(i);
    // At most 18 digits are parsed, so the value always fits a qint64. A path with no trailing
    // number gets -1, so "ttyS" sorts before "ttyS0".
    return {path.left(i), digits.isEmpty() ? -1 : digits.left(18).toLongLong()};
}

} // namespace

PortTable::PortTable(std::vector<PortEntry> listed) : m_entries(std::move(listed))
{
    // The sort is stable, so entries with equal keys keep the order the system listed them in.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const PortEntry &a, const PortEntry &b) { return nameKey(a.path) < nameKey(b.path); });
    int32_t n = 0;
    for (PortEntry &e : m_entries) {
        // Numbers are given after sorting, so they follow name order. Any number or typed flag
        // passed in is overwritten.
        e.number = ++n;
        e.typed = false;
    }
}

PortTable PortTable::fromSystem()
{
    std::vector<PortEntry> listed;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        listed.push_back(PortEntry{0, info.systemLocation(), info.description(), false});
    return PortTable(std::move(listed));
}

QString PortTable::pathFor(int32_t number) const
{
    for (const PortEntry &e : m_entries)
        if (e.number == number)
            return e.path;
    return {};
}

const PortEntry *PortTable::find(const QString &path) const
{
    for (const PortEntry &e : m_entries)
        if (e.path == path)
            return &e;
    return nullptr;
}

const PortEntry &PortTable::addTyped(const QString &path)
{
    if (const PortEntry *e = find(path))
        return *e;
    // The last entry holds the highest number, because entries are numbered in order and typed
    // ones are only appended.
    const int32_t next = m_entries.empty() ? 1 : m_entries.back().number + 1;
    m_entries.push_back(PortEntry{next, path, QString(), true});
    // The reference points into the vector, so the next addTyped that appends may invalidate it.
    return m_entries.back();
}

QString connectionPortPath(const AppContext &ctx, const PortTable &ports)
{
    const QString name = GetConfigString(ctx, ctx.paths.AnalysisCfgPath, QStringLiteral("CommPortName")).trimmed();
    if (!name.isEmpty())
        return name;
    const double number = GetConfig(ctx, ctx.paths.AnalysisCfgPath, QStringLiteral("CommPort"));
    // NaN, infinity and magnitudes over a million give an empty path; the bound keeps the int32_t
    // cast defined.
    if (!std::isfinite(number) || std::fabs(number) > 1e6)
        return {};
    return ports.pathFor(static_cast<int32_t>(kv::RoundHalfEven(number)));
}
