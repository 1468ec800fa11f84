#pragma once

#include "comms/PortTable.h"
#include "gpsconfig/Nav5CommsRoutines.h"
#include "gpsconfig/SetupOutputs.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class SerialTransport;
struct Services;

// The GPS tool's main window CommSetup without its controls: the port list
// and what its buttons run, over the tool's one serial port. The port stays
// with the tool while it runs; the NMEA window takes it over, open, after a
// successful NMEA set-up.
class GpsTool {
public:
    // The list offers the listed ports 1 to this number at most.
    static constexpr int32_t kLastPort = 8;
    // The receiver port every NMEA set-up addresses.
    static constexpr int32_t kNmeaTarget = 1;

    GpsTool(SerialTransport &port, const Services &services, PortTable ports);

    SerialTransport &port() const { return m_port; }
    Nav5CommsRoutines &comms() { return m_comms; }

    // ListSerialPorts: "Serial Port n" for each of ports 1 to 8 that opens now
    // on the tool's own port, which is closed first so a port it holds is
    // not taken for an absent one, and for each path given with "--port".
    // When there is none the user is told "Cannot open any serial ports!"
    // and the list is empty: the tool then closes.
    QStringList ListSerialPorts();

    // SetAllOutputs (0 TK40, 1 KM60, 2 TK7, 3 KW60) on the port of the chosen
    // entry: the device's profile with its one message box, then the port
    // closed.
    void SetAllOutputs_Click(int32_t index, const QString &chosenEntry);
    // SetNmeaOuputBtn (0, 1, 3 or 4) on the port of the chosen entry: the
    // connection at 115200 baud, then for 0, 1 and 3 every message off on
    // receiver port 1 and the NMEA set-up. The NMEA window's target port when
    // the window is to open, the port left open for it; nothing when the
    // action stopped (element 4 always stops after the connection), the port
    // closed.
    std::optional<int32_t> SetNmeaOuputBtn_Click(int32_t index, const QString &chosenEntry);

    // Closes the tool's port when it is open.
    void closePort();

private:
    void selectPort(const QString &chosenEntry);

    SerialTransport &m_port;
    Prompts &m_prompts;
    Nav5CommsRoutines m_comms;
    SetupOutputs m_outputs;
};
