// Decoding and processing a one-hour TK40 run (100 rows a second, a GPS
// text block five times a second), measured beside one memcpy of the run's
// sample matrix.
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/RunStore.h"
#include "BenchContext.h"
#include "processing/ProcessDriver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kRows = 360000;  // one hour at 100 rows per second
constexpr int kRowsPerFix = 20;    // 5 fixes a second
constexpr int kRecordsPerFix = kRowsPerFix + 7;

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Sample records with a pulse on both inputs, and every kRowsPerFix samples
// a flagged record followed by a GPS sentence in seven records (last
// record first).
std::vector<uint8_t> oneHour()
{
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(kRows / kRowsPerFix) * kRecordsPerFix * 8 + 64);
    const uint8_t sample[8] = {100, 50, 0, 0x20, 0x10, 0x80, 0x60, 0x15};
    for (int fix = 0; fix < kRows / kRowsPerFix; ++fix) {
        for (int k = 0; k < kRowsPerFix; ++k) {
            bytes.insert(bytes.end(), sample, sample + 8);
            if (k == kRowsPerFix - 1)
                bytes[bytes.size() - 8 + 2] |= 1;
        }
        char text[64];
        const int n = std::snprintf(text, sizeof text, ",%06d,8,%09.4f,N,00007.5000,W,%4.1f,", 120000 + fix % 6000,
                                    5130.0 + (fix % 1000) * 0.0001, 20.0 + fix % 50);
        std::fill(text + n, text + 56, ' ');
        for (int k = 6; k >= 0; --k)
            bytes.insert(bytes.end(), text + 8 * k, text + 8 * k + 8);
    }
    return bytes;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    BenchContext bench(dir.path(), Family::TK40);
    AppContext &ctx = *bench.ctx;
    // Every channel the decoder writes, switched on.
    for (const char *name : {"Position X [m]", "Sat Count [-]", "Digital Ch 1 [-]", "Analogue Ch 1 [V]",
                             "Analogue Ch 2 [V]", "Engine Speed [rpm]", "GPS Speed [mph]"})
        SetConfig(ctx, ctx.paths.AnalysisCfgPath, QString::fromLatin1(name), -1);
    SetConfig(ctx, ctx.paths.CarCfgPath, QStringLiteral("DrivenRollingCircVal"), 1.8f);
    SetConfig(ctx, ctx.paths.CarCfgPath, QStringLiteral("IgntionPulsesRev"), 2);
    ClearCurrentRun(ctx, true);

    const std::vector<uint8_t> raw = oneHour();
    RunStore &s = ctx.store;
    s.NumRuns = 1;
    RunRecord &run = s.run(1);
    run.RawStart = 0;
    run.RawEnd = int32_t(raw.size() / 8) - 1;
    if (!PreserveRawData(ctx, run.RawEnd))
        return 1;
    std::memcpy(s.RawData.data(), raw.data(), raw.size());
    if (!AllocateRunArray(ctx, 1))
        return 1;

    double best = 1e9;
    for (int k = 0; k < 5; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        ConvertRawToRunData(ctx, 1);
        best = std::min(best, seconds(t0, std::chrono::steady_clock::now()));
    }

    const size_t bytes = size_t(s.RunData.lastRow() + 1) * size_t(s.RunData.columns()) * sizeof(float);
    std::vector<char> a(bytes, 1), b(bytes, 0);
    double copy = 1e9;
    for (int k = 0; k < 5; ++k) {
        const auto m0 = std::chrono::steady_clock::now();
        std::memcpy(b.data(), a.data(), bytes);
        copy = std::min(copy, seconds(m0, std::chrono::steady_clock::now()));
    }

    std::printf("TK40 run: %d records, %d rows x %d columns (%.0f MB of samples), %d GPS blocks\n",
                run.RawEnd + 1, run.Length, s.RunData.columns(), bytes / 1e6, kRows / kRowsPerFix);
    std::printf("  decode and pipeline (best of 5): %8.3f s  (goal 0.3 s)\n", best);
    std::printf("  memcpy of the sample matrix:     %8.4f s  (physical limit)\n", copy);
    std::printf("  ratio:                           %8.1f\n", best / copy);
    std::printf("  %s\n", run.Notes.toLatin1().constData());
    // The last block lies too near the run's end to be read as one.
    return run.Length >= kRows ? 0 : 2;
}
