// The GPS track map and the automatic lap marker over a 30-minute run of
// the simulated car with ten fixes a second, each the first call on a fresh
// store in a fresh process, beside writing the four columns the map reads
// and writes into fresh memory (BenchSupport.h), and beside one pass of the
// same rows through CalcCourse alone (the least a dead-reckoned map costs).
//
//   track_bench [samples]
#include "BenchContext.h"
#include "BenchSupport.h"
#include "TrackRuns.h"
#include "track/SectorsAndLaps.h"
#include "track/TrackMapGpsModule.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

enum Figure { Map, Limit, Lap, Course, Rows, Laps, Warm, kFigures };

} // namespace

int main(int argc, char **argv)
{
    const int samples = bench::samplesFromArgs(argc, argv, 7);
    const synth::Scenario sc = thirtyMinuteRun();
    QTemporaryDir dir;
    { BenchContext(dir.path(), Family::TK7); }

    const auto results = bench::measure<kFigures>(samples, Limit, size_t(256) << 20, [&](int) {
        BenchContext bench(dir.path(), Family::TK7);
        AppContext &ctx = *bench.ctx;
        activateTrackChannels(ctx);
        const int32_t r = addScenarioRun(ctx, sc);
        const RunRecord &run = ctx.store.run(r);
        std::array<double, kFigures> f{};
        f[Rows] = run.Length;

        float *mx = col(ctx, ch::PositionX), *my = col(ctx, ch::PositionY);
        const std::vector<float> fixX(mx + run.RunStart, mx + run.RunEnd + 1),
            fixY(my + run.RunStart, my + run.RunEnd + 1);
        bench::emptyCaches();

        auto t0 = bench::Clock::now();
        track::TrackMapGps(ctx, r);
        f[Map] = bench::since(t0);
        // Again on the same rows, from the same fixes.
        const std::vector<float> mapX(mx + run.RunStart, mx + run.RunEnd + 1);
        f[Warm] = bench::bestOf(5, [&](int) {
            std::copy(fixX.begin(), fixX.end(), mx + run.RunStart);
            std::copy(fixY.begin(), fixY.end(), my + run.RunStart);
            const auto w0 = bench::Clock::now();
            track::TrackMapGps(ctx, r);
            return bench::since(w0);
        });
        if (!std::equal(mapX.begin(), mapX.end(), mx + run.RunStart))
            bench::fail("the map is not the same again");
        t0 = bench::Clock::now();
        track::AutoAddLapMarker(ctx, r, 10);
        f[Lap] = bench::since(t0);
        const int slot = track::CheckForLapMarker(ctx);
        f[Laps] = slot > 0 ? ctx.store.TrackMarkers[size_t(slot)].Crossings.items.at(size_t(r)).Count : 0;

        // One dead-reckoning step per row, nothing else.
        const float *lat = col(ctx, ch::AccelLat), *speed = col(ctx, ch::SpeedKph);
        float x = 0, y = 0, h = 0;
        t0 = bench::Clock::now();
        for (int32_t i = run.RunStart; i <= run.RunEnd; ++i)
            track::CalcCourse(lat[i], speed[i], x, y, h, 1.0f);
        f[Course] = bench::since(t0);
        if (x == 12345.0f)
            std::printf("%f\n", y); // keeps the pass from being optimised away
        return f;
    }, [](const std::array<double, kFigures> &f) { return bench::freshWrite(size_t(f[Rows]) * 4 * sizeof(float)); });

    std::printf("30-minute run: %.0f rows, %zu fixes (10 a second)\n", results.front()[Rows], sc.fixes.size());
    bench::printMachine(samples);
    bench::printAgainstLimit(results, Map, "first call: TrackMapGps", Limit,
                             "limit: its 4 columns written into fresh memory", "");
    bench::printTime("warm: best of later maps of the same run", bench::best(results, Warm));
    bench::printTime("one CalcCourse pass over the run", bench::medianOf(results, Course));
    bench::printTime("first call: AutoAddLapMarker", bench::medianOf(results, Lap));
    std::printf("  lap marker crossed %.0f times\n", results.front()[Laps]);
    return results.front()[Laps] > 0 ? 0 : 2;
}
