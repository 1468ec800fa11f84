// The GPS track map and the automatic lap marker over a 30-minute run of
// the simulated car with ten fixes a second, each the first call on a fresh
// store, measured beside one pass of the same rows through CalcCourse alone
// (the least a dead-reckoned map costs) and a memory copy of the columns the
// map reads and writes.
#include "BenchContext.h"
#include "TrackRuns.h"
#include "track/SectorsAndLaps.h"
#include "track/TrackMapGpsModule.h"

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

struct Fresh {
    QTemporaryDir dir;
    BenchContext bench{dir.path(), Family::TK7};
    int32_t r = 0;
    explicit Fresh(const synth::Scenario &sc)
    {
        activateTrackChannels(*bench.ctx);
        r = addScenarioRun(*bench.ctx, sc);
    }
};

} // namespace

int main()
{
    synth::ScenarioOptions o;
    o.seed = 1;
    o.minutes = 30;
    o.gpsHz = 10;
    const synth::Scenario sc = synth::simulate(o);

    constexpr int kRounds = 3;
    double mapFirst = 0, mapBest = 1e9, lapFirst = 0, lapBest = 1e9, courseBest = 1e9, copyBest = 1e9;
    int32_t rows = 0;
    int laps = 0;
    for (int k = 0; k < kRounds; ++k) {
        Fresh f(sc);
        AppContext &ctx = *f.bench.ctx;
        const RunRecord &run = ctx.store.run(f.r);
        rows = run.Length;

        // One dead-reckoning step per row, nothing else.
        const float *lat = col(ctx, ch::AccelLat), *speed = col(ctx, ch::SpeedKph);
        float x = 0, y = 0, h = 0;
        auto c0 = std::chrono::steady_clock::now();
        for (int32_t i = run.RunStart; i <= run.RunEnd; ++i)
            track::CalcCourse(lat[i], speed[i], x, y, h, 1.0f);
        courseBest = std::min(courseBest, seconds(c0, std::chrono::steady_clock::now()));
        if (x == 12345.0f)
            std::printf("%f\n", y); // keeps the pass from being optimised away

        // The four columns the map touches, copied into fresh memory.
        const size_t bytes = size_t(rows) * sizeof(float);
        std::unique_ptr<float[]> copy(new float[size_t(rows) * 4]); // untouched memory
        auto k0 = std::chrono::steady_clock::now();
        const int channels[] = {ch::AccelLat, ch::SpeedKph, ch::PositionX, ch::PositionY};
        for (int c = 0; c < 4; ++c)
            std::memcpy(copy.get() + size_t(c) * size_t(rows), col(ctx, channels[c]) + run.RunStart, bytes);
        copyBest = std::min(copyBest, seconds(k0, std::chrono::steady_clock::now()));

        auto t0 = std::chrono::steady_clock::now();
        track::TrackMapGps(ctx, f.r);
        const double map = seconds(t0, std::chrono::steady_clock::now());
        auto t1 = std::chrono::steady_clock::now();
        track::AutoAddLapMarker(ctx, f.r, 10);
        const double lap = seconds(t1, std::chrono::steady_clock::now());
        if (k == 0) {
            mapFirst = map;
            lapFirst = lap;
        }
        mapBest = std::min(mapBest, map);
        lapBest = std::min(lapBest, lap);
        const int slot = track::CheckForLapMarker(ctx);
        laps = slot > 0 ? ctx.store.TrackMarkers[size_t(slot)].Crossings.items.at(size_t(f.r)).Count : 0;
    }

    std::printf("30-minute run: %d rows, %zu fixes (10 a second)\n", rows, sc.fixes.size());
    std::printf("  TrackMapGps, first call:          %8.4f s  (best of %d: %.4f s; goal 0.3 s)\n", mapFirst, kRounds,
                mapBest);
    std::printf("  one CalcCourse pass over the run: %8.4f s  (ratio %.0f)\n", courseBest, mapFirst / courseBest);
    std::printf("  memcpy of the 4 columns:          %8.4f s\n", copyBest);
    std::printf("  AutoAddLapMarker, first call:     %8.4f s  (best of %d: %.4f s; goal 0.05 s)\n", lapFirst, kRounds,
                lapBest);
    std::printf("  lap marker crossed %d times\n", laps);
    return laps > 0 ? 0 : 2;
}
