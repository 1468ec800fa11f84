#pragma once

#include "Simulator.h"
#include "comms/SerialLink.h"
#include "comms/QtSerialTransport.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/HostSystem.h"
#include "core/RunStore.h"
#include "core/ScriptedServices.h"
#include "support/RealTime.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <memory>

// The program's own link over QSerialPort to a simulated device on a
// pseudo-terminal, in real time, with a fresh context of the device's family
// whose port key names the simulator's slave. A window test passes the
// program's own event pump.
struct DevsimLink {
    explicit DevsimLink(devsim::Options options, Family family = Family::TK40, EventPump *pump = nullptr)
        : sim(std::move(options))
    {
        ensureCoreApplication();
        ctx = std::make_unique<AppContext>(
            Services{&prompts, &progress, &clock, &system, pump ? pump : &events, &help});
        const QString program = dir.file(QStringLiteral("programs/Analysis"));
        QDir().mkpath(program + QStringLiteral("/Configuration"));
        setProgramPaths(ctx->paths, program);
        ctx->flags.setFamily(family);
        ctx->flags.setVehicle(Vehicle::Car);
        setFamilyPaths(ctx->paths, ctx->flags);
        for (const QString &p : {ctx->paths.AnalysisCfgPath, ctx->paths.CarCfgPath, ctx->paths.GraphDefsPath,
                                 ctx->paths.UserVarsCfgPath})
            QFile(p).open(QIODevice::WriteOnly);
        ClearCurrentRun(*ctx, true);
        path = sim.start();
        SetConfigString(*ctx, ctx->paths.AnalysisCfgPath, QStringLiteral("CommPortName"), path);
        link = std::make_unique<SerialLink>(*ctx, port, [] { return PortTable(); });
    }

    QStringList notices() const { return prompts.texts(); }
    void setPacketCount(float n) { SetConfig(*ctx, ctx->paths.AnalysisCfgPath, QStringLiteral("PacketCount"), n); }
    float packetCount() const { return GetConfig(*ctx, ctx->paths.AnalysisCfgPath, QStringLiteral("PacketCount")); }
    // The records of run r in the store: its RawHeader, then its rows.
    QByteArray stored(int32_t r) const
    {
        const RunRecord &run = ctx->store.run(r);
        QByteArray b(reinterpret_cast<const char *>(run.RawHeader.data()), 8);
        for (int32_t i = run.RawStart; i <= run.RawEnd; ++i)
            b += QByteArray(reinterpret_cast<const char *>(ctx->store.RawData.record(i)), 8);
        return b;
    }

    TempDir dir;
    ScriptedPrompts prompts;
    RecordingProgress progress;
    HostClock clock;
    FakeSystem system;
    SleepingPump events;
    RecordingHelp help;
    std::unique_ptr<AppContext> ctx;
    devsim::Simulator sim;
    QString path;
    QtSerialTransport port;
    std::unique_ptr<SerialLink> link;
};

// A device run of n records (the first is the header row) whose bytes tell
// where they are.
inline devsim::Run deviceRun(int n, int seed = 0)
{
    devsim::Run run;
    for (int k = 0; k < n; ++k) {
        const int v = k + seed * 7919;
        const char r[8] = {char(v), char(v >> 8), char(v >> 16), char(seed), 0, char(0xFF), char(k % 251), char(0xA5)};
        run.records.append(r, 8);
    }
    return run;
}
