// synthrun: writes synthetic raw runs of the device families, with the truth
// of their decoding, for tests, benchmarks and the bundled examples.

#include "SummaryRuns.h"
#include "SynthRun.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

namespace {

// Splits on the comma and needs exactly two parts that both parse as numbers, so "2,-1.5" gives a
// = 2 and b = -1.5 while "2" or "1,2,3" fail; a and b are written even when the second part is
// bad.
bool parsePair(const QString &text, double &a, double &b)
{
    const QStringList parts = text.split(',');
    if (parts.size() != 2)
        return false;
    bool ok1 = false, ok2 = false;
    a = parts[0].toDouble(&ok1);
    b = parts[1].toDouble(&ok2);
    return ok1 && ok2;
}

// The message goes to stderr with the program's name, and the 2 it returns becomes main's exit
// status, apart from 0 for success.
int fail(const QString &message)
{
    std::fprintf(stderr, "synthrun: %s\n", qPrintable(message));
    return 2;
}

} // namespace

// Each option is checked in turn and the first bad one ends the run with status 2, so nothing is
// written unless every option is valid.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("synthrun"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Simulates a car on a circuit and writes it as raw run files of the device families, "
        "each with the truth of its decoding (.truth.csv, .truth.txt) and its vehicle options (.car)."));
    p.addHelpOption();
    const QCommandLineOption family({"f", "family"}, "tk40, tk7, kw60, km60, a list of them or all.", "family", "all");
    const QCommandLineOption out({"o", "out"}, "Folder to write to (created when missing).", "dir");
    const QCommandLineOption minutes("minutes", "Run length; without it the run lasts as long as its laps.", "m");
    const QCommandLineOption laps("laps", "Timed laps when no length is given (default 3 to 5 from the seed).", "n");
    const QCommandLineOption seed("seed", "Seed of the circuit, the driving and the noise.", "s", "1");
    const QCommandLineOption name("name", "Base name of the files (default <family>_seed<seed>).", "base");
    const QCommandLineOption gpsHz("gps-hz", "GPS fixes per second, 1 to 10 (default 5 to 10 from the seed).", "hz");
    const QCommandLineOption dropout("gps-dropout", "A loss of GPS lock of S seconds, from T seconds (default mid-run).",
                                     "S[@T]");
    const QCommandLineOption mount("mount", "Accelerometer mounting angles in degrees (default 2,-1.5).", "long,lat");
    const QCommandLineOption origin("origin", "Centre of the circuit in degrees (default 52,-1.5).", "lat,lon");
    const QCommandLineOption spr("samples-per-record", "KM60: 10 ms samples per record, 1 to 20.", "n", "1");
    const QCommandLineOption faults(
        "faults", "TK7/KW60 stream faults: all or a list of corrupt, missing-stamp, gap[:n], repeat, backward[:n], "
                  "serial, each optionally @seconds.", "list");
    const QCommandLineOption every("truth-every", "Write every n-th truth row plus the rows of fixes, beacons and "
                                                  "faults.", "n", "1");
    const QCommandLineOption noTruth("no-truth", "Write the run files only.");
    const QCommandLineOption scenario("scenario", "Also write the vehicle's own 100 Hz truth (.scenario.csv).");
    const QCommandLineOption quiet({"q", "quiet"}, "Print nothing but errors.");
    p.addOptions({family, out, minutes, laps, seed, name, gpsHz, dropout, mount, origin, spr, faults, every, noTruth,
                  scenario, quiet});
    const QCommandLineOption summary("summary", "Write the KM60 meter's summary runs instead: a quarter mile, a time "
                                                "between speeds and a time over distance, imperial and metric.");
    p.addOption(summary);
    // Handles --help and options the parser does not know before any value below is read.
    p.process(app);

    // Started after parsing, so the printed time covers the checks and the writing of every file.
    QElapsedTimer clock;
    clock.start();
    synth::SynthRequest r;
    // Checked first: without a folder, no other option is looked at.
    if (!p.isSet(out))
        return fail("--out is required");
    r.outDir = p.value(out);
    r.name = p.value(name);
    // Empty items are skipped, so "tk40,,tk7" is two families. "all" appends all four and keeps
    // what came before, so "tk7,all" yields five entries with TK7 twice, and duplicates are kept.
    for (const QString &f : p.value(family).split(',', Qt::SkipEmptyParts)) {
        if (f.trimmed() == QLatin1String("all")) {
            r.families = {Family::TK40, Family::TK7, Family::KW60, Family::KM60};
            continue;
        }
        const Family fam = synth::familyFromKey(f.trimmed());
        // The message shows the item before trimming, spaces included.
        if (fam == Family::None)
            return fail("unknown family " + f);
        r.families.push_back(fam);
    }
    bool ok = true;
    r.scenario.seed = p.value(seed).toULongLong(&ok);
    if (!ok)
        return fail("bad --seed");
    // Left at the request's default when not given; zero and negative lengths are refused.
    if (p.isSet(minutes)) {
        r.scenario.minutes = p.value(minutes).toDouble(&ok);
        if (!ok || r.scenario.minutes <= 0)
            return fail("bad --minutes");
    }
    if (p.isSet(laps)) {
        r.scenario.timedLaps = p.value(laps).toInt(&ok);
        if (!ok || r.scenario.timedLaps < 1)
            return fail("bad --laps");
    }
    if (p.isSet(gpsHz)) {
        r.scenario.gpsHz = p.value(gpsHz).toInt(&ok);
        if (!ok || r.scenario.gpsHz < 1 || r.scenario.gpsHz > 10)
            return fail("bad --gps-hz");
    }
    // "3@20" parses "20" as the start, cuts the text at the "@" and reads 3 seconds of loss. A
    // plain "3" leaves the start at its default, and a zero length is accepted.
    if (p.isSet(dropout)) {
        QString v = p.value(dropout);
        const int at = v.indexOf('@');
        if (at >= 0) {
            r.scenario.gpsDropoutStart = v.mid(at + 1).toDouble(&ok);
            if (!ok || r.scenario.gpsDropoutStart < 0)
                return fail("bad --gps-dropout start");
            v.truncate(at);
        }
        r.scenario.gpsDropoutSeconds = v.toDouble(&ok);
        if (!ok || r.scenario.gpsDropoutSeconds < 0)
            return fail("bad --gps-dropout");
    }
    // The pair orders differ: mounting is long,lat while the origin is lat,lon.
    if (p.isSet(mount) && !parsePair(p.value(mount), r.scenario.mountLongDeg, r.scenario.mountLatDeg))
        return fail("bad --mount");
    if (p.isSet(origin) && !parsePair(p.value(origin), r.scenario.originLat, r.scenario.originLon))
        return fail("bad --origin");
    // The default "1" makes this always parsed and range-checked, whichever families are asked
    // for.
    r.samplesPerRecord = p.value(spr).toInt(&ok);
    if (!ok || r.samplesPerRecord < 1 || r.samplesPerRecord > 20)
        return fail("bad --samples-per-record");
    QString why;
    // parseFaults supplies the reason printed on failure.
    if (p.isSet(faults) && !synth::parseFaults(p.value(faults), r.faults, &why))
        return fail(why);
    r.truthEvery = p.value(every).toInt(&ok);
    if (!ok || r.truthEvery < 1)
        return fail("bad --truth-every");
    r.writeTruth = !p.isSet(noTruth);
    r.writeScenario = p.isSet(scenario);

    // Summary mode uses only the folder, the base name ("km60" when none is given), the seed and
    // the truth flag; families, laps, GPS, fault and truth-thinning options are checked above but
    // unused here.
    const synth::SynthResult result =
        p.isSet(summary) ? synth::summary::writeSummaryRuns({r.outDir, r.name.isEmpty() ? QStringLiteral("km60") : r.name,
                                                             r.scenario.seed, r.writeTruth})
                         : synth::writeRuns(r);
    if (!result.ok)
        return fail(result.error);
    // Sizes are read back from the written files, so each listed byte count is what landed on
    // disk.
    if (!p.isSet(quiet)) {
        for (const QString &f : result.files)
            std::printf("%s (%lld bytes)\n", qPrintable(f), (long long)QFileInfo(f).size());
        // Nanoseconds are divided down to seconds with three decimals.
        std::printf("%.3f s\n", clock.nsecsElapsed() / 1e9);
    }
    return 0;
}
