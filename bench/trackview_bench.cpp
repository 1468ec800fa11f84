// The track map window's heavy work, each the first call on a fresh store in
// a fresh process, beside writing the columns it reads into fresh memory
// (BenchSupport.h); later calls are printed as warm:
//   a full ReDraw of 10 display slots of 30-minute runs into a 1600 x 1000
//   picture, with the slot colours and coloured by speed;
//   CompressData over 10 one-hour runs (3.6 M rows);
//   the crossing search of a new marker over the same rows.
// The runs are the simulated car (seed 1, ten fixes a second) as the track
// map step maps it, copied into each run a little apart.
//
//   trackview_bench [samples]
#include "BenchContext.h"
#include "DrawingTiming.h"
#include "MapBenchRuns.h"
#include "core/Refresh.h"
#include "track/TrackMapGpsModule.h"
#include "trackview/MapPoints.h"
#include "trackview/TrackMap.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

enum Figure { First, Limit, Again, Warm, Points, Rows, kFigures };

// ReDraw of ten slots showing runs 1 to 10, coloured by the given list text:
// the first (which builds the point list and fits the view), the next, and
// the best of later ones.
void redraws(int samples, const MappedRun &m, const char *colour, int columnsRead)
{
    const auto results = bench::measure<kFigures>(samples, Limit, size_t(256) << 20, [&](int) {
        bench::ChildApplication<> app("trackview_bench");
        TenRunMap ten(m, QString::fromLatin1(colour));
        AppContext &ctx = ten.ctx;
        trackview::TrackMap &map = ten.map;
        BenchView &view = ten.view;
        const auto redraw = [&](int) {
            const auto t0 = bench::Clock::now();
            map.ReDraw();
            view.mapImage.image();
            return bench::since(t0);
        };
        std::array<double, kFigures> f{};
        f[First] = redraw(0);
        f[Again] = redraw(0);
        f[Warm] = bench::bestOf(5, redraw);
        f[Points] = double(map.CompressedPoints.size());
        f[Rows] = ctx.store.RunData.lastRow();
        return f;
    }, [&](const std::array<double, kFigures> &f) { return bench::freshWrite(size_t(f[Rows]) * columnsRead * sizeof(float)); });

    std::printf("ReDraw of 10 slots x 30-minute runs (%.2f M rows, %.0f listed points) into 1600 x 1000, %s, goal 50 ms:\n",
                results.front()[Rows] / 1e6, results.front()[Points], colour);
    bench::printAgainstLimit(results, First, "first call (builds the point list, fits the view)", Limit,
                             "limit: the columns it reads written into fresh memory", "");
    bench::printTime("next call, the point list built", bench::medianOf(results, Again));
    bench::printTime("warm: best of 5 later calls", bench::best(results, Warm));
}

enum HourFigure { Compress, HourLimit, Crossing, Listed, Found, HourRows, kHourFigures };

// CompressData and the crossing search of a new marker over ten one-hour runs.
bool hourRuns(int samples, const QString &folder)
{
    const MappedRun hour = mappedRun(60);
    const auto results = bench::measure<kHourFigures>(samples, HourLimit, size_t(256) << 20, [&](int) {
        BenchContext bench(folder, Family::TK7);
        AppContext &ctx = *bench.ctx;
        fillStore(ctx, hour);
        std::array<double, kHourFigures> f{};
        f[HourRows] = ctx.store.RunData.lastRow();

        std::vector<int32_t> list; // fresh memory
        auto t0 = bench::Clock::now();
        trackview::CompressData(ctx.store, col(ctx, ch::PositionX), col(ctx, ch::PositionY), list);
        f[Compress] = bench::since(t0);
        f[Listed] = double(list.size());

        // A 40 m line across the track at row 1000 of run 1.
        const float *x = col(ctx, ch::PositionX), *y = col(ctx, ch::PositionY);
        const float dx = x[1001] - x[1000], dy = y[1001] - y[1000];
        const float len = std::max(std::hypot(dx, dy), 1e-3f);
        const MarkerLine line(x[1000] - dy / len * 20, y[1000] + dx / len * 20, x[1000] + dy / len * 20,
                              y[1000] - dx / len * 20);
        t0 = bench::Clock::now();
        const auto lists = RunCrossings(ctx, line);
        f[Crossing] = bench::since(t0);
        for (const auto &l : lists)
            f[Found] += double(l.size());
        return f;
    }, [](const std::array<double, kHourFigures> &f) { return bench::freshWrite(size_t(f[HourRows]) * 2 * sizeof(float)); });

    std::printf("Ten one-hour runs (%.2f M rows):\n", results.front()[HourRows] / 1e6);
    bench::printAgainstLimit(results, Compress, "first call: CompressData (goal 200 ms)", HourLimit,
                             "limit: X and Y of the rows written into fresh memory", "");
    std::printf("  (%.0f listed points)\n", results.front()[Listed]);
    bench::printTime("first call: crossing search (goal 100 ms)", bench::medianOf(results, Crossing));
    bench::printRatio("ratio", bench::medianRatio(results, Crossing, HourLimit), "");
    std::printf("  (%.0f crossings)\n", results.front()[Found]);
    return results.front()[Found] > 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const int samples = bench::samplesFromArgs(argc, argv, 5);
    QTemporaryDir dir;
    { BenchContext(dir.path(), Family::TK7); }
    bench::printMachine(samples);

    const MappedRun half = mappedRun(30);
    redraws(samples, half, "No Color Coding", 2);
    redraws(samples, half, "speed", 3);
    return hourRuns(samples, dir.path()) ? 0 : 2;
}
