// The channel export of a 30-minute run with 60 channels on at every row
// (0.01 s), as the run manager's Export To .csv button runs it (the start
// time from the GPS blocks, the dialogs answered, the file written whole
// through a CsvWriter and synced by its commit): the first call in a fresh
// process, beside the kernel's copy of the file it wrote, synced. Goal: 1 s.
// Then the start time alone on a one-hour TK40 run (five GPS blocks a
// second), beside one pass over its raw bytes. Goal: 50 ms.
//
//   csv_export_bench [samples]
#include "BenchContext.h"
#include "BenchSupport.h"
#include "core/RunStore.h"
#include "runfiles/CsvExports.h"
#include "runfiles/RunStartTime.h"

#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int kRowsPerFix = 20; // five fixes a second
constexpr int kChannels = 60;

// TK40 records of `rows` samples at 100 a second, the first at 10:00:00.00
// UTC, and every kRowsPerFix samples a GPS sentence (its time in hundredths)
// of the fix 0.9 s before the sample after it, in seven records (last
// record first).
std::vector<uint8_t> tk40Raw(int32_t rows)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(rows / kRowsPerFix) * (kRowsPerFix + 7) * 8 + 64);
    const uint8_t sample[8] = {100, 50, 0, 0x20, 0x10, 0x80, 0x60, 0x15};
    int32_t row = 0;
    for (int fix = 0; fix < rows / kRowsPerFix; ++fix) {
        for (int k = 0; k < kRowsPerFix; ++k, ++row) {
            bytes.insert(bytes.end(), sample, sample + 8);
            if (k == kRowsPerFix - 1)
                bytes[bytes.size() - 8 + 2] |= 1;
        }
        const int hundredths = (row - 90) % 6000; // the fix's seconds within its minute
        const int minutes = (row - 90) / 6000;
        char text[64];
        const int n = std::snprintf(text, sizeof text, ",%02d%02d%05.2f,8,%09.4f,N,00007.5000,W,%4.1f,",
                                    10 + minutes / 60, minutes % 60, hundredths / 100.0,
                                    5130.0 + (fix % 1000) * 0.0001, 20.0 + fix % 50);
        std::fill(text + n, text + 56, ' ');
        for (int k = 6; k >= 0; --k)
            bytes.insert(bytes.end(), text + 8 * k, text + 8 * k + 8);
    }
    return bytes;
}

// Run 1 in the store with its raw data and rows, as loading left it.
void loadRun(BenchContext &bench, const std::vector<uint8_t> &raw)
{
    RunRecord &run = bench.firstRun();
    if (!bench.placeRaw(run, raw.data(), raw.size(), int32_t(raw.size() / 8) - 1))
        bench::fail("raw data");
    if (!AllocateRunArray(*bench.ctx, 1))
        bench::fail("rows");
}

// 60 channels on (the fixed ones and ten user channels), each filled with
// values of its own magnitude and sign, as processing left them.
void processedChannels(AppContext &ctx)
{
    ChannelTable &vars = ctx.vars;
    for (VarTableEntry &e : vars.VarTable)
        e.Active = false;
    for (int c = 1; c <= kChannels; ++c) {
        const int channel = c <= 50 ? c : 100 + c - 50;
        VarTableEntry &e = vars.entry(channel);
        e.Active = true;
        if (e.Name.isEmpty())
            e.Name = QStringLiteral("U:Channel %1 [-]").arg(c);
    }
    vars.assignColumns();
    const RunRecord &run = ctx.store.run(1);
    if (!PreserveRunData(ctx, run.RunEnd))
        bench::fail("columns");
    for (int k = 0; k < kChannels; ++k) {
        float *column = ctx.store.RunData.column(k);
        const double scale = std::pow(10.0, k % 7 - 2) * (k % 3 == 0 ? -1 : 1);
        for (int32_t i = run.RunStart; i <= run.RunEnd; ++i)
            column[i] = float(scale * std::sin(i * (0.001 + k * 1e-5)) + (k % 5 == 0 ? 0 : scale * 0.5));
    }
}

