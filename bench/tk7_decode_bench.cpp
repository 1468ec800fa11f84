// Scanning, decoding and processing a one-hour stream (TK7, and the KW60
// measured the same way; from tools/synthrun) on a fresh store: the first
// call in a fresh process, as a user's load meets it, beside writing the
// run's sample matrix into fresh memory (BenchSupport.h).
//
// The time covers the row count of the load (the pre-scan) and
// ConvertRawToRunData: the scan for the run's Notes, the decoder, the wheel
// speed formula, every step of the pipeline, the GPS track map and the
// refresh after it, with every channel of the build switched on and the
// run's vehicle options in force.
//
//   tk7_decode_bench [samples]
#include "HourRuns.h"
#include "runfiles/RunFileFormat.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

enum Figure { Total, Limit, Scan, Rows, Columns, Length, kFigures };

void measure(Family family, const QString &folder, int samples)
{
    const bench::HourRun hour = bench::writeHourRun(folder, family);
    QFile file(hour.runFile);
    if (!file.open(QIODevice::ReadOnly))
        bench::fail("reading the run");
    const QByteArray stream = runfile::readStreamRun(file.readAll()).stream;

    const auto results = bench::measure<kFigures>(samples, Limit, size_t(256) << 20, [&](int sample) {
        BenchContext bench(hour.tree, family);
        AppContext &ctx = *bench.ctx;
        bench::installProgramHooks(ctx);
        RunStore &s = ctx.store;
        RunRecord &run = bench.firstRun();
        // The stream and a 0 byte after it.
        if (!bench.placeRaw(run, stream.constData(), size_t(stream.size()), int32_t(stream.size())))
            bench::fail("raw data");

        std::array<double, kFigures> f{};
        const auto t0 = bench::Clock::now();
        if (!AllocateRunArray(ctx, 1))
            bench::fail("rows");
        f[Scan] = bench::since(t0);
        ConvertRawToRunData(ctx, 1);
        f[Total] = bench::since(t0);
        f[Rows] = s.RunData.lastRow() + 1;
        f[Columns] = s.RunData.columns();
        f[Length] = run.Length;
        if (sample == 0)
            bench::printNotes(run);
        return f;
    }, bench::matrixWrite<kFigures>(Rows, Columns));

    const auto &any = results.front();
    std::printf("%s run, one hour, every channel on: %lld stream bytes, %.0f rows x %.0f columns (%.0f MB of "
                "samples)\n",
                qPrintable(synth::familyKey(family).toUpper()), (long long)stream.size(), any[Length], any[Columns],
                any[Rows] * any[Columns] * 4 / 1e6);
    bench::printTime("of which the row count (pre-scan)", bench::medianOf(results, Scan));
    bench::printAgainstLimit(results, Total, "first call: pre-scan, decoder, pipeline, map, refresh",
                             Limit, "limit: the sample matrix written into fresh memory", "at most 25x");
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
    measure(Family::TK7, dir.filePath("tk7"), samples);
    measure(Family::KW60, dir.filePath("kw60"), samples);
    return 0;
}
