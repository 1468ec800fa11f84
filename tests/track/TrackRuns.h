#pragma once

// Runs for the track tests and benchmarks, written straight into the run
// store: either drawn by hand row by row, or taken from a simulated car of
// tools/synthrun as the decoders and the GPS speed step would leave them.

#include "GpsFrame.h"
#include "Scenario.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/RunStore.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <vector>

// The benchmarks' car: 30 minutes on the circuit of seed 1, ten fixes a second.
inline synth::Scenario thirtyMinuteRun()
{
    synth::ScenarioOptions o;
    o.seed = 1;
    o.minutes = 30;
    o.gpsHz = 10;
    return synth::simulate(o);
}

// The channels the track code reads and writes, switched on by number (their
// names differ between builds), in a cleared store.
inline void activateTrackChannels(AppContext &ctx, std::initializer_list<int> extra = {})
{
    SetAvailableVars(ctx);
    for (int c : {ch::Time, ch::AccelLat, ch::SpeedKph, ch::DistanceKm, ch::PositionX, ch::PositionY})
        SetConfig(ctx, ctx.paths.AnalysisCfgPath, ctx.vars.entry(c).Name, -1);
    for (int c : extra)
        SetConfig(ctx, ctx.paths.AnalysisCfgPath, ctx.vars.entry(c).Name, -1);
    ClearCurrentRun(ctx, true);
}

// Appends a run of that many rows after the last one (run 1 starts at row 1).
inline int32_t addRun(AppContext &ctx, int32_t rows)
{
    RunStore &s = ctx.store;
    const int32_t r = ++s.NumRuns;
    RunRecord &run = s.run(r);
    run.Name = QStringLiteral("Run %1").arg(r);
    run.RunStart = r == 1 ? 1 : s.run(r - 1).RunEnd + 1;
    run.RunEnd = run.RunStart + rows - 1;
    run.Length = rows;
    if (!PreserveRunData(ctx, run.RunEnd))
        throw std::runtime_error("no memory for the run's rows");
    return r;
}

inline float *col(AppContext &ctx, int channel) { return ctx.store.RunData.column(ctx.vars.column(channel)); }

// Run r as processing leaves it before the track map, from the simulated
// car: time, lateral acceleration from the calibrated sensor (noise kept),
// GPS speed on every row interpolated between the fixes' speeds, distance,
// and the position of every fix in lock at its row (0 on every other row).
inline int32_t addScenarioRun(AppContext &ctx, const synth::Scenario &sc)
{
    const int32_t r = addRun(ctx, sc.rows);
    const int32_t base = ctx.store.run(r).RunStart;
    float *t = col(ctx, ch::Time), *lat = col(ctx, ch::AccelLat), *v = col(ctx, ch::SpeedKph);
    float *d = col(ctx, ch::DistanceKm), *x = col(ctx, ch::PositionX), *y = col(ctx, ch::PositionY);
    const double mount = sc.options.mountLatDeg * M_PI / 180.0;
    double km = 0;
    for (int32_t j = 0; j < sc.rows; ++j) {
        t[base + j] = float(j / 100.0);
        lat[base + j] = float((sc.sensorLat[j] - std::sin(mount)) / std::cos(mount));
        d[base + j] = float(km);
        km += sc.speed[j] * 0.01 / 1000.0;
        x[base + j] = y[base + j] = 0;
    }
    const auto &fixes = sc.fixes;
    for (size_t k = 0; k < fixes.size(); ++k) {
        const synth::GpsFix &f = fixes[k];
        // Speeds between fixes, as the GPS speed step fills them.
        const int32_t to = k + 1 < fixes.size() ? fixes[k + 1].row : sc.rows;
        const double next = k + 1 < fixes.size() ? fixes[k + 1].speed : f.speed;
        for (int32_t j = k == 0 ? 0 : f.row; j < to; ++j) {
            const double w = j <= f.row ? 0 : double(j - f.row) / (to - f.row);
            v[base + j] = float((f.speed + (next - f.speed) * w) * 3.6);
        }
        if (!f.lock)
            continue;
        double fx = 0, fy = 0;
        synth::mapXY(f.latitude, f.longitude, sc.options.originLat, sc.options.originLon, fx, fy);
        x[base + f.row] = float(fx);
        y[base + f.row] = float(fy);
    }
    return r;
}

// The same run with the car's true position on every row, as a track map
// without error would leave it.
inline int32_t addTruePathRun(AppContext &ctx, const synth::Scenario &sc)
{
    const int32_t r = addScenarioRun(ctx, sc);
    const int32_t base = ctx.store.run(r).RunStart;
    for (int32_t j = 0; j < sc.rows; ++j) {
        col(ctx, ch::PositionX)[base + j] = sc.x[j];
        col(ctx, ch::PositionY)[base + j] = sc.y[j];
    }
    return r;
}

// The row of run 1 (from row 1) at a fraction of the car's first timed lap.
inline int32_t rowInFirstTimedLap(const synth::Scenario &sc, double fraction)
{
    const synth::Lap &lap = sc.laps.at(1);
    return 1 + int32_t((lap.start + fraction * (lap.end - lap.start)) * 100);
}

