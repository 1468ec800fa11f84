#include "runfiles/RunStartTime.h"

#include "RunFileFixtures.h"
#include "Scenario.h"
#include "SynthRun.h"
#include "runfiles/LoadDataOps.h"

#include <QFile>
#include <cmath>
#include <map>
#include <gtest/gtest.h>

using namespace fixture;

namespace {

// The time of day the channel export gives row i, in seconds of the day.
double rowSeconds(double start, int64_t i) { return Time2Seconds(Seconds2Time(Time2Seconds(start) + i * 0.01)); }

// How far apart two times of day are, across midnight.
double apart(double a, double b)
{
    const double d = std::fmod(std::fabs(a - b), 86400.0);
    return std::min(d, 86400.0 - d);
}

// A TK40 raw run written out by hand: `samples` sample records, and before
// sample q of blocksBefore a GPS block announced by bit 0 of byte 2 of the
// record before it, its 56 characters running from its last record to its
// first, 8 to a record.
QByteArray tk40Run(int32_t samples, const std::map<int32_t, QByteArray> &blocksBefore)
{
    std::vector<uint8_t> bytes;
    for (int32_t j = 0; j < samples; ++j) {
        const auto block = blocksBefore.find(j + 1);
        const uint8_t sample[8] = {0, 0, uint8_t(block != blocksBefore.end() ? 1 : 0), 0, 0, 0, 0, 0};
        bytes.insert(bytes.end(), sample, sample + 8);
        if (block == blocksBefore.end())
            continue;
        const QByteArray text = block->second.leftJustified(56, ' ', true);
        for (int k = 6; k >= 0; --k)
            bytes.insert(bytes.end(), text.begin() + 8 * k, text.begin() + 8 * k + 8);
    }
    return runfile::encodeRecordRun(runfile::TK40Raw, {}, bytes.data(), int32_t(bytes.size() / 8));
}

QByteArray sentence(const char *time, char satellites = '8')
{
    return QByteArray(",") + time + ',' + satellites + ",5130.2500,N,00007.5000,W,10.0,140626";
}

// Row 0 of the run (sample matrix row 1) at 09:59:59.90: the fixes of the
// blocks before samples 100, 200, ... belong to rows 10, 110, ... (0.9 s
// before the row read after the block), at 10:00:00, 10:00:01, ... The
// blocks before samples 20 to 80 carry a wrong time: the first two are never
// taken, the others lie in the run's first 90 rows. So does the block before
// sample 300, with 3 satellites. Sample matrix row 0 is at 09:59:59.89.
std::map<int32_t, QByteArray> handMadeBlocks()
{
    std::map<int32_t, QByteArray> b;
    for (int32_t q : {20, 40, 60, 80})
        b[q] = sentence("120000");
    b[100] = sentence("100000");
    b[200] = sentence("100001");
    b[300] = sentence("120000", '3');
    b[400] = sentence("100003");
    b[500] = sentence("100004");
    b[600] = sentence("100005");
    return b;
}

double startOf(LoadContext &t, const QByteArray &run)
{
    ClearCurrentRun(t.ctx(), true);
    LoadDataFromFile(t.ctx(), t.file("run.run", run));
    EXPECT_EQ(t.ctx().store.NumRuns, 1);
    return CalculateRunStartTime(t.ctx(), 1);
}

} // namespace

TEST(TimeOfDay, ConversionsBothWays)
{
    const struct {
        double hhmmss, seconds;
    } cases[] = {{143512.25, 52512.25}, {0, 0}, {90503, 32703}, {235959.99, 86399.99}};
    for (const auto &c : cases) {
        EXPECT_NEAR(Time2Seconds(c.hhmmss), c.seconds, 1e-6) << c.hhmmss;
        EXPECT_NEAR(Seconds2Time(c.seconds), c.hhmmss, 1e-6) << c.seconds;
    }
    EXPECT_DOUBLE_EQ(Time2Seconds(250000), 3600) << "hour 25 wraps to 1";
    EXPECT_DOUBLE_EQ(Seconds2Time(90000), 10000) << "25 hours wrap to 01:00:00";
    // Rounded to hundredths before splitting: never 60.00 seconds.
    EXPECT_DOUBLE_EQ(Seconds2Time(59.996), 100);
    EXPECT_DOUBLE_EQ(Seconds2Time(86399.996), 0);
    const QString edge = QString::number(Seconds2Time(Time2Seconds(235959.995)), 'f', 2);
    EXPECT_TRUE(edge == QLatin1String("235959.99") || edge == QLatin1String("0.00")) << edge.toStdString();
}

