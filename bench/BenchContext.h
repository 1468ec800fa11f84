#pragma once

// The application context a benchmark runs on: scripted services that report
// plenty of memory, a program tree in the given folder with configuration
// files (empty when new; kept when they exist, so a parent process can set
// them up once for the children that measure), and the build's family (car).
#include "core/AppContext.h"
#include "core/ChannelTable.h"
#include "core/ConfigFiles.h"
#include "core/RunStore.h"
#include "core/ScriptedServices.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstring>
#include <memory>

struct BenchContext {
    ScriptedServices services;
    std::unique_ptr<AppContext> ctx;

    BenchContext(const QString &folder, Family family)
    {
        services.system.mem = {64LL << 30, 64LL << 30, 128LL << 30, 128LL << 30};
        ctx = std::make_unique<AppContext>(services.services());
        QDir().mkpath(folder + "/Configuration");
        setProgramPaths(ctx->paths, folder);
        ctx->flags.setFamily(family);
        ctx->flags.setVehicle(Vehicle::Car);
        setFamilyPaths(ctx->paths, ctx->flags);
        for (const QString &p : {ctx->paths.AnalysisCfgPath, ctx->paths.CarCfgPath, ctx->paths.UserVarsCfgPath}) {
            QFile f(p);
            f.open(QIODevice::WriteOnly | QIODevice::Append);
        }
    }

    // The store cleared, with NumRuns 1: run 1 to be filled.
    RunRecord &firstRun()
    {
        ClearCurrentRun(*ctx, true);
        ctx->store.NumRuns = 1;
        return ctx->store.run(1);
    }

    // Run 1's raw bytes as a loader leaves them, from record or byte 0 to
    // rawEnd; false when the store cannot hold them.
    bool placeRaw(RunRecord &run, const void *bytes, size_t n, int32_t rawEnd)
    {
        run.RawStart = 0;
        run.RawEnd = rawEnd;
        if (!PreserveRawData(*ctx, rawEnd))
            return false;
        std::memcpy(ctx->store.RawData.data(), bytes, n);
        return true;
    }

    // Switches on every channel the build offers, in its configuration file.
    void activateEveryChannel()
    {
        SetAvailableVars(*ctx);
        for (int i = 1; i < ch::NoData; ++i) {
            const VarTableEntry &e = ctx->vars.entry(i);
            if (e.Available && !e.Name.isEmpty())
                SetConfig(*ctx, ctx->paths.AnalysisCfgPath, e.Name, -1);
        }
        SetAvailableVars(*ctx);
    }
};

namespace bench {
// The run's Notes, as a check that the run decoded as it should.
inline void printNotes(const RunRecord &run) { std::printf("  notes of the run: %s\n", run.Notes.toLatin1().constData()); }
} // namespace bench