// The processor time of the process so far, the kernel's included.
double processorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

enum ExportFigure { First, Limit, Processor, Bytes, Rows, kExportFigures };
enum StartFigure { Start, Pass, Result, kStartFigures };

} // namespace

int main(int argc, char **argv)
{
    const int samples = bench::samplesFromArgs(argc, argv, 5);
    bench::printMachine(samples);
    QTemporaryDir dir;
    { BenchContext setup(dir.path(), Family::TK40); }
    const QString file = dir.filePath(QStringLiteral("export.csv"));
    const std::string copy = dir.filePath(QStringLiteral("copy.csv")).toStdString();

    const std::vector<uint8_t> halfHour = tk40Raw(180000);
    const auto exports = bench::measure<kExportFigures>(samples, Limit, size_t(512) << 20, [&](int) {
        BenchContext bench(dir.path(), Family::TK40);
        AppContext &ctx = *bench.ctx;
        loadRun(bench, halfHour);
        processedChannels(ctx);
        bench.services.prompts.saveResults.push_back(file);
        bench.services.prompts.inputs.push_back(QStringLiteral("0.01"));
        bench.services.prompts.defaultAnswer = Answer::Yes; // replace the last sample's file
        bench::emptyCaches();

        std::array<double, kExportFigures> f{};
        const double p0 = processorSeconds();
        const auto t0 = bench::Clock::now();
        if (!ExportDataToFileWithTimeStamp(ctx, 1))
            bench::fail("the export");
        f[First] = bench::since(t0);
        f[Processor] = processorSeconds() - p0;
        f[Bytes] = double(QFileInfo(file).size());
        f[Rows] = ctx.store.run(1).Length;
        return f;
    }, [&](const std::array<double, kExportFigures> &) { return bench::kernelCopy(file.toStdString(), copy, true); });
    std::printf("Channel export, 30-minute run (%.0f rows) x %d channels at 0.01 s, %.1f MB of text:\n",
                exports.front()[Rows], kChannels, exports.front()[Bytes] / 1e6);
    bench::printAgainstLimit(exports, First, "first call: Export To .csv, file synced", Limit,
                             "limit: the kernel's copy of the file, synced", "1 s");
    bench::printTime("of which processor time (the rest waits for the machine)", bench::medianOf(exports, Processor));

    const std::vector<uint8_t> hour = tk40Raw(360000);
    const auto starts = bench::measure<kStartFigures>(samples, Pass, size_t(256) << 20, [&](int) {
        BenchContext bench(dir.path(), Family::TK40);
        loadRun(bench, hour);
        bench::emptyCaches();
        std::array<double, kStartFigures> f{};
        const auto t0 = bench::Clock::now();
        f[Result] = CalculateRunStartTime(*bench.ctx, 1);
        f[Start] = bench::since(t0);
        return f;
    }, [&](const std::array<double, kStartFigures> &) {
        BenchContext bench(dir.path(), Family::TK40);
        loadRun(bench, hour);
        bench::emptyCaches();
        const RawBytes &raw = bench.ctx->store.RawData;
        const auto t0 = bench::Clock::now();
        uint64_t sum = 0;
        for (int64_t i = 0; i < raw.byteCount(); ++i)
            sum += raw.data()[i];
        const double t = bench::since(t0);
        asm volatile("" : : "r"(sum));
        return t;
    });
    std::printf("Start time of a one-hour TK40 run (%zu records, %zu GPS blocks), found %.2f (sample "
                "matrix row 0 at 09:59:59.99 expected):\n",
                hour.size() / 8, size_t(360000 / kRowsPerFix), starts.front()[Result]);
    bench::printAgainstLimit(starts, Start, "first call: CalculateRunStartTime", Pass,
                             "limit: one pass over the raw bytes", "50 ms");
    return 0;
}
