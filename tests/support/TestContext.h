#pragma once

#include "core/AppContext.h"
#include "core/ScriptedServices.h"
#include "support/TempDir.h"

#include <memory>

// A fresh application context over scripted services and a temporary program
// tree: <root>/programs/Analysis with its Configuration folder.
class TestContext {
public:
    // family and vehicle of the build; the files of the family's
    // Configuration folder are created empty unless createConfig is false.
    explicit TestContext(Family family = Family::TK40, Vehicle vehicle = Vehicle::Car, bool createConfig = true);
    // The same with other prompts in place of the scripted ones (the real
    // message boxes, for a window test that presses their buttons).
    explicit TestContext(Prompts &prompts, Family family = Family::TK40);

    AppContext &ctx() { return *m_ctx; }
    ScriptedServices &services() { return m_services; }
    ScriptedPrompts &prompts() { return m_services.prompts; }
    QString root() const { return m_dir.path(); }
    QString programFolder() const { return m_dir.file(QStringLiteral("programs/Analysis")); }
    // Writes a file relative to the tree root.
    QString write(const QString &relative, const QByteArray &bytes) const { return m_dir.write(relative, bytes); }

    void setDebug(bool on) { m_ctx->flags.DebugMode = on; }
    void setInterp(bool on) { m_ctx->flags.InterpMode = m_ctx->flags.InterpErrorMode = on; }
    QByteArray debugLog() const { return TempDir::read(m_ctx->paths.DebugLogPath); }

private:
    TestContext(Prompts *prompts, Family family, Vehicle vehicle, bool createConfig);

    TempDir m_dir;
    ScriptedServices m_services;
    std::unique_ptr<AppContext> m_ctx;
};
