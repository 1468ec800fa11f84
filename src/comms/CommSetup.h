#pragma once

#include "comms/PortTable.h"

#include <QStringList>
#include <cstdint>

class AppContext;

// The logic of the serial port dialog: the ports the system lists (none is
// opened to find them) and any path the user types, the stored port
// preselected, and OK storing the choice as CommPort (its number) and
// CommPortName (its path).
class CommSetup {
public:
    CommSetup(AppContext &ctx, PortTable ports);

    // The load: the list and its preselection. Tells the user when the
    // system lists no port (a path can still be typed).
    void load();

    // One line per port: "Serial Port " n, then the path (and the system's
    // description when it has one).
    QStringList entries() const;
    // The preselected entry, -1 when the list is empty.
    int32_t selected() const { return m_selected; }
    const PortTable &ports() const { return m_ports; }

    // Whether OK can store anything: there is an entry, or a typed path.
    bool canStore(const QString &typed) const;
    // OK: the entry chosen, or (index -1, or text that is no entry's) the
    // path typed. Writes both keys; false when there is nothing to store.
    bool store(int32_t index, const QString &typed);

private:
    AppContext &m_ctx;
    PortTable m_ports;
    int32_t m_selected = -1;
};

// The line of a port in the dialog's list.
QString portEntryText(const PortEntry &port);
