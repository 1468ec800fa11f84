#include "monitors/ui/Tk7LiveMonitorProgram.h"

namespace monitors {

Tk7LiveMonitorProgram::Tk7LiveMonitorProgram(const Services &services, PortTable ports)
    : m_services(services), m_ports(std::move(ports))
{
}

void Tk7LiveMonitorProgram::start()
{
    m_picker = new CommSetup(*m_services.prompts, m_ports, m_trialPort, pickerRules(),
                             [this](int32_t number, const QString &path) { openMonitor(number, path); });
    // The trial port is closed again before the monitor opens its own.
    m_picker->Form_Load(false);
}

void Tk7LiveMonitorProgram::openMonitor(int32_t, const QString &path)
{
    m_display = new Tk7MonitorDisplay(m_services);
    m_display->Form_Load(path);
}

} // namespace monitors
