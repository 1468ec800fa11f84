#include "core/AppContext.h"

AppContext::AppContext(Services services)
    : m_services(services), m_log(flags, paths.DebugLogPath)
{
}
