// Scanning, decoding and processing a one-hour TK7 stream (100 samples a
// second, GPS at 10 Hz, from tools/synthrun) on a fresh store: the first
// call, as a user's load meets it. Printed beside the physical limits
// measured in the same run: a copy of the raw bytes and a copy of the
// sample matrix, each into fresh memory.
//
// The time covers the row count of the load (the pre-scan) and
// ConvertRawToRunData: the scan for the run's Notes, the decoder, the wheel
// speed formula and the derived-channel pipeline, with every channel of the
// build switched on and the run's vehicle options in force.
#include "core/AppContext.h"
#include "core/ChannelTable.h"
#include "core/ConfigFiles.h"
#include "core/RunStore.h"
#include "BenchContext.h"
#include "processing/ProcessDriver.h"
#include "runfiles/RunFileFormat.h"
#include "SynthRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The processor time of this process: on a shared machine the wall time
// also holds the waits for a processor.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// A copy of n bytes into memory never touched before.
double freshCopy(const char *from, size_t n)
{
    std::unique_ptr<char[]> to(new char[n]);
    const auto t0 = std::chrono::steady_clock::now();
    std::memcpy(to.get(), from, n);
    const double s = seconds(t0, std::chrono::steady_clock::now());
    volatile char keep = to[n / 2];
    (void)keep;
    return s;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    synth::SynthRequest request;
    request.scenario.minutes = 60;
    request.scenario.gpsHz = 10;
    request.families = {Family::TK7};
    request.outDir = dir.path();
    request.name = QStringLiteral("hour");
    request.writeTruth = false;
    if (!synth::writeRuns(request).ok)
        return 1;
    QFile file(dir.filePath("hour.run"));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray stream = runfile::readStreamRun(file.readAll()).stream;

    BenchContext bench(dir.path() + "/tree", Family::TK7);
    AppContext &ctx = *bench.ctx;
    installProcessingHooks(ctx);
    SetAvailableVars(ctx);
    for (int c = 1; c < ch::Count; ++c)
        if (ctx.vars.entry(c).Available)
            SetConfig(ctx, ctx.paths.AnalysisCfgPath, ctx.vars.entry(c).Name, -1);
    QFile::remove(ctx.paths.CarCfgPath);
    if (!QFile::copy(dir.filePath("hour.car"), ctx.paths.CarCfgPath))
        return 1;
    ClearCurrentRun(ctx, true);

    // The run's bytes as the loader leaves them: the stream and a 0 byte.
    RunStore &s = ctx.store;
    s.NumRuns = 1;
    RunRecord &run = s.run(1);
    run.RawStart = 0;
    run.RawEnd = int32_t(stream.size());
    if (!PreserveRawData(ctx, run.RawEnd))
        return 1;
    std::memcpy(s.RawData.data(), stream.constData(), size_t(stream.size()));

    const double cpu0 = cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    if (!AllocateRunArray(ctx, 1))
        return 1;
    const auto t1 = std::chrono::steady_clock::now();
    ConvertRawToRunData(ctx, 1);
    const auto t2 = std::chrono::steady_clock::now();
    const double cpu = cpuSeconds() - cpu0;

    const size_t matrixBytes = size_t(s.RunData.lastRow() + 1) * size_t(s.RunData.columns()) * sizeof(float);
    std::unique_ptr<char[]> matrix(new char[matrixBytes]);
    std::memset(matrix.get(), 1, matrixBytes);
    const double rawCopy = freshCopy(stream.constData(), size_t(stream.size()));
    const double matrixCopy = freshCopy(matrix.get(), matrixBytes);

    const double total = seconds(t0, t2);
    std::printf("TK7 run: %lld stream bytes, %d rows x %d columns (%.0f MB of samples)\n",
                (long long)stream.size(), run.Length, s.RunData.columns(), matrixBytes / 1e6);
    std::printf("  row count (pre-scan):                  %8.3f s\n", seconds(t0, t1));
    std::printf("  scan, decode and pipeline:             %8.3f s\n", seconds(t1, t2));
    std::printf("  total, first call on a fresh store:    %8.3f s  (goal 0.5 s; processor time %.3f s)\n", total,
                cpu);
    std::printf("  memcpy of the raw bytes, fresh memory: %8.4f s  (physical limit)\n", rawCopy);
    std::printf("  memcpy of the sample matrix, fresh:    %8.4f s  (physical limit)\n", matrixCopy);
    std::printf("  ratio to the matrix copy:              %8.1f\n", total / matrixCopy);
    std::printf("  %s\n", run.Notes.toLatin1().constData());
    return run.Length >= 360000 ? 0 : 2;
}
