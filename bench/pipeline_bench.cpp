// Processing a one-hour synthetic run: the family's decoder and the whole
// derived-channel pipeline, with every channel of the build switched on and
// both channel filters set on each, as the first processing of a freshly
// loaded run (fresh store, fresh rows). Printed beside a copy of the run's
// sample matrix into fresh memory, the physical limit, measured in the same
// run; then each step on its own over the same rows, now warm.
//
//   pipeline_bench [tk40|tk7|kw60|km60]     (default tk40)
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/RunStore.h"
#include "BenchContext.h"
#include "SynthRun.h"
#include "processing/PipelineSteps.h"
#include "processing/ProcessDriver.h"
#include "runfiles/LoadDataOps.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using Steady = std::chrono::steady_clock;

double since(Steady::time_point t0) { return std::chrono::duration<double>(Steady::now() - t0).count(); }

// Every available channel on, each with a moving average and a range and
// rate filter that lets plausible values through.
void everyChannelFiltered(AppContext &ctx)
{
    SetAvailableVars(ctx);
    const QString &cfg = ctx.paths.AnalysisCfgPath;
    for (int c = 1; c < ch::Count; ++c) {
        const VarTableEntry &e = ctx.vars.entry(c);
        if (!e.Available)
            continue;
        SetConfig(ctx, cfg, e.Name, -1);
        SetConfig(ctx, cfg, "TimeFilt_" + e.Name, 0.05f);
        SetConfig(ctx, cfg, "RateFilt_" + e.Name, 1e6f);
        SetConfig(ctx, cfg, "MinPos_" + e.Name, -1e6f);
        SetConfig(ctx, cfg, "MaxPos_" + e.Name, 1e6f);
    }
    ClearCurrentRun(ctx, true);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Family family = synth::familyFromKey(argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("tk40"));
    if (family == Family::None) {
        std::fprintf(stderr, "pipeline_bench: unknown family %s\n", argv[1]);
        return 2;
    }

    QTemporaryDir dir;
    synth::SynthRequest request;
    request.scenario.minutes = 60;
    request.families = {family};
    request.outDir = dir.filePath("runs");
    request.writeTruth = false;
    const synth::SynthResult written = synth::writeRuns(request);
    if (!written.ok) {
        std::fprintf(stderr, "pipeline_bench: %s\n", qPrintable(written.error));
        return 1;
    }
    const QString base = request.outDir + "/" + synth::familyKey(family) + "_seed1";

    // Each try on a context, store and memory of its own; the best of them
    // is the figure, on a machine that other work may share.
    constexpr int kTries = 3;
    double first = 1e9, copy = 1e9, warmCopy = 1e9;
    std::unique_ptr<BenchContext> bench;
    int32_t rows = 0, columns = 0;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        bench.reset(); // the previous try's store goes first
        bench = std::make_unique<BenchContext>(dir.filePath(QStringLiteral("tree%1").arg(attempt)), family);
        AppContext &ctx = *bench->ctx;
        if (QFile::exists(base + ".car")) {
            QFile::remove(ctx.paths.CarCfgPath);
            QFile::copy(base + ".car", ctx.paths.CarCfgPath);
        }
        SetConfig(ctx, ctx.paths.CarCfgPath, "CarMass", 1150);
        everyChannelFiltered(ctx);
        installRunFileHooks(ctx);
        installProcessingHooks(ctx);
        LoadDataFromFile(ctx, base + ".run"); // the scripted answer: load without processing
        if (ctx.store.NumRuns != 1) {
            std::fprintf(stderr, "pipeline_bench: the run did not load\n");
            return 1;
        }

        const auto t0 = Steady::now();
        ConvertRawToRunData(ctx, 1);
        first = std::min(first, since(t0));

        rows = ctx.store.run(1).Length;
        columns = ctx.store.RunData.columns();
        const size_t bytes = size_t(rows) * size_t(columns) * sizeof(float);
        std::unique_ptr<char[]> source(new char[bytes]);
        std::memset(source.get(), 1, bytes);
        const auto c0 = Steady::now();
        std::unique_ptr<char[]> target(new char[bytes]); // fresh memory, as the run's rows were
        std::memcpy(target.get(), source.get(), bytes);
        copy = std::min(copy, since(c0));
        const auto w0 = Steady::now();
        std::memcpy(target.get(), source.get(), bytes);
        warmCopy = std::min(warmCopy, since(w0));
    }
    AppContext &ctx = *bench->ctx;

    std::printf("%s run: %d rows x %d columns (%.0f MB of samples), best of %d\n",
                qPrintable(synth::familyKey(family)), rows, columns, double(rows) * columns * 4 / 1e6, kTries);
    std::printf("  decoder and pipeline, first call:    %8.3f s  (goal 0.5 s)\n", first);
    std::printf("  copy of the samples to fresh memory: %8.3f s  (physical limit)\n", copy);
    std::printf("  ratio:                               %8.1f\n", first / copy);
    std::printf("  the same copy again, warm:           %8.3f s\n", warmCopy);

    std::printf("  each step again, warm:\n");
    auto step = [&](const char *name, const std::function<void()> &body) {
        const auto s0 = Steady::now();
        body();
        std::printf("    %-32s %8.4f s\n", name, since(s0));
    };
    step("decoder (rows wiped first)", [&] { DecodeRunOnly(ctx, 1); });
    step("ProcessAccels", [&] { ProcessAccels(ctx, 1); });
    step("SmartFilterVariables", [&] { SmartFilterVariables(ctx, 1); });
    step("CalcSpeedGPS", [&] { CalcSpeedGPS(ctx, 1); });
    step("CalculateWheelSpeedMph", [&] { CalculateWheelSpeedMph(ctx, 1); });
    step("CalcDistances", [&] { CalcDistances(ctx, 1); });
    step("CalcPower", [&] { CalcPower(ctx, 1); });
    step("CalcGearRatios", [&] { CalcGearRatios(ctx, 1); });
    step("CalculateHeadingVariables", [&] { CalculateHeadingVariables(ctx, 1); });
    step("LinearFilterVariables", [&] { LinearFilterVariables(ctx, 1); });
    return 0;
}
