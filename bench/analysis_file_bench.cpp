// Saving and loading an analysis file of ten 30-minute runs, measured beside
// a plain copy of the same file (the physical limit of moving its bytes
// through the disk cache). The goal is at least half the copy's speed.
#include "core/AppContext.h"
#include "core/ChannelTable.h"
#include "core/RunStore.h"
#include "BenchContext.h"
#include "runfiles/AnalysisFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t kRuns = 10;
constexpr int32_t kRowsPerRun = 180000; // 30 minutes at 100 rows per second

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// A TK40 program with a cleared store.
std::unique_ptr<BenchContext> makeContext(const QString &folder)
{
    auto bench = std::make_unique<BenchContext>(folder, Family::TK40);
    ClearCurrentRun(*bench->ctx, true);
    return bench;
}

// Ten runs back to back, one raw record per row, every sample set.
bool fillStore(AppContext &ctx)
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
        return false;
    for (int64_t i = 0; i < s.RawData.byteCount(); ++i)
        s.RawData.data()[i] = uint8_t(i * 31 + (i >> 9));
    for (int32_t c = 0; c < s.RunData.columns(); ++c) {
        float *col = s.RunData.column(c);
        for (int32_t i = 1; i <= s.RunData.lastRow(); ++i)
            col[i] = float(c) + float(i) * 0.01f;
    }
    return true;
}

// Best of three: the machine's page cache and disk flushing make single
// timings vary widely. Dirty pages are flushed before each try, so every
// operation starts from the same state.
template <class Body>
double bestOf3(Body body)
{
    double best = 1e9;
    for (int k = 0; k < 3; ++k) {
        sync();
        const auto t0 = std::chrono::steady_clock::now();
        if (!body(k))
            return -1;
        best = std::min(best, seconds(t0, std::chrono::steady_clock::now()));
    }
    return best;
}

// A copy through the program's memory: read and write 1 MB at a time.
bool bufferedCopy(const QString &from, const QString &to)
{
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const qint64 n = in.read(buffer.data(), qint64(buffer.size()));
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (out.write(buffer.data(), n) != n)
            return false;
    }
}

} // namespace

int main()
{
    QTemporaryDir dir;
    auto sourceBench = makeContext(dir.path() + "/a");
    AppContext *source = sourceBench->ctx.get();
    if (!fillStore(*source)) {
        std::printf("could not fill the store\n");
        return 1;
    }
    auto name = [&](const char *what, int k) { return dir.path() + QStringLiteral("/%1%2.run").arg(what).arg(k); };

    const double saveTime = bestOf3([&](int k) { return SaveAllDataToFile(*source, name("saved", k)); });
    const QString file = name("saved", 0);
    const int64_t bytes = QFileInfo(file).size();
    sourceBench.reset();

    int32_t columns = 0;
    const double loadTime = bestOf3([&](int k) {
        auto targetBench = makeContext(dir.path() + QStringLiteral("/load%1").arg(k));
        AppContext *target = targetBench->ctx.get();
        const bool ok = LoadProcessedDataFromFile(*target, file) && target->store.NumRuns == kRuns;
        columns = target->vars.NumVars;
        return ok;
    });

    const double kernelCopyTime = bestOf3([&](int k) {
        return std::filesystem::copy_file(file.toStdString(), name("kernelcopy", k).toStdString());
    });
    const double bufferedCopyTime = bestOf3([&](int k) { return bufferedCopy(file, name("copy", k)); });
    if (saveTime < 0 || loadTime < 0 || kernelCopyTime < 0 || bufferedCopyTime < 0) {
        std::printf("an operation failed\n");
        return 1;
    }

    auto line = [&](const char *what, double t) {
        std::printf("  %-34s %7.3f s %7.0f MB/s\n", what, t, double(bytes) / 1e6 / t);
    };
    std::printf("analysis file: %d runs of %d rows, %d columns, %.0f MB (best of 3)\n", kRuns, kRowsPerRun, columns,
                double(bytes) / 1e6);
    line("save", saveTime);
    line("load", loadTime);
    line("file copy through 1 MB buffer", bufferedCopyTime);
    line("file copy in the kernel", kernelCopyTime);
    std::printf("  save and load against the buffered copy: %.2f and %.2f of its speed (goal 0.5)\n",
                bufferedCopyTime / saveTime, bufferedCopyTime / loadTime);
    return 0;
}
