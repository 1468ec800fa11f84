// The performance tables: leaving the "Options" tab of the performance table
// window over a 30-minute run at 100 rows a second whose speed, up to 250
// kph, carries noise; the time grid, the distance grid and the summary text,
// the first calculation on a fresh store in a fresh process, beside writing
// the four columns it reads (speed, acceleration, time, distance) into fresh
// memory (BenchSupport.h).
//
//   perf_table_bench [samples]
#include "BenchContext.h"
#include "BenchSupport.h"
#include "results/PerformanceTable.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

enum Figure { First, Limit, Warm, Rows, Size, kFigures };

constexpr int32_t kRows = 30 * 60 * 100;

class NoWindow : public results::PerformanceTableView {
public:
    void showSettings() override {}
    void showTables() override {}
    void setClipboardText(const QString &) override {}
};

// Drives of a car: launches to speeds up to 250 kph, cruising, braking to
// lower speeds or to a stop, the speed with noise of half a kph and the
// acceleration with noise of 0.01 g.
void fillRun(AppContext &ctx)
{
    for (int c : {ch::Time, ch::AccelLong, ch::SpeedKph, ch::DistanceM})
        SetConfig(ctx, ctx.paths.AnalysisCfgPath, ctx.vars.entry(c).Name, -1);
    SetAvailableVars(ctx);
    ClearCurrentRun(ctx, true);
    RunRecord &run = ctx.store.run(1);
    ctx.store.NumRuns = 1;
    run.Name = QStringLiteral("Thirty minutes");
    run.RunStart = 1;
    run.RunEnd = kRows;
    run.Length = kRows;
    if (!PreserveRunData(ctx, kRows))
        bench::fail("no memory for the run");
    float *t = ctx.store.RunData.column(ctx.vars.column(ch::Time));
    float *a = ctx.store.RunData.column(ctx.vars.column(ch::AccelLong));
    float *v = ctx.store.RunData.column(ctx.vars.column(ch::SpeedKph));
    float *d = ctx.store.RunData.column(ctx.vars.column(ch::DistanceM));
    std::mt19937 rng(1);
    std::normal_distribution<double> noise(0, 1);
    std::uniform_real_distribution<double> uniform(0, 1);
    double speed = 0, target = 0, rate = 0, metres = 0;
    int32_t hold = 0;
    for (int32_t i = 1; i <= kRows; ++i) {
        if (hold > 0) {
            --hold;
        } else if (std::fabs(speed - target) < 0.5) {
            // A new leg: up to a speed, or down to a lower one or to a stop.
            speed = target;
            target = speed < 5 || uniform(rng) < 0.5 ? 30 + 220 * uniform(rng)
                     : uniform(rng) < 0.3           ? 0
                                                     : speed * uniform(rng);
            rate = (target > speed ? 2 + 10 * uniform(rng) : -(5 + 15 * uniform(rng))) / 100; // kph per row
            hold = int32_t(300 * uniform(rng));
        }
        double g = 0;
        if (hold == 0) {
            speed = rate > 0 ? std::min(speed + rate, target) : std::max(speed + rate, target);
            g = rate * 100 / 3.6 / 9.81;
        }
        metres += speed / 3.6 * 0.01;
        t[i] = float((i - 1) / 100.0);
        v[i] = float(std::max(speed + 0.5 * noise(rng), 0.0));
        a[i] = float(g + 0.01 * noise(rng));
        d[i] = float(metres);
    }
    QFile summary(ctx.paths.SummaryPerformanceCfgPath);
    if (!summary.open(QIODevice::WriteOnly))
        bench::fail("cannot write the summary template");
    summary.write("0-100 kph <a,11,1> s, 0-200 kph <a,21,1> s\r\n100-0 kph <d,1,11> m\r\n"
                  "80-120 kph <a,13,9> s\r\n");
}

} // namespace

int main(int argc, char **argv)
{
    const int samples = bench::samplesFromArgs(argc, argv, 7);
    QTemporaryDir dir;
    { BenchContext(dir.path(), Family::TK40); }

    const auto results = bench::measure<kFigures>(samples, Limit, size_t(256) << 20, [&](int) {
        BenchContext b(dir.path(), Family::TK40);
        AppContext &ctx = *b.ctx;
        fillRun(ctx);
        NoWindow view;
        std::array<double, kFigures> out{};
        const auto calculate = [&](int) {
            results::PerformanceTable table(ctx, view);
            table.Form_Load();
            const auto t0 = bench::Clock::now();
            table.SSTab_Click(results::TabTiming);
            const double took = bench::since(t0);
            out[Size] = table.AccelGrid.rows();
            if (table.AccelGrid.text(11, 1) == QLatin1String("na") || !table.UserSummary.startsWith("0-100 kph "))
                bench::fail("no time from 0 to 100");
            return took;
        };
        bench::emptyCaches();
        out[First] = calculate(0);
        out[Warm] = bench::bestOf(3, calculate);
        out[Rows] = kRows;
        return out;
    }, [](const std::array<double, kFigures> &f) { return bench::freshWrite(size_t(f[Rows]) * 4 * sizeof(float)); });

    bench::printMachine(samples);
    std::printf("a 30-minute run (%d rows), noisy speed up to 250 kph: two %.0f x %.0f grids and the summary, "
                "goal 0.2 s\n",
                kRows, results.front()[Size], results.front()[Size]);
    bench::printAgainstLimit(results, First, "first call: leaving Options (both grids, summary)", Limit,
                             "limit: the four columns it reads written into fresh memory", "");
    bench::printTime("warm: best of 3 later calls", bench::best(results, Warm));
    return 0;
}
