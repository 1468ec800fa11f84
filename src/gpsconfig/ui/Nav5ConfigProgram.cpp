#include "gpsconfig/ui/Nav5ConfigProgram.h"

namespace gpsconfig {

Nav5ConfigProgram::Nav5ConfigProgram(const Services &services, PortTable ports)
    : m_services(services), m_tool(m_serialPort, services, std::move(ports))
{
}

Nav5ConfigProgram::~Nav5ConfigProgram()
{
    m_tool.comms().setStatusSink(nullptr);
    delete m_nmeaSetup;
    delete m_commSetup;
    m_tool.closePort();
}

bool Nav5ConfigProgram::start() { return loadCommSetup(); }

bool Nav5ConfigProgram::loadCommSetup()
{
    m_commSetup = new CommSetup(m_tool, [this](int32_t target) { openNmeaSetup(target); });
    CommSetup *window = m_commSetup;
    // The status texts show only while the main window is loaded.
    m_tool.comms().setStatusSink(window);
    StatusSink *sink = window;
    connect(window, &QObject::destroyed, this, [this, sink] {
        if (m_tool.comms().statusSink() == sink)
            m_tool.comms().setStatusSink(nullptr);
    });
    return window->Form_Load();
}

void Nav5ConfigProgram::openNmeaSetup(int32_t nmeaTarget)
{
    m_nmeaSetup = new SetupScreenfrm(m_tool.comms(), *m_services.prompts, *m_services.events,
                                     [this] { nmeaSetupClosed(); });
    m_nmeaSetup->setNmeaTarget(nmeaTarget);
    m_nmeaSetup->Form_Load();
    m_nmeaSetup->show();
    if (m_commSetup) {
        m_tool.comms().setStatusSink(nullptr);
        m_commSetup->Unload();
    }
}

void Nav5ConfigProgram::nmeaSetupClosed()
{
    // The main window comes back first (listing the ports afresh, which
    // closes the tool's port), so the program never stands without one.
    if (!m_commSetup)
        loadCommSetup();
    m_tool.closePort();
}

} // namespace gpsconfig
