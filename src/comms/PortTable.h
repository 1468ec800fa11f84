#pragma once

#include <QString>
#include <cstdint>
#include <vector>

class AppContext;

// One port the program can use: its number (what the key CommPort keeps),
// its device path (what the key CommPortName keeps) and the system's
// description of it.
struct PortEntry {
    int32_t number = 0;
    QString path;
    QString description;
    bool typed = false; // a path the user typed, not one the system listed
};

// The ports by number: the ports the system lists, numbered from 1 in the
// order of their names (ttyS2 before ttyS10), then any path the user typed
// (which is how a pseudo-terminal is reached). Listing never opens a port.
class PortTable {
public:
    PortTable() = default;
    // The listed ports, in any order: path and description.
    explicit PortTable(std::vector<PortEntry> listed);

    // The ports the system reports now.
    static PortTable fromSystem();

    const std::vector<PortEntry> &entries() const { return m_entries; }
    bool empty() const { return m_entries.empty(); }
    // The path of port number n; empty when there is no such port.
    QString pathFor(int32_t number) const;
    // The entry of that path, nullptr when it is not in the table.
    const PortEntry *find(const QString &path) const;
    // Adds a typed path (unless listed already) and gives its entry.
    const PortEntry &addTyped(const QString &path);

private:
    std::vector<PortEntry> m_entries;
};

// The device path a connection opens: the key CommPortName when it holds a
// path, otherwise the path of the port numbered by CommPort (rounded), or
// empty when neither names a port.
QString connectionPortPath(const AppContext &ctx, const PortTable &ports);