// The largest distance, over rows first..last of the scenario, between the
// mapped position of run r and the car's true position.
inline double worstMiss(AppContext &ctx, int32_t r, const synth::Scenario &sc, int32_t first, int32_t last,
                        int32_t *where = nullptr)
{
    const int32_t base = ctx.store.run(r).RunStart;
    const float *x = col(ctx, ch::PositionX), *y = col(ctx, ch::PositionY);
    double worst = 0;
    for (int32_t j = first; j <= last; ++j) {
        const double miss = std::hypot(x[base + j] - sc.x[j], y[base + j] - sc.y[j]);
        if (miss > worst) {
            worst = miss;
            if (where)
                *where = j;
        }
    }
    return worst;
}


// An oval without GPS, written straight into the store: two 100 m straights
// joined by half circles of 50 m radius, driven at a steady speed with the
// lateral acceleration of that radius and speed (plus a small bias, as a
// sensor has), wheel speed, distance, and track-side beacons at known
// distances round the lap, each held at 1 for a few rows. The lap's
// distance 0 is the start of the first straight, heading along +Y;
// clockwise the car turns right into the first bend.
struct OvalOptions {
    int laps = 4;                 // laps driven after the first row, plus 100 m
    double startAt = 480;         // lap distance (m) of the run's first row
    float speedKph = 72;
    float biasG = 0.01f;
    bool clockwise = true;
    std::vector<double> beacons{0, 60, 210, 310}; // lap distances of the beacons
    std::vector<double> missed;   // run distances (m) of passes that do not come
    std::vector<double> extra;    // run distances (m) of spurious passes
    float distanceScale = 1.0f;   // the distance channel against the true distance
};

struct OvalRun {
    static constexpr double kStraight = 100, kRadius = 50;
    static double lapLength() { return 2 * kStraight + 2 * M_PI * kRadius; }

    int32_t run = 0;
    OvalOptions options;
    // The lap distance of row j of the run (from its first row).
    double lapDistanceAt(int32_t j) const
    {
        return std::fmod(options.startAt + j * options.speedKph / 3.6 * 0.01, lapLength());
    }
    // The true position at a lap distance.
    void truePosition(double u, double &x, double &y) const
    {
        const double s = kStraight, r = kRadius, bend = M_PI * r;
        if (u < s) {
            x = 0, y = u;
        } else if (u < s + bend) {
            const double a = (u - s) / r;
            x = r - r * std::cos(a), y = s + r * std::sin(a);
        } else if (u < 2 * s + bend) {
            x = 2 * r, y = s - (u - s - bend);
        } else {
            const double a = (u - 2 * s - bend) / r;
            x = r + r * std::cos(a), y = -r * std::sin(a);
        }
        if (!options.clockwise)
            x = -x;
    }
    // Row of the run (absolute) at which the car has driven m metres.
    int32_t rowAtRunDistance(const AppContext &ctx, double m) const
    {
        const double step = options.speedKph / 3.6 * 0.01;
        int32_t j = int32_t(m / step);
        while (j * step < m)
            ++j;
        return ctx.store.run(run).RunStart + j;
    }
    bool onBend(double u) const
    {
        const double bend = M_PI * kRadius;
        return (u >= kStraight && u < kStraight + bend) || u >= 2 * kStraight + bend;
    }
};

// The channels of the map without GPS switched on (a TK7 car build has
// them), with the beacons a lap the store reads at its clear.
inline void activateNoGpsChannels(AppContext &ctx, int beaconsPerLap)
{
    SetConfig(ctx, ctx.paths.AnalysisCfgPath, QStringLiteral("NumOfBeacons"), float(beaconsPerLap));
    activateTrackChannels(ctx, {ch::WheelSpeedKph, ch::Beacon});
}

inline OvalRun addOvalRun(AppContext &ctx, const OvalOptions &o)
{
    if (!ctx.vars.active(ch::WheelSpeedKph) || !ctx.vars.active(ch::Beacon))
        throw std::runtime_error("the build has no wheel speed or beacon channel");
    OvalRun oval;
    oval.options = o;
    const double v = o.speedKph / 3.6, step = v * 0.01;
    const double total = o.laps * OvalRun::lapLength() + 100;
    const int32_t rows = int32_t(total / step) + 1;
    oval.run = addRun(ctx, rows);
    const int32_t base = ctx.store.run(oval.run).RunStart;
    float *t = col(ctx, ch::Time), *lat = col(ctx, ch::AccelLat), *w = col(ctx, ch::WheelSpeedKph);
    float *d = col(ctx, ch::DistanceKm), *beacon = col(ctx, ch::Beacon);
    const float turn = float(v * v / OvalRun::kRadius / 9.80665) * (o.clockwise ? 1.0f : -1.0f);
    std::vector<double> passes;
    for (int lap = -1; lap <= o.laps + 1; ++lap)
        for (double b : o.beacons) {
            const double at = lap * OvalRun::lapLength() + b - o.startAt;
            if (at > 0 && at < total &&
                std::none_of(o.missed.begin(), o.missed.end(), [&](double m) { return std::fabs(m - at) < 1; }))
                passes.push_back(at);
        }
    passes.insert(passes.end(), o.extra.begin(), o.extra.end());
    for (int32_t j = 0; j < rows; ++j) {
        const double s = j * step;
        t[base + j] = float(j / 100.0);
        w[base + j] = o.speedKph;
        d[base + j] = float(s / 1000.0 * o.distanceScale);
        lat[base + j] = (oval.onBend(oval.lapDistanceAt(j)) ? turn : 0.0f) + o.biasG;
        beacon[base + j] = 0;
        for (double p : passes)
            if (s >= p && s < p + 5 * step) // held for five rows
                beacon[base + j] = 1;
    }
    return oval;
}
