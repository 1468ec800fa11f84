// Processing a one-hour run of a record-layout family (TK40, and the KM60
// measured the same way) with every channel of the build switched on, as
// the first processing of a run just loaded: the decoder, every step of the
// pipeline, the GPS track map and the refresh after it, the first call in a
// fresh process, beside writing the run's sample matrix into fresh memory
// (BenchSupport.h).
//
//   tk40_decode_bench [samples]
#include "HourRuns.h"

#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kWarmCalls = 3;

enum Figure { First, Limit, Warm, Rows, Columns, Length, kFigures };

void measure(Family family, const QString &folder, int samples)
{
    const bench::HourRun hour = bench::writeHourRun(folder, family);
    const auto results = bench::measure<kFigures>(samples, Limit, size_t(256) << 20, [&](int sample) {
        BenchContext bench(hour.tree, family);
        AppContext &ctx = *bench.ctx;
        bench::installProgramHooks(ctx);
        bench::loadUnprocessed(ctx, hour);
        std::array<double, kFigures> f{};
        const auto t0 = bench::Clock::now();
        ConvertRawToRunData(ctx, 1);
        f[First] = bench::since(t0);
        f[Warm] = bench::bestOf(kWarmCalls, [&](int) {
            const auto w0 = bench::Clock::now();
            ConvertRawToRunData(ctx, 1);
            return bench::since(w0);
        });
        f[Rows] = ctx.store.RunData.lastRow() + 1;
        f[Columns] = ctx.store.RunData.columns();
        f[Length] = ctx.store.run(1).Length;
        if (sample == 0)
            bench::printNotes(ctx.store.run(1));
        return f;
    }, bench::matrixWrite<kFigures>(Rows, Columns));

    const auto &any = results.front();
    std::printf("%s run, one hour, every channel on: %.0f rows x %.0f columns (%.0f MB of samples)\n",
                qPrintable(synth::familyKey(family).toUpper()), any[Length], any[Columns],
                any[Rows] * any[Columns] * sizeof(float) / 1e6);
    bench::printAgainstLimit(results, First, "first call: decoder, pipeline, track map, refresh", Limit,
                             "limit: the sample matrix written into fresh memory", "at most 25x");
    bench::printTime("warm: best of later calls on the same store", bench::best(results, Warm));
    for (const auto &r : results)
        if (r[Length] < 360000)
            bench::fail("the run has fewer rows than an hour");
}

} // namespace

int main(int argc, char **argv)
{
    const int samples = bench::samplesFromArgs(argc, argv, 7);
    QTemporaryDir dir;
    bench::printMachine(samples);
    measure(Family::TK40, dir.filePath("tk40"), samples);
    measure(Family::KM60, dir.filePath("km60"), samples);
    return 0;
}
