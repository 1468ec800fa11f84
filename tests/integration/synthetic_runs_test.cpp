// The decoders against the synthetic runs of tools/synthrun: each example run
// is loaded through the run-file loader and processed, and every value its
// truth table claims must match within the stated tolerance.
#include "core/ConfigFiles.h"
#include "core/RunStore.h"
#include "processing/ProcessDriver.h"
#include "runfiles/LoadDataOps.h"
#include "support/TempDir.h"
#include "support/TestContext.h"
#include "SynthRun.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace {

const QString kExamples = QStringLiteral(VELMORA_EXAMPLES "/");

struct Tolerance {
    double abs = 0, rel = 0;
};

struct Truth {
    std::map<QString, QString> summary;
    std::map<QString, Tolerance> tolerance;
    QStringList columns;                 // after "Row"
    std::vector<std::vector<QString>> rows; // cells; [0] is the row
};

Truth readTruth(const QString &base)
{
    Truth t;
    QFile txt(base + ".truth.txt");
    EXPECT_TRUE(txt.open(QIODevice::ReadOnly));
    for (const QByteArray &raw : txt.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq), value = line.mid(eq + 1);
        if (key == "tolerance") {
            const QStringList p = value.split(',');
            t.tolerance[p[0]] = {p[1].toDouble(), p[2].toDouble()};
        } else {
            t.summary[key] = value;
        }
    }
    QFile csv(base + ".truth.csv");
    EXPECT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    t.columns = QString::fromUtf8(lines[0]).split(',').mid(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        std::vector<QString> cells;
        for (const QByteArray &c : lines[i].split(','))
            cells.push_back(QString::fromUtf8(c));
        t.rows.push_back(std::move(cells));
    }
    return t;
}

// Every channel of the build switched on, the run's vehicle options in force.
void prepare(TestContext &t, const QString &base)
{
    AppContext &ctx = t.ctx();
    SetAvailableVars(ctx);
    for (int c = 1; c < ch::Count; ++c)
        if (ctx.vars.entry(c).Available)
            SetConfig(ctx, ctx.paths.AnalysisCfgPath, ctx.vars.entry(c).Name, -1);
    if (QFile::exists(base + ".car")) {
        QFile::remove(ctx.paths.CarCfgPath);
        ASSERT_TRUE(QFile::copy(base + ".car", ctx.paths.CarCfgPath));
    }
    installRunFileHooks(ctx);
    installProcessingHooks(ctx);
    ClearCurrentRun(ctx, true);
    t.prompts().defaultAnswer = Answer::Yes;
}

// base: the run's files without their endings.
void expectMatchesTruth(Family family, const QString &base)
{
    const Truth truth = readTruth(base);
    TestContext t(family, Vehicle::Car);
    prepare(t, base);
    AppContext &ctx = t.ctx();
    // The truth is the decoder's alone: load without processing, then decode.
    t.prompts().defaultAnswer = Answer::No;
    LoadDataFromFile(ctx, base + ".run");
    ASSERT_EQ(ctx.store.NumRuns, 1) << t.prompts().texts().join('\n').toStdString();
    DecodeRunOnly(ctx, 1);
    const RunRecord &run = ctx.store.run(1);
    EXPECT_EQ(run.Length, truth.summary.at("rows").toInt()) << "rows";

    for (int k = 0; k < truth.columns.size(); ++k) {
        const QString &column = truth.columns[k];
        const int32_t channel = ctx.vars.FindVar(column);
        ASSERT_NE(channel, ch::NoData) << column.toStdString();
        ASSERT_TRUE(ctx.vars.active(channel)) << column.toStdString();
        const Tolerance tol = truth.tolerance.at(column);
        const float *data = ctx.store.RunData.column(ctx.vars.column(channel));
        int mismatches = 0, checked = 0;
        QString first;
        for (const auto &cells : truth.rows) {
            const QString &cell = cells[size_t(k) + 1];
            if (cell.isEmpty())
                continue;
            const int32_t row = run.RunStart + cells[0].toInt();
            const double want = cell.toDouble();
            const double got = data[row];
            ++checked;
            if (std::fabs(got - want) > tol.abs + tol.rel * std::fabs(want)) {
                if (mismatches++ == 0)
                    first = QStringLiteral("row %1: got %2, truth %3").arg(cells[0]).arg(got).arg(want);
            }
        }
        EXPECT_EQ(mismatches, 0) << column.toStdString() << ": " << mismatches << " of " << checked
                                 << " differ; first " << first.toStdString();
    }

    const auto has = [&](const char *key) { return truth.summary.count(QString::fromLatin1(key)) > 0; };
    if (has("gps_origin_latitude") && family != Family::TK40) {
        EXPECT_NEAR(ctx.store.GpsOrigin.Latitude, truth.summary.at("gps_origin_latitude").toDouble(), 1e-7);
        EXPECT_NEAR(ctx.store.GpsOrigin.Longitude, truth.summary.at("gps_origin_longitude").toDouble(), 1e-7);
    }
    if (has("serial_number")) {
        EXPECT_EQ(ctx.store.DeviceSerialNumber, truth.summary.at("serial_number").toInt());
        const QStringList firmware = truth.summary.at("firmware").split('-');
        EXPECT_TRUE(run.Notes.endsWith(QStringLiteral(" Downloaded from logger serial #%1, using firmware version %2-%3.")
                                           .arg(truth.summary.at("serial_number"), firmware[0], firmware[1])))
            << run.Notes.toStdString();
    }
    // The truth counts as a reader that does not know the serial-data
    // packet; without such packets the two agree.
    if (has("scan_packets") && !truth.summary.count("fault")) {
        EXPECT_TRUE(run.Notes.startsWith(QStringLiteral("Run Contains %1 individual data samples, and %2 data "
                                                        "formatting errors.")
                                             .arg(truth.summary.at("scan_packets"), truth.summary.at("scan_errors"))))
            << run.Notes.toStdString();
    }
}

} // namespace

