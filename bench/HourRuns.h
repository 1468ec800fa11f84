#pragma once

// The one-hour runs the processing benchmarks load and process: a run of
// the simulated car from tools/synthrun in a family's raw layout, and a
// program tree in which every channel the family's build offers is on and
// the run's vehicle options are in force. Each sample's context gets every
// hook the programs install (run files, processing, the track subsystem),
// so processing runs as Analysis and runtool run it: the decoder, every
// step of the pipeline, the GPS track map and the refresh that follows.
#include "BenchContext.h"
#include "BenchSupport.h"
#include "SynthRun.h"
#include "core/ConfigFiles.h"
#include "processing/ProcessDriver.h"
#include "runfiles/LoadDataOps.h"
#include "track/TrackHooks.h"

#include <QFile>
#include <functional>

namespace bench {

struct HourRun {
    Family family = Family::None;
    QString runFile; // the raw run
    QString tree;    // the program tree for BenchContext
};

// Writes the run of `minutes` (the simulator's seed 1: its circuit, driving
// and GPS rate) and the tree, in folder. configure, when given, sets more
// keys on the tree's context after every channel is on.
inline HourRun writeHourRun(const QString &folder, Family family, int minutes = 60,
                            const std::function<void(AppContext &)> &configure = {})
{
    synth::SynthRequest request;
    request.scenario.minutes = minutes;
    request.families = {family};
    request.outDir = folder + "/runs";
    request.writeTruth = false;
    const synth::SynthResult written = synth::writeRuns(request);
    if (!written.ok)
        fail(qPrintable(written.error));
    const QString base = request.outDir + "/" + synth::familyKey(family) + "_seed1";
    HourRun run{family, base + ".run", folder + "/tree"};
    BenchContext setup(run.tree, family);
    AppContext &ctx = *setup.ctx;
    if (QFile::exists(base + ".car")) {
        QFile::remove(ctx.paths.CarCfgPath);
        if (!QFile::copy(base + ".car", ctx.paths.CarCfgPath))
            fail("the car file");
    }
    setup.activateEveryChannel();
    if (configure)
        configure(ctx);
    return run;
}

// Every hook Analysis and runtool install below the windows.
inline void installProgramHooks(AppContext &ctx)
{
    installRunFileHooks(ctx);
    installProcessingHooks(ctx);
    installTrackHooks(ctx);
}

// Loads the run as File > Load Run Data does with the processing question
// answered No: the raw data in the store, the rows reserved.
inline void loadUnprocessed(AppContext &ctx, const HourRun &run)
{
    ClearCurrentRun(ctx, true);
    LoadDataFromFile(ctx, run.runFile); // the scripted answer is No
    if (ctx.store.NumRuns != 1)
        fail("the run did not load");
}

} // namespace bench
