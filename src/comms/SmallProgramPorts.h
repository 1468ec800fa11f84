#pragma once

#include "comms/PortTable.h"

#include <QStringList>
#include <cstdint>
#include <vector>

class SerialTransport;

// The ports of the small programs (the live monitors, the GPS tool, the
// reflash tools). They keep no settings, so a port is chosen afresh at every
// start from the port table: the ports the system lists, then the device
// paths given with "--port PATH" (repeatable), which is how a pseudo-terminal
// such as a simulated device is reached. A port is offered only when it opens
// at that moment; nothing is ever written to a port while trying it.

// The paths given with "--port PATH" or "--port=PATH", in order. The first
// argument is the program's own name and is skipped.
QStringList typedPortPaths(const QStringList &arguments);

// The port table of a small program: the listed ports, then the typed paths.
PortTable smallProgramPorts(const QStringList &arguments, PortTable listed = PortTable::fromSystem());

// The entries of ports 1 to lastNumber that open now on the trial port, in
// number order; each is closed again before the next is tried. Ports that do
// not exist or that another program holds are left out.
std::vector<PortEntry> openablePorts(const PortTable &ports, SerialTransport &trial, int32_t lastNumber);

// "Serial Port " and the number: the text of a port in a small program's list.
QString serialPortText(int32_t number);
