#include "RunToolHarness.h"
#include "results/BruteForcePerfGrid.h"

#include "common/Numeric.h"
#include "core/ChannelTable.h"
#include "support/TestContext.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A grid as the performance table copies it.
QString copied(const kv::TableGrid &g)
{
    QString text;
    for (int32_t r = 0; r < g.rows(); ++r) {
        for (int32_t c = 0; c < g.cols(); ++c)
            text += g.text(r, c) + '\t';
        text += "\r\n";
    }
    return text + ' ';
}

} // namespace

// runtool --perf on the example run gives the tables the brute-force
// search gives over the channels runtool --csv writes of the same run: with
// the defaults, and with the units, method, trigger and test window of the
// configuration and the command line.
TEST(RunToolPerf, TablesOfTheExampleRunAsTheBruteForceSearchGivesThem)
{
    TestContext names(Family::TK40);
    SetAvailableVars(names.ctx());
    const ChannelTable &vars = names.ctx().vars;
    const QString time = vars.entry(ch::Time).Name, accel = vars.entry(ch::AccelLong).Name;

    const struct {
        QStringList keys, args;
        bool mph, feet, assembled;
        float trigger;
        double from, to; // seconds after the run's first row; to < 0: the whole run
    } cases[] = {
        {{}, {}, false, false, false, 0.02f, 0, -1},
        {{"MphPerformance", "FeetPerformance", "AssembledPerformance"},
         {"--perf-window", "30,150.5", "--trigger", "0.1"},
         true, true, true, 0.1f, 30, 150.5},
    };
    for (const auto &c : cases) {
        TempDir dir;
        QByteArray cfg;
        for (int channel : {ch::SpeedMph, ch::SpeedKph, ch::DistanceM, ch::DistanceFt})
            cfg += "\"" + vars.entry(channel).Name.toUtf8() + "\",\"-1\"\r\n";
        for (const QString &key : c.keys)
            cfg += "\"" + key.toUtf8() + "\",\"-1\"\r\n";
        dir.write("cfg/TK40_Analysis.cfg", cfg);
        dir.write("cfg/TK40_SummaryPerformance.cfg", "0-50 <a,6,1>, 50-0 <d,1,6>");

        const QString csvFile = dir.file("run.csv");
        const RunToolResult r = runRunTool(
            QStringList{"--build", "<tk40><car>", "--config", dir.file("cfg"), "--csv", csvFile, "--perf", "-"} + c.args +
            QStringList{VELMORA_EXAMPLES "/tk40_seed1.run"});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        QFile csv(csvFile);
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
        auto channels = csvChannels(csv.readAll(), 1);
        const std::vector<float> &v = channels[vars.entry(c.mph ? ch::SpeedMph : ch::SpeedKph).Name];
        const std::vector<float> &a = channels[accel], &t = channels[time];
        const std::vector<float> &d = channels[vars.entry(c.feet ? ch::DistanceFt : ch::DistanceM).Name];
        ASSERT_GT(v.size(), 20000u);
        ASSERT_EQ(a.size(), v.size());
        ASSERT_EQ(d.size(), v.size());

        results::PerfGridSettings s;
        s.mph = c.mph;
        s.assembled = c.assembled;
        s.trigger = c.trigger;
        const int32_t first = int32_t(std::lround(c.from * 100));
        const int32_t last = c.to < 0 ? int32_t(v.size()) - 1 : int32_t(kv::RoundHalfEven(c.to * 100));
        kv::TableGrid timeGrid, distanceGrid;
        bruteForceGrid(v.data(), a.data(), t.data(), first, last, s, timeGrid);
        bruteForceGrid(v.data(), a.data(), d.data(), first, last, s, distanceGrid);
        ASSERT_GE(timeGrid.rows(), 7) << "the run goes beyond 50";
        const QString expected = "1\ttk40_seed1\r\n" + copied(timeGrid) + "\r\n" + copied(distanceGrid) + "\r\n0-50 " +
                                 timeGrid.text(6, 1) + ", 50-0 " + distanceGrid.text(1, 6) + "\r\n\r\n";
        EXPECT_EQ(QString::fromUtf8(r.out), expected);
    }
}

// A configuration that activates no distance in metres or feet (an empty
// one): the notice on standard error, and the distance grid written with
// its speeds, its diagonal and "na" in every pair, while the time grid
// holds the run's times.
TEST(RunToolPerf, WithoutADistanceChannelTheDistanceGridReadsNa)
{
    TempDir dir;
    const RunToolResult r = runRunTool(QStringList{"--build", "<tk40><car>", "--config", dir.file("cfg"), "--perf",
                                                   "-", VELMORA_EXAMPLES "/tk40_seed1.run"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Distance is not available in meters or feet for this analysis"));
    // The run's line, the time grid, a blank, the distance grid, a blank.
    const QStringList lines = QString::fromUtf8(r.out).split("\r\n");
    const qsizetype timeEnd = lines.indexOf(" "), distanceEnd = lines.indexOf(" ", timeEnd + 1);
    ASSERT_GT(timeEnd, 8) << "the run goes beyond 60 kph";
    ASSERT_EQ(distanceEnd - timeEnd, timeEnd) << "two grids of the same size";
    int measuredTimes = 0;
    for (qsizetype row = 1; row < timeEnd; ++row) {
        const QStringList times = lines[row].split('\t'), distances = lines[timeEnd + row].split('\t');
        ASSERT_EQ(distances.size(), times.size());
        for (qsizetype col = 0; col + 1 < distances.size(); ++col) {
            SCOPED_TRACE(QString("row %1, column %2").arg(row - 1).arg(col).toStdString());
            if (row == 1 || col == 0 || row - 1 == col) {
                EXPECT_EQ(distances[col], times[col]) << "speeds and the diagonal as in the time grid";
            } else {
                EXPECT_EQ(distances[col], "na");
                measuredTimes += times[col] != "na";
            }
        }
    }
    EXPECT_GT(measuredTimes, 10);
}
