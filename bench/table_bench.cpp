// Rebuilding the measurement table: ten measurements of every kind over ten
// 30-minute runs of the simulated car (a lap marker and sector markers
// across its true path), the first call on a fresh store and a fresh grid.
// Printed beside one pass over the columns the table reads (a copy of each
// of its channels over every run's rows), measured in the same run.
#include "BenchContext.h"
#include "TableRuns.h"
#include "core/Refresh.h"
#include "track/RegenMeasurementsTable.h"
#include "track/SectorsAndLaps.h"
#include "track/TableGrid.h"

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

namespace {

using Steady = std::chrono::steady_clock;

double since(Steady::time_point t0) { return std::chrono::duration<double>(Steady::now() - t0).count(); }

constexpr int kRuns = 10;

struct Measurement {
    const char *kind;
    int channel;
    const char *start, *end;
};

// Whole laps and sectors, every kind, six channels.
const Measurement kMeasurements[] = {
    {"Average of", ch::SpeedKph, "#Lap", "#Lap"},     {"Maximum of", ch::SpeedKph, "S1", "S2"},
    {"Minimum of", ch::SpeedKph, "S2", "S3"},         {"Std Dev of", ch::AccelLat, "#Lap", "#Lap"},
    {"COV of", ch::AccelLat, "S1", "S3"},             {"95th percentile", ch::SpeedKph, "#Lap", "#Lap"},
    {"Change in", ch::DistanceKm, "#Lap", "#Lap"},    {"Change in", ch::Time, "S3", "#Lap"},
    {"Value of", ch::PositionX, "S2", ""},            {"Average of", ch::PositionY, "S1", "S2"},
};

// Ten copies of the car's 30 minutes, positions from its true path, a lap
// marker where its laps start and three sector markers through each lap.
struct Fresh {
    QTemporaryDir dir;
    BenchContext bench{dir.path(), Family::TK7};
    AppContext &ctx = *bench.ctx;

    explicit Fresh(const synth::Scenario &sc)
    {
        activateTrackChannels(ctx);
        for (int k = 0; k < kRuns; ++k) {
            const int32_t r = addScenarioRun(ctx, sc);
            const int32_t b = ctx.store.run(r).RunStart;
            for (int32_t j = 0; j < sc.rows; ++j) {
                col(ctx, ch::PositionX)[b + j] = sc.x[j];
                col(ctx, ch::PositionY)[b + j] = sc.y[j];
            }
        }
        const synth::Lap &lap = sc.laps.at(1);
        auto rowAt = [&](double fraction) { return 1 + int32_t((lap.start + fraction * (lap.end - lap.start)) * 100); };
        track::PlaceTrackMarkerAtSample(ctx, 1, rowAt(0), 15, QStringLiteral("#Lap"));
        for (int s = 1; s <= 3; ++s)
            track::PlaceTrackMarkerAtSample(ctx, 1 + s, rowAt(s / 4.0), 15, QStringLiteral("S%1").arg(s));
        CheckAllTrackMarkers(ctx);
        int i = 1;
        for (const Measurement &m : kMeasurements)
            ctx.store.MeasurementDefs[size_t(i++)] = {m.kind, ctx.vars.entry(m.channel).Name, m.start, m.end};
    }
};

// The columns the table reads (each channel once, every run's rows) copied
// into memory touched beforehand: one pass over the bytes, without the page
// faults of fresh memory, which the table does not take either.
double copyOfColumns(AppContext &ctx)
{
    std::set<int> channels;
    for (const Measurement &m : kMeasurements)
        channels.insert(m.channel);
    channels.insert(ch::Time); // lap times
    const int32_t first = ctx.store.run(1).RunStart, last = ctx.store.run(ctx.store.NumRuns).RunEnd;
    const size_t rows = size_t(last - first + 1);
    std::unique_ptr<float[]> copy(new float[rows * channels.size()]);
    std::memset(copy.get(), 0, rows * channels.size() * sizeof(float));
    const auto t0 = Steady::now();
    size_t k = 0;
    for (int c : channels)
        std::memcpy(copy.get() + rows * k++, col(ctx, c) + first, rows * sizeof(float));
    const double took = since(t0);
    if (copy[rows / 2] == 12345.0f)
        std::printf("%f\n", double(copy[1])); // keeps the copy
    return took;
}

} // namespace

int main()
{
    const synth::Scenario sc = thirtyMinuteRun();

    constexpr int kRounds = 3;
    double first = 0, best = 1e9, pass = 1e9;
    int laps = 0, rows = 0;
    for (int k = 0; k < kRounds; ++k) {
        Fresh f(sc);
        track::TableGrid grid(251, 101);
        const auto t0 = Steady::now();
        track::RegenerateTable(f.ctx, grid, false, false, 1, 89, false);
        const double took = since(t0);
        pass = std::min(pass, copyOfColumns(f.ctx));
        if (k == 0)
            first = took;
        best = std::min(best, took);
        laps = f.ctx.store.TrackMarkers[1].Crossings.items.at(1).Count - 1;
        rows = grid.rows();
        if (grid.text(2, 1).isEmpty())
            return 2;
    }
    std::printf("%d runs of 30 minutes (%d rows each), %d laps a run, %zu measurements: %d table rows\n", kRuns,
                sc.rows, laps, std::size(kMeasurements), rows);
    std::printf("  RegenerateTable, first call:        %8.4f s  (best of %d: %.4f s; goal 0.2 s)\n", first, kRounds,
                best);
    std::printf("  one pass over the columns it reads: %8.4f s  (ratio %.1f)\n", pass, first / pass);
    return 0;
}
