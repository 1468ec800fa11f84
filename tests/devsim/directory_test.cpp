/*
 * Checks the simulated device's reply to N, its directory of runs. The reply has one 13-byte entry
 * per run, then five zero bytes as a terminator. Each entry is the run number, a three-byte
 * big-endian address, the type byte, a zero, six GPS-time characters (or '?' and five zeros when
 * the run has none) and a final zero. Runs come from sized, from run files, or from a reply
 * override. The simulator's write log shows how the reply was split into writes. The meter needs
 * the wake-up bytes before it answers N.
 */
#include "Link.h"
#include "Runs.h"
#include "support/TempDir.h"

#include "runfiles/RunFileFormat.h"

#include <gtest/gtest.h>

using namespace devsim;

namespace {

// Builds a run of records * 8 counting bytes with the given type, GPS time and number. With -1 the
// number byte follows the run's position, as the logger test shows with 0, 1 and 2.
devsim::Run sized(int records, int type = 0, QByteArray gpsTime = {}, int number = -1)
{
    devsim::Run r = countingRun(records);
    r.type = type;
    r.gpsTime = gpsTime;
    r.number = number;
    return r;
}

} // namespace

TEST(Directory, LoggerAddressesRunOnSoLengthsAreTheirDifferences)
{
    Options o;
    o.runs = {sized(1000, 0, "123456"), sized(1500), sized(100)};
    Link l(o);
    l.host.send("N");
    // 1000 = 00 03 E8, 2500 = 00 09 C4, 2600 = 00 0A 28.
    const QByteArray expected = bytes({0, 0x00, 0x03, 0xE8, 0, 0, '1', '2', '3', '4', '5', '6', 0,
                                       1, 0x00, 0x09, 0xC4, 0, 0, '?', 0, 0, 0, 0, 0, 0,
                                       2, 0x00, 0x0A, 0x28, 0, 0, '?', 0, 0, 0, 0, 0, 0,
                                       0, 0, 0, 0, 0});
    // The logger's addresses are running totals of record counts: 1000, then 1000 + 1500 = 2500,
    // then 2500 + 100 = 2600.
    EXPECT_EQ(l.host.read(expected.size()), expected);
    // Nothing follows the terminator.
    EXPECT_EQ(l.host.readFor(100), QByteArray());
}

TEST(Directory, MeterTypesNumbersAndItsOwnAddressRule)
{
    Options o = km60();
    // Lengths 500, 128 (summary), 300; the meter's rule gives the first its
    // length and the others length + run number - 1.
    o.runs = {sized(500, 0, {}, 4), sized(128, 5, "235959", 9), sized(300, 2, {}, 0)};
    Link l(o);
    l.host.send(kWakeUp + "N");
    // The addresses are 500 = 0x1F4, then 128 + 9 - 1 = 136 = 0x88, then 300 + 0 - 1 = 299 =
    // 0x12B. Each number byte is the run's own number, not its position.
    const QByteArray expected = bytes({4, 0x00, 0x01, 0xF4, 0, 0, '?', 0, 0, 0, 0, 0, 0,
                                       9, 0x00, 0x00, 0x88, 5, 0, '2', '3', '5', '9', '5', '9', 0,
                                       0, 0x00, 0x01, 0x2B, 2, 0, '?', 0, 0, 0, 0, 0, 0,
                                       0, 0, 0, 0, 0});
    EXPECT_EQ(l.host.read(expected.size()), expected);
}

TEST(Directory, EmptyDeviceSendsTheTerminatorAlone)
{
    Link l(tk40());
    l.host.send("N");
    EXPECT_EQ(l.host.read(5), QByteArray(5, '\0'));
    EXPECT_EQ(l.host.readFor(100), QByteArray());
}

