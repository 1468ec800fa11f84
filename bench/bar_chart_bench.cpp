// The bar chart's count, the cost a user waits for after every change of the
// data or a switch to the chart: 5 series, each over its own 30-minute run
// under a constraint, in 50 bins whose range comes from every one of the 10
// runs in memory. Beside it, the least it could cost: one pass over the same
// columns (the display channel over every row for the range, display and
// constraint over the counted runs), and a copy of those bytes into fresh
// memory. The first call is timed on a store just written, then the best of
// several.
#include "BenchContext.h"
#include "BenchTiming.h"
#include "core/ChannelTable.h"
#include "core/RunStore.h"
#include "graphs/BarChartData.h"

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

using namespace graphs;
using bench::copyIntoFreshMemory;
using bench::Stopwatch;
using bench::Timing;

namespace {

constexpr int kRepeats = 30;
constexpr int32_t kRuns = 10;
constexpr int32_t kRunRows = 180'000; // 30 minutes at 100 rows a second

// The rows one pass reads: every row of the display column, and display and
// constraint over the counted runs.
struct ReadRows {
    const float *display;
    const float *constraint;
    int32_t lastRow;
    std::vector<std::pair<int32_t, int32_t>> counted;
};

// The pass: the columns' values summed, so none can be skipped.
double onePass(const ReadRows &r)
{
    float lo = 1E20f, hi = -1E20f;
    for (int32_t i = 1; i <= r.lastRow; ++i) {
        lo = std::min(lo, r.display[i]);
        hi = std::max(hi, r.display[i]);
    }
    double sum = lo + hi;
    for (const auto &[first, last] : r.counted) {
        float s = 0;
        for (int32_t i = first; i <= last; ++i)
            s += r.display[i] + r.constraint[i];
        sum += s;
    }
    return sum;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    BenchContext b(dir.path(), Family::TK40);
    AppContext &ctx = *b.ctx;
    ChannelTable &vars = ctx.vars;
    InitVarNames(vars);
    for (int c : {ch::Time, ch::AccelLat, ch::SpeedKph})
        vars.entry(c).Active = true;
    vars.assignColumns();
    for (int32_t r = 1; r <= kRuns; ++r) {
        RunRecord &run = ctx.store.run(r);
        run.Name = QStringLiteral("Run %1").arg(r);
        run.RunStart = (r - 1) * kRunRows + 1;
        run.RunEnd = r * kRunRows;
        run.Length = kRunRows;
    }
    ctx.store.NumRuns = kRuns;
    if (!PreserveRunData(ctx, kRuns * kRunRows))
        return 1;
    std::mt19937 rng(11);
    std::normal_distribution<float> noise(0, 3);
    float *speed = ctx.store.RunData.column(vars.column(ch::SpeedKph));
    float *lateral = ctx.store.RunData.column(vars.column(ch::AccelLat));
    for (int32_t i = 1; i <= kRuns * kRunRows; ++i) {
        const float t = 0.01f * static_cast<float>(i);
        speed[i] = 120 + 80 * std::sin(t / 7) + noise(rng);
        lateral[i] = 1.2f * std::sin(t / 3.5f);
    }

    BarChartSettings settings(ctx);
    settings.DisplayVar.setOnly(vars.entry(ch::SpeedKph).Name);
    settings.ConstrainVar.setOnly(vars.entry(ch::AccelLat).Name);
    settings.Constrain = settings.MultiBar = true;
    settings.BinCount = QStringLiteral("50");
    ReadRows read{speed, lateral, kRuns * kRunRows, {}};
    for (int s = 0; s < kSeries; ++s) {
        BarSeriesSettings &x = settings.Series[s];
        x.AxisEnabled = true;
        x.AxisRun = QString::number(2 * s + 1);
        x.ConstrainMin = QStringLiteral("-0.8");
        x.ConstrainMax = QStringLiteral("0.8");
        const RunRecord &run = ctx.store.run(2 * s + 1);
        read.counted.emplace_back(run.RunStart, run.RunEnd);
    }

    Timing count, pass, copy;
    double sink = 0;
    for (int i = 0; i < kRepeats; ++i) {
        BarChartData data;
        const Stopwatch watch;
        CalcFrequency(ctx, settings, data);
        count.add(i, watch.wallMs(), watch.cpuMs());
        sink += data.MaxFrequency;

        const Stopwatch passWatch;
        sink += onePass(read);
        pass.add(i, passWatch.wallMs(), passWatch.cpuMs());

        std::vector<float> bytes(speed + 1, speed + 1 + read.lastRow);
        for (const auto &[first, last] : read.counted) {
            bytes.insert(bytes.end(), speed + first, speed + last + 1);
            bytes.insert(bytes.end(), lateral + first, lateral + last + 1);
        }
        copy.add(i, copyIntoFreshMemory(bytes.data(), bytes.size() * sizeof(float)));
    }
    std::printf("counting 5 series over %d runs of %d rows (range from all %d rows, 50 bins), goal <= 30 ms\n", kRuns,
                kRunRows, kRuns * kRunRows);
    count.print("CalcFrequency:", kRepeats);
    pass.print("one pass over the same columns:", kRepeats);
    std::printf("  copy of those %zu MB into fresh memory: %6.2f ms first, %6.2f ms best\n",
                (size_t(kRuns) * kRunRows + 2 * size_t(kSeries) * kRunRows) * sizeof(float) >> 20, copy.first,
                copy.best);
    std::printf("  (checksum %g)\n", sink);
    return 0;
}
