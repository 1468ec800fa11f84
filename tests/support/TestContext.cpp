#include "support/TestContext.h"

#include <QDir>
#include <QFile>

TestContext::TestContext(Family family, Vehicle vehicle, bool createConfig)
{
    m_ctx = std::make_unique<AppContext>(m_services.services());
    QDir().mkpath(programFolder() + QStringLiteral("/Configuration"));
    setProgramPaths(m_ctx->paths, programFolder());
    m_ctx->flags.setFamily(family);
    m_ctx->flags.setVehicle(vehicle);
    setFamilyPaths(m_ctx->paths, m_ctx->flags);
    if (createConfig) {
        for (const QString &p : {m_ctx->paths.AnalysisCfgPath, m_ctx->paths.CarCfgPath,
                                 m_ctx->paths.GraphDefsPath, m_ctx->paths.UserVarsCfgPath}) {
            QFile f(p);
            f.open(QIODevice::WriteOnly);
        }
    }
}