// The fixes of the blocks after the second, outside the run's first 90
// rows and with 4 satellites or more set the time; a first fix a second
// late is outvoted by the others rather than followed.
TEST(CalculateRunStartTime, TakesTheAcceptedFixesOfHandMadeBlocks)
{
    LoadContext t(Family::TK40);
    std::map<int32_t, QByteArray> blocks = handMadeBlocks();
    EXPECT_NEAR(startOf(t, tk40Run(800, blocks)), 95959.89, 1e-6);

    blocks[100] = sentence("100001");
    EXPECT_NEAR(startOf(t, tk40Run(800, blocks)), 95959.89, 1e-6) << "the first fix one second late";
    blocks[100] = sentence("095959");
    EXPECT_NEAR(startOf(t, tk40Run(800, blocks)), 95959.89, 1e-6) << "the first fix one second early";
}

// Damaged GPS text counts for nothing (no commas, letters in the time) or
// is an outlier among the fixes (hour 25 wraps); nothing fails or hangs.
TEST(CalculateRunStartTime, DamagedTextNeverMovesTheTime)
{
    LoadContext t(Family::TK40);
    for (const QByteArray &damaged : {QByteArray("100001 8 5130.2500 N 00007.5000 W 10.0"), sentence("10a001"),
                                      sentence("250001"), sentence(""), QByteArray(56, '\xff'), sentence("1.0.0.1")}) {
        std::map<int32_t, QByteArray> blocks = handMadeBlocks();
        blocks[200] = damaged;
        EXPECT_NEAR(startOf(t, tk40Run(800, blocks)), 95959.89, 1e-6) << damaged.toStdString();
    }
}

// Without an accepted fix, and outside TK40 raw data, the time of day starts
// at 0 with a line in the debug log.
TEST(CalculateRunStartTime, ZeroWithoutAnAcceptedFix)
{
    LoadContext tk40(Family::TK40);
    tk40.setDebug(true);
    std::map<int32_t, QByteArray> noFix;
    for (int32_t q = 100; q < 800; q += 100)
        noFix[q] = sentence("100000", '3');
    EXPECT_EQ(startOf(tk40, tk40Run(800, noFix)), 0);
    EXPECT_TRUE(tk40.debugLog().contains("No GPS fix found in run 1, its time of day starts at 0"));
    EXPECT_EQ(CalculateRunStartTime(tk40.ctx(), 2), 0) << "no such run";

    // Good fixes well past the first 90 rows: the first two blocks of the
    // walk are never taken, the third is.
    std::map<int32_t, QByteArray> blocks{{200, sentence("120000")}, {300, sentence("120000")}};
    EXPECT_EQ(startOf(tk40, tk40Run(800, blocks)), 0) << "two blocks";
    blocks[400] = sentence("100003");
    EXPECT_NEAR(startOf(tk40, tk40Run(800, blocks)), 95959.89, 1e-6) << "three blocks";

    for (Family f : {Family::KM60, Family::TK7}) {
        LoadContext t(f);
        LoadDataFromFile(t.ctx(), t.file("run.run", rawFile(f, 3000, 1)));
        ASSERT_EQ(t.ctx().store.NumRuns, 1);
        EXPECT_EQ(CalculateRunStartTime(t.ctx(), 1), 0);
    }
}

// Two simulated TK40 runs, one fix a second on the second, the second run
// crossing midnight: every row of either run gets the UTC time the car was
// at it, whichever run it lies in.
TEST(CalculateRunStartTime, EveryRowOfEveryRunAtItsUtcTime)
{
    LoadContext t(Family::TK40);
    const double utcStart[] = {36900.043, 86400 - 75.5};
    for (int k = 0; k < 2; ++k) {
        synth::ScenarioOptions o;
        o.seed = uint64_t(k + 1);
        o.minutes = 3;
        o.gpsHz = 1;
        o.utcStart = utcStart[k];
        const synth::Scenario sc = synth::simulate(o);
        LoadDataFromFile(t.ctx(), t.file(QStringLiteral("run%1.run").arg(k), synth::encodeRun(sc, Family::TK40, {}).file));
    }
    ASSERT_EQ(t.ctx().store.NumRuns, 2);
    for (int32_t r = 1; r <= 2; ++r) {
        const RunRecord &run = t.ctx().store.run(r);
        ASSERT_GT(run.Length, 17000);
        const double start = CalculateRunStartTime(t.ctx(), r);
        double worst = 0;
        for (int32_t i = run.RunStart; i <= run.RunEnd; ++i)
            worst = std::max(worst, apart(rowSeconds(start, i), utcStart[r - 1] + (i - run.RunStart) * 0.01));
        EXPECT_LT(worst, 0.05) << "run " << r;
    }
}
