// Loading a one-hour raw run as File > Load Run Data does (the question
// answered No, so the run is loaded and its rows reserved but not
// processed): the first call in a fresh process on an empty store, with the
// processor's caches emptied first and the file in the page cache, beside
// reading the same file into fresh memory (BenchSupport.h). Both layouts: a
// record-layout TK40 run and a stream-layout TK7 run.
//
//   load_run_bench [samples]
#include "BenchContext.h"
#include "BenchSupport.h"
#include "core/RunStore.h"
#include "runfiles/LoadDataOps.h"
#include "runfiles/RunFileFormat.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {

constexpr int32_t kRows = 360'000;         // one hour at 100 rows per second
constexpr int64_t kStreamBytesPerRow = 24; // a packet stream of that many bytes a row
constexpr int kWarmCalls = 5;

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        bench::fail("writing the run file");
    return path;
}

enum Figure { First, Limit, Warm, Loaded, kFigures };

void measure(Family family, const char *what, const QString &folder, const QByteArray &file, int samples)
{
    { BenchContext(folder, family); }
    const QString path = writeFile(folder + "/hour.run", file);
    auto load = [&](AppContext &ctx) {
        const auto t0 = bench::Clock::now();
        LoadDataFromFile(ctx, path); // answered No: loaded, rows reserved, not processed
        return bench::since(t0);
    };
    const auto results = bench::measure<kFigures>(samples, Limit, size_t(128) << 20, [&](int sample) {
        BenchContext bench(folder, family);
        AppContext &ctx = *bench.ctx;
        ctx.hooks.streamLastSampleIndex = [](AppContext &, int32_t) -> int64_t { return kRows - 1; };
        ClearCurrentRun(ctx, true);
        std::array<double, kFigures> f{};
        f[First] = load(ctx);
        f[Loaded] = ctx.store.NumRuns == 1 && ctx.store.run(1).Length > 0 ? 1 : 0;
        f[Warm] = bench::bestOf(kWarmCalls, [&](int) {
            ClearCurrentRun(ctx, true);
            return load(ctx);
        });
        return f;
    }, [&](const std::array<double, kFigures> &) { return bench::readIntoFreshMemory(path.toStdString()); });
    for (const auto &r : results)
        if (r[Loaded] != 1)
            bench::fail("the run was not loaded");

    std::printf("%s (%.1f MB):\n", what, double(file.size()) / 1e6);
    bench::printAgainstLimit(results, First, "first call: load with the rows reserved", Limit,
                             "limit: the file read into fresh memory", "at least 25 % of its speed");
    bench::printTime("warm: best of later loads in the same process", bench::best(results, Warm));
}

} // namespace

int main(int argc, char **argv)
{
    const int samples = bench::samplesFromArgs(argc, argv, 7);
    QTemporaryDir dir;
    bench::printMachine(samples);
    std::vector<uint8_t> records(size_t(kRows) * 8);
    for (size_t i = 0; i < records.size(); ++i)
        records[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
    measure(Family::TK40, "record layout, one hour", dir.path() + "/tk40",
            runfile::encodeRecordRun(runfile::TK40Raw, {}, records.data(), kRows), samples);

    QByteArray stream(static_cast<qsizetype>(kRows * kStreamBytesPerRow), Qt::Uninitialized);
    for (qsizetype i = 0; i < stream.size(); ++i)
        stream[i] = static_cast<char>(i * 13);
    measure(Family::TK7, "stream layout, one hour", dir.path() + "/tk7",
            runfile::encodeStreamRun(runfile::TK7Raw, stream), samples);
    return 0;
}
