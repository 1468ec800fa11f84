#include "monitors/ui/Km60LiveMonitorProgram.h"

namespace monitors {

Km60LiveMonitorProgram::Km60LiveMonitorProgram(const Services &services, PortTable ports)
    : m_services(services), m_ports(std::move(ports))
{
}

void Km60LiveMonitorProgram::start() { showPicker(); }

void Km60LiveMonitorProgram::showPicker()
{
    m_picker = new CommSetup(*m_services.prompts, m_ports, m_trialPort, pickerRules(),
                             [this](int32_t number, const QString &path) { openMonitor(number, path); });
    m_picker->Form_Load(false);
}

void Km60LiveMonitorProgram::openMonitor(int32_t, const QString &path)
{
    // The picker that called stays on the screen while the meter is woken
    // and closes when this returns; a failed connection shows a new one
    // first, so the program never stands without a window.
    m_display = new Km60MonitorDisplay(m_services);
    if (m_display->Form_Load(path) < 1)
        showPicker();
}

} // namespace monitors
