// The codec of a one-hour record-layout raw run (100 records a second):
// reading a file's bytes into rows and encoding rows into a file's bytes,
// each the first call in a fresh process, beside writing as many bytes as
// it produces into fresh memory (BenchSupport.h).
//
//   runfile_bench [samples]
#include "BenchSupport.h"
#include "runfiles/RunFileFormat.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int32_t kRecords = 360'000;
constexpr int kWarmCalls = 5;

std::vector<uint8_t> records()
{
    std::vector<uint8_t> rows(size_t(kRecords) * 8);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
    return rows;
}

enum Figure { First, Limit, Warm, Bytes, kFigures };

// body() returns the bytes it produced; it is timed once as the first call,
// then kWarmCalls times more.
template <class Body>
void measure(const char *what, int samples, Body body)
{
    const auto results = bench::measure<kFigures>(samples, Limit, size_t(64) << 20, [&](int) {
        std::array<double, kFigures> f{};
        auto t0 = bench::Clock::now();
        f[Bytes] = double(body());
        f[First] = bench::since(t0);
        f[Warm] = bench::bestOf(kWarmCalls, [&](int) {
            const auto w0 = bench::Clock::now();
            body();
            return bench::since(w0);
        });
        return f;
    }, [](const std::array<double, kFigures> &f) { return bench::freshWrite(size_t(f[Bytes])); });
    std::printf("%s (%.1f MB out):\n", what, results.front()[Bytes] / 1e6);
    bench::printAgainstLimit(results, First, "first call", Limit, "limit: as many bytes written into fresh memory", "");
    bench::printTime("warm: best of later calls", bench::best(results, Warm));
}

} // namespace

int main(int argc, char **argv)
{
    const int samples = bench::samplesFromArgs(argc, argv, 9);
    bench::printMachine(samples);
    const std::vector<uint8_t> rows = records();
    const QByteArray file = runfile::encodeRecordRun(runfile::TK40Raw, {}, rows.data(), kRecords);
    measure("read a one-hour record-layout run file into rows", samples, [&] {
        const runfile::RecordRun run = runfile::readRecordRun(file);
        if (!run.ok())
            bench::fail("read");
        return run.records.size();
    });
    measure("encode one hour of rows into a record-layout run file", samples, [&] {
        return runfile::encodeRecordRun(runfile::TK40Raw, {}, rows.data(), kRecords).size();
    });
    return 0;
}
