#include "gpsconfig/GpsTool.h"

#include "common/Numeric.h"
#include "common/SupportFunctions.h"
#include "comms/SerialTransport.h"
#include "comms/SmallProgramPorts.h"
#include "core/Services.h"

GpsTool::GpsTool(SerialTransport &port, const Services &services, PortTable ports)
    : m_port(port), m_prompts(*services.prompts), m_comms(port, services), m_outputs(m_comms, *services.prompts)
{
    m_comms.ports = std::move(ports);
}

QStringList GpsTool::ListSerialPorts()
{
    closePort();
    QStringList entries;
    for (const PortEntry &e : offeredPorts(m_comms.ports, m_port, kLastPort))
        entries << serialPortText(e.number);
    if (entries.isEmpty())
        m_prompts.message(QStringLiteral("Cannot open any serial ports!"));
    return entries;
}

void GpsTool::selectPort(const QString &chosenEntry)
{
    m_comms.SelectedPort = int32_t(kv::Fix(kv::TextToSingle(chosenEntry)));
}

void GpsTool::closePort() { m_comms.ClosePort(); }

void GpsTool::SetAllOutputs_Click(int32_t index, const QString &chosenEntry)
{
    if (index < 0 || index > 3)
        return;
    selectPort(chosenEntry);
    m_outputs.Configure(Nav5Device(index));
    closePort();
}

std::optional<int32_t> GpsTool::SetNmeaOuputBtn_Click(int32_t index, const QString &chosenEntry)
{
    if (index != 0 && index != 1 && index != 3 && index != 4)
        return std::nullopt;
    selectPort(chosenEntry);
    // "KW60 external port" connects and goes no further: which NMEA set-up
    // it should run is not settled.
    const bool ready = m_comms.ConnectAtBaud(115200) && index != 4 && m_comms.ClearAllMessages(kNmeaTarget) &&
                       m_outputs.ConfigureNmeaOutput(kNmeaTarget);
    if (ready)
        return kNmeaTarget;
    // Only the NMEA window reads the port; left open without it, the
    // receiver's output would pile up unread for as long as the tool runs.
    closePort();
    return std::nullopt;
}
