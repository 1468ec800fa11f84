#include "RunToolHarness.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QString kExamples = QStringLiteral(VELMORA_EXAMPLES);

// scripts/example-config on a configuration folder and a run: its status
// and what it said.
struct ScriptResult {
    int status = -1;
    QString err;
};

ScriptResult exampleConfig(const QString &config, const QString &run)
{
    QProcess p;
    p.start(QStringLiteral(VELMORA_SOURCE "/scripts/example-config"), {config, run});
    ScriptResult r;
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.status = p.exitCode();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The Configuration folder of a tree laid out as the build lays it out.
QString laidOutTree(const TempDir &dir)
{
    QProcess p;
    p.start(QStringLiteral(VELMORA_CMAKE),
            {"-DTREE=" + dir.path(), "-P", QStringLiteral(VELMORA_SOURCE "/cmake/TreeDefaults.cmake")});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return {};
    return dir.file("programs/Analysis/Configuration");
}

} // namespace

// Each bundled example, loaded with the configuration scripts/run prepares
// on the tree's fresh (empty) files: processed without a notice (no
// vehicle mass out of range, no TK7 wheel speed formula in error), with the
// automatic lap marker and sectors, so its three timed laps are found, and
// with distances in metres for the performance table.
TEST(ExampleConfig, EachExampleLoadsWithItsLapsAndNoNotice)
{
    for (const char *family : {"tk40", "tk7", "kw60", "km60"}) {
        SCOPED_TRACE(family);
        TempDir dir;
        const QString config = laidOutTree(dir);
        ASSERT_FALSE(config.isEmpty());
        const QString run = kExamples + "/" + family + "_seed1.run";
        const ScriptResult prepared = exampleConfig(config, run);
        ASSERT_EQ(prepared.status, 0) << prepared.err.toStdString();

        const QString laps = dir.file("laps.csv");
        const RunToolResult r = runRunTool(
            {"--build", QStringLiteral("<%1><car>").arg(family), "--config", config, "--laps", laps, run});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.err, QByteArray()) << "no notice";
        const QStringList lines = QString::fromUtf8(TempDir::read(laps)).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 4) << TempDir::read(laps).toStdString();
        EXPECT_TRUE(lines[0].endsWith("\"Sector 1\",\"Sector 2\",\"Sector 3\"")) << lines[0].toStdString();
        for (int lap = 1; lap <= 3; ++lap) {
            const QStringList cells = lines[lap].trimmed().split(',');
            ASSERT_EQ(cells.size(), 8) << lines[lap].toStdString();
            EXPECT_EQ(cells[1], QString::number(lap));
            EXPECT_NEAR(cells[4].toDouble(), 45.4, 0.5) << "a timed lap of about 45 s";
        }
        // The performance table has its distances too.
        const RunToolResult perf = runRunTool(
            {"--build", QStringLiteral("<%1><car>").arg(family), "--config", config, "--perf", dir.file("perf.txt"), run});
        ASSERT_EQ(perf.status, 0) << perf.err.toStdString();
        EXPECT_EQ(perf.err, QByteArray()) << "no notice";
    }
}

