// Loading a one-hour raw run into the run store, beside reading the same
// file's bytes into memory (the limit a loader cannot beat). Both are timed
// twice: with the processor's caches cold, as a user's load meets them (the
// figure the goal is judged on), and warm, where a 3 MB file fits the cache
// and the read becomes a copy inside it. A load is the
// read, the store's growth of its raw data (which zeroes the new bytes) and,
// for the record layout, turning the column blocks into rows; the last two
// are printed apart. Reserving the run's rows is the sample matrix's
// allocation and is printed apart too (run_store_bench measures it).
#include "core/AppContext.h"
#include "core/RunStore.h"
#include "BenchContext.h"
#include "runfiles/LoadDataOps.h"
#include "runfiles/RunFileFormat.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int32_t kRows = 360'000;      // one hour at 100 rows per second
constexpr int64_t kStreamBytesPerRow = 24; // a packet stream of that many bytes a row
constexpr int kRepeats = 25;

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Pushes everything out of the processor's caches by writing a buffer much
// larger than them.
void evictCaches()
{
    static std::vector<char> scratch(size_t(256) << 20);
    static char value = 0;
    std::fill(scratch.begin(), scratch.end(), ++value);
}

// The best of several timings of body, each after an untimed setup (and,
// when cold, with the caches emptied first).
double best(const std::function<void()> &setup, const std::function<bool()> &body, bool cold = false)
{
    double fastest = 1e9;
    for (int i = 0; i < kRepeats; ++i) {
        setup();
        if (cold)
            evictCaches();
        const auto t0 = std::chrono::steady_clock::now();
        if (!body()) {
            std::printf("a timed step failed\n");
            std::exit(1);
        }
        fastest = std::min(fastest, seconds(t0, std::chrono::steady_clock::now()));
    }
    return fastest;
}

double readFileBytes(const QString &path, bool cold)
{
    return best([] {}, [&] {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = f.readAll();
        return bytes.size() == f.size();
    }, cold);
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::exit(1);
    return path;
}

struct Figures {
    double coldRead = 0; // the file's bytes into memory, caches cold
    double coldLoad = 0; // the raw reader into an empty store, caches cold
    double read = 0;     // the same with warm caches
    double load = 0;
    double growth = 0;   // of which the store's growth of its raw data
    double decode = 0;   // of which turning column blocks into rows (record layout)
    double withRows = 0; // LoadDataFromFile, the run's rows reserved
};

void report(const char *what, const QString &path, const Figures &f)
{
    const double mb = double(QFile(path).size()) / 1e6;
    std::printf("%s (%.1f MB):\n", what, mb);
    std::printf("  caches cold: read the file's bytes: %7.2f ms  %6.0f MB/s  (limit)\n", f.coldRead * 1e3,
                mb / f.coldRead);
    std::printf("  caches cold: load into the store:   %7.2f ms  %6.0f MB/s  (%.2f of the read's speed, goal 0.5)\n",
                f.coldLoad * 1e3, mb / f.coldLoad, f.coldRead / f.coldLoad);
    std::printf("  caches warm: read the file's bytes: %7.2f ms  %6.0f MB/s\n", f.read * 1e3, mb / f.read);
    std::printf("  caches warm: load into the store:   %7.2f ms  %6.0f MB/s  (%.2f of the read's speed)\n",
                f.load * 1e3, mb / f.load, f.read / f.load);
    std::printf("    of which growing the raw data: %6.2f ms  (PreserveRawData, new bytes zeroed)\n", f.growth * 1e3);
    if (f.decode > 0)
        std::printf("    of which columns into rows:    %6.2f ms\n", f.decode * 1e3);
    std::printf("  load with the rows reserved:    %7.2f ms\n", f.withRows * 1e3);
}

void bench(Family family, const char *what, const QString &folder, const QByteArray &file,
           bool (*reader)(AppContext &, const QString &))
{
    BenchContext bench(folder, family);
    AppContext &ctx = *bench.ctx;
    ctx.hooks.streamLastSampleIndex = [](AppContext &, int32_t) -> int64_t { return kRows - 1; };
    const QString path = writeFile(folder + "/hour.run", file);

    const auto clear = [&] { ClearCurrentRun(ctx, true); };
    const runfile::FileLayout layout = runfile::checkLayout(file, file.size());
    const int64_t rawCount = layout.header.kind == runfile::FileKind::RecordRaw ? layout.count : layout.count + 1;
    Figures f;
    f.coldRead = readFileBytes(path, true);
    f.coldLoad = best(clear, [&] { return reader(ctx, path); }, true);
    f.read = readFileBytes(path, false);
    f.load = best(clear, [&] { return reader(ctx, path); });
    f.growth = best(clear, [&] { return PreserveRawData(ctx, static_cast<int32_t>(rawCount - 1)); });
    if (layout.header.kind == runfile::FileKind::RecordRaw) {
        std::vector<uint8_t> rows(size_t(layout.count) * 8);
        std::array<uint8_t, 8> header{};
        f.decode = best([] {}, [&] {
            return runfile::decodeRecordBody(file, static_cast<int32_t>(layout.count), header, rows.data());
        });
    }
    f.withRows = best(clear, [&] {
        LoadDataFromFile(ctx, path); // answered No: not processed
        return ctx.store.NumRuns == 1;
    });
    report(what, path, f);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    std::vector<uint8_t> records(size_t(kRows) * 8);
    for (size_t i = 0; i < records.size(); ++i)
        records[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
    bench(Family::TK40, "record layout, one hour", dir.path() + "/tk40",
          runfile::encodeRecordRun(runfile::TK40Raw, {}, records.data(), kRows), LoadRawDataFromFileTK40);

    QByteArray stream(static_cast<qsizetype>(kRows * kStreamBytesPerRow), Qt::Uninitialized);
    for (qsizetype i = 0; i < stream.size(); ++i)
        stream[i] = static_cast<char>(i * 13);
    bench(Family::TK7, "stream layout, one hour", dir.path() + "/tk7",
          runfile::encodeStreamRun(runfile::TK7Raw, stream), LoadRawDataFromFileTK7);
    return 0;
}
