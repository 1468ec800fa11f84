// Decoding and processing a one-hour TK40 run (100 rows a second, a GPS text
// block five times a second) with every channel of the build switched on:
// the first call after the run is loaded, in a fresh process, beside writing
// its sample matrix into fresh memory (BenchSupport.h).
//
//   tk40_decode_bench [samples]
#include "BenchContext.h"
#include "BenchSupport.h"
#include "core/RunStore.h"
#include "processing/ProcessDriver.h"

#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kRows = 360000; // one hour at 100 rows per second
constexpr int kRowsPerFix = 20;   // 5 fixes a second
constexpr int kRecordsPerFix = kRowsPerFix + 7;
constexpr int kWarmCalls = 4;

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

enum Figure { First, Limit, Warm, Rows, Columns, Complete, kFigures };

} // namespace

int main(int argc, char **argv)
{
    const int samples = bench::samplesFromArgs(argc, argv, 7);
    QTemporaryDir dir;
    {
        BenchContext setup(dir.path(), Family::TK40);
        setup.activateEveryChannel();
        SetConfig(*setup.ctx, setup.ctx->paths.CarCfgPath, QStringLiteral("DrivenRollingCircVal"), 1.8f);
        SetConfig(*setup.ctx, setup.ctx->paths.CarCfgPath, QStringLiteral("IgntionPulsesRev"), 2);
    }
    const std::vector<uint8_t> raw = oneHour();

    const auto results = bench::measure<kFigures>(samples, Limit, size_t(256) << 20, [&](int sample) {
        BenchContext bench(dir.path(), Family::TK40);
        AppContext &ctx = *bench.ctx;
        RunStore &s = ctx.store;
        RunRecord &run = bench.firstRun();
        if (!bench.placeRaw(run, raw.data(), raw.size(), int32_t(raw.size() / 8) - 1))
            bench::fail("raw data");
        if (!AllocateRunArray(ctx, 1))
            bench::fail("rows");

        std::array<double, kFigures> f{};
        auto t0 = bench::Clock::now();
        ConvertRawToRunData(ctx, 1);
        f[First] = bench::since(t0);

        const SampleMatrix &m = s.RunData;
        f[Warm] = bench::bestOf(kWarmCalls, [&](int) {
            const auto w0 = bench::Clock::now();
            ConvertRawToRunData(ctx, 1);
            return bench::since(w0);
        });
        f[Rows] = m.lastRow() + 1;
        f[Columns] = m.columns();
        // The last block lies too near the run's end to be read as one.
        f[Complete] = run.Length >= kRows ? 1 : 0;
        if (sample == 0)
            bench::printNotes(run);
        return f;
    }, bench::matrixWrite<kFigures>(Rows, Columns));

    const auto &any = results.front();
    const double mb = any[Rows] * any[Columns] * sizeof(float) / 1e6;
    std::printf("TK40 run, one hour, every channel on: %zu records, %.0f rows x %.0f columns (%.0f MB of samples), "
                "%d GPS blocks\n",
                raw.size() / 8, any[Rows], any[Columns], mb, kRows / kRowsPerFix);
    bench::printMachine(samples);
    bench::printAgainstLimit(results, First, "first call: decode and pipeline", Limit,
                             "limit: the sample matrix written into fresh memory", "at most 10x (25x with every step)");
    bench::printTime("warm: best of later calls on the same store", bench::best(results, Warm));
    for (const auto &r : results)
        if (r[Complete] != 1)
            bench::fail("the run has fewer rows than an hour");
    return 0;
}
