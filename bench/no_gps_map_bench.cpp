// The map without GPS over a 30-minute run of the oval (4 beacons a lap, 70
// laps): the reference lap (beacon matching, loop closure, 0.1 m points)
// and the run laid onto it, the first calls on a fresh store in a fresh
// process, beside writing the six columns they read and write into fresh
// memory (BenchSupport.h), and beside one pass of the same rows through
// CalcCourse alone (the least a dead-reckoned map costs).
//
//   no_gps_map_bench [samples]
#include "BenchContext.h"
#include "BenchSupport.h"
#include "TrackRuns.h"
#include "track/TrackMapNoGpsModule.h"

#include <QTemporaryDir>
#include <cstdio>

namespace {

enum Figure { Map, Limit, Reference, Overlay, Course, Rows, Points, Laid, kFigures };

} // namespace

int main(int argc, char **argv)
{
    const int samples = bench::samplesFromArgs(argc, argv, 7);
    QTemporaryDir dir;
    { BenchContext(dir.path(), Family::TK7); }

    const auto results = bench::measure<kFigures>(samples, Limit, size_t(256) << 20, [&](int) {
        BenchContext bench(dir.path(), Family::TK7);
        AppContext &ctx = *bench.ctx;
        activateNoGpsChannels(ctx, 4);
        SetConfig(ctx, ctx.paths.AnalysisCfgPath, QStringLiteral("OverLayLaps"), 1);
        SetConfig(ctx, ctx.paths.AnalysisCfgPath, QStringLiteral("AllDataOntoTrack"), 1);
        OvalOptions o;
        o.laps = 70; // 36 km at 72 km/h: 30 minutes
        const OvalRun oval = addOvalRun(ctx, o);
        const RunRecord &run = ctx.store.run(oval.run);
        std::array<double, kFigures> f{};
        f[Rows] = run.Length;
        bench::emptyCaches();

        auto t0 = bench::Clock::now();
        track::GenerateWSBReferenceLap(ctx, oval.run);
        f[Reference] = bench::since(t0);
        const auto t1 = bench::Clock::now();
        track::OverlayWSBTrackMap(ctx, oval.run);
        f[Overlay] = bench::since(t1);
        f[Map] = bench::since(t0);
        f[Points] = ctx.store.ReferenceLap.PointCount;
        const float *x = col(ctx, ch::PositionX), *y = col(ctx, ch::PositionY);
        for (int32_t i = run.RunStart; i <= run.RunEnd; ++i)
            f[Laid] += x[i] != 0 || y[i] != 0;

        // One dead-reckoning step per row, nothing else.
        const float *lat = col(ctx, ch::AccelLat), *wheel = col(ctx, ch::WheelSpeedKph);
        float cx = 0, cy = 0, h = 0;
        t0 = bench::Clock::now();
        for (int32_t i = run.RunStart; i <= run.RunEnd; ++i)
            track::nogps::CalcCourse(lat[i], wheel[i], cx, cy, h, 1.0f);
        f[Course] = bench::since(t0);
        if (cx == 12345.0f)
            std::printf("%f\n", cy); // keeps the pass from being optimised away
        return f;
    }, [](const std::array<double, kFigures> &f) { return bench::freshWrite(size_t(f[Rows]) * 6 * sizeof(float)); });

    std::printf("30-minute run without GPS: %.0f rows, 70 laps of the oval, 4 beacons a lap\n", results.front()[Rows]);
    bench::printMachine(samples);
    bench::printAgainstLimit(results, Map, "first calls: GenerateWSBReferenceLap + OverlayWSBTrackMap", Limit,
                             "limit: its 6 columns written into fresh memory", "0.2 s");
    bench::printTime("of which the reference lap", bench::medianOf(results, Reference));
    bench::printTime("of which the overlay", bench::medianOf(results, Overlay));
    bench::printTime("one CalcCourse pass over the run", bench::medianOf(results, Course));
    std::printf("  reference lap of %.0f points; %.0f of %.0f rows laid\n", results.front()[Points],
                results.front()[Laid], results.front()[Rows]);
    return results.front()[Points] > 0 && results.front()[Laid] > 0.99 * results.front()[Rows] ? 0 : 2;
}
