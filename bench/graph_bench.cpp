// The XY graph's two costs a user waits for, each beside the least it could
// cost (a copy of the bytes it reads into fresh memory):
//  - one series of a million points drawn into a 1600 x 1000 screen image,
//    beside joining every point with its own line (the same picture);
//  - regenerating a graph of 5 series over a 30-minute run (axis ranges from
//    every sample, points loaded at the window's default of 2000, drawing).
// The first call is timed on a fresh image and a fresh store. Each figure is
// wall time, with the thread's processor time beside it: on a shared,
// loaded machine the wall time also counts the time the thread waited.
#include "BenchContext.h"
#include "common/drawing/PainterSurface.h"
#include "core/ChannelTable.h"
#include "core/RunStore.h"
#include "graphs/GraphDrawing.h"
#include "graphs/GraphXY.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <time.h>

using namespace graphs;

namespace {

constexpr int kRepeats = 30;
constexpr int32_t kRunRows = 180'000; // 30 minutes at 100 rows a second

double ms(std::chrono::steady_clock::time_point a)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Wall and processor time from construction.
struct Stopwatch {
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    double cpu = ::cpuMs();
    double wallMs() const { return ms(wall); }
    double cpuMs() const { return ::cpuMs() - cpu; }
};

// First and best of several timings.
struct Timing {
    double first = 0, best = 1e9, firstCpu = 0, bestCpu = 1e9;
    void add(int i, double t, double cpu = 0)
    {
        if (i == 0) {
            first = t;
            firstCpu = cpu;
        }
        best = std::min(best, t);
        bestCpu = std::min(bestCpu, cpu);
    }
    void print(const char *what, int repeats) const
    {
        std::printf("  %-34s %8.2f ms first (%.2f of CPU), %8.2f ms best of %d (%.2f of CPU)\n", what, first,
                    firstCpu, best, repeats, bestCpu);
    }
};

double copyIntoFreshMemory(const void *bytes, size_t size)
{
    std::unique_ptr<char[]> fresh(new char[size]);
    const auto t0 = std::chrono::steady_clock::now();
    std::memcpy(fresh.get(), bytes, size);
    const double t = ms(t0);
    volatile char sink = fresh[size - 1];
    (void)sink;
    return t;
}

class ImageView : public GraphXYView {
public:
    draw::ImageSurface image{1600, 1000};
    draw::DrawSurface &graphBox() override { return image; }
    void placeGraphBox(const GraphBoxPlace &, float) override {}
    void showState() override {}
};

void drawMillion()
{
    std::vector<PlotPoint> points;
    std::mt19937 rng(3);
    std::normal_distribution<float> noise(0, 2);
    for (int32_t k = 0; k < 1'000'000; ++k) {
        const float x = 0.001f * static_cast<float>(k);
        points.push_back({x, 50 + 40 * std::sin(x / 40) + noise(rng), k});
    }
    XYAxisSettings a;
    a.XMin = 0;
    a.XMax = 1000;
    a.YMin = 0;
    a.YMax = 100;
    PlotBox box;
    box.SW = 24000;
    box.SH = 15000;
    box.L = 650;
    box.B = 500;

    Timing thinned, copy;
    QImage picture;
    for (int i = 0; i < kRepeats; ++i) {
        draw::ImageSurface s(1600, 1000);
        const Stopwatch watch;
        DrawData(s, box, a, points, {}, 0, true, false);
        const QImage &image = s.image();
        thinned.add(i, watch.wallMs(), watch.cpuMs());
        if (i == 0)
            picture = image.copy();
        copy.add(i, copyIntoFreshMemory(points.data(), points.size() * sizeof(PlotPoint)));
    }
    draw::ImageSurface every(1600, 1000);
    const auto t0 = std::chrono::steady_clock::now();
    for (size_t k = 1; k < points.size(); ++k)
        every.Line(box.x(points[k - 1].X, 0, 1000), box.y(points[k - 1].Y, 0, 100), box.x(points[k].X, 0, 1000),
                   box.y(points[k].Y, 0, 100), 0);
    const bool same = every.image() == picture;
    const double everyMs = ms(t0);
    std::printf("1,000,000 points into 1600 x 1000, goal <= 16 ms\n");
    thinned.print("drawn (thinned per pixel column):", kRepeats);
    std::printf("  a line from every point:          %8.2f ms (same picture: %s)\n", everyMs, same ? "yes" : "NO");
    std::printf("  copy of the points' %zu MB into fresh memory: %6.2f ms first, %6.2f ms best\n",
                points.size() * sizeof(PlotPoint) >> 20, copy.first, copy.best);
}

void regenerate()
{
    QTemporaryDir dir;
    BenchContext b(dir.path(), Family::TK40);
    AppContext &ctx = *b.ctx;
    ChannelTable &vars = ctx.vars;
    InitVarNames(vars);
    const int channels[] = {ch::Time, ch::AccelLong, ch::AccelLat, ch::EngineSpeed, ch::SpeedKph, ch::DistanceKm};
    for (int c : channels)
        vars.entry(c).Active = true;
    vars.assignColumns();
    RunRecord &run = ctx.store.run(1);
    run.Name = "Thirty minutes";
    run.RunStart = 1;
    run.RunEnd = kRunRows;
    run.Length = kRunRows;
    ctx.store.NumRuns = 1;
    if (!PreserveRunData(ctx, kRunRows))
        std::exit(1);
    std::mt19937 rng(5);
    std::normal_distribution<float> noise(0, 1);
    for (int c : channels) {
        float *col = ctx.store.RunData.column(vars.column(c));
        for (int32_t r = 1; r <= kRunRows; ++r)
            col[r] = c == ch::Time ? 0.01f * static_cast<float>(r - 1) : std::sin(r * 0.001f * c) * 50 + noise(rng);
    }

    Timing regen, copy;
    for (int i = 0; i < kRepeats; ++i) {
        ImageView view;
        GraphXY window(ctx, 1, view);
        for (int s = 0; s < kSeries; ++s) {
            window.settings.Series[s].SelYAxis.setOnly(vars.entry(channels[s + 1]).Name);
            window.settings.setActivateYAxis(s, true);
        }
        const Stopwatch watch;
        window.ReGenerateGraph();
        view.image.image();
        regen.add(i, watch.wallMs(), watch.cpuMs());
        // The samples the axis ranges read: X and Y of each series.
        std::vector<float> read;
        for (int s = 0; s < kSeries; ++s)
            for (int c : {channels[0], channels[s + 1]}) {
                const float *col = ctx.store.RunData.column(vars.column(c)) + 1;
                read.insert(read.end(), col, col + kRunRows);
            }
        copy.add(i, copyIntoFreshMemory(read.data(), read.size() * sizeof(float)));
    }
    std::printf("regenerating 5 series over a 30-minute run (%d rows), goal <= 20 ms\n", kRunRows);
    regen.print("regeneration:", kRepeats);
    std::printf("  copy of the %d MB of samples it reads into fresh memory: %6.2f ms first, %6.2f ms best\n",
                int(size_t(kRunRows) * 2 * kSeries * sizeof(float) >> 20), copy.first, copy.best);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    drawMillion();
    regenerate();
    return 0;
}
