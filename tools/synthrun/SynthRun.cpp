/*
 * Drives the synthetic-run tool. It simulates one scenario and, for each requested device family,
 * encodes it into a run file with truth tables, a truth summary and a car file. It can also write
 * the scenario's own 100 Hz table. writeRuns runs writeFamily for each family on its own thread,
 * sharing the simulated scenario and the request only by const reference. Results are collected in
 * request order, and the first error in that order is the one reported. encodeRun picks the family
 * encoder, and familyKey/familyFromKey map families to lower-case names.
 */
#include "SynthRun.h"

#include "CarState.h"
#include "Km60Encoder.h"
#include "RunSummary.h"
#include "Tk40Encoder.h"
#include "common/SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <future>

namespace synth {

QString familyKey(Family f)
{
    return familyPrefix(f).toLower();
}

// The match ignores case, so "TK7" and "tk7" both map to Family::TK7. Any other text yields
// Family::None.
Family familyFromKey(const QString &key)
{
    for (Family f : {Family::TK40, Family::TK7, Family::KW60, Family::KM60})
        if (key.compare(familyKey(f), Qt::CaseInsensitive) == 0)
            return f;
    return Family::None;
}

// TK7 and KW60 share one stream encoder, told apart by the kw60 option. Family::None falls through
// to a default-constructed EncodedRun.
EncodedRun encodeRun(const Scenario &sc, Family family, const SynthRequest &request)
{
    switch (family) {
    case Family::TK40:
        return encodeTk40(sc);
    case Family::TK7:
    case Family::KW60: {
        StreamOptions o;
        o.kw60 = family == Family::KW60;
        o.faults = request.faults;
        return encodeTk7(sc, o);
    }
    case Family::KM60: {
        Km60Options o;
        o.samplesPerRecord = request.samplesPerRecord;
        return encodeKm60(sc, o);
    }
    case Family::None:
        break;
    }
    return {};
}

QByteArray scenarioCsv(const Scenario &sc)
{
    QByteArray out = "Time [s],X [m],Y [m],Heading [deg],Speed [kph],Accel Longitudinal [g],Accel Lateral [g],"
                     "Engine Speed [rpm],Gear [-],Lap [-]\n";
    // Reserves about 80 bytes per row as an estimate; the buffer still grows if rows turn out
    // longer.
    out.reserve(out.size() + qsizetype(sc.rows) * 80);
    // One row, including its newline, is formatted here before being appended, so the whole row
    // must fit in 256 bytes.
    char line[256];
    for (int32_t j = 0; j < sc.rows; ++j) {
        // Rows are 10 ms apart, so the time column is j/100; row 150 gives 1.50 s. Speed is stored
        // in m/s and multiplied by 3.6 for the kph column.
        char *p = formatFixed(line, j / 100.0, 2);
        const double values[] = {sc.x[j], sc.y[j], sc.heading[j], sc.speed[j] * 3.6,
                                 sc.accelLong[j], sc.accelLat[j], sc.rpm[j]};
        const int decimals[] = {3, 3, 2, 3, 4, 4, 1};
        for (int k = 0; k < 7; ++k) {
            *p++ = ',';
            p = formatFixed(p, values[k], decimals[k]);
        }
        *p++ = ',';
        p = formatFixed(p, sc.gear[j], 0);
        *p++ = ',';
        p = formatFixed(p, sc.lap[j], 0);
        *p++ = '\n';
        out.append(line, p - line);
    }
    return out;
}

namespace {

struct FamilyOutput {
    QStringList files;
    QString error;
};

FamilyOutput writeFamily(const Scenario &sc, Family family, const SynthRequest &request)
{
    FamilyOutput out;
    // With no name the base is "<family>_seed<seed>". With a name and more than one family it is
    // "<name>_<family>", for example "lap_tk7". With a name and a single family it is the name
    // alone.
    const QString base = QDir(request.outDir)
                             .filePath(request.name.isEmpty()
                                           ? QStringLiteral("%1_seed%2").arg(familyKey(family)).arg(request.scenario.seed)
                                           : request.name + (request.families.size() > 1 ? "_" + familyKey(family) : QString()));
    EncodedRun run = encodeRun(sc, family, request);
    std::vector<std::pair<QString, QByteArray>> files;
    files.push_back({base + ".run", run.file});
    // The tables go through QSaveFile, so a failed write or commit leaves no partial table under
    // the final name.
    if (request.writeTruth) {
        // The tables are the largest files: written in pieces, whole or not at all.
        auto writeTable = [&](const QString &path, const Truth &table) {
            QSaveFile csv(path);
            if (!csv.open(QIODevice::WriteOnly) || !table.writeCsv(csv, request.truthEvery) || !csv.commit()) {
                out.error = path + ": " + csv.errorString();
                return false;
            }
            out.files << path;
            return true;
        };
        // A failed table returns before anything in `files` is written, so that family gets no
        // .run, .truth.txt or .car file.
        if (!writeTable(base + ".truth.csv", run.truth) || !writeTable(base + ".state.csv", carState(sc, run)))
            return out;
        // The file key is added after both tables are written, so it appears only in the summary
        // text and names the run file without its directory.
        run.truth.add("file", QFileInfo(base + ".run").fileName().toUtf8());
        files.push_back({base + ".truth.txt", run.truth.summary()});
    }
    files.push_back({base + ".car", carFileText(carOptions(sc, family))});
    // Writes the run, the truth summary and the car file in that order, stopping at the first
    // failure.
    for (const auto &[path, bytes] : files) {
        const kv::FileResult r = kv::writeFileWhole(path, bytes);
        if (!r.ok) {
            out.error = path + ": " + r.error;
            return out;
        }
        out.files << path;
    }
    return out;
}

} // namespace

SynthResult writeRuns(const SynthRequest &request)
{
    SynthResult result;
    if (!QDir().mkpath(request.outDir)) {
        result.ok = false;
        result.error = QStringLiteral("cannot create %1").arg(request.outDir);
        return result;
    }
    // The scenario is simulated once and shared, so every family encodes the same vehicle motion.
    const Scenario sc = simulate(request.scenario);
    // The families share the scenario and nothing else, so they are encoded
    // side by side.
    std::vector<std::future<FamilyOutput>> jobs;
    for (Family f : request.families)
        jobs.push_back(std::async(std::launch::async, writeFamily, std::cref(sc), f, std::cref(request)));
    for (auto &j : jobs) {
        // get() waits for each family in request order. Files from a family that failed part-way
        // are still added to the list.
        FamilyOutput o = j.get();
        result.files << o.files;
        // Only the first error in request order is kept; later errors are dropped.
        if (!o.error.isEmpty() && result.ok) {
            result.ok = false;
            result.error = o.error;
        }
    }
    // The scenario table is written only when every family succeeded.
    if (result.ok && request.writeScenario) {
        const QString path = QDir(request.outDir)
                                 .filePath((request.name.isEmpty() ? QStringLiteral("seed%1").arg(request.scenario.seed)
                                                                   : request.name) +
                                           ".scenario.csv");
        const kv::FileResult r = kv::writeFileWhole(path, scenarioCsv(sc));
        if (!r.ok) {
            result.ok = false;
            result.error = path + ": " + r.error;
        } else {
            result.files << path;
        }
    }
    return result;
}

} // namespace synth
