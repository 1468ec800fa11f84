// Appending ten one-hour runs to the run store, each as loading and
// processing meet it: the raw data grown and filled, the run's rows
// reserved and wiped, and every row of every column written once. Measured
// in fresh processes beside writing one run's bytes (raw records and
// samples) into fresh memory (BenchSupport.h). Growth must be amortised:
// appending the tenth run must cost what appending the first does.
//
//   run_store_bench [samples]
#include "BenchContext.h"
#include "BenchSupport.h"
#include "core/RunStore.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kRows = 360000; // one hour at 100 rows per second
constexpr int32_t kColumns = 60;

// Appends a record-layout run of kRows plain records as a loader does, then
// wipes and fills its rows as processing does.
bool appendRun(AppContext &ctx, const std::vector<uint8_t> &records)
{
    RunStore &s = ctx.store;
    const int32_t r = ++s.NumRuns;
    RunRecord &run = s.run(r);
    run.RawStart = r == 1 ? 0 : s.run(r - 1).RawEnd + 1;
    run.RawEnd = run.RawStart + kRows - 1;
    if (!PreserveRawData(ctx, run.RawEnd))
        return false;
    std::memcpy(s.RawData.record(run.RawStart), records.data(), records.size());
    if (!AllocateRunArray(ctx, r))
        return false;
    WipeRunData(ctx, r);
    SampleMatrix &m = s.RunData;
    for (int32_t c = 0; c < m.columns(); ++c)
        std::fill(m.column(c) + run.RunStart, m.column(c) + run.RunEnd + 1, float(c + r));
    return true;
}

enum Figure { FirstRun, TenthRun, Mean, Limit, kFigures };

} // namespace

int main(int argc, char **argv)
{
    const int samples = bench::samplesFromArgs(argc, argv, 5);
    QTemporaryDir dir;
    BenchContext(dir.path(), Family::TK40);
    std::vector<uint8_t> records(size_t(kRows) * 8);
    for (size_t i = 0; i < records.size(); ++i)
        records[i] = uint8_t(i * 131 + (i >> 9)) & 0xFE; // never a GPS block

    const size_t runBytes = records.size() + size_t(kRows) * kColumns * sizeof(float);
    const auto results = bench::measure<kFigures>(samples, Limit, size_t(1024) << 20, [&](int sample) {
        BenchContext bench(dir.path(), Family::TK40);
        AppContext &ctx = *bench.ctx;
        ClearCurrentRun(ctx, true);
        ctx.vars.NumVars = kColumns;
        std::array<double, kFigures> f{};
        for (int k = 0; k < kMaxRuns; ++k) {
            const auto t0 = bench::Clock::now();
            if (!appendRun(ctx, records))
                bench::fail("append");
            const double t = bench::since(t0);
            f[Mean] += t / kMaxRuns;
            if (k == 0)
                f[FirstRun] = t;
            f[TenthRun] = t;
        }
        return f;
    }, [&](const std::array<double, kFigures> &) {
        // Ten runs' bytes written into fresh memory, one run at a time and
        // all kept, as the store keeps them: the mean per run.
        std::vector<std::unique_ptr<bench::FreshMemory>> runs;
        const auto t0 = bench::Clock::now();
        for (int k = 0; k < kMaxRuns; ++k) {
            runs.push_back(std::make_unique<bench::FreshMemory>(runBytes));
            std::memset(runs.back()->data(), k + 1, runBytes);
        }
        return bench::since(t0) / kMaxRuns;
    });

    std::printf("run store: %d runs of %d rows x %d columns appended (%.0f MB of samples and %.1f MB of raw "
                "records each)\n",
                kMaxRuns, kRows, kColumns, double(kRows) * kColumns * 4 / 1e6, double(records.size()) / 1e6);
    bench::printMachine(samples);
    bench::printTime("append of the first run", bench::medianOf(results, FirstRun));
    bench::printTime("append of the tenth run", bench::medianOf(results, TenthRun));
    bench::printTime("mean append over ten runs", bench::medianOf(results, Mean));
    bench::printTime("limit: one run's bytes into fresh memory (mean of ten)", bench::medianOf(results, Limit));
    bench::printRatio("ratio of the mean append", bench::medianRatio(results, Mean, Limit), "");
    bench::printRatio("ratio of the tenth append", bench::medianRatio(results, TenthRun, Limit), "");
    return 0;
}
