// The XY graph's two costs a user waits for, each the first call in a fresh
// process beside writing the bytes it reads into fresh memory (the least it
// could cost; BenchSupport.h):
//  - one series of a million points drawn into a 1600 x 1000 screen image,
//    beside joining every point with its own line (the same picture);
//  - regenerating a graph of 5 series over a 30-minute run (axis ranges from
//    every sample, points loaded at the window's default of 2000, drawing).
// The first call is timed on a fresh image and a fresh store.
//
//   graph_bench [samples]
#include "BenchContext.h"
#include "BenchSupport.h"
#include "DrawingTiming.h"
#include "core/ChannelTable.h"
#include "core/RunStore.h"
#include "graphs/GraphDrawing.h"
#include "graphs/GraphXY.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

using namespace graphs;

namespace {

constexpr int kRepeats = 10;
constexpr int32_t kRunRows = 180'000; // 30 minutes at 100 rows a second

class ImageView : public GraphXYView {
public:
    draw::ImageSurface image{1600, 1000};
    draw::DrawSurface &graphBox() override { return image; }
    void placeGraphBox(const GraphBoxPlace &, float) override {}
    void showState() override {}
};

enum Figure { First, Limit, Warm, Every, Same, kFigures };

// The points a window holds after loading a million rows: made in the
// sample's own process, as the window's loading writes them (drawing_bench
// says why), the caches emptied after.
std::vector<PlotPoint> millionPoints()
{
    std::vector<PlotPoint> points;
    std::mt19937 rng(3);
    std::normal_distribution<float> noise(0, 2);
    for (int32_t k = 0; k < 1'000'000; ++k) {
        const float x = 0.001f * static_cast<float>(k);
        points.push_back({x, 50 + 40 * std::sin(x / 40) + noise(rng), k});
    }
    bench::emptyCaches();
    return points;
}

void drawMillion(int samples)
{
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

    const auto results = bench::measure<kFigures>(samples, Limit, size_t(128) << 20, [&](int sample) {
        bench::ChildApplication<> app("graph_bench");
        // The graph window, as it opens, readies its picture's drawing.
        draw::ImageSurface(1, 1).Prepare();
        const std::vector<PlotPoint> points = millionPoints();
        std::array<double, kFigures> f{};
        QImage picture;
        auto data = [&](draw::ImageSurface &s) { DrawData(s, box, a, points, {}, 0, true, false); };
        f[First] = bench::timeDrawing(1600, 1000, data, &picture);
        f[Warm] = bench::bestOf(kRepeats, [&](int) { return bench::timeDrawing(1600, 1000, data); });
        if (sample == 0) {
            draw::ImageSurface every(1600, 1000);
            const auto t0 = bench::Clock::now();
            for (size_t k = 1; k < points.size(); ++k)
                every.Line(box.x(points[k - 1].X, 0, 1000), box.y(points[k - 1].Y, 0, 100),
                           box.x(points[k].X, 0, 1000), box.y(points[k].Y, 0, 100), 0);
            f[Same] = every.image() == picture ? 1 : 0;
            f[Every] = bench::since(t0);
        }
        return f;
    }, [&](const std::array<double, kFigures> &) { return bench::freshWrite(1'000'000 * sizeof(PlotPoint)); });

    std::printf("1,000,000 points into 1600 x 1000, goal <= 16 ms\n");
    bench::printAgainstLimit(results, First, "first call: drawn thinned per pixel column", Limit,
                             "limit: the points' bytes written into fresh memory", "");
    bench::printTime("warm: best of later drawings", bench::best(results, Warm));
    bench::printTime("a line from every point (first sample)", results.front()[Every]);
    std::printf("  the same picture: %s\n", results.front()[Same] == 1 ? "yes" : "NO");
}

void regenerate(int samples)
{
    QTemporaryDir dir;
    { BenchContext(dir.path(), Family::TK40); }
    const int channels[] = {ch::Time, ch::AccelLong, ch::AccelLat, ch::EngineSpeed, ch::SpeedKph, ch::DistanceKm};

    const auto results = bench::measure<kFigures>(samples, Limit, size_t(128) << 20, [&](int) {
        bench::ChildApplication<> app("graph_bench");
        BenchContext b(dir.path(), Family::TK40);
        AppContext &ctx = *b.ctx;
        ChannelTable &vars = ctx.vars;
        InitVarNames(vars);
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
            bench::fail("rows");
        std::mt19937 rng(5);
        std::normal_distribution<float> noise(0, 1);
        for (int c : channels) {
            float *col = ctx.store.RunData.column(vars.column(c));
            for (int32_t r = 1; r <= kRunRows; ++r)
                col[r] = c == ch::Time ? 0.01f * static_cast<float>(r - 1) : std::sin(r * 0.001f * c) * 50 + noise(rng);
        }
        auto regeneration = [&](int) {
            ImageView view;
            GraphXY window(ctx, 1, view);
            for (int s = 0; s < kSeries; ++s) {
                window.settings.Series[s].SelYAxis.setOnly(vars.entry(channels[s + 1]).Name);
                window.settings.setActivateYAxis(s, true);
            }
            const auto t0 = bench::Clock::now();
            window.ReGenerateGraph();
            view.image.image();
            return bench::since(t0);
        };
        std::array<double, kFigures> f{};
        f[First] = regeneration(0);
        f[Warm] = bench::bestOf(kRepeats, regeneration);
        return f;
    }, [&](const std::array<double, kFigures> &) {
        // The samples the axis ranges read: X and Y of each series.
        return bench::freshWrite(size_t(kRunRows) * 2 * kSeries * sizeof(float));
    });

    std::printf("regenerating 5 series over a 30-minute run (%d rows), goal <= 20 ms\n", kRunRows);
    bench::printAgainstLimit(results, First, "first call: regeneration, fresh store and image", Limit,
                             "limit: the samples it reads written into fresh memory", "");
    bench::printTime("warm: best of later regenerations", bench::best(results, Warm));
}

} // namespace

int main(int argc, char *argv[])
{
    const int samples = bench::samplesFromArgs(argc, argv, 7);
    bench::printMachine(samples);
    drawMillion(samples);
    regenerate(samples);
    return 0;
}
