/*
 * Builds an AppContext over the scripted services, swapping in the given prompts when there are
 * any. It then lays out the temporary program folder and sets the program paths. Next come the
 * family and vehicle flags, and only after them the family paths, which are set from those flags.
 * Last, it creates the configuration files empty.
 */
#include "support/TestContext.h"

#include <QDir>
#include <QFile>

TestContext::TestContext(Family family, Vehicle vehicle, bool createConfig) : TestContext(nullptr, family, vehicle, createConfig) {}

TestContext::TestContext(Prompts &prompts, Family family) : TestContext(&prompts, family, Vehicle::Car, true) {}

TestContext::TestContext(Prompts *prompts, Family family, Vehicle vehicle, bool createConfig)
{
    Services services = m_services.services();
    if (prompts)
        services.prompts = prompts;
    m_ctx = std::make_unique<AppContext>(services);
    QDir().mkpath(programFolder() + QStringLiteral("/Configuration"));
    setProgramPaths(m_ctx->paths, programFolder());
    m_ctx->flags.setFamily(family);
    m_ctx->flags.setVehicle(vehicle);
    setFamilyPaths(m_ctx->paths, m_ctx->flags);
    if (createConfig) {
        for (const QString &p : {m_ctx->paths.AnalysisCfgPath, m_ctx->paths.CarCfgPath,
                                 m_ctx->paths.GraphDefsPath, m_ctx->paths.UserVarsCfgPath}) {
            QFile f(p);
            // Opening for writing is enough to create each file empty.
            f.open(QIODevice::WriteOnly);
        }
    }
}
