// Rebuilding the measurement table: ten measurements of every kind over ten
// 30-minute runs of the simulated car (a lap marker and sector markers
// across its true path), the first call on a fresh store and a fresh grid in
// a fresh process, beside writing the columns it reads (each of its channels
// over every run's rows) into fresh memory (BenchSupport.h).
//
//   table_bench [samples]
#include "BenchContext.h"
#include "BenchSupport.h"
#include "TableRuns.h"
#include "core/Refresh.h"
#include "track/RegenMeasurementsTable.h"
#include "track/SectorsAndLaps.h"
#include "core/TableGrid.h"

#include <QTemporaryDir>
#include <cstdio>
#include <set>

namespace {

constexpr int kRuns = 10;

enum Figure { First, Limit, Warm, Rows, Laps, Read, kFigures };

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
    BenchContext bench;
    AppContext &ctx = *bench.ctx;

    Fresh(const synth::Scenario &sc, const QString &folder) : bench(folder, Family::TK7)
    {
        activateTrackChannels(ctx);
        for (int k = 0; k < kRuns; ++k)
            addTruePathRun(ctx, sc);
        track::PlaceTrackMarkerAtSample(ctx, 1, rowInFirstTimedLap(sc, 0), 15, QStringLiteral("#Lap"));
        for (int s = 1; s <= 3; ++s)
            track::PlaceTrackMarkerAtSample(ctx, 1 + s, rowInFirstTimedLap(sc, s / 4.0), 15, QStringLiteral("S%1").arg(s));
        CheckAllTrackMarkers(ctx);
        int i = 1;
        for (const Measurement &m : kMeasurements)
            ctx.store.MeasurementDefs[size_t(i++)] = {m.kind, ctx.vars.entry(m.channel).Name, m.start, m.end};
    }
};

} // namespace

int main(int argc, char **argv)
{
    const int samples = bench::samplesFromArgs(argc, argv, 5);
    const synth::Scenario sc = thirtyMinuteRun();
    QTemporaryDir dir;
    { BenchContext(dir.path(), Family::TK7); }

    std::set<int> read; // the channels the table reads, lap times included
    for (const Measurement &m : kMeasurements)
        read.insert(m.channel);
    read.insert(ch::Time);

    const auto results = bench::measure<kFigures>(samples, Limit, size_t(512) << 20, [&](int) {
        Fresh f(sc, dir.path());
        std::array<double, kFigures> out{};
        const auto table = [&](int) {
            kv::TableGrid grid(251, 101);
            const auto t0 = bench::Clock::now();
            track::RegenerateTable(f.ctx, grid, false, false, 1, 89, false);
            const double took = bench::since(t0);
            out[Rows] = grid.rows();
            if (grid.text(2, 1).isEmpty())
                bench::fail("an empty table");
            return took;
        };
        out[First] = table(0);
        out[Warm] = bench::bestOf(3, table);
        out[Laps] = f.ctx.store.TrackMarkers[1].Crossings.items.at(1).Count - 1;
        out[Read] = double(f.ctx.store.run(kRuns).RunEnd - f.ctx.store.run(1).RunStart + 1);
        return out;
    }, [&](const std::array<double, kFigures> &f) { return bench::freshWrite(size_t(f[Read]) * read.size() * sizeof(float)); });

    bench::printMachine(samples);
    std::printf("%d runs of 30 minutes (%d rows each), %.0f laps a run, %zu measurements: %.0f table rows, goal 0.2 s\n",
                kRuns, sc.rows, results.front()[Laps], std::size(kMeasurements), results.front()[Rows]);
    bench::printAgainstLimit(results, First, "first call: RegenerateTable, fresh store and grid", Limit,
                             "limit: the columns it reads written into fresh memory", "");
    bench::printTime("warm: best of 3 later calls", bench::best(results, Warm));
    return 0;
}
