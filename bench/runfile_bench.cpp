// Raw run files of a one-hour record-layout run (100 records a second), read
// and written, beside a memory copy of the same bytes.
#include "runfiles/RunFileFormat.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kRecords = 360'000;

std::vector<uint8_t> records()
{
    std::vector<uint8_t> rows(size_t(kRecords) * 8);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
    return rows;
}

// The limit: the file's bytes copied into a new buffer, as each reader and
// writer returns its result in one.
void BM_MemoryCopy(benchmark::State &state)
{
    const QByteArray src(12 + 8 * (kRecords + 1), '\x5A');
    for (auto _ : state) {
        QByteArray dst(src.size(), Qt::Uninitialized);
        std::memcpy(dst.data(), src.constData(), size_t(src.size()));
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * src.size());
}

void BM_ReadRecordRun(benchmark::State &state)
{
    const std::vector<uint8_t> rows = records();
    const QByteArray file = runfile::encodeRecordRun(runfile::TK40Raw, {}, rows.data(), kRecords);
    for (auto _ : state) {
        runfile::RecordRun run = runfile::readRecordRun(file);
        benchmark::DoNotOptimize(run.records.data());
    }
    state.SetBytesProcessed(state.iterations() * file.size());
}

void BM_EncodeRecordRun(benchmark::State &state)
{
    const std::vector<uint8_t> rows = records();
    for (auto _ : state) {
        QByteArray file = runfile::encodeRecordRun(runfile::TK40Raw, {}, rows.data(), kRecords);
        benchmark::DoNotOptimize(file.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(rows.size()));
}

} // namespace

BENCHMARK(BM_MemoryCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadRecordRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeRecordRun)->Unit(benchmark::kMicrosecond);
