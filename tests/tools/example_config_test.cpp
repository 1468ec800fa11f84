#include "RunToolHarness.h"

#include "core/ChannelTable.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>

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

// The keys an analysis configuration selects, in the order it lists them.
QStringList selectedKeys(const QByteArray &analysis)
{
    QStringList keys;
    for (const QByteArray &line : analysis.split('\n'))
        if (line.trimmed().endsWith(",\"-1\""))
            keys << QString::fromUtf8(line.trimmed()).section(',', 0, -2).remove('"');
    return keys;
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

// Each example with a state file, prepared as scripts/run prepares it, then
// with Gear and Wheel Speed switched on as Data > Select Variables does:
// its gear is the simulated car's on nine rows in ten (a standing car and
// the rows of a gear change may differ), and its wheel speed is within 10 %
// of the car's speed on 99 rows in 100 where the car goes faster than
// 20 kph (a wheel speed from pulses trails the car by up to a pulse's
// interval, which is more than 10 % when it launches or brakes hard just
// above 20 kph). The TK7's wheel speed is the formula of its vehicle
// options, which reads Frequency 1: unselected, the formula would read the
// column that unselected channels share. The KW60 has no wheel speed
// channel (its gear comes from its speed input), the KM60 neither wheel
// speed nor gear.
TEST(ExampleConfig, EachExampleHasTheCarsGearAndWheelSpeed)
{
    const struct {
        const char *family;
        bool gear, wheelSpeed;
    } cases[] = {{"tk40", true, true}, {"tk7", true, true}, {"kw60", true, false}, {"km60", false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.family);
        TempDir dir;
        const QString config = laidOutTree(dir);
        ASSERT_FALSE(config.isEmpty());
        const QString base = kExamples + "/" + c.family + "_seed1";
        const ScriptResult prepared = exampleConfig(config, base + ".run");
        ASSERT_EQ(prepared.status, 0) << prepared.err.toStdString();
        QFile analysis(config + "/" + QString::fromLatin1(c.family).toUpper() + "_Analysis.cfg");
        ASSERT_TRUE(analysis.open(QIODevice::Append));
        analysis.write("\"Gear [-]\",\"-1\"\r\n\"Wheel Speed [kph]\",\"-1\"\r\n");
        analysis.close();

        const QString csv = dir.file("run.csv");
        const RunToolResult r = runRunTool(
            {"--build", QStringLiteral("<%1><car>").arg(c.family), "--config", config, "--csv", csv, base + ".run"});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        std::map<QString, std::vector<float>> channels = csvChannels(TempDir::read(csv), 1);
        ASSERT_EQ(channels.count("Gear [-]"), size_t(c.gear));
        ASSERT_EQ(channels.count("Wheel Speed [kph]"), size_t(c.wheelSpeed));
        const std::vector<float> &gear = channels["Gear [-]"], &wheelSpeed = channels["Wheel Speed [kph]"];

        // The state's rows: Row, Time [s], Speed [kph], Distance [m], Gear [-], ...
        int rows = 0, sameGear = 0, moving = 0, wheelOff = 0, firstWheelOff = -1;
        const QList<QByteArray> lines = TempDir::read(base + ".state.csv").split('\n');
        ASSERT_TRUE(lines[0].startsWith("Row,Time [s],Speed [kph],Distance [m],Gear [-],"));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> cells = lines[i].split(',');
            if (cells.size() < 5)
                continue;
            const size_t row = size_t(cells[0].toInt());
            const float speed = cells[2].toFloat();
            ++rows;
            if (c.gear) {
                ASSERT_LT(row, gear.size());
                sameGear += gear[row] == cells[4].toFloat();
            }
            if (c.wheelSpeed && speed > 20) {
                ASSERT_LT(row, wheelSpeed.size());
                ++moving;
                if (std::fabs(wheelSpeed[row] - speed) > 0.1f * speed && wheelOff++ == 0)
                    firstWheelOff = int(row);
            }
        }
        ASSERT_GT(rows, 2000);
        if (c.gear)
            EXPECT_GE(sameGear, rows * 9 / 10) << "the car's gear on " << 100 * sameGear / rows << " % of the rows";
        if (c.wheelSpeed) {
            EXPECT_GT(moving, rows / 2);
            EXPECT_LE(wheelOff, moving / 100) << wheelOff << " rows of " << moving
                                              << " with the wheel speed beyond 10 % of the car's speed, the first "
                                              << firstWheelOff << ": "
                                              << wheelSpeed[size_t(std::max(firstWheelOff, 0))] << " kph";
        }
    }
}

// Whatever channel a wheel speed formula names, from VAR_01 to VAR_51, is
// selected under the name the family's build gives it (TK40 and TK7 call
// the speed GPS Speed); a name that is no channel's (a single digit, a
// third digit, a longer name) selects nothing.
TEST(ExampleConfig, SelectsTheChannelsTheWheelSpeedFormulaNames)
{
    QString everyChannel = "VAR_01";
    for (int n = 2; n <= 51; ++n)
        everyChannel += QStringLiteral("+VAR_%1").arg(n, 2, 10, QLatin1Char('0'));
    const QStringList fixed = {"Position X [m]", "Position Y [m]", "Distance [m]", "Time Slip [s]",
                               "Rate of Time Slip [%]"};
    const struct {
        Family family;
        const char *name;
    } families[] = {{Family::TK40, "tk40"}, {Family::TK7, "tk7"}, {Family::KW60, "kw60"}, {Family::KM60, "km60"}};
    for (const auto &f : families) {
        SCOPED_TRACE(f.name);
        TestContext names(f.family);
        SetAvailableVars(names.ctx());
        // The KM60 has no time slip.
        const QStringList familyFixed = f.family == Family::KM60 ? fixed.mid(0, 3) : fixed;
        QStringList expected = familyFixed;
        for (int n = 1; n <= 51; ++n) {
            const QString name = names.ctx().vars.entry(n).Name;
            if (!name.isEmpty() && !expected.contains(name))
                expected << name;
        }
        const struct {
            QString formula;
            QStringList selected;
        } cases[] = {
            {everyChannel, expected},
            {"VAR_5*VAR_038+XVAR_38+VAR_38a+VAR_52+VAR_201", familyFixed},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.formula.toStdString());
            TempDir dir;
            const QString run = dir.file(QStringLiteral("%1_formula.run").arg(f.name));
            dir.write(QStringLiteral("%1_formula.car").arg(f.name),
                      "\"FinalDriveRat\",\"3.7\"\r\n\"WheelSpeedFormula\",\"" + c.formula.toUtf8() + "\"\r\n");
            const ScriptResult r = exampleConfig(dir.file("Configuration"), run);
            ASSERT_EQ(r.status, 0) << r.err.toStdString();
            const QStringList selected = selectedKeys(TempDir::read(
                dir.file("Configuration/" + QString::fromLatin1(f.name).toUpper() + "_Analysis.cfg")));
            EXPECT_EQ(selected.join(" | ").toStdString(), c.selected.join(" | ").toStdString());
        }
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
