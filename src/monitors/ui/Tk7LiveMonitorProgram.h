#pragma once

#include "comms/PortTable.h"
#include "comms/QtSerialTransport.h"
#include "core/Services.h"
#include "monitors/ui/PortPickerWindow.h"
#include "monitors/ui/Tk7MonitorDisplay.h"

#include <QObject>
#include <QPointer>

namespace monitors {

// The start-up of TK7LiveMonitor (StartModule): the port picker, whose
// Connect opens the monitor window on the chosen port. There is no banner.
// The program ends when its last window closes: the picker cancelled, the
// port refused, the monitor window closed.
class Tk7LiveMonitorProgram : public QObject {
    Q_OBJECT
public:
    Tk7LiveMonitorProgram(const Services &services, PortTable ports);

    void start();

    CommSetup *picker() const { return m_picker; }
    Tk7MonitorDisplay *display() const { return m_display; }

    // The picker's rules: ports 1 to 16 that open now; "Connect" takes any
    // number, 0 when nothing is chosen.
    static PickerRules pickerRules() { return {16, true, false}; }

private:
    void openMonitor(int32_t number, const QString &path);

    Services m_services;
    PortTable m_ports;
    QtSerialTransport m_trialPort;
    QPointer<CommSetup> m_picker;
    QPointer<Tk7MonitorDisplay> m_display;
};

} // namespace monitors
