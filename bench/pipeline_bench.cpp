// Processing a one-hour synthetic run: the family's decoder, the whole
// derived-channel pipeline with the GPS track map, and the refresh after
// it, with every channel of the build switched on and both channel filters
// set on each, as the first processing of a freshly loaded run: the first
// call in a fresh process, beside writing the run's sample matrix into
// fresh memory (BenchSupport.h). Then, warm, each step on its own over the
// same rows (from the first sample's process).
//
//   pipeline_bench [tk40|tk7|kw60|km60] [samples]     (default tk40, 7)
#include "HourRuns.h"
#include "core/Refresh.h"
#include "core/RunStore.h"
#include "processing/PipelineSteps.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

// Every available channel on, each with a moving average and a range and
// rate filter that lets plausible values through.
void everyChannelFiltered(AppContext &ctx)
{
    SetConfig(ctx, ctx.paths.CarCfgPath, "CarMass", 1150);
    const QString &cfg = ctx.paths.AnalysisCfgPath;
    for (int c = 1; c < ch::Count; ++c) {
        const VarTableEntry &e = ctx.vars.entry(c);
        if (!e.Available)
            continue;
        SetConfig(ctx, cfg, "TimeFilt_" + e.Name, 0.05f);
        SetConfig(ctx, cfg, "RateFilt_" + e.Name, 1e6f);
        SetConfig(ctx, cfg, "MinPos_" + e.Name, -1e6f);
        SetConfig(ctx, cfg, "MaxPos_" + e.Name, 1e6f);
    }
}

// Each step again on the processed run, warm.
void printSteps(AppContext &ctx)
{
    std::printf("  each step again, warm:\n");
    auto step = [&](const char *name, const std::function<void()> &body) {
        const auto t0 = bench::Clock::now();
        body();
        bench::printTime(name, bench::since(t0));
    };
    step("  decoder (rows wiped first)", [&] { DecodeRunOnly(ctx, 1); });
    step("  ProcessAccels", [&] { ProcessAccels(ctx, 1); });
    step("  SmartFilterVariables", [&] { SmartFilterVariables(ctx, 1); });
    step("  CalcSpeedGPS", [&] { CalcSpeedGPS(ctx, 1); });
    step("  TrackMapGps", [&] { TrackMapGps(ctx, 1); });
    step("  CalculateWheelSpeedMph", [&] { CalculateWheelSpeedMph(ctx, 1); });
    step("  CalcDistances", [&] { CalcDistances(ctx, 1); });
    step("  CalcPower", [&] { CalcPower(ctx, 1); });
    step("  CalcGearRatios", [&] { CalcGearRatios(ctx, 1); });
    step("  CalculateHeadingVariables", [&] { CalculateHeadingVariables(ctx, 1); });
    step("  CalculateUserChannels", [&] { CalculateUserChannels(ctx, 1); });
    step("  LinearFilterVariables", [&] { LinearFilterVariables(ctx, 1); });
    step("  CheckInternalDataStillValid", [&] { CheckInternalDataStillValid(ctx); });
}

enum Figure { First, Limit, Rows, Columns, kFigures };

} // namespace

int main(int argc, char **argv)
{
    const Family family = synth::familyFromKey(argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("tk40"));
    if (family == Family::None) {
        std::fprintf(stderr, "pipeline_bench: unknown family %s\n", argv[1]);
        return 2;
    }
    const int samples = argc > 2 ? bench::samplesFromArgs(2, argv + 1, 7) : 7;

    QTemporaryDir dir;
    const bench::HourRun hour = bench::writeHourRun(dir.path(), family, 60, everyChannelFiltered);
    const auto results = bench::measure<kFigures>(samples, Limit, size_t(256) << 20, [&](int sample) {
        BenchContext bench(hour.tree, family);
        AppContext &ctx = *bench.ctx;
        bench::installProgramHooks(ctx);
        bench::loadUnprocessed(ctx, hour);
        std::array<double, kFigures> f{};
        const auto t0 = bench::Clock::now();
        ConvertRawToRunData(ctx, 1);
        f[First] = bench::since(t0);
        f[Rows] = ctx.store.RunData.lastRow() + 1;
        f[Columns] = ctx.store.RunData.columns();
        if (sample == 0)
            printSteps(ctx);
        return f;
    }, bench::matrixWrite<kFigures>(Rows, Columns));

    const auto &any = results.front();
    std::printf("%s run, one hour, every channel on and filtered: %.0f rows x %.0f columns (%.0f MB of samples)\n",
                qPrintable(synth::familyKey(family)), any[Rows], any[Columns], any[Rows] * any[Columns] * 4 / 1e6);
    bench::printMachine(samples);
    bench::printAgainstLimit(results, First, "first call: decoder, pipeline, track map, refresh", Limit,
                             "limit: the sample matrix written into fresh memory", "at most 25x with every step");
    return 0;
}
