#pragma once

#include "comms/PortTable.h"
#include "comms/QtSerialTransport.h"
#include "core/Services.h"
#include "gpsconfig/GpsTool.h"
#include "gpsconfig/ui/CommSetup.h"
#include "gpsconfig/ui/SetupScreenfrm.h"

#include <QObject>
#include <QPointer>

namespace gpsconfig {

// NAV5Config's start-up and windows (module StartModule). The tool has one
// serial port, which outlives the main window: a successful NMEA set-up
// leaves it open for the NMEA window, which closes it when it goes and
// brings the main window back. Closing the main window by hand closes the
// port and ends the program (its last window is gone).
class Nav5ConfigProgram : public QObject {
    Q_OBJECT
public:
    // ports: the port table with any "--port" paths.
    Nav5ConfigProgram(const Services &services, PortTable ports);
    ~Nav5ConfigProgram() override;

    // Loads the main window and shows it. False when no port opens: the
    // user was told and there is no window.
    bool start();

    CommSetup *commSetup() const { return m_commSetup; }
    SetupScreenfrm *nmeaSetup() const { return m_nmeaSetup; }
    GpsTool &tool() { return m_tool; }
    QtSerialTransport &serialPort() { return m_serialPort; }

private:
    bool loadCommSetup();
    void openNmeaSetup(int32_t nmeaTarget);
    void nmeaSetupClosed();

    Services m_services;
    // The hidden port control the whole tool talks through.
    QtSerialTransport m_serialPort;
    GpsTool m_tool;
    QPointer<CommSetup> m_commSetup;
    QPointer<SetupScreenfrm> m_nmeaSetup;
};

} // namespace gpsconfig
