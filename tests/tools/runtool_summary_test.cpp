#include "RunToolHarness.h"
#include "results/RecordBytes.h"

#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// A summary run file written out by hand: magic 7576, code 101, the highest
// index U, then the U + 1 record bytes, numbers little-endian.
QByteArray summaryFile(const QByteArray &record)
{
    const int32_t u = int32_t(record.size()) - 1;
    QByteArray file("\x98\x1D\x00\x00\x65\x00\x00\x00", 8);
    for (int shift = 0; shift < 32; shift += 8)
        file += char((u >> shift) & 0xFF);
    return file + record;
}

// Time over distance, metric, 402 m in 13.43 s, peaks all zero; the vehicle
// "Test car", 1500, roll 0.015, tilt 0.008, CdA 0.85, rolling 0.012.
const QByteArray kOverDistance = recordBytes(64, {{0, {7}},
                                                  {2, {' ', ' ', 0x05, 0xDC, 15, 8, 0x00, 0x55, 12, 0}},
                                                  {18, {'T', 'e', 's', 't', ' ', 'c', 'a', 'r', ' ', ' ', ' ', ' ', ' ', ' '}},
                                                  {32, {0x60, 0x01, 0x92, 0x03, 0xE8, 0x05, 0x3F, 0x00, 0x2D}}});
// Time between speeds, 60 to 64 mph in 1 s: no step, peak power 80 hp at 48.
const QByteArray kNoSteps =
    recordBytes(64, {{0, {5}}, {34, {0x64, 0x00}}, {40, {0x02, 0x58, 0x02, 0x80}}, {48, {0xFF, 0x00, 0x50}}});

const char kOverDistanceText[] = "1\t402 in 13.43\r\n"
                                 "Distance\t0.402\r\n"
                                 "\t\r\n"
                                 "Final Speed\t100 kph\r\n"
                                 "Time Taken\t13.43 s\r\n"
                                 "Reaction Time\t0.45 s\r\n"
                                 "\t\r\n"
                                 "Peak Power\t0 hp\r\n"
                                 "Speed of Peak Power\t0 kph\r\n"
                                 "Time of Peak Power\t0 s\r\n"
                                 "Distance of Peak Power\t0 km\r\n"
                                 "\t\r\n"
                                 "Peak G Force\t0 g\r\n"
                                 "Speed of Peak G Force\t0 kph\r\n"
                                 "Time of Peak G Force\t0 s\r\n"
                                 "Distance of Peak G Force\t0 km\r\n"
                                 "\r\n"
                                 "1\tCar Details\r\n"
                                 "Car Name\tTest car\r\n"
                                 "\t\r\n"
                                 "Car Mass\t1500\r\n"
                                 "CdA \t0.85\r\n"
                                 "Rolling Resistance \t0.012\r\n"
                                 "\t\r\n"
                                 "Tilt Factor \t0.008\r\n"
                                 "Roll Factor \t0.015\r\n"
                                 "\t\r\n"
                                 "Smoothing Factor \t0\r\n"
                                 "\r\n";

} // namespace

// Summary run files loaded as File > Load Run Data loads them: each run's
// index and label, its grid as the explorer copies it, then its vehicle
// details, "." as the decimal point whatever the locale; the same runs again
// from an analysis file. Two of the runs cannot be shown: the others are
// written all the same, and the call fails.
TEST(RunToolSummary, WritesEachRunsLabelAndGrid)
{
    TempDir dir;
    const QString tod = dir.write("tod.run", summaryFile(kOverDistance));
    const QString tbs = dir.write("tbs.run", summaryFile(kNoSteps));
    const QString cut = dir.write("cut.run", summaryFile(recordBytes(95, {{0, {3}}})));
    const QString other = dir.write("other.run", summaryFile(recordBytes(96, {{0, {9}}})));
    const QString analysis = dir.file("all.run");

    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const RunToolResult r =
        runRunTool({"--config", dir.file("cfg"), "--summary", "-", "--save", analysis, tod, tbs, cut, other});
    QLocale::setDefault(before);
    ASSERT_EQ(r.status, 1) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(kOverDistanceText)) << r.out.toStdString();

    const QList<QByteArray> lines = r.out.mid(qsizetype(sizeof kOverDistanceText) - 1).split('\n');
    const int vehicle = 1 + 10 + 1;
    ASSERT_EQ(lines.size(), 1 + 29 + 1 + vehicle + 2 + vehicle + 2 + vehicle + 1);
    EXPECT_EQ(lines[0], "2\t60 - 64 in 1\r");
    EXPECT_EQ(lines[1], "Start Speed\t60 mph\t\t\t\r");
    EXPECT_EQ(lines[5], "Peak Power\t80 hp\t\t\t\r");
    EXPECT_EQ(lines[17], "\tTime \tDistance\tg Force\tPower\r");
    EXPECT_EQ(lines[21], "\t\t\t60 mph\t\r");
    EXPECT_EQ(lines[22], "\tEnd\t60 mph\t-\t\r");
    EXPECT_EQ(lines[30], "\r") << "an empty line after each grid";
    EXPECT_EQ(lines[31], "2\tCar Details\r");
    EXPECT_EQ(lines[33], "\t\r");
    EXPECT_EQ(lines[34], "Car Mass\t0\r");
    EXPECT_EQ(lines[42], "\r");
    EXPECT_EQ(lines[43], "3\t0 @ 0\r") << "a cut quarter mile: its label, no grid";
    EXPECT_EQ(lines[44], "\r");
    EXPECT_EQ(lines[45], "3\tCar Details\r") << "its vehicle lies in bytes it has";
    EXPECT_EQ(lines[57], "4\t\r") << "another kind: no label, no grid";
    EXPECT_EQ(lines[59], "4\tCar Details\r");
    EXPECT_TRUE(r.err.contains("summary run 3: This summary run is incomplete and cannot be shown"));
    EXPECT_TRUE(r.err.contains("summary run 4: test kind 9 has no view"));
    EXPECT_FALSE(r.err.contains("vehicle details"));

    const RunToolResult again = runRunTool({"--config", dir.file("cfg"), "--summary", "-", analysis});
    ASSERT_EQ(again.status, 1) << again.err.toStdString();
    EXPECT_EQ(again.out, r.out);
}

// A record too short to hold the vehicle (bytes 2 to 31) has no vehicle grid.
TEST(RunToolSummary, ShortRecordHasNoVehicleGrid)
{
    TempDir dir;
    const QString cut = dir.write("cut.run", summaryFile(recordBytes(20, {{0, {7}}})));
    const RunToolResult r = runRunTool({"--config", dir.file("cfg"), "--summary", "-", cut});
    ASSERT_EQ(r.status, 1) << r.err.toStdString();
    EXPECT_EQ(r.out, "1\t0 in 0\r\n\r\n1\tCar Details\r\n\r\n");
    EXPECT_TRUE(r.err.contains("summary run 1: vehicle details: This summary run is incomplete"));
}

TEST(RunToolSummary, SummaryRunsNeedAKm60Build)
{
    TempDir dir;
    const QString tod = dir.write("tod.run", summaryFile(kOverDistance));
    const RunToolResult r = runRunTool({"--build", "<tk40>", "--summary", dir.file("out.txt"), tod});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(QFile::exists(dir.file("out.txt")));
}
