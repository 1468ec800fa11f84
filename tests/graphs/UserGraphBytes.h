#pragma once

#include "graphs/UserGraphs.h"
#include "runfiles/ViewBlocks.h"

#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <vector>

// Records of the user graph definitions file spelled out byte by byte, apart
// from the writer: each is its leading bytes and zeros to 128.
namespace ugbytes {

inline QByteArray rec(std::initializer_list<int> lead, const QByteArray &tail = {})
{
    QByteArray r;
    for (int b : lead)
        r += static_cast<char>(b);
    r += tail;
    r.resize(128, '\0');
    return r;
}
// Type 8, a 16-bit length, the characters.
inline QByteArray text(const QByteArray &s) { return rec({0x08, 0x00, int(s.size() & 0xFF), int(s.size() >> 8)}, s); }
// Type 2, the check as 1 or 0.
inline QByteArray check(bool on) { return rec({0x02, 0x00, on ? 1 : 0, 0x00}); }
inline QByteArray blank() { return text("Blank Data"); }

// A graph as the writer stores it, from a default XY graph with these names.
inline QByteArray graph(const QString &name, int16_t kind = graphs::kUserGraphXY)
{
    return graphs::graphRecords(kind, name,
                                kind == graphs::kUserGraphXY ? runfile::graphBlockValues({})
                                                             : runfile::barChartBlockValues({}));
}
inline QByteArray graphFile(std::initializer_list<const char *> names)
{
    QByteArray out;
    for (const char *n : names)
        out += graph(QString::fromLatin1(n));
    return out;
}
// A graph of its marker, kind and name alone (no block): the smallest a
// file from elsewhere can list.
inline QByteArray smallGraph(const QByteArray &name)
{
    return text("This Is The Start Of A New Graph!") + rec({0x02, 0x00, 0x01, 0x00}) + text(name);
}
inline QByteArray smallGraphs(int n)
{
    QByteArray out;
    for (int i = 1; i <= n; ++i)
        out += smallGraph("G" + QByteArray::number(i));
    return out;
}
// Record n (from 0) of a file.
inline QByteArray record(const QByteArray &file, int n) { return file.mid(qsizetype(n) * 128, 128); }
// The names the marker scan finds.
inline QStringList names(const QByteArray &file)
{
    QStringList out;
    for (const graphs::StoredGraph &g : graphs::scanGraphDefs(file).graphs)
        out << g.nameText();
    return out;
}

} // namespace ugbytes
