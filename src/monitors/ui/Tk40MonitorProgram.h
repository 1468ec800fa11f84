#pragma once

#include "comms/PortTable.h"
#include "comms/QtSerialTransport.h"
#include "core/Services.h"
#include "monitors/ui/MonitorDisplay.h"
#include "monitors/ui/PortPickerWindow.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace monitors {

// The start-up of TK40monitor (StartModule): the banner for 1.5 s, then the
// port picker, whose Connect opens the monitor window. The program ends when
// its last window closes: the picker cancelled, the link refused, the
// monitor window closed or ended by its watchdog.
class Tk40MonitorProgram : public QObject {
    Q_OBJECT
public:
    // programFolder: where the program lies (the help file is one folder
    // above); ports: the port table with any "--port" paths.
    Tk40MonitorProgram(const Services &services, const QString &programFolder, PortTable ports);

    static constexpr double kBannerSeconds = 1.5;

    // Shows the banner, waits (nothing repaints meanwhile), then the picker.
    void start(double bannerSeconds = kBannerSeconds);

    CommSetup *picker() const { return m_picker; }
    MonitorDisplay *display() const { return m_display; }
    QString helpFile() const { return m_helpFile; }

private:
    void openMonitor(int32_t number, const QString &path);

    Services m_services;
    QString m_helpFile;
    PortTable m_ports;
    // The picker's hidden port control, on which the ports are tried.
    QtSerialTransport m_trialPort;
    QPointer<CommSetup> m_picker;
    QPointer<MonitorDisplay> m_display;
};

} // namespace monitors
