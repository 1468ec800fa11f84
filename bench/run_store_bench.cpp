// Appending one-hour runs to the run store, measured beside one memcpy of the
// same sample bytes. Growth must be amortised: appending a run must not copy
// the whole matrix for every column.
#include "core/AppContext.h"
#include "core/RunStore.h"
#include "BenchContext.h"

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kRows = 360000; // one hour at 100 rows per second
constexpr int32_t kColumns = 60;

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Appends a record-layout run of kRows plain records, as a loader does.
bool appendRun(AppContext &ctx)
{
    RunStore &s = ctx.store;
    const int32_t r = ++s.NumRuns;
    RunRecord &run = s.run(r);
    run.RawStart = r == 1 ? 0 : s.run(r - 1).RawEnd + 1;
    run.RawEnd = run.RawStart + kRows - 1;
    if (!PreserveRawData(ctx, run.RawEnd))
        return false;
    std::memset(s.RawData.record(run.RawStart), 0, size_t(kRows) * 8);
    return AllocateRunArray(ctx, r);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    BenchContext bench(dir.path(), Family::TK40);
    AppContext &ctx = *bench.ctx;
    ClearCurrentRun(ctx, true);
    ctx.vars.NumVars = kColumns;

    std::vector<double> times;
    for (int k = 0; k < kMaxRuns; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!appendRun(ctx)) {
            std::printf("append %d failed\n", k + 1);
            return 1;
        }
        times.push_back(seconds(t0, std::chrono::steady_clock::now()));
    }

    const size_t bytes = size_t(kRows) * kColumns * sizeof(float);
    std::vector<char> a(bytes, 1), b(bytes, 0);
    const auto m0 = std::chrono::steady_clock::now();
    std::memcpy(b.data(), a.data(), bytes);
    const double memcpyTime = seconds(m0, std::chrono::steady_clock::now());

    double total = 0;
    for (double t : times)
        total += t;
    std::printf("run store: %d runs of %d rows x %d columns (%.0f MB of samples each)\n", kMaxRuns, kRows, kColumns,
                bytes / 1e6);
    std::printf("  append of the tenth run:   %8.3f s\n", times.back());
    std::printf("  mean append over ten runs: %8.3f s\n", total / double(times.size()));
    std::printf("  memcpy of one run's bytes: %8.3f s  (physical limit)\n", memcpyTime);
    std::printf("  ratio mean/memcpy:         %8.1f\n", total / double(times.size()) / memcpyTime);
    return 0;
}
