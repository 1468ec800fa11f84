// One hour of synthetic run per family: simulating, encoding and writing the
// truth table to a file, against a plain copy of the same bytes.

#include "SynthRun.h"

#include <QTemporaryFile>
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

using namespace synth;

namespace {

const Scenario &hour()
{
    static const Scenario sc = [] {
        ScenarioOptions o;
        o.minutes = 60;
        return simulate(o);
    }();
    return sc;
}

void Simulate(benchmark::State &state)
{
    ScenarioOptions o;
    o.minutes = 60;
    for (auto _ : state)
        benchmark::DoNotOptimize(simulate(o).rows);
}

void EncodeWithTruth(benchmark::State &state, Family f)
{
    const Scenario &sc = hour();
    SynthRequest r;
    int64_t bytes = 0;
    for (auto _ : state) {
        EncodedRun run = encodeRun(sc, f, r);
        QTemporaryFile out;
        out.open();
        out.write(run.file);
        run.truth.writeCsv(out);
        bytes = out.size();
    }
    state.counters["MB"] = double(bytes) / 1e6;
    state.SetBytesProcessed(state.iterations() * bytes);
}

// The physical limit: copying as many bytes as one family's run and truth.
void CopySameBytes(benchmark::State &state)
{
    const size_t n = size_t(state.range(0)) << 20;
    std::vector<char> a(n, 1), b(n);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * n));
}

} // namespace

BENCHMARK(Simulate)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EncodeWithTruth, TK40, Family::TK40)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EncodeWithTruth, TK7, Family::TK7)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EncodeWithTruth, KW60, Family::KW60)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EncodeWithTruth, KM60, Family::KM60)->Unit(benchmark::kMillisecond);
BENCHMARK(CopySameBytes)->Arg(48)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
