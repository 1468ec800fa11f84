/*
 * Checks how run directory replies are decoded and read. A reply is a list of 13-byte records,
 * each holding a run number, a 24-bit end address, a type and a GPS time, and is ended by five
 * zero bytes. decodeRunDirectory turns it into run lengths, a run count and the lines a list
 * offers. CheckRunsAvailable asks the connected device with "N" and reads until
 * runDirectoryComplete sees the end. A run count of -1 marks a directory that is corrupted or was
 * cut off.
 */
#include "LinkFixture.h"

#include "comms/RunDirectory.h"

#include <gtest/gtest.h>

namespace {

// A directory record: run number, 24-bit end address, type, GPS time
// ("hhmmss", or "?" for none).
QByteArray record(int runNumber, int end, int type, const char *time)
{
    // The end address goes high byte first; the byte after the type is always zero here.
    QByteArray r = bytes({runNumber, (end >> 16) & 255, (end >> 8) & 255, end & 255, type, 0});
    QByteArray t(time);
    // The time is padded with zero bytes or cut to six, so "?" leaves five zeros inside the
    // record.
    t = t.leftJustified(6, '\0', true);
    return r + t + bytes({0});
}

// Five zero bytes end a directory; on their own they make an empty one.
const QByteArray kEnd(5, '\0');

std::vector<int32_t> positions(const RunDirectory &d)
{
    std::vector<int32_t> p;
    for (const RunListLine &l : d.lines)
        p.push_back(l.position);
    return p;
}

QStringList texts(const RunDirectory &d)
{
    QStringList t;
    for (const RunListLine &l : d.lines)
        t << l.text;
    return t;
}

} // namespace

TEST(RunDirectory, LoggerRunsLastFromOneEndAddressToTheNext)
{
    LinkFixture f;
    // Logger lengths are the differences of end addresses: 1000, 2500 - 1000 = 1500 and 2600 -
    // 2500 = 100; a length of 1000 shows as 10.00 seconds.
    const RunDirectory d = decodeRunDirectory(
        f.ctx(), record(0, 1000, 9, "123456") + record(1, 2500, 0, "?") + record(4, 2600, 0, "?") + kEnd);
    ASSERT_EQ(d.RunCount, 3);
    EXPECT_EQ(d.runs[0].RunLength, 1000);
    EXPECT_EQ(d.runs[1].RunLength, 1500);
    EXPECT_EQ(d.runs[2].RunLength, 100);
    EXPECT_EQ(d.runs[0].RunType, 0) << "a logger's runs are all continuous";
    EXPECT_EQ(texts(d), (QStringList{
                            "Run: 1  Duration: 10.00 seconds @ 12:34:56 local time (12:34:56 gmt) ",
                            "Run: 2  Duration: 15.00 seconds.  ",
                            "Run: 5  Duration: 1.00 seconds.  ", // the device's number, not the position
                        }));
    // Positions count the offered runs from 1 in reply order.
    EXPECT_EQ(positions(d), (std::vector<int32_t>{1, 2, 3}));
}

TEST(RunDirectory, MeterRunTypesAndTheirLines)
{
    LinkFixture f(Family::KM60);
    // For a meter, type 0 is continuous, 5 'Time Between Speeds', 3 'Quarter Mile' and 7 'Time
    // Over Distance'; type 2 gives no line.
    const RunDirectory d = decodeRunDirectory(f.ctx(), record(0, 1000, 0, "101500") + record(1, 40000, 5, "?") +
                                                           record(2, 2000, 2, "?") + record(3, 3000, 0, "?") +
                                                           record(4, 3100, 3, "101500") + record(5, 3200, 7, "?") +
                                                           kEnd);
    ASSERT_EQ(d.RunCount, 6);
    EXPECT_EQ(d.runs[1].RunLength, 128) << "summary runs are one record block";
    // This length is not the 1000 between the end addresses of runs 3 and 4; the line reports it
    // as 2998 samples.
    EXPECT_EQ(d.runs[3].RunLength, 3000 - 3 + 1);
    EXPECT_EQ(texts(d), (QStringList{
                            "Run: 1  Continuous Run, 1000 samples @ 10:15:00 local time (10:15:00 gmt) ",
                            "Run: 2 'Time Between Speeds' Run ",
                            "Run: 4  Continuous Run, 2998 samples",
                            "Run: 5 'Quarter Mile' Run @10:15:00 local time (10:15:00 gmt) ",
                            "Run: 6 'Time Over Distance' Run ",
                        }));
    EXPECT_EQ(positions(d), (std::vector<int32_t>{1, 2, 4, 5, 6})) << "a type without a line shifts nothing";
}

TEST(RunDirectory, ImpossibleLengthMarksTheDirectoryCorrupted)
{
    LinkFixture f;
    // A first end of zero, a repeated end and a falling end each give a run of zero or negative
    // length.
    const QByteArray replies[] = {
        record(0, 0, 0, "?") + kEnd,
        record(0, 1000, 0, "?") + record(1, 1000, 0, "?") + kEnd,
        record(0, 1000, 0, "?") + record(1, 400, 0, "?") + kEnd,
    };
    for (const QByteArray &reply : replies) {
        const RunDirectory d = decodeRunDirectory(f.ctx(), reply);
        // Any such run voids the whole directory: count -1 and no lines.
        EXPECT_EQ(d.RunCount, -1);
        EXPECT_TRUE(d.lines.empty());
    }
}

