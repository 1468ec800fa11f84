// The track map window's heavy work, each the first call on a fresh store
// (and the best of a few more), printed beside one pass over the position
// columns of the same rows (the least any of them can cost; the best of
// three passes once the rows have been read, since the first read of rows
// just written costs several times more on this machine):
//   a full ReDraw of 10 display slots of 30-minute runs into a 1600 x 1000
//   picture, with the slot colours and coloured by speed;
//   CompressData over 10 one-hour runs (3.6 M rows);
//   the crossing search of a new marker over the same rows;
//   one playback frame of 10 slots over 10 30-minute runs with 5 XY graphs
//   of 5 series open (their playback cursors erased and drawn again), in
//   processor time beside the 20 ms a frame may take at 50 frames a second.
// The runs are the simulated car (seed 1, ten fixes a second) as the track
// map step maps it, copied into each run a little apart.
#include "BenchContext.h"
#include "BenchTiming.h"
#include "MapBenchRuns.h"
#include "common/drawing/PainterSurface.h"
#include "core/Refresh.h"
#include "graphs/GraphCursor.h"
#include "graphs/GraphXY.h"
#include "track/TrackMapGpsModule.h"
#include "trackview/MapPoints.h"
#include "trackview/TrackMap.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;

double since(Steady::time_point t0) { return std::chrono::duration<double>(Steady::now() - t0).count(); }

struct Figure {
    double first = 0;
    double best = 1e9;
    void add(double s, bool isFirst)
    {
        if (isFirst)
            first = s;
        best = std::min(best, s);
    }
};

// ReDraw of ten slots showing runs 1 to 10, coloured by the given list text.
void redraws(const MappedRun &m, const QString &colour, Figure &first, Figure &again, double &pass, size_t &points)
{
    TenRunMap ten(m, colour);
    AppContext &ctx = ten.ctx;
    trackview::TrackMap &map = ten.map;
    // The first pass builds the point list and fits the view.
    auto t0 = Steady::now();
    map.ReDraw();
    first.add(since(t0), true);
    points = map.CompressedPoints.size();
    pass = bestPass(ctx);
    for (int k = 0; k < 10; ++k) {
        t0 = Steady::now();
        map.ReDraw();
        again.add(since(t0), k == 0);
    }
}

// An XY graph window as the playback frame reaches it: the graph's logic
// and cursor over a 1000 x 700 picture.
class BenchGraph : public ManagedWindow, public graphs::GraphCursorWindow, public graphs::GraphXYView {
public:
    BenchGraph(AppContext &ctx, int32_t slot) : graph(ctx, slot, *this), cursor(graph, *this, [](bool) {}) {}
    draw::ImageSurface image{1000, 700, 96, 96};
    graphs::GraphXY graph;
    graphs::GraphCursor cursor;

    draw::DrawSurface &graphBox() override { return image; }
    void placeGraphBox(const graphs::GraphBoxPlace &, float) override {}
    void showState() override {}
    void closeWindow() override {}
    void UpDateGraphAni(int32_t sample, int32_t run, int32_t slot, int32_t mode) override
    {
        cursor.UpDateGraphAni(sample, run, slot, mode);
    }
};

