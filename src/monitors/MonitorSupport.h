#pragma once

#include "comms/PortTable.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class Prompts;
class SerialTransport;
struct Services;

// What the small programs share (module StartModule and the port pickers):
// the waits, the help file, the version text and the port picker's rules.
// They keep no settings, read no configuration file and write no debug log;
// every message is a standard message box with a fixed text.
namespace monitors {

// Waits until the monotonic clock has moved on by at least the given
// seconds. With letEventsRun the waiting lets timers and paints run (without
// user input); without, nothing else runs meanwhile and the windows do not
// repaint. The wait never spins: it sleeps between looks at the clock.
void WaitSeconds(const Services &services, double seconds, bool letEventsRun);

// The help file of a small program: VelmoraHelp.chm one folder above the
// program's own folder.
QString monitorHelpFile(const QString &programFolder);

// "Version " and the program's major, minor and revision numbers, e.g.
// "Version 1.0.12".
QString monitorVersionText();

// What a tick of the display timer of the TK40 and KM60 monitors does.
enum class DisplayTick { Nothing, Show, Watchdog };

// The display timer's counting, watchdog and busy rules. ReceiveCount goes
// up by one for every event of the port (the receive handler's part) and
// down by one every tick. A tick that finds it at 2 or more sets it to 0 and
// shows the latest frame, unless DisplayBusy is set (a menu action or a
// dialog is in progress); one that finds it at 1 or below shows nothing and
// clears DisplayBusy. When it falls below -30 (31 ticks in a row without an
// event once it stood at 0, about 1.55 s at 50 ms) the device has stopped
// streaming: Watchdog, once; the ticks after it do nothing.
DisplayTick displayTimerTick(int16_t &ReceiveCount, bool &DisplayBusy, bool &watchdogFired);

// How a program's picker fills its list and takes the choice. The paths
// given with "--port" are listed whatever their numbers.
struct PickerRules {
    int32_t lastPort = 16;  // the highest port number offered of the listed ports
    bool tryPorts = true;   // list only ports that open now; false: every number 1..lastPort
    bool checkRange = true; // "Connect" refuses a number the list does not offer
};

// The port picker CommSetup ("Open Communication Port") of a small program,
// without its window: entries "Serial Port n" from the port table, the first
// chosen, and the number of the chosen entry on "Connect".
class PortPicker {
public:
    PortPicker(Prompts &prompts, PortTable ports, PickerRules rules = {});

    // The load: the list of ports tried one by one on the trial port (never
    // written to), then the typed paths. Tells the user when the list is
    // empty.
    void load(SerialTransport &trial);
    QStringList entries() const { return m_entries; }
    // The entry chosen after the load, -1 when the list is empty.
    int32_t selected() const { return m_entries.isEmpty() ? -1 : 0; }

    // "Connect" with the text of the chosen entry (empty when none is
    // chosen): the port number after "Serial Port ", MonitorPort. Outside
    // the range (with checkRange) the user is told and nothing is returned;
    // the picker stays.
    std::optional<int32_t> connect(const QString &chosen);
    // The device path of a port number; empty when the table has none.
    QString pathOf(int32_t number) const { return m_ports.pathFor(number); }
    const PortTable &ports() const { return m_ports; }

private:
    Prompts &m_prompts;
    PortTable m_ports;
    PickerRules m_rules;
    QStringList m_entries;
};

} // namespace monitors
