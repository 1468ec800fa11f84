// Loading a one-hour raw run as File > Load Run Data does (the question
// answered No, so the run is loaded and its rows reserved but not
// processed): the first call in a fresh process on an empty store, with the
// processor's caches emptied first and the file in the page cache, beside
// reading the same file into fresh memory (BenchSupport.h). Both layouts,
// with runs of the simulated car (tools/synthrun) and the hooks the
// programs install: a record-layout TK40 run, whose rows are counted from
// its records, and stream-layout TK7 and KW60 runs, whose rows come from the
// real pre-scan of their packet streams (timed on its own as well).
//
//   load_run_bench [samples]
#include "HourRuns.h"

#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kWarmCalls = 5;

enum Figure { First, Limit, Warm, Loaded, Scan, kFigures };

void measure(Family family, const char *what, const QString &folder, int samples)
{
    const bench::HourRun hour = bench::writeHourRun(folder, family);
    auto load = [&](AppContext &ctx) {
        const auto t0 = bench::Clock::now();
        LoadDataFromFile(ctx, hour.runFile); // answered No: loaded, rows reserved, not processed
        return bench::since(t0);
    };
    const auto results = bench::measure<kFigures>(samples, Limit, size_t(128) << 20, [&](int) {
        BenchContext bench(hour.tree, family);
        AppContext &ctx = *bench.ctx;
        bench::installProgramHooks(ctx);
        std::array<double, kFigures> f{};
        // The pre-scan as the load calls it, timed where it is called.
        const auto preScan = ctx.hooks.streamLastSampleIndex;
        ctx.hooks.streamLastSampleIndex = [&](AppContext &c, int32_t r) {
            const auto t0 = bench::Clock::now();
            const int64_t last = preScan(c, r);
            if (f[Scan] == 0)
                f[Scan] = bench::since(t0);
            return last;
        };
        ClearCurrentRun(ctx, true);
        f[First] = load(ctx);
        f[Loaded] = ctx.store.NumRuns == 1 && ctx.store.run(1).Length >= 360000 ? 1 : 0;
        f[Warm] = bench::bestOf(kWarmCalls, [&](int) {
            ClearCurrentRun(ctx, true);
            return load(ctx);
        });
        return f;
    }, [&](const std::array<double, kFigures> &) { return bench::readIntoFreshMemory(hour.runFile.toStdString()); });
    for (const auto &r : results)
        if (r[Loaded] != 1)
            bench::fail("the run was not loaded with an hour of rows");

    std::printf("%s (%.1f MB):\n", what, double(bench::fileSize(hour.runFile.toStdString())) / 1e6);
    bench::printAgainstLimit(results, First, "first call: load with the rows reserved", Limit,
                             "limit: the file read into fresh memory", "at least 25 % of its speed");
    if (family != Family::TK40)
        bench::printTime("of which the pre-scan (first call)", bench::medianOf(results, Scan));
    bench::printTime("warm: best of later loads in the same process", bench::best(results, Warm));
}

} // namespace

int main(int argc, char **argv)
{
    const int samples = bench::samplesFromArgs(argc, argv, 7);
    QTemporaryDir dir;
    bench::printMachine(samples);
    measure(Family::TK40, "record layout, TK40, one hour", dir.filePath("tk40"), samples);
    measure(Family::TK7, "stream layout, TK7, one hour, with the pre-scan", dir.filePath("tk7"), samples);
    measure(Family::KW60, "stream layout, KW60, one hour, with the pre-scan", dir.filePath("kw60"), samples);
    return 0;
}