TEST(Directory, ChunkedReplyGoesOutInPiecesWithGaps)
{
    Options o;
    o.runs = {sized(10), sized(10), sized(10)};
    // Three 13-byte entries plus the 5-byte terminator make 44 bytes. In 13-byte chunks that is
    // four writes of 13, 13, 13 and 5 bytes.
    o.replyChunk = 13;
    o.replyChunkGapMs = 50;
    Link l(o);
    l.host.send("N");
    EXPECT_EQ(l.host.read(44), encodeDirectory(Kind::TK40Logger, o.runs));
    const std::vector<WriteMark> w = l.sim.writes();
    ASSERT_EQ(w.size(), 4u);
    for (size_t i = 1; i < w.size(); ++i)
        EXPECT_GE(w[i].ns - w[i - 1].ns, 50'000'000) << i;
    EXPECT_EQ(w.back().bytes, 5);
}

TEST(Directory, CutOffReplyThroughAnOverride)
{
    Options o;
    o.runs = {sized(10), sized(10)};
    // The override replaces the whole N reply; here it is only the first 20 bytes of the real
    // directory, with no terminator.
    o.replyOverrides['N'] = encodeDirectory(Kind::TK40Logger, o.runs).left(20);
    Link l(o);
    l.host.send("N");
    EXPECT_EQ(l.host.read(20).size(), 20);
    EXPECT_EQ(l.host.readFor(200), QByteArray());
}

TEST(Directory, RunFilesBecomeRunsOfTheDevice)
{
    // A TK40 raw file of n records is the header row and n records.
    Options o;
    o.runFiles = {QStringLiteral(VELMORA_EXAMPLES "/tk40_seed1.run")};
    o.fileGpsTime = "101500";
    Simulator sim(o);
    // An empty path from start() means the device refused its options; errorString says why.
    ASSERT_FALSE(sim.start().isEmpty()) << sim.errorString().toStdString();
    QFile f(o.runFiles[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const runfile::RecordRun rec = runfile::readRecordRun(f.readAll());
    ASSERT_TRUE(rec.ok());
    const std::vector<devsim::Run> runs = sim.runs();
    ASSERT_EQ(runs.size(), 1u);
    // One more record than the file holds, because the file's 8-byte header row becomes record 0.
    EXPECT_EQ(runs[0].recordCount(), rec.recordCount() + 1);
    EXPECT_EQ(runs[0].records.left(8), QByteArray(reinterpret_cast<const char *>(rec.rawHeader.data()), 8));
    EXPECT_EQ(runs[0].records.mid(8), rec.records);
    EXPECT_EQ(runs[0].gpsTime, "101500");

    // A KM60 summary run file is a 128-record summary run typed by its first byte.
    TempDir dir;
    // The record is 1025 bytes. The first, set to 7, becomes the run type, and the other 1024 fill
    // 128 records of 8 bytes.
    BoundedArray<uint8_t> record{0, std::vector<uint8_t>(1025, 0x11), true};
    record.items[0] = 7;
    const QString summary = dir.write("summary.run", runfile::encodeSummaryRunFile(record));
    const auto run = runFromFile(summary, Kind::KM60Meter, nullptr);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->type, 7);
    EXPECT_EQ(run->recordCount(), 128);
    EXPECT_EQ(run->records.at(1023), 0x11);

    // The device refuses runs of the other family.
    QString error;
    // A TK40 file offered to a meter is refused with an error text. The summary call below shows
    // that a null error pointer is also accepted.
    EXPECT_FALSE(runFromFile(QStringLiteral(VELMORA_EXAMPLES "/tk40_seed1.run"), Kind::KM60Meter, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(runFromFile(summary, Kind::TK40Logger, nullptr));
    Options wrong = km60();
    wrong.runFiles = {QStringLiteral(VELMORA_EXAMPLES "/tk7_seed1.run")};
    Simulator refused(wrong);
    // A run file refused at start leaves the simulator without a port and with an error text.
    EXPECT_TRUE(refused.start().isEmpty());
    EXPECT_FALSE(refused.errorString().isEmpty());
}
