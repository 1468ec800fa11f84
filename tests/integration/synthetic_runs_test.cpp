// The decoders against the synthetic runs of tools/synthrun: each example run
// is loaded through the run-file loader and processed, and every value its
// truth table claims must match within the stated tolerance.
#include "core/ConfigFiles.h"
#include "core/RunStore.h"
#include "processing/ProcessDriver.h"
#include "runfiles/LoadDataOps.h"
#include "support/TestContext.h"

#include <QFile>
#include <QFileInfo>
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

void expectMatchesTruth(Family family, const QString &name)
{
    const QString base = kExamples + name;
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
}

} // namespace

TEST(SyntheticRuns, TK40DecodesToItsTruth) { expectMatchesTruth(Family::TK40, "tk40_seed1"); }

// Every family's example loads through the run-file loader; the record-layout
// families reserve exactly the rows their truth gives.
TEST(SyntheticRuns, EveryFamilyLoadsAndRecordRunsReserveTheirRows)
{
    const struct { Family family; const char *name; bool countsRows; } cases[] = {
        {Family::TK40, "tk40_seed1", true},
        {Family::KM60, "km60_seed1", true},
        {Family::TK7, "tk7_seed1", false},
        {Family::KW60, "kw60_seed1", false},
    };
    for (const auto &c : cases) {
        const QString base = kExamples + c.name;
        const Truth truth = readTruth(base);
        TestContext t(c.family, Vehicle::Car);
        installRunFileHooks(t.ctx());
        ClearCurrentRun(t.ctx(), true);
        t.prompts().defaultAnswer = Answer::No; // load without processing
        LoadDataFromFile(t.ctx(), base + ".run");
        ASSERT_EQ(t.ctx().store.NumRuns, 1) << c.name << ": " << t.prompts().texts().join('\n').toStdString();
        const RunRecord &run = t.ctx().store.run(1);
        if (c.countsRows)
            EXPECT_EQ(run.Length, truth.summary.at("rows").toInt()) << c.name;
        else
            EXPECT_EQ(int64_t(run.RawEnd) - run.RawStart, QFileInfo(base + ".run").size() - 8)
                << c.name << ": the stream and the 0 byte after it";
    }
}
