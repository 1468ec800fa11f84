// Scanning, decoding and processing a one-hour TK7 stream (100 samples a
// second, GPS at 10 Hz, from tools/synthrun) on a fresh store: the first
// call in a fresh process, as a user's load meets it, beside writing the
// run's sample matrix into fresh memory (BenchSupport.h).
//
// The time covers the row count of the load (the pre-scan) and
// ConvertRawToRunData: the scan for the run's Notes, the decoder, the wheel
// speed formula and the derived-channel pipeline, with every channel of the
// build switched on and the run's vehicle options in force.
//
//   tk7_decode_bench [samples]
#include "core/AppContext.h"
#include "core/ChannelTable.h"
#include "core/ConfigFiles.h"
#include "core/RunStore.h"
#include "BenchContext.h"
#include "BenchSupport.h"
#include "processing/ProcessDriver.h"
#include "runfiles/RunFileFormat.h"
#include "SynthRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

enum Figure { Total, Limit, Scan, Rows, Columns, Length, kFigures };

} // namespace

int main(int argc, char **argv)
{
    const int samples = bench::samplesFromArgs(argc, argv, 7);
    QTemporaryDir dir;
    synth::SynthRequest request;
    request.scenario.minutes = 60;
    request.scenario.gpsHz = 10;
    request.families = {Family::TK7};
    request.outDir = dir.path();
    request.name = QStringLiteral("hour");
    request.writeTruth = false;
    if (!synth::writeRuns(request).ok)
        bench::fail("writing the run");
    QFile file(dir.filePath("hour.run"));
    if (!file.open(QIODevice::ReadOnly))
        bench::fail("reading the run");
    const QByteArray stream = runfile::readStreamRun(file.readAll()).stream;

    const QString tree = dir.path() + "/tree";
    {
        BenchContext setup(tree, Family::TK7);
        setup.activateEveryChannel();
        QFile::remove(setup.ctx->paths.CarCfgPath);
        if (!QFile::copy(dir.filePath("hour.car"), setup.ctx->paths.CarCfgPath))
            bench::fail("the car file");
    }

    const auto results = bench::measure<kFigures>(samples, Limit, size_t(256) << 20, [&](int sample) {
        BenchContext bench(tree, Family::TK7);
        AppContext &ctx = *bench.ctx;
        installProcessingHooks(ctx);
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
    std::printf("TK7 run, one hour, every channel on: %lld stream bytes, %.0f rows x %.0f columns (%.0f MB of "
                "samples)\n",
                (long long)stream.size(), any[Length], any[Columns], any[Rows] * any[Columns] * 4 / 1e6);
    bench::printMachine(samples);
    bench::printTime("of which the row count (pre-scan)", bench::medianOf(results, Scan));
    bench::printAgainstLimit(results, Total, "first call: row count, scan, decode and pipeline", Limit,
                             "limit: the sample matrix written into fresh memory", "at most 25x with every step");
    for (const auto &r : results)
        if (r[Length] < 360000)
            bench::fail("the run has fewer rows than an hour");
    return 0;
}
