#include "core/AppContext.h"

#include "core/MainWindow.h"

AppContext::AppContext(Services services)
    : m_services(services), m_log(flags, paths.DebugLogPath)
{
    // The main window's menu lock, which file operations put on.
    hooks.DisableMainMenus = [](AppContext &ctx) { ::DisableMainMenus(ctx); };
    hooks.EnableMainMenus = [](AppContext &ctx) { ::EnableMainMenus(ctx); };
}
