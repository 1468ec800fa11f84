/*
 * Runs TK40monitor's start-up in order: the banner, a blocking wait, the port picker, and then, on
 * Connect, a new monitor window on the chosen path.
 */
#include "monitors/ui/Tk40MonitorProgram.h"

#include "monitors/MonitorSupport.h"
#include "monitors/ui/MonitorBanner.h"
#include "monitors/ui/MonitorDisplay.h"
#include "monitors/ui/PortPickerWindow.h"

namespace monitors {

Tk40MonitorProgram::Tk40MonitorProgram(const Services &services, const QString &programFolder, PortTable ports)
    : m_services(services), m_helpFile(monitorHelpFile(programFolder)), m_ports(std::move(ports))
{
}

void Tk40MonitorProgram::start(double bannerSeconds)
{
    auto *banner = new frmStartBanner;
    banner->setAttribute(Qt::WA_DeleteOnClose);
    showPainted(banner, m_services);
    WaitSeconds(m_services, bannerSeconds, false);

    m_picker = new CommSetup(*m_services.prompts, m_ports, m_trialPort, PickerRules{},
                             [this](int32_t number, const QString &path) { openMonitor(number, path); });
    // The picker shows before the banner goes, so the program never stands
    // without a window.
    m_picker->show();
    // The banner deletes itself on close, and the picker keeps a window on screen.
    banner->close();
    m_picker->Form_Load();
}

void Tk40MonitorProgram::openMonitor(int32_t, const QString &path)
{
    // The port number is ignored and only the path reaches the window; if Form_Load fails, the
    // window closes itself and m_display clears.
    m_display = new MonitorDisplay(m_services, m_helpFile);
    m_display->Form_Load(path);
}

} // namespace monitors