// Frames of 10 slots moving 2 rows each (100 rows a second at 50 frames a
// second), with g-force vectors, over 5 graphs of speed against time whose
// 5 series each show another run, with several X axes (a cursor of two
// circles and a cross per series).
void playbackFrames(const MappedRun &m, bench::Timing &frame, double &mean, double &worst, int frames)
{
    TenRunMap ten(m, QStringLiteral("No Color Coding"));
    AppContext &ctx = ten.ctx;
    trackview::TrackMap &map = ten.map;
    map.options.ShowGVectors = true;
    map.ReDraw();

    std::vector<std::unique_ptr<BenchGraph>> graphs;
    for (int32_t g = 1; g <= 5; ++g) {
        graphs.push_back(std::make_unique<BenchGraph>(ctx, g));
        graphs::GraphXY &x = graphs.back()->graph;
        for (int i = 0; i < graphs::kSeries; ++i) {
            x.settings.Series[size_t(i)].SelYAxis.setOnly(ctx.vars.entry(ch::SpeedKph).Name);
            x.settings.setActivateYAxis(i, true);
            x.settings.setAxisRun(i, QString::number((g - 1 + 2 * i) % 10 + 1));
        }
        x.settings.setMultipleXAxis(true);
        x.ReGenerateGraph();
        ctx.windows.GraphWindows.take(g, graphs.back().get());
    }

    double total = 0;
    worst = 0;
    for (int k = 0; k < frames; ++k) {
        for (int s = 0; s < 10; ++s)
            ctx.windows.AnimationIndex[size_t(s)] = 1000 * s + 2 * k;
        const bench::Stopwatch watch;
        map.UpdateRunAnimation();
        const double cpu = watch.cpuMs();
        frame.add(k, watch.wallMs(), cpu);
        total += cpu;
        worst = std::max(worst, cpu);
    }
    mean = total / frames;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);

    // ReDraw: ten 30-minute runs.
    const MappedRun half = mappedRun(30);
    Figure plainFirst, plain, codedFirst, coded;
    double pass30 = 0;
    size_t points = 0;
    redraws(half, QStringLiteral("No Color Coding"), plainFirst, plain, pass30, points);
    redraws(half, QStringLiteral("speed"), codedFirst, coded, pass30, points);
    const double rows30 = double(half.x.size()) * 10;
    std::printf("ReDraw of 10 slots x 30-minute runs (%.2f M rows, %zu listed points) into 1600 x 1000:\n",
                rows30 / 1e6, points);
    std::printf("  slot colours:     %7.1f ms  (first pass with CompressData: %.1f ms)  goal 50 ms\n",
                plain.first * 1e3, plainFirst.first * 1e3);
    std::printf("                    best of 10: %.1f ms\n", plain.best * 1e3);
    std::printf("  coloured by speed:%7.1f ms  (first pass with CompressData: %.1f ms)  best of 10: %.1f ms\n",
                coded.first * 1e3, codedFirst.first * 1e3, coded.best * 1e3);
    std::printf("  one pass over X and Y of the same rows: %.1f ms\n", pass30 * 1e3);

    // CompressData and the crossing search: ten one-hour runs.
    const MappedRun hour = mappedRun(60);
    Figure compress, crossing;
    double pass60 = 0;
    size_t listed = 0, found = 0;
    for (int k = 0; k < 3; ++k) {
        QTemporaryDir dir;
        BenchContext bench(dir.path(), Family::TK7);
        AppContext &ctx = *bench.ctx;
        fillStore(ctx, hour);

        std::vector<int32_t> list; // fresh memory
        auto t0 = Steady::now();
        trackview::CompressData(ctx.store, col(ctx, ch::PositionX), col(ctx, ch::PositionY), list);
        compress.add(since(t0), k == 0);
        listed = list.size();

        // A 40 m line across the track at row 1000 of run 1.
        const float *x = col(ctx, ch::PositionX), *y = col(ctx, ch::PositionY);
        const float dx = x[1001] - x[1000], dy = y[1001] - y[1000];
        const float len = std::max(std::hypot(dx, dy), 1e-3f);
        const MarkerLine line(x[1000] - dy / len * 20, y[1000] + dx / len * 20, x[1000] + dy / len * 20,
                              y[1000] - dx / len * 20);
        t0 = Steady::now();
        const auto lists = RunCrossings(ctx, line);
        crossing.add(since(t0), k == 0);
        found = 0;
        for (const auto &l : lists)
            found += l.size();
        const double pass = bestPass(ctx);
        pass60 = k == 0 ? pass : std::min(pass60, pass);
    }
    std::printf("Ten one-hour runs (%.2f M rows):\n", double(hour.x.size()) * 10 / 1e6);
    std::printf("  CompressData:     %7.1f ms  (best of 3: %.1f ms; %zu points)  goal 200 ms\n", compress.first * 1e3,
                compress.best * 1e3, listed);
    std::printf("  crossing search:  %7.1f ms  (best of 3: %.1f ms; %zu crossings)  goal 100 ms\n",
                crossing.first * 1e3, crossing.best * 1e3, found);
    std::printf("  one pass over X and Y of the same rows: %.1f ms\n", pass60 * 1e3);

    bench::Timing frame;
    double mean = 0, worst = 0;
    constexpr int kFrames = 500;
    playbackFrames(half, frame, mean, worst, kFrames);
    std::printf("Playback frame, 10 slots over 10 x 30-minute runs, 5 graphs of 5 series (processor time):\n");
    std::printf("  first %.2f ms, mean %.2f ms, worst %.2f ms, best %.2f ms of %d frames\n", frame.firstCpu, mean,
                worst, frame.bestCpu, kFrames);
    std::printf("  goal 5 ms; a frame may take 20 ms at 50 frames a second\n");
    return found > 0 ? 0 : 2;
}
