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
// such as a simulated device is reached. A program's list offers its first
// few port numbers, each only when it opens at that moment (nothing is ever
// written to a port while trying it), and every path given with "--port",
// whatever number it came to: the user named it, so it is never left out.

// The paths given with "--port PATH" or "--port=PATH", in order. The first
// argument is the program's own name and is skipped.
QStringList typedPortPaths(const QStringList &arguments);

// The port table of a small program: the listed ports, then the typed paths.
PortTable smallProgramPorts(const QStringList &arguments, PortTable listed = PortTable::fromSystem());

// The entries a list offers: those of ports 1 to lastNumber that open now
// on the trial port, in number order, each closed again before the next is
// tried (ports that do not exist or that another program holds are left
// out), and every typed path, untried; a typed path that does not open says
// so when it is used.
std::vector<PortEntry> offeredPorts(const PortTable &ports, SerialTransport &trial, int32_t lastNumber);

// The numbers of a list of fixed entries, nothing tried: 1 to lastNumber,
// then the numbers of the typed paths beyond it.
std::vector<int32_t> fixedPortNumbers(const PortTable &ports, int32_t lastNumber);

// Whether a list of ports up to lastNumber offers port `number`: one of 1
// to lastNumber, or a typed path's.
bool offersPort(const PortTable &ports, int32_t lastNumber, int32_t number);

// "Serial Port " and the number: the text of a port in a small program's list.
QString serialPortText(int32_t number);
