// Recomputing the time slip, as every refresh does: ten 30-minute runs of the
// simulated car (a lap marker where its laps start and nine sector markers
// through each lap, ten sectors chained from the lap marker back to it), the
// first call on a fresh store in a fresh process, beside one pass over the
// columns it reads and writes (time, speed and distance read; the rate, the
// slip and the no-data column written) on another fresh store.
//
//   time_slip_bench [samples]
#include "BenchContext.h"
#include "BenchSupport.h"
#include "TableRuns.h"
#include "core/Refresh.h"
#include "track/CalculateTimeSlip.h"
#include "track/SectorsAndLaps.h"

#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kRuns = 10;
constexpr int kSectors = 10;

enum Figure { First, Limit, Warm, Laps, Rows, kFigures };

// Ten copies of the car's 30 minutes with positions from its true path, the
// time slip channels on, and the markers and sectors.
struct Fresh {
    BenchContext bench;
    AppContext &ctx = *bench.ctx;

    Fresh(const synth::Scenario &sc, const QString &folder) : bench(folder, Family::TK7)
    {
        activateTrackChannels(ctx, {ch::TimeSlip, ch::TimeSlipRate});
        for (int k = 0; k < kRuns; ++k)
            addTruePathRun(ctx, sc);
        track::PlaceTrackMarkerAtSample(ctx, 1, rowInFirstTimedLap(sc, 0), 15, QStringLiteral("#Lap"));
        for (int s = 1; s < kSectors; ++s)
            track::PlaceTrackMarkerAtSample(ctx, 1 + s, rowInFirstTimedLap(sc, double(s) / kSectors), 15,
                                            QStringLiteral("S%1").arg(s));
        CheckAllTrackMarkers(ctx);
        auto name = [&](int s) { return s % kSectors == 0 ? QStringLiteral("#Lap") : QStringLiteral("S%1").arg(s); };
        for (int s = 0; s < kSectors; ++s)
            ctx.store.MeasurementDefs[size_t(90 + s)] = {QStringLiteral("Sector %1").arg(s + 1),
                                                         ctx.vars.entry(ch::Time).Name, name(s), name(s + 1)};
    }
    int32_t rows() const { return ctx.store.run(kRuns).RunEnd - ctx.store.run(1).RunStart + 1; }
};

// One pass over the rows of every run reading the three columns the slip
// reads and writing the three it writes, with the slip's own sum.
double onePass(AppContext &ctx)
{
    SampleMatrix &m = ctx.store.RunData;
    const ChannelTable &v = ctx.vars;
    const float *T = m.column(v.column(ch::Time)), *V = m.column(v.column(ch::SpeedKph));
    const float *D = m.column(v.column(ch::DistanceKm));
    float *rate = m.column(v.column(ch::TimeSlipRate)), *slip = m.column(v.column(ch::TimeSlip));
    float *noData = m.column(v.noDataColumn());
    const auto t0 = bench::Clock::now();
    for (int32_t r = 1; r <= ctx.store.NumRuns; ++r) {
        const RunRecord &run = ctx.store.run(r);
        slip[run.RunStart] = 0;
        for (int32_t k = run.RunStart + 1; k <= run.RunEnd; ++k) {
            noData[k] = 0;
            rate[k] = V[k] > 0 ? ((D[k] - D[k - 1]) * 3600.0f / V[k] - (T[k] - T[k - 1])) * 10000.0f : 0.0f;
            slip[k] = slip[k - 1] + rate[k] / 10000.0f;
        }
    }
    return bench::since(t0);
}

} // namespace

int main(int argc, char **argv)
{
    const int samples = bench::samplesFromArgs(argc, argv, 5);
    const synth::Scenario sc = thirtyMinuteRun();
    QTemporaryDir dir;
    { BenchContext(dir.path(), Family::TK7); }

    const auto results = bench::measure<kFigures>(
        samples, Limit, size_t(512) << 20,
        [&](int) {
            Fresh f(sc, dir.path());
            bench::emptyCaches();
            std::array<double, kFigures> out{};
            const auto slip = [&](int) {
                const auto t0 = bench::Clock::now();
                track::RecalcTimeSlip(f.ctx);
                return bench::since(t0);
            };
            out[First] = slip(0);
            out[Warm] = bench::bestOf(3, slip);
            out[Laps] = f.ctx.store.TrackMarkers[1].Crossings.items.at(1).Count - 1;
            out[Rows] = f.rows();
            const float *s = f.ctx.store.RunData.column(f.ctx.vars.column(ch::TimeSlip));
            bool any = false;
            for (int32_t k = 1; k <= f.ctx.store.RunData.lastRow() && !any; ++k)
                any = s[k] != 0;
            if (!any)
                bench::fail("no time slip");
            return out;
        },
        [&](const std::array<double, kFigures> &) {
            Fresh f(sc, dir.path());
            bench::emptyCaches();
            return onePass(f.ctx);
        });

    bench::printMachine(samples);
    std::printf("%d runs of 30 minutes (%.0f rows), %.0f laps a run, %d sectors: goal 100 ms\n", kRuns,
                results.front()[Rows], results.front()[Laps], kSectors);
    bench::printAgainstLimit(results, First, "first call: RecalcTimeSlip, fresh store", Limit,
                             "limit: one pass reading 3 columns and writing 3", "");
    bench::printTime("warm: best of 3 later calls", bench::best(results, Warm));
    return 0;
}