// What was set before is the user's: a family whose vehicle options or
// analysis configuration hold anything is left as it is, a file that is
// not an example with vehicle options changes nothing, and a family that
// was never set is written once, in full.
TEST(ExampleConfig, NeverChangesAConfigurationThatWasSet)
{
    const QString tk40 = kExamples + "/tk40_seed1.run";
    struct Case {
        const char *what;
        QByteArray car, analysis; // null: no file
        QString run;
        bool written;
    };
    const Case cases[] = {
        {"never set: both files missing", {}, {}, tk40, true},
        {"never set: both files empty", "", "", tk40, true},
        {"vehicle options set", "\"CarMass\",\"900\"\r\n", "", tk40, false},
        {"analysis configuration set", {}, "\"MappingMode\",\"0\"\r\n", tk40, false},
        {"a run without vehicle options beside it", "", "", kExamples + "/km60_quarter_mile_metric.run", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const QString config = dir.file("Configuration");
        QDir().mkpath(config);
        const QString car = config + "/TK40_Car.cfg", analysis = config + "/TK40_Analysis.cfg";
        if (!c.car.isNull())
            dir.write("Configuration/TK40_Car.cfg", c.car);
        if (!c.analysis.isNull())
            dir.write("Configuration/TK40_Analysis.cfg", c.analysis);
        const ScriptResult r = exampleConfig(config, c.run);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        if (c.written) {
            EXPECT_EQ(TempDir::read(car), TempDir::read(kExamples + "/tk40_seed1.car"));
            EXPECT_EQ(TempDir::read(analysis), "\"Position X [m]\",\"-1\"\r\n"
                                               "\"Position Y [m]\",\"-1\"\r\n"
                                               "\"Distance [m]\",\"-1\"\r\n"
                                               "\"Time Slip [s]\",\"-1\"\r\n"
                                               "\"Rate of Time Slip [%]\",\"-1\"\r\n"
                                               "\"AutoPlaceLaps\",\"1\"\r\n"
                                               "\"AutoPlaceSectors\",\"1\"\r\n"
                                               "\"NumOfAutoSectorsTxt\",\"3\"\r\n"
                                               "\"MarkerLengthTxt\",\"20\"\r\n");
        } else {
            EXPECT_EQ(QFile::exists(car), !c.car.isNull());
            EXPECT_EQ(QFile::exists(analysis), !c.analysis.isNull());
            if (!c.car.isNull())
                EXPECT_EQ(TempDir::read(car), c.car);
            if (!c.analysis.isNull())
                EXPECT_EQ(TempDir::read(analysis), c.analysis);
        }
        EXPECT_EQ(QDir(config).entryList(QDir::Files | QDir::Hidden).filter(".TK40").size(), 0)
            << "no scratch file left";
    }
}

// The tree's summary templates: one per family, written where none is, a
// user's own kept. Over the example's tables each line names the speeds of
// its cells in the table's unit and gives the cells' times and distances.
TEST(TreeDefaults, EveryFamilyGetsASummaryTemplateAndAUsersOwnIsKept)
{
    TempDir dir;
    const QByteArray mine = "My own <a,2,1>\r\n";
    dir.write("programs/Analysis/Configuration/TK7_SummaryPerformance.cfg", mine);
    const QString config = laidOutTree(dir);
    ASSERT_FALSE(config.isEmpty());
    EXPECT_EQ(TempDir::read(config + "/TK7_SummaryPerformance.cfg"), mine);

    const struct {
        const char *family;
        int low, high; // the speeds of the template's cells
    } cases[] = {{"TK40", 50, 100}, {"KW60", 50, 100}, {"KM60", 30, 60}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.family);
        const QString family = QString::fromLatin1(c.family);
        // Distances in metres, so that the distance grid has values.
        dir.write("programs/Analysis/Configuration/" + family + "_Analysis.cfg", "\"Distance [m]\",\"-1\"\r\n");
        const RunToolResult r =
            runRunTool({"--build", "<" + family.toLower() + "><car>", "--config", config, "--perf", "-",
                        kExamples + "/" + family.toLower() + "_seed1.run"});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        // The run's line, the time grid, a blank, the distance grid, a
        // blank, then the summary.
        const QStringList lines = QString::fromUtf8(r.out).split("\r\n");
        const qsizetype timeEnd = lines.indexOf(" "), distanceEnd = lines.indexOf(" ", timeEnd + 1);
        ASSERT_GT(timeEnd, 0);
        ASSERT_EQ(distanceEnd - timeEnd, timeEnd);
        const auto cell = [&](bool time, int endSpeed, int startSpeed) {
            const qsizetype row = (time ? 1 : timeEnd + 1) + endSpeed / 10 + 1;
            return lines[row].split('\t').value(startSpeed / 10 + 1);
        };
        const auto line = [&](int from, int to) {
            return QStringLiteral("%1 kph to %2 kph: %3 s, %4")
                .arg(from)
                .arg(to)
                .arg(cell(true, to, from), cell(false, to, from));
        };
        const QStringList expected = {
            "Best times [s] and distances [m or ft, as chosen under Options] of the test window",
            line(0, c.low),
            line(0, c.high),
            line(c.low, c.high),
            line(c.high, 0),
            line(c.high, c.low),
            "",
            "",
        };
        EXPECT_EQ(lines.mid(distanceEnd + 1), expected);
        EXPECT_FALSE(lines.mid(distanceEnd + 1).join('\n').contains(QRegularExpression("\\bna\\b")))
            << "the example reaches every speed";
    }
}
