// Deleting run 1 of ten 30-minute TK40 runs (60 channels at every row), as
// the run manager's Delete button runs it, and trimming 10 s off the start
// of run 1 through the trim dialog's Trim Now: each the first call in a
// fresh process on a store just filled, beside writing the bytes it moves
// (the later runs' raw records and rows, and for the trim the kept part of
// run 1) into fresh memory. Goal: 0.3 s and at most twice the limit's time.
//
// The operations move the data within the store's own memory. The peak of
// the process's resident memory during the call, over what it held before,
// shows it: a second copy of the sample matrix would add its whole size.
//
//   run_edit_bench [samples]
#include "BenchContext.h"
#include "BenchSupport.h"
#include "core/RunStore.h"
#include "runfiles/DeleteRun.h"
#include "runfiles/TrimRun.h"

#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRows = 180000; // 30 minutes at 100 rows per second
constexpr int32_t kRuns = 10;
constexpr int32_t kColumns = 60;
constexpr int32_t kTrimmedRows = 1000; // 10 s

// Ten runs of kRows plain records appended as a loader appends them, their
// rows reserved and every row of every column written, as processing
// leaves them.
void fillStore(AppContext &ctx, const std::vector<uint8_t> &records)
{
    RunStore &s = ctx.store;
    ClearCurrentRun(ctx, true);
    // 60 channels on: the fixed ones and ten user channels.
    for (VarTableEntry &e : ctx.vars.VarTable)
        e.Active = false;
    for (int c = 1; c <= kColumns; ++c) {
        VarTableEntry &e = ctx.vars.entry(c <= 50 ? c : 100 + c - 50);
        e.Active = true;
        if (e.Name.isEmpty())
            e.Name = QStringLiteral("U:Channel %1 [-]").arg(c);
    }
    ctx.vars.assignColumns();
    for (int32_t r = 1; r <= kRuns; ++r) {
        s.NumRuns = r;
        RunRecord &run = s.run(r);
        run.Name = QStringLiteral("run %1").arg(r);
        run.RawStart = r == 1 ? 0 : s.run(r - 1).RawEnd + 1;
        run.RawEnd = run.RawStart + kRows - 1;
        if (!PreserveRawData(ctx, run.RawEnd))
            bench::fail("raw data");
        std::memcpy(s.RawData.record(run.RawStart), records.data(), records.size());
        if (!AllocateRunArray(ctx, r))
            bench::fail("rows");
        SampleMatrix &m = s.RunData;
        for (int32_t c = 0; c < m.columns(); ++c)
            std::fill(m.column(c) + run.RunStart, m.column(c) + run.RunEnd + 1, float(c + r));
    }
}

// Resident memory of the process: now, and its peak since resetPeak().
int64_t statusKb(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0)
            return std::stoll(line.substr(n + 1));
    return -1;
}
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

enum Figure { First, Limit, Moved, PeakOver, MatrixBytes, kFigures };

// The figures of one operation on the filled store.
template <class Operation>
std::array<double, kFigures> timed(AppContext &ctx, double moved, Operation operation)
{
    std::array<double, kFigures> f{};
    f[Moved] = moved;
    f[MatrixBytes] = double(SampleMatrix::bytesFor(ctx.store.RunData.lastRow(), ctx.store.RunData.columns()));
    bench::emptyCaches();
    resetPeak();
    const int64_t before = statusKb("VmRSS:");
    const auto t0 = bench::Clock::now();
    operation();
    f[First] = bench::since(t0);
    f[PeakOver] = double(statusKb("VmHWM:") - before) * 1024.0;
    if (!storeFault(ctx).isEmpty())
        bench::fail(qPrintable(storeFault(ctx)));
    return f;
}

void report(const char *title, const std::vector<std::array<double, kFigures>> &samples, const char *figure)
{
    std::printf("%s, %.0f MB moved:\n", title, samples.front()[Moved] / 1e6);
    bench::printAgainstLimit(samples, First, figure, Limit, "limit: the moved bytes into fresh memory",
                             "0.3 s and 2x");
    std::printf("  %-58s %9.1f MB (the sample matrix: %.0f MB)\n", "peak resident memory over the call's start",
                bench::medianOf(samples, PeakOver) / 1e6, samples.front()[MatrixBytes] / 1e6);
}

} // namespace

int main(int argc, char **argv)
{
    const int samples = bench::samplesFromArgs(argc, argv, 5);
    bench::printMachine(samples);
    QTemporaryDir dir;
    { BenchContext setup(dir.path(), Family::TK40); }
    std::vector<uint8_t> records(size_t(kRows) * 8);
    for (size_t i = 0; i < records.size(); ++i)
        records[i] = uint8_t(i * 131 + (i >> 9)) & 0xFE; // never a GPS block
    const double rowBytes = double(kColumns) * sizeof(float) + 8; // a row and its record
    const auto limit = [](const std::array<double, kFigures> &f) { return bench::freshWrite(size_t(f[Moved])); };
    constexpr size_t kWarm = size_t(1536) << 20;

    const auto deletes = bench::measure<kFigures>(samples, Limit, kWarm, [&](int) {
        BenchContext bench(dir.path(), Family::TK40);
        AppContext &ctx = *bench.ctx;
        fillStore(ctx, records);
        bench.services.prompts.defaultAnswer = Answer::Yes;
        return timed(ctx, double(kRuns - 1) * kRows * rowBytes, [&] { DeleteRun(ctx, 1); });
    }, limit);
    std::printf("Ten 30-minute runs (%d rows each) x %d channels:\n", kRows, kColumns);
    report("Delete run 1", deletes, "first call: DeleteRun(1)");

    const auto trims = bench::measure<kFigures>(samples, Limit, kWarm, [&](int) {
        BenchContext bench(dir.path(), Family::TK40);
        AppContext &ctx = *bench.ctx;
        fillStore(ctx, records);
        TrimRun dialog(ctx, 1);
        dialog.Form_Activate();
        dialog.StartTime = QStringLiteral("10");
        const double moved = (double(kRuns) * kRows - kTrimmedRows) * rowBytes;
        return timed(ctx, moved, [&] {
            if (!dialog.OkBtn_Click())
                bench::fail("the trim");
        });
    }, limit);
    report("Trim 10 s off the start of run 1", trims, "first call: Trim Now on run 1");
    return 0;
}
