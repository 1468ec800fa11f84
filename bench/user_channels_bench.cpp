// Ten user channels of typical formulas (three channels, arithmetic and one
// function each) over a one-hour run, computed by the pipeline step on a
// fresh store as the first call in a fresh process, beside writing the
// results' bytes into fresh memory (BenchSupport.h), and beside a plain C++
// loop computing the same formulas into fresh memory.
//
//   user_channels_bench [samples]
#include "BenchContext.h"
#include "BenchSupport.h"
#include "core/ConfigFiles.h"
#include "core/RunStore.h"
#include "core/UserVarsFile.h"
#include "processing/PipelineSteps.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// With ten channels this gives cells = 3,600,000 floats (14.4 MB) of results, the size both the
// limit and the plain loop write.
constexpr int32_t kRows = 360000; // one hour at 100 rows per second

// The inputs: time (VAR_01), longitudinal and lateral acceleration (VAR_02,
// VAR_04), speed (VAR_08) and distance (VAR_11).
struct Row {
    // Doubles, filled from the float columns row by row, so each plain formula computes in double
    // and only clamped narrows the result.
    double t, ax, ay, v, d;
};

// Pairs the formula text written into a user channel definition with a plain function meant to
// compute the same value; the two are compared cell by cell.
struct Formula {
    const char *text;
    double (*plain)(const Row &);
};

// Entry k becomes channel Ck and is checked against column ch::FirstUser + k, so the entries'
// order is the channels' order.
const Formula kFormulas[] = {
    {"VAR_08 / 3.6 * VAR_02 + SQRT(VAR_11)", [](const Row &r) { return r.v / 3.6 * r.ax + std::sqrt(r.d); }},
    {"VAR_02 * 9.80665 + VAR_04 * 2 - SIN(VAR_01)", [](const Row &r) { return r.ax * 9.80665 + r.ay * 2 - std::sin(r.t); }},
    {"MAX(VAR_02, VAR_04) * 100 + VAR_08", [](const Row &r) { return std::max(r.ax, r.ay) * 100 + r.v; }},
    {"ABS(VAR_04) * VAR_08 / 3.6 + VAR_01", [](const Row &r) { return std::fabs(r.ay) * r.v / 3.6 + r.t; }},
    {"VAR_08 * VAR_08 / 12.96 + LN(VAR_01 + 1)", [](const Row &r) { return r.v * r.v / 12.96 + std::log(r.t + 1); }},
    {"IF(VAR_08 > 50, VAR_02, VAR_04) * 2 + VAR_01", [](const Row &r) { return (r.v > 50 ? r.ax : r.ay) * 2 + r.t; }},
    {"COS(VAR_01) * VAR_02 + VAR_04 * VAR_08", [](const Row &r) { return std::cos(r.t) * r.ax + r.ay * r.v; }},
    {"SQRT(VAR_02 * VAR_02 + VAR_04 * VAR_04) + VAR_08", [](const Row &r) { return std::sqrt(r.ax * r.ax + r.ay * r.ay) + r.v; }},
    {"EXP(-VAR_01 / 1000) * VAR_08 + VAR_02", [](const Row &r) { return std::exp(-r.t / 1000) * r.v + r.ax; }},
    {"ATAN(VAR_04) * VAR_08 + VAR_02", [](const Row &r) { return std::atan(r.ay) * r.v + r.ax; }},
};
constexpr int kChannels = int(std::size(kFormulas));

// Doubles beyond float range become plus or minus HUGE_VALF, then every value is bounded to ±1e20:
// 5e38 gives 1e20, -2e25 gives -1e20, and NaN fails both tests and gives -1e20.
float clamped(double v)
{
    const float f = std::fabs(v) <= 3.4e38 ? float(v) : (v > 0 ? HUGE_VALF : -HUGE_VALF);
    return f >= 1e20f ? 1e20f : f > -1e20f ? f : -1e20f;
}

// Indexes of a sample's figures: Limit is the slot bench::measure fills with the fresh-write time,
// and Differ counts mismatched cells.
enum Figure { Channels, Limit, Loop, Differ, kFigures };

} // namespace

