// One hour of synthetic run per family, as one call of the synthrun tool
// makes it: the car simulated afresh, the run encoded, the run file and its
// truth written. Each is the first call in a fresh process, beside the
// kernel's copy of the same files, each synced as the tool's saves are
// (BenchSupport.h).
//
//   synthrun_bench [samples]
#include "BenchSupport.h"
#include "SynthRun.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

using namespace synth;

namespace {

enum Figure { First, Limit, Bytes, kFigures };

void measure(Family family, const QString &folder, int samples)
{
    SynthRequest request;
    request.scenario.minutes = 60;
    request.families = {family};
    request.outDir = folder;
    QStringList files;
    const auto results = bench::measure<kFigures>(samples, Limit, size_t(256) << 20, [&](int) {
        std::array<double, kFigures> f{};
        const auto t0 = bench::Clock::now();
        const SynthResult r = writeRuns(request);
        f[First] = bench::since(t0);
        if (!r.ok)
            bench::fail("writeRuns");
        for (const QString &file : r.files)
            f[Bytes] += double(QFileInfo(file).size());
        return f;
    }, [&](const std::array<double, kFigures> &) {
        double t = 0;
        for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files)) {
            if (file.fileName().startsWith(QLatin1String("copy.")))
                continue;
            const std::string from = file.filePath().toStdString();
            t += bench::kernelCopy(from, (folder + "/copy." + file.fileName()).toStdString(), true);
        }
        return t;
    });
    std::printf("%s, one hour (%.1f MB of files):\n", familyKey(family).toLatin1().constData(),
                results.front()[Bytes] / 1e6);
    bench::printAgainstLimit(results, First, "first call: simulate, encode, write the run and its truth", Limit,
                             "limit: the kernel's copy of the same files, synced", "");
}

} // namespace

int main(int argc, char **argv)
{
    const int samples = bench::samplesFromArgs(argc, argv, 3);
    bench::printMachine(samples);
    QTemporaryDir dir;
    for (Family f : {Family::TK40, Family::TK7, Family::KW60, Family::KM60}) {
        const QString folder = dir.path() + "/" + familyKey(f);
        QDir().mkpath(folder);
        measure(f, folder, samples);
    }
    return 0;
}