TEST(SyntheticRuns, TK40DecodesToItsTruth) { expectMatchesTruth(Family::TK40, kExamples + "tk40_seed1"); }
TEST(SyntheticRuns, TK7DecodesToItsTruth) { expectMatchesTruth(Family::TK7, kExamples + "tk7_seed1"); }
TEST(SyntheticRuns, KW60DecodesToItsTruth) { expectMatchesTruth(Family::KW60, kExamples + "kw60_seed1"); }
TEST(SyntheticRuns, KM60DecodesToItsTruth) { expectMatchesTruth(Family::KM60, kExamples + "km60_seed1"); }

// Streams with every fault synthrun can put in them (a spoilt check byte, a
// missing stamp, lost samples, a repeated and a backward stamp, a
// serial-data packet holding a well-formed stamp), and meter runs of several
// samples per record, over a few seeds.
TEST(SyntheticRuns, FaultyStreamsAndLongRecordsDecodeToTheirTruth)
{
    TempDir dir;
    for (uint64_t seed : {2, 3, 4}) {
        synth::SynthRequest r;
        r.scenario.seed = seed;
        r.scenario.minutes = 1;
        r.scenario.gpsDropoutSeconds = 3;
        r.outDir = dir.path();
        r.truthEvery = 1;
        r.families = {Family::TK7, Family::KW60};
        r.name = QStringLiteral("faults%1").arg(seed);
        QString why;
        ASSERT_TRUE(synth::parseFaults(QStringLiteral("all,gap:12@20,backward:12@30"), r.faults, &why))
            << why.toStdString();
        ASSERT_TRUE(synth::writeRuns(r).ok);
        r.families = {Family::KM60};
        r.faults.clear();
        r.samplesPerRecord = int(seed);
        r.name = QStringLiteral("meter%1").arg(seed);
        ASSERT_TRUE(synth::writeRuns(r).ok);

        const QString base = dir.path() + "/";
        SCOPED_TRACE(seed);
        expectMatchesTruth(Family::TK7, base + QStringLiteral("faults%1_tk7").arg(seed));
        expectMatchesTruth(Family::KW60, base + QStringLiteral("faults%1_kw60").arg(seed));
        expectMatchesTruth(Family::KM60, base + QStringLiteral("meter%1").arg(seed));
    }
}

// Every family's example loads through the run-file loader and is processed
// whole: it reserves the rows its truth gives, its time runs on, and the GPS
// speed step leaves no row without a speed.
TEST(SyntheticRuns, EveryFamilyLoadsAndProcesses)
{
    const struct { Family family; const char *name; } cases[] = {
        {Family::TK40, "tk40_seed1"},
        {Family::KM60, "km60_seed1"},
        {Family::TK7, "tk7_seed1"},
        {Family::KW60, "kw60_seed1"},
    };
    for (const auto &c : cases) {
        const QString base = kExamples + c.name;
        const Truth truth = readTruth(base);
        TestContext t(c.family, Vehicle::Car);
        prepare(t, base);
        AppContext &ctx = t.ctx();
        LoadDataFromFile(ctx, base + ".run");
        ASSERT_EQ(ctx.store.NumRuns, 1) << c.name << ": " << t.prompts().texts().join('\n').toStdString();
        const RunRecord &run = ctx.store.run(1);
        EXPECT_EQ(run.Length, truth.summary.at("rows").toInt()) << c.name;
        const float *time = ctx.store.RunData.column(ctx.vars.column(ch::Time));
        EXPECT_FLOAT_EQ(time[run.RunEnd], (run.Length - 1) / 100.0f) << c.name;
        const float *kph = ctx.store.RunData.column(ctx.vars.column(ch::SpeedKph));
        EXPECT_EQ(std::count_if(kph + run.RunStart, kph + run.RunEnd + 1, [](float v) { return !(v >= 0); }), 0)
            << c.name << ": speeds below zero or missing";
        EXPECT_FALSE(run.Notes.isEmpty()) << c.name;
    }
}