TEST(RunDirectory, OnlyFiveZerosEndingAtThirteenKPlusFiveEndTheReply)
{
    // The reply is complete only when five zeros close a length of 13k + 5: 5 and 18 qualify, 10
    // and 4 do not, and neither does a record followed by four zeros and a one.
    EXPECT_TRUE(runDirectoryComplete(kEnd));
    EXPECT_FALSE(runDirectoryComplete(QByteArray(10, '\0')));
    EXPECT_TRUE(runDirectoryComplete(QByteArray(18, '\0')));
    EXPECT_FALSE(runDirectoryComplete(record(0, 4096, 0, "?") + bytes({0, 0, 0, 0, 1})));
    EXPECT_FALSE(runDirectoryComplete(QByteArray(4, '\0')));
}

TEST(CheckRunsAvailable, ReplyInPiecesWithZerosInsideRecordsIsReadToItsEnd)
{
    LinkFixture f;
    f.answer({{"V", {bytes({2, 0, 1, 44})}}});
    ASSERT_EQ(f.link.ConnectToLogger(), LinkStatus::Connected);
    f.port.writes.clear();
    const QByteArray reply = record(0, 4096, 0, "?") + record(1, 8192, 0, "?") + kEnd;
    // The first piece ends in six zero bytes of the first record.
    f.port.device = [&](FakeTransport &t, const QByteArray &w) {
        if (w != "N")
            return;
        // The first 13 bytes are exactly the first record, whose padded time and last byte already
        // give six zeros; a length of 13 is not an end, so reading goes on through both later
        // pieces.
        t.deliver(reply.left(13), 0.01);
        t.deliver(reply.mid(13, 9), 1.5);
        t.deliver(reply.mid(22), 2.9);
    };
    const RunDirectory d = CheckRunsAvailable(f.link);
    EXPECT_EQ(d.RunCount, 2);
    EXPECT_EQ(f.port.written(), QByteArray("N"));
    EXPECT_TRUE(f.port.isOpen()) << "the caller closes the port";
}

TEST(CheckRunsAvailable, DeviceTricklingItsReplyIsCutOffAtTheReplysCeiling)
{
    LinkFixture f;
    f.answer({{"V", {bytes({2, 0, 1, 44})}}});
    ASSERT_EQ(f.link.ConnectToLogger(), LinkStatus::Connected);
    const QByteArray reply = record(0, 4096, 0, "?") + kEnd;
    // Every gap is within a wait's silence limit.
    f.port.device = [&](FakeTransport &t, const QByteArray &w) {
        if (w != "N")
            return;
        // One byte every 2.5 s stays under the 3 s silence limit, so only the ceiling stops the
        // read.
        for (qsizetype i = 0; i < reply.size(); ++i)
            t.deliver(reply.mid(i, 1), 2.5 * double(i + 1));
    };
    const double before = f.clock().time;
    EXPECT_EQ(CheckRunsAvailable(f.link).RunCount, -1);
    // The bound is the 0.5 s pause before "N" plus the ceiling for an 18-byte reply, with 0.1 s to
    // spare.
    EXPECT_LT(f.clock().time - before, 0.5 + 3.0 + 0.1) << "the pause before N, then at most the ceiling";
}

TEST(CheckRunsAvailable, NoReplyOrACutOffReplyIsCorruptedAndFiveZerosIsEmpty)
{
    struct Case {
        QByteArray reply;
        int32_t count;
    };
    // No reply and a record without its end both count as corrupted; five zeros alone are a
    // complete, empty directory.
    const Case cases[] = {{QByteArray(), -1}, {record(0, 100, 0, "?"), -1}, {kEnd, 0}};
    for (const Case &c : cases) {
        LinkFixture f;
        f.answer({{"V", {bytes({2, 0, 1, 44})}}, {"N", {c.reply}}});
        ASSERT_EQ(f.link.ConnectToLogger(), LinkStatus::Connected);
        const RunDirectory d = CheckRunsAvailable(f.link);
        EXPECT_EQ(d.RunCount, c.count) << c.reply.size();
        EXPECT_TRUE(d.lines.empty());
    }
}

TEST(CheckRunsAvailable, RecordsBeyondTheTableAndTheReplysCap)
{
    // 256 runs, the most one-byte run numbers allow: all are counted, the
    // first 255 are offered. A longer reply without its end is noise.
    QByteArray runs;
    // End addresses 10, 20, ... 2560 give every run a length of 10, shown as 0.10 seconds.
    for (int i = 0; i < 256; ++i)
        runs += record(i, 10 * (i + 1), 0, "?");
    struct Case {
        QByteArray reply;
        int32_t count;
        size_t lines;
    };
    // The second reply runs past the 256 records with one more record, then noise and no end; it
    // is rejected without waiting for more.
    const Case cases[] = {{runs + kEnd, 256, 255}, {runs + record(0, 4000, 0, "?") + QByteArray(200, 'x'), -1, 0}};
    for (const Case &c : cases) {
        LinkFixture f;
        f.answer({{"V", {bytes({2, 0, 1, 44})}}, {"N", {c.reply}}});
        ASSERT_EQ(f.link.ConnectToLogger(), LinkStatus::Connected);
        const double before = f.clock().time;
        const RunDirectory d = CheckRunsAvailable(f.link);
        EXPECT_EQ(d.RunCount, c.count) << c.reply.size();
        EXPECT_EQ(d.lines.size(), c.lines) << c.reply.size();
        EXPECT_LT(f.clock().time - before, 1.0) << "no wait for more of a reply that is too long";
        if (c.lines > 0) {
            // The last line offered is the 255th run, device number 254, shown as Run: 255.
            EXPECT_EQ(d.lines.back().position, 255);
            EXPECT_EQ(d.lines.back().text, QStringLiteral("Run: 255  Duration: 0.10 seconds.  "));
        }
    }
}
