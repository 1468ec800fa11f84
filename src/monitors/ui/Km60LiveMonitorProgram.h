#pragma once

#include "comms/PortTable.h"
#include "comms/QtSerialTransport.h"
#include "core/Services.h"
#include "monitors/ui/Km60MonitorDisplay.h"
#include "monitors/ui/PortPickerWindow.h"

#include <QObject>
#include <QPointer>

namespace monitors {

// The start-up of KM60LiveMonitor (StartModule): the port picker, whose
// Connect opens the monitor window, which wakes the meter. When that fails
// the picker comes back, so that the user can choose another port. The
// program ends when its last window closes.
class Km60LiveMonitorProgram : public QObject {
    Q_OBJECT
public:
    Km60LiveMonitorProgram(const Services &services, PortTable ports);

    void start();

    CommSetup *picker() const { return m_picker; }
    Km60MonitorDisplay *display() const { return m_display; }

    // The picker's rules: the fixed entries of ports 1 to 8, none tried;
    // "Connect" takes the chosen number.
    static PickerRules pickerRules() { return {8, false, false}; }

private:
    void showPicker();
    void openMonitor(int32_t number, const QString &path);

    Services m_services;
    PortTable m_ports;
    QtSerialTransport m_trialPort; // never opened: the entries are fixed
    QPointer<CommSetup> m_picker;
    QPointer<Km60MonitorDisplay> m_display;
};

} // namespace monitors
