// Saving and loading an analysis file of ten 30-minute runs with every
// channel on, each the first call in a fresh process: the save beside the
// kernel's copy of the same file followed by fsync (the save syncs too), the
// load beside the kernel's copy of the file (BenchSupport.h). The load also
// reports its peak memory: the growth of the process's resident memory
// during the load, against the bytes of the file.
//
//   analysis_file_bench [samples]
#include "BenchContext.h"
#include "BenchSupport.h"
#include "core/ChannelTable.h"
#include "core/RunStore.h"
#include "runfiles/AnalysisFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

constexpr int32_t kRuns = 10;
constexpr int32_t kRowsPerRun = 180000; // 30 minutes at 100 rows per second
constexpr size_t kWarmBytes = size_t(640) << 20;

// A TK40 program with a cleared store.
std::unique_ptr<BenchContext> makeContext(const QString &folder)
{
    auto bench = std::make_unique<BenchContext>(folder, Family::TK40);
    ClearCurrentRun(*bench->ctx, true);
    return bench;
}

// Ten runs back to back, one raw record per row, every sample set.
void fillStore(AppContext &ctx)
{
    ChannelTable &t = ctx.vars;
    for (int i = 1; i < ch::NoData; ++i)
        t.entry(i).Active = t.entry(i).Available;
    t.assignColumns();
    RunStore &s = ctx.store;
    for (int32_t r = 1; r <= kRuns; ++r) {
        RunRecord &run = s.run(r);
        run.Name = QStringLiteral("Run %1").arg(r);
        run.RunStart = (r - 1) * kRowsPerRun + 1;
        run.RunEnd = r * kRowsPerRun;
        run.Length = kRowsPerRun;
        run.RawStart = (r - 1) * kRowsPerRun;
        run.RawEnd = r * kRowsPerRun - 1;
    }
    s.NumRuns = kRuns;
    if (!PreserveRawData(ctx, kRuns * kRowsPerRun - 1) || !PreserveRunData(ctx, kRuns * kRowsPerRun))
        bench::fail("filling the store");
    for (int64_t i = 0; i < s.RawData.byteCount(); ++i)
        s.RawData.data()[i] = uint8_t(i * 31 + (i >> 9));
    for (int32_t c = 0; c < s.RunData.columns(); ++c) {
        float *col = s.RunData.column(c);
        for (int32_t i = 1; i <= s.RunData.lastRow(); ++i)
            col[i] = float(c) + float(i) * 0.01f;
    }
}

// A figure of /proc/self/status in bytes ("VmRSS", "VmHWM").
double statusBytes(const char *key)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    char line[256];
    double kb = 0;
    while (f && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, std::strlen(key)) == 0)
            kb = std::atof(line + std::strlen(key) + 1);
    if (f)
        std::fclose(f);
    return kb * 1024;
}

// Starts the peak of resident memory afresh from what is resident now.
void resetPeak()
{
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

enum Figure { First, Limit, Bytes, Peak, Runs, kFigures };

// Saves and loads in the given folder.
void measureIn(const QString &folder, const char *where, int samples)
{
    { BenchContext(folder, Family::TK40); }
    const QString file = folder + "/saved.run";
    const std::string copy = (folder + "/copy.run").toStdString();

    const auto saves = bench::measure<kFigures>(samples, Limit, kWarmBytes, [&](int) {
        auto bench = makeContext(folder);
        fillStore(*bench->ctx);
        std::array<double, kFigures> f{};
        const auto t0 = bench::Clock::now();
        if (!SaveAllDataToFile(*bench->ctx, file))
            bench::fail("save");
        f[First] = bench::since(t0);
        f[Bytes] = double(bench::fileSize(file.toStdString()));
        return f;
    }, [&](const std::array<double, kFigures> &) { return bench::kernelCopy(file.toStdString(), copy, true); });

    const auto loads = bench::measure<kFigures>(samples, Limit, kWarmBytes, [&](int) {
        auto bench = makeContext(folder);
        std::array<double, kFigures> f{};
        resetPeak();
        const double before = statusBytes("VmRSS:");
        const auto t0 = bench::Clock::now();
        const bool ok = LoadProcessedDataFromFile(*bench->ctx, file);
        f[First] = bench::since(t0);
        f[Peak] = statusBytes("VmHWM:") - before;
        f[Bytes] = double(bench::fileSize(file.toStdString()));
        f[Runs] = ok ? bench->ctx->store.NumRuns : -1;
        return f;
    }, [&](const std::array<double, kFigures> &) { return bench::kernelCopy(file.toStdString(), copy, false); });
    for (const auto &l : loads)
        if (l[Runs] != kRuns)
            bench::fail("load");
    unlink(file.toStdString().c_str());
    unlink(copy.c_str());

    std::printf("%s (%s):\n", where, folder.toLocal8Bit().constData());
    bench::printAgainstLimit(saves, First, "first call: save (its final sync included)", Limit,
                             "limit: the kernel's copy of the file, then fsync", "at least 50 % of its speed");
    bench::printAgainstLimit(loads, First, "first call: load", Limit, "limit: the kernel's copy of the file",
                             "at least 50 % of its speed");
    std::printf("  %-58s %9.2f x the file's bytes  goal: at most 1.3\n", "peak memory of the load",
                bench::medianOf(loads, Peak) / loads.front()[Bytes]);
}

} // namespace

// On disk, where the syncs of the save and of its limit cost what the disk
// takes; then in memory (tmpfs, where a sync costs nothing), which shows the
// save's own work beside the copy's.
int main(int argc, char **argv)
{
    const int samples = bench::samplesFromArgs(argc, argv, 5);
    std::printf("analysis file: %d runs of %d rows, every channel on\n", kRuns, kRowsPerRun);
    bench::printMachine(samples);
    QTemporaryDir disk;
    measureIn(disk.path(), "on disk", samples);
    if (QDir(QStringLiteral("/dev/shm")).exists()) {
        QTemporaryDir memory(QStringLiteral("/dev/shm/analysis_file_bench-XXXXXX"));
        measureIn(memory.path(), "in memory", samples);
    }
    return 0;
}
