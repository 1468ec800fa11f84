// fuzz_seeds <folder>: writes the first inputs of each target into
// <folder>/<target>/: short synthetic runs of every family (raw_run_file),
// analysis files saved from them (analysis_file), configuration files and
// build options (config_file), user channel definitions (user_channels) and
// summary records of each kind (summary_record).
// scripts/fuzz adds the example runs and vehicle options.
#include "FuzzSupport.h"

#include "SynthRun.h"
#include "core/ConfigFiles.h"
#include "core/UserVarsFile.h"
#include "runfiles/AnalysisFile.h"
#include "runfiles/LoadDataOps.h"
#include "runfiles/RunFileFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <initializer_list>
#include <utility>

namespace {

bool put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// An analysis of the given raw run files, processed, as the program saves it.
QByteArray analysisOf(Family family, const QStringList &runs)
{
    fuzz::Context c(family);
    for (const QString &run : runs)
        LoadDataFromFile(c.ctx(), run);
    const QString path = fuzz::writeFile(QStringLiteral("seed-analysis.run"), {});
    SaveAllDataToFile(c.ctx(), path);
    return fuzz::readFile(path);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    bool ok = true;

    // Twelve seconds of the same drive by every family, the streams with their faults.
    synth::SynthRequest request;
    request.scenario.minutes = 0.2;
    request.families = {Family::TK40, Family::TK7, Family::KW60, Family::KM60};
    const QTemporaryDir synthrun;
    request.outDir = synthrun.path();
    request.writeTruth = false;
    synth::parseFaults(QStringLiteral("all"), request.faults, nullptr);
    const synth::SynthResult runs = synth::writeRuns(request);
    ok = ok && runs.ok;
    for (const QString &file : runs.files) {
        const QFileInfo info(file);
        const QString target = info.suffix() == QLatin1String("run") ? QStringLiteral("raw_run_file")
                                                                     : QStringLiteral("config_file");
        ok = ok && put(out + QLatin1Char('/') + target + QLatin1Char('/') + info.fileName(), fuzz::readFile(file));
        if (info.suffix() == QLatin1String("run")) {
            const Family family = fuzz::familyOfFile(fuzz::readFile(file), Family::TK40);
            ok = ok && put(out + QStringLiteral("/analysis_file/") + info.fileName(), analysisOf(family, {file}));
        }
    }

    // An empty analysis, and one holding a run without rows beside a real one.
    ok = ok && put(out + QStringLiteral("/analysis_file/empty.run"), analysisOf(Family::TK7, {}));
    const QString real = fuzz::writeFile(QStringLiteral("real.run"), fuzz::smallRawRun(Family::KM60));
    const uint8_t four[32] = {};
    const QString tiny =
        fuzz::writeFile(QStringLiteral("tiny.run"), runfile::encodeRecordRun(runfile::KM60Raw, {1}, four, 4));
    ok = ok && put(out + QStringLiteral("/analysis_file/no-rows.run"), analysisOf(Family::KM60, {real, tiny}));

    // Configuration files as the writers leave them, and as hands edit them.
    const QByteArray odd = "\"RunPath\",\"C:\\runs, old\"\r\nMass , 750.5\r\ne\"\re\ne\r\n\"Big\",\"100000000000000000000\"\r\n"
                           "\"Small\",\"0.0000000000000000001\"\r\n\"U:Ratio\",\"-1\"\r\n\"\",\"stray\"\r\n"
                           "\"Path\",\"/home/\xc5\x81ukasz\"\r\n\"open,\"never closed";
    ok = ok && put(out + QStringLiteral("/config_file/odd.cfg"), odd);
    ok = ok && put(out + QStringLiteral("/config_file/BuildOptions.cfg"), "0,0,0");
    ok = ok && put(out + QStringLiteral("/config_file/BuildOptions-lines.cfg"), "2\r\n3\r\n1\r\n");

    // User channel definitions.
    const std::vector<UserVarDefinition> defs = {
        {QStringLiteral("Ratio"), QStringLiteral("VAR_06/(VAR_10+1)"), false},
        {QStringLiteral("Drag"), QStringLiteral("0.5*CdA*VAR_08^2+Roll*Mass*9.81"), false},
        {QStringLiteral("Mix"), QStringLiteral("if(VAR_02>0,sin(VAR_04),CAR_1)+Temp*Press/Humid"), true},
        {QStringLiteral("Empty"), QString(), false},
    };
    ok = ok && put(out + QStringLiteral("/user_channels/four.cfg"), userVarsBytes(defs));
    ok = ok && put(out + QStringLiteral("/user_channels/one.cfg"), userVarsBytes({defs[0]}));

    // Summary records: a quarter mile, 30 to 70 mph in four steps, a metric
    // time over 402 m, and a meter's erased record.
    auto summary = [](int size, std::initializer_list<std::pair<int, QByteArray>> parts) {
        QByteArray r(size, '\0');
        for (const auto &[at, bytes] : parts)
            r.replace(at, bytes.size(), bytes);
        return r;
    };
    const QByteArray quarterMile = summary(96, {{0, "\x03"}, {45, QByteArray("\x2D\x00", 2)},
                                                {59, "\x28\xD2\x04\x04\x53"}, {81, "\x01\x2C\x02\x58"}});
    const QByteArray betweenSpeeds = summary(128, {{0, "\x05"}, {34, "\xC8\x01"}, {40, "\x01\x2C\x02\xBC"},
                                                   {58, "\x01\x90"}, {74, "\x01\xF4"}, {90, "\x02\x58"},
                                                   {106, "\x02\xBC"}});
    const QByteArray overDistance = summary(64, {{0, "\x07"}, {32, "\x60\x01\x92\x03\xE8\x05\x3F"}});
    ok = ok && put(out + QStringLiteral("/summary_record/quarter-mile"), quarterMile);
    ok = ok && put(out + QStringLiteral("/summary_record/between-speeds"), betweenSpeeds);
    ok = ok && put(out + QStringLiteral("/summary_record/over-distance"), overDistance);
    ok = ok && put(out + QStringLiteral("/summary_record/erased"), QByteArray(1025, '\xFF'));

    if (!ok)
        std::fprintf(stderr, "fuzz_seeds: could not write every seed into %s\n", argv[1]);
    return ok ? 0 : 1;
}