int main(int argc, char **argv)
{
    const int samples = bench::samplesFromArgs(argc, argv, 7);
    QTemporaryDir dir;
    {
        // Built in its own block so the definitions are written and this context is gone before
        // any sample opens its own context on the same folder.
        BenchContext setup(dir.path(), Family::TK40);
        AppContext &ctx = *setup.ctx;
        std::vector<UserVarDefinition> defs;
        for (int k = 0; k < kChannels; ++k) {
            defs.push_back({QStringLiteral("C%1").arg(k), QString::fromLatin1(kFormulas[k].text), false});
            SetConfig(ctx, ctx.paths.AnalysisCfgPath, QStringLiteral("U:C%1").arg(k), -1);
        }
        QFile f(ctx.paths.UserVarsCfgPath);
        // The file is closed when it leaves the block at its end.
        if (!f.open(QIODevice::WriteOnly) || f.write(userVarsBytes(defs)) < 0)
            bench::fail("the user channel definitions");
    }
    const size_t cells = size_t(kChannels) * kRows;

    const auto results = bench::measure<kFigures>(samples, Limit, size_t(256) << 20, [&](int) {
        BenchContext bench(dir.path(), Family::TK40);
        AppContext &ctx = *bench.ctx;
        RunStore &s = ctx.store;
        RunRecord &run = bench.firstRun();
        // Rows are numbered from 1, so the run covers rows 1 to kRows, as every loop below does.
        run.RunStart = 1;
        run.RunEnd = kRows;
        run.Length = kRows;
        if (!PreserveRunData(ctx, kRows))
            bench::fail("rows");
        const int inputs[] = {ch::Time, ch::AccelLong, ch::AccelLat, ch::SpeedKph, ch::DistanceKm};
        float *col[5];
        for (int k = 0; k < 5; ++k)
            col[k] = s.RunData.column(ctx.vars.column(inputs[k]));
        for (int32_t i = 1; i <= kRows; ++i) {
            // Row 1 is at 0 s and row 360000 at 3599.99 s; speed stays within 40 to 160 and
            // distance within 0 to about 108, so SQRT and LN get non-negative arguments.
            const float t = float(i - 1) / 100;
            col[0][i] = t;
            col[1][i] = 0.8f * std::sin(t / 7);
            col[2][i] = 1.2f * std::cos(t / 5);
            col[3][i] = 100 + 60 * std::sin(t / 11);
            col[4][i] = t * 0.03f;
        }

        // The first call, on target columns never touched before.
        std::array<double, kFigures> f{};
        auto t0 = bench::Clock::now();
        CalculateUserChannels(ctx, 1);
        f[Channels] = bench::since(t0);

        // The same formulas in plain C++, into fresh memory.
        t0 = bench::Clock::now();
        // Allocated inside the timed span, so the loop pays the same first touch of fresh pages as
        // the limit.
        bench::FreshMemory memory(cells * sizeof(float));
        float *plain = reinterpret_cast<float *>(memory.data());
        for (int k = 0; k < kChannels; ++k) {
            float *out = plain + size_t(k) * kRows;
            for (int32_t i = 1; i <= kRows; ++i)
                out[i - 1] = clamped(kFormulas[k].plain({col[0][i], col[1][i], col[2][i], col[3][i], col[4][i]}));
        }
        f[Loop] = bench::since(t0);
        for (int k = 0; k < kChannels; ++k) {
            // The + 1 skips row 0 so got[i] lines up with plain's index i.
            const float *got = std::as_const(s.RunData).column(ctx.vars.column(ch::FirstUser + k)) + 1;
            for (int32_t i = 0; i < kRows; ++i)
                f[Differ] += got[i] != plain[size_t(k) * kRows + size_t(i)];
        }
        return f;
    }, [&](const std::array<double, kFigures> &) { return bench::freshWrite(cells * sizeof(float)); });

    std::printf("%d user channels x %d rows (one hour), each three channels, arithmetic and one function\n",
                kChannels, kRows);
    bench::printMachine(samples);
    bench::printAgainstLimit(results, Channels, "first call: CalculateUserChannels", Limit,
                             "limit: the results' bytes written into fresh memory", "");
    bench::printTime("the same formulas in a plain C++ loop", bench::medianOf(results, Loop));
    std::printf("  values differing from the plain loop: %.0f of %zu\n", results.front()[Differ], cells);
    // A mismatch in any sample, not only the first one printed, makes the exit code 2.
    for (const auto &r : results)
        if (r[Differ] != 0)
            return 2;
    return 0;
}
