// The bar chart's count, the cost a user waits for after every change of the
// data or a switch to the chart: 5 series, each over its own 30-minute run
// under a constraint, in 50 bins whose range comes from every one of the 10
// runs in memory. The first call on a store just written, in a fresh process,
// beside the least it could cost (BenchSupport.h): the bytes it reads (the
// display channel over every row for the range, display and constraint over
// the counted runs) written into fresh memory. The best of later counts and
// of plain passes over the same columns are printed too, labelled warm.
//
//   bar_chart_bench [samples]
#include "BenchContext.h"
#include "BenchSupport.h"
#include "core/ChannelTable.h"
#include "core/RunStore.h"
#include "graphs/BarChartData.h"

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

using namespace graphs;

namespace {

constexpr int kRepeats = 10;
constexpr int32_t kRuns = 10;
constexpr int32_t kRunRows = 180'000; // 30 minutes at 100 rows a second

enum Figure { First, Limit, Warm, Pass, Check, kFigures };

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

// A store of kRuns runs with speed and lateral acceleration written, the
// chart's settings over it, and the rows one count reads.
struct Fresh {
    BenchContext b;
    AppContext &ctx = *b.ctx;
    std::unique_ptr<BarChartSettings> settings;
    ReadRows read{};

    explicit Fresh(const QString &folder) : b(folder, Family::TK40)
    {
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
            bench::fail("rows");
        std::mt19937 rng(11);
        std::normal_distribution<float> noise(0, 3);
        float *speed = ctx.store.RunData.column(vars.column(ch::SpeedKph));
        float *lateral = ctx.store.RunData.column(vars.column(ch::AccelLat));
        for (int32_t i = 1; i <= kRuns * kRunRows; ++i) {
            const float t = 0.01f * static_cast<float>(i);
            speed[i] = 120 + 80 * std::sin(t / 7) + noise(rng);
            lateral[i] = 1.2f * std::sin(t / 3.5f);
        }

        settings = std::make_unique<BarChartSettings>(ctx);
        settings->DisplayVar.setOnly(vars.entry(ch::SpeedKph).Name);
        settings->ConstrainVar.setOnly(vars.entry(ch::AccelLat).Name);
        settings->Constrain = settings->MultiBar = true;
        settings->BinCount = QStringLiteral("50");
        read = {speed, lateral, kRuns * kRunRows, {}};
        for (int s = 0; s < kSeries; ++s) {
            BarSeriesSettings &x = settings->Series[s];
            x.AxisEnabled = true;
            x.AxisRun = QString::number(2 * s + 1);
            x.ConstrainMin = QStringLiteral("-0.8");
            x.ConstrainMax = QStringLiteral("0.8");
            const RunRecord &run = ctx.store.run(2 * s + 1);
            read.counted.emplace_back(run.RunStart, run.RunEnd);
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    const int samples = bench::samplesFromArgs(argc, argv, 7);
    QTemporaryDir dir;
    { BenchContext(dir.path(), Family::TK40); }
    // Every row of the display column, display and constraint over the counted runs.
    const size_t readBytes = (size_t(kRuns) * kRunRows + 2 * size_t(kSeries) * kRunRows) * sizeof(float);

    const auto results = bench::measure<kFigures>(samples, Limit, size_t(256) << 20, [&](int) {
        Fresh f(dir.path());
        std::array<double, kFigures> out{};
        const auto count = [&](int) {
            BarChartData data;
            const auto t0 = bench::Clock::now();
            CalcFrequency(f.ctx, *f.settings, data);
            const double took = bench::since(t0);
            out[Check] += data.MaxFrequency;
            return took;
        };
        out[First] = count(0);
        out[Warm] = bench::bestOf(kRepeats, count);
        out[Pass] = bench::bestOf(kRepeats, [&](int) {
            const auto t0 = bench::Clock::now();
            out[Check] += onePass(f.read);
            return bench::since(t0);
        });
        return out;
    }, [&](const std::array<double, kFigures> &) { return bench::freshWrite(readBytes); });

    bench::printMachine(samples);
    std::printf("counting 5 series over %d runs of %d rows (range from all %d rows, 50 bins), goal <= 30 ms\n", kRuns,
                kRunRows, kRuns * kRunRows);
    bench::printAgainstLimit(results, First, "first call: CalcFrequency on a store just written", Limit,
                             "limit: the bytes it reads written into fresh memory", "");
    bench::printTime("warm: best of later counts", bench::best(results, Warm));
    bench::printTime("warm: best of passes over the same columns", bench::best(results, Pass));
    std::printf("  (checksum %g)\n", results.front()[Check]);
    return 0;
}
