/*
 * Exercises AdaptiveDownloadRun, which fetches one run from a TK40 logger in packets over the fake
 * serial link and appends it to the run store. Most tests build a DownloadFixture whose TestLogger
 * serves pattern records, can spoil chosen packets and records every answer the host gives: 'O' to
 * go on, 'A' to stop, or a packet size to resend. The fake clock makes waits of seconds cost
 * nothing. The expectations cover the byte exchange, how the packet size starts, grows and
 * shrinks, and when damage, silence or Abort ends a run and which rows the store then keeps.
 */
#include "DownloadFixture.h"

#include <cstring>
#include <set>

#include <gtest/gtest.h>

namespace {

// The notice expected when the link fails a run, either because the size fell below four or
// because three packets in a row never arrived whole.
const QString kCommsProblem = QStringLiteral(
    "There has been a communications problem that has prevented the whole run being downloaded");

// repeat and the + below build expected reply sequences such as repeat('O', 6) + {'A'}; + takes
// its left side by value, appends b and returns that copy.
std::vector<int> repeat(int value, int times) { return std::vector<int>(size_t(times), value); }
std::vector<int> operator+(std::vector<int> a, const std::vector<int> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// A run of five records at packet size 4: one packet of 128 data bytes
// (records 0 to 4, then zeros), its check byte and the byte that is not read.
TEST(AdaptiveDownloadRun, ExchangeOfAFiveRecordRunByteForByte)
{
    // Five records of 8 bytes each, their first bytes single bits: record 0 becomes the run's
    // header and records 1 to 4 its rows.
    QByteArray packet = bytes({0x10, 0, 0, 0, 0, 0, 0, 0,    //
                               0x20, 0, 0, 0, 0, 0, 0, 0,    //
                               0x40, 0, 0, 0, 0, 0, 0, 0,    //
                               0x80, 0, 0, 0, 0, 0, 0, 0,    //
                               0x01, 0, 0, 0, 0, 0, 0, 0x02});
    packet += QByteArray(128 - 40, '\0');
    packet += bytes({0xF3, 0xEE}); // 10 ^ 20 ^ 40 ^ 80 ^ 01 ^ 02

    LinkFixture f;
    SetConfig(f.ctx(), f.ctx().paths.AnalysisCfgPath, QStringLiteral("PacketCount"), 4);
    // Echoes the size byte 4 that follows "s" and sends the packet for the position byte 0 that
    // follows "M"; "s" and "M" themselves get no reply, as with the logger.
    f.answer({{"V", {bytes({2, 0, 1, 44})}}, {"c", {"Y\r"}}, {bytes({4}), {bytes({4})}}, {bytes({0}), {packet}}});
    RecordingView view;
    const DownloadResult r = AdaptiveDownloadRun(f.link, DirectoryRun{1, 0, 5, 0, 5, {}}, view);

    EXPECT_TRUE(r.appended);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.records, 5);
    // The run fits in one packet, so the host's only answer to it is "A" and no "O" is written.
    const QList<QByteArray> expected = {"V", "c", "s", bytes({4}), "M", bytes({0}), "A"};
    EXPECT_EQ(f.writeList(), expected);
    EXPECT_FALSE(f.port.isOpen());

    const RunStore &s = f.ctx().store;
    ASSERT_EQ(s.NumRuns, 1);
    const RunRecord &run = s.run(1);
    EXPECT_EQ(run.Name, QStringLiteral("Run #1"));
    EXPECT_EQ(run.RawHeader, (std::array<uint8_t, 8>{0x10, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(run.RawStart, 0);
    EXPECT_EQ(run.RawEnd, 3) << "four records after the header, as a run file of them loads";
    EXPECT_EQ(s.RawData.record(0)[0], 0x20);
    EXPECT_EQ(s.RawData.record(3)[0], 0x01);
    EXPECT_EQ(s.RawData.record(3)[7], 0x02);
    EXPECT_EQ(view.captions, QStringList{QStringLiteral("Downloading Run: 1")});
    EXPECT_EQ(view.progress, QStringList{QStringLiteral("0.0% downloaded. (4 ppt)")});
}

// At size 4 each packet carries 4 × 4 = 16 records, so 100 records need packets starting at
// records 0, 16, …, 96: seven packets, answered with six 'O' and a final 'A'.
TEST(AdaptiveDownloadRun, HundredRecordsAtSizeFourTakeSevenPacketsAndEndWithA)
{
    DownloadFixture f({patternRecords(100)}, 4);
    const DownloadResult r = f.download();
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(f.logger.replies, repeat('O', 6) + std::vector<int>{'A'});
    EXPECT_EQ(f.stored(1), f.logger.runs[0]);
    EXPECT_EQ(f.packetCount(), 4.0f);
}

// 32 records fill two packets exactly; the host still answers the second one with 'A', not 'O'.
TEST(AdaptiveDownloadRun, RunEndingExactlyOnAPacketStillEndsWithA)
{
    DownloadFixture f({patternRecords(32)}, 4);
    EXPECT_TRUE(f.download().complete);
    EXPECT_EQ(f.logger.replies, (std::vector<int>{'O', 'A'}));
    EXPECT_EQ(f.stored(1), f.logger.runs[0]);
}

// Per the table, stored values below 4 start at 255, values above 255 are clamped to 255,
// fractions are dropped (4.4 gives 4), and 65, 79 and 82 start one lower.
TEST(AdaptiveDownloadRun, StartSizeFromTheStoredPacketCount)
{
    const std::pair<float, int> cases[] = {{0, 255},  {3, 255},  {4, 4},    {4.4f, 4}, {64, 64},
                                           {65, 64},  {79, 78},  {82, 81},  {255, 255}, {300, 255}};
    for (const auto &[stored, size] : cases)
        EXPECT_EQ(startPacketSize(stored), size) << stored;
}

TEST(AdaptiveDownloadRun, SizeAdaptsToTheLink)
{
    using F = TestLogger::Fault;
    struct Case {
        const char *name;
        int start;
        std::set<int> damaged; // packet numbers flipped
        std::vector<int> replies; // the host's first answers
    };
    // After ten 'O' answers in a row the host answers with a size 10 larger, moved past 65 and 82
    // (55 gives 66, 72 gives 83); there is no growth once 10 more would pass 253 (243 grows to
    // 253, 244 does not). Three damaged packets in a row get the same size twice, then a smaller
    // one that also skips 79 and 82 (83 gives 78, 86 gives 81).
    const Case cases[] = {
        {"grows past 65", 55, {}, repeat('O', 10) + std::vector<int>{66, 'O'}},
        {"grows past 82", 72, {}, repeat('O', 10) + std::vector<int>{83}},
        {"grows to 253", 243, {}, repeat('O', 10) + std::vector<int>{253}},
        {"stops growing at 244", 234, {}, repeat('O', 10) + std::vector<int>{244} + repeat('O', 11)},
        {"shrinks past 79", 83, {0, 1, 2}, {83, 83, 78, 'O'}},
        {"shrinks past 82", 86, {0, 1, 2}, {86, 86, 81, 'O'}},
        {"an intact packet restarts the count", 55, {0, 1, 3, 4}, {55, 55, 'O', 55, 55, 'O'}},
    };
    for (const Case &c : cases) {
        // 200000 records keep the run going well past the answers of interest, so it can end only
        // at the abort.
        DownloadFixture f({patternRecords(200000)}, c.start);
        f.logger.fault = [&c](int packet) { return c.damaged.count(packet) ? F::Flip : F::None; };
        // Abort once the answers of interest are in.
        f.view.abortAtPoll = int(c.replies.size()) + 1;
        const DownloadResult r = f.download();
        EXPECT_TRUE(r.aborted) << c.name;
        ASSERT_GE(f.logger.replies.size(), c.replies.size()) << c.name;
        EXPECT_EQ(std::vector<int>(f.logger.replies.begin(), f.logger.replies.begin() + c.replies.size()), c.replies)
            << c.name;
        EXPECT_EQ(f.logger.replies.back(), 'A') << c.name;
    }
}

TEST(AdaptiveDownloadRun, GrowthDropsThePacketThatTriggeredIt)
{
    // At size 60 a packet holds 240 records. The eleventh packet (records 2400 to 2639) is
    // answered with 70, and its records come again in a 280-record packet that reaches past the
    // run's 2645 records.
    DownloadFixture f({patternRecords(60 * 4 * 11 + 5)}, 60);
    const DownloadResult r = f.download();
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(f.stored(1), f.logger.runs[0]) << "the eleventh packet's records came again at 70";
}

TEST(AdaptiveDownloadRun, SizeBelowFourEndsWithTheNoticeAndKeepsWhatArrived)
{
    DownloadFixture f({patternRecords(400)}, 7);
    // At size 7 a packet holds 28 records; packets 0 and 1 arrive intact and every later one is
    // flipped, so the size shrinks until it drops below 4.
    f.logger.fault = [](int packet) { return packet >= 2 ? TestLogger::Fault::Flip : TestLogger::Fault::None; };
    const DownloadResult r = f.download();
    EXPECT_TRUE(r.appended);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.records, 2 * 28);
    EXPECT_EQ(f.notices(), QStringList{kCommsProblem});
    EXPECT_EQ(f.stored(1), f.logger.runs[0].left(2 * 28 * 8)) << "rows only for the records that arrived";
    EXPECT_EQ(f.packetCount(), 7.0f) << "the size is kept only for a whole run";
    EXPECT_EQ(f.logger.replies.back(), 'A') << "the device is told the download is over";
}

TEST(AdaptiveDownloadRun, ShortPacketIsAskedForAgainAtTheSameSize)
{
    DownloadFixture f({patternRecords(100)}, 4);
    // Packet 1 is cut back to its data bytes, so both its check byte and the byte after it are
    // missing.
    f.logger.fault = [](int packet) { return packet == 1 ? TestLogger::Fault::Short : TestLogger::Fault::None; };
    const DownloadResult r = f.download();
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(f.logger.replies[1], 4) << "a packet without its check byte is damaged";
    EXPECT_EQ(f.stored(1), f.logger.runs[0]);
}

TEST(AdaptiveDownloadRun, LateTailOfAPacketDoesNotPutTheNextOnesOutOfStep)
{
    // Bytes arrive one by one, so a packet read as soon as its count is in
    // leaves the rest of a stream that is out of step in the buffer.
    DownloadFixture f({patternRecords(120)}, 4);
    // At 1e-4 s per byte, packet 2 streams in; its LateTail fault holds the last 10 bytes back 4
    // s, longer than the host waits.
    f.logger.byteTime = 1e-4;
    f.logger.fault = [](int packet) { return packet == 2 ? TestLogger::Fault::LateTail : TestLogger::Fault::None; };
    const DownloadResult r = f.download();
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(f.stored(1), f.logger.runs[0]);
    EXPECT_EQ(f.packetCount(), 4.0f) << "no more than two packets in a row were damaged";
}

TEST(AdaptiveDownloadRun, FiveEmptyWaitsEndTheRunWithoutANotice)
{
    DownloadFixture f({patternRecords(2000)}, 4);
    // Packet numbers count resends, so these silences never come three in a row and intact packets
    // fall between them; five empty waits in all still end the run.
    const std::set<int> silent = {2, 3, 6, 9, 10};
    f.logger.fault = [&](int packet) { return silent.count(packet) ? TestLogger::Fault::Silent : TestLogger::Fault::None; };
    const double before = f.clock().time;
    const DownloadResult r = f.download();
    EXPECT_FALSE(r.complete);
    EXPECT_TRUE(r.appended);
    EXPECT_EQ(r.records, 6 * 16) << "packets 0, 1, 4, 5, 7 and 8 arrived between the silences";
    EXPECT_TRUE(f.notices().isEmpty());
    EXPECT_GT(f.clock().time - before, 5 * 3.0);
    EXPECT_EQ(f.logger.replies.back(), 'A');
    EXPECT_FALSE(f.port.isOpen());
}

TEST(AdaptiveDownloadRun, AbortTellsTheDeviceAfterTwoSecondsAndKeepsWhatArrived)
{
    DownloadFixture f({patternRecords(1000)}, 4);
    // Abort is seen from the third poll; by then two packets have been answered 'O', so 32 records
    // are kept and the next answer is 'A'.
    f.view.abortAtPoll = 3;
    const DownloadResult r = f.download();
    EXPECT_TRUE(r.aborted);
    EXPECT_TRUE(r.appended);
    EXPECT_EQ(r.records, 32);
    EXPECT_EQ(f.logger.replies, (std::vector<int>{'O', 'O', 'A'}));
    EXPECT_EQ(f.view.progress.back(), QStringLiteral("User aborted download.. please wait."));
    EXPECT_FALSE(f.port.isOpen());
}

TEST(AdaptiveDownloadRun, NothingIsAppendedWhenTheSizeCommandIsNotAnswered)
{
    LinkFixture f;
    // Only "V" and "c" are answered, so the size byte sent after "s" never comes back.
    f.answer({{"V", {bytes({2, 0, 1, 44})}}, {"c", {"Y\r"}}});
    RecordingView view;
    const DownloadResult r = AdaptiveDownloadRun(f.link, DirectoryRun{1, 0, 100, 0, 100, {}}, view);
    EXPECT_FALSE(r.appended);
    EXPECT_EQ(f.ctx().store.NumRuns, 0);
    EXPECT_FALSE(f.port.isOpen());
}

TEST(AdaptiveDownloadRun, RunWithoutRecordsIsRefusedBeforeAnythingIsSent)
{
    DownloadFixture f({patternRecords(10)});
    RecordingView view;
    // Zero and negative lengths both return without appending anything and without a single write
    // to the port.
    for (int32_t length : {0, -5}) {
        EXPECT_FALSE(AdaptiveDownloadRun(f.link, DirectoryRun{1, 0, 0, 0, length, {}}, view).appended);
        EXPECT_TRUE(f.port.writes.empty());
    }
}

TEST(AdaptiveDownloadRun, SecondRunFollowsTheFirstAndTheRawStoreNeverShrinks)
{
    DownloadFixture f({patternRecords(500), patternRecords(300, 1)}, 16);
    ASSERT_TRUE(f.download(1).complete);
    // The raw store grows to 5000 rows between the runs; the second run's rows still start right
    // after the first's, and the store is not cut back afterwards.
    ASSERT_TRUE(f.ctx().store.RawData.resize(5000)); // rows beyond the runs
    ASSERT_TRUE(f.download(2).complete);
    const RunStore &s = f.ctx().store;
    // 500 records give a header plus rows 0 to 498; run 2's 300 records give 299 rows, from 499 to
    // 797.
    EXPECT_EQ(s.run(1).RawEnd, 498);
    EXPECT_EQ(s.run(2).RawStart, 499);
    EXPECT_EQ(s.run(2).RawEnd, 499 + 298);
    EXPECT_EQ(s.run(2).Name, QStringLiteral("Run #2"));
    EXPECT_EQ(s.RawData.upper(), 5000);
    EXPECT_EQ(f.stored(1), f.logger.runs[0]);
    EXPECT_EQ(f.stored(2), f.logger.runs[1]);
}

TEST(AdaptiveDownloadRun, AbortPressedInAWaitTellsTheDeviceAfterTheTwoSecondPause)
{
    // Packet 2 never comes; Abort is pressed one second into its wait.
    DownloadFixture f({patternRecords(1000)}, 4);
    f.logger.fault = [](int packet) { return packet == 2 ? TestLogger::Fault::Silent : TestLogger::Fault::None; };
    double pressedAt = -1;
    // The press lands 1 s into the wait for packet 2, which never comes; watchForA records when
    // "A" is written.
    f.pressAbortInWait(2, 1.0, f.view.pressed, pressedAt);
    f.watchForA();
    const DownloadResult r = f.download();
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(r.records, 32);
    EXPECT_EQ(f.logger.replies, (std::vector<int>{'O', 'O', 'A'})) << "the wait ended at the press: no resend";
    const double delay = f.aWrittenAt() - pressedAt;
    EXPECT_GE(delay, 2.0);
    EXPECT_LT(delay, 2.2) << "the pause, and not the rest of the wait before it";
    EXPECT_EQ(f.view.progress.back(), QStringLiteral("User aborted download.. please wait."));
}

// A packet whose bytes are read out of step is never taken, even when the
// byte that lands on the check byte's place matches: each run below is made
// so that it does.
TEST(AdaptiveDownloadRun, OnlyExactlyAPacketsBytesMakeAPacket)
{
    using F = TestLogger::Fault;
    struct Case {
        const char *name;
        F fault;          // of the first transmission of packet 1 (records 16 to 31)
        double byteTime;  // 0: each transmission arrives at once
    };
    const Case cases[] = {
        {"late tail of the packet ahead of its resend", F::LateTail, 0},
        {"bytes slipped in ahead of the packet", F::Prefix, 0},
        {"bytes ahead, the rest still arriving when the count is in", F::Prefix, 1e-4},
        {"check byte lost: the byte after it is no check byte", F::NoCheckByte, 0},
    };
    for (const Case &c : cases) {
        DownloadFixture f({patternRecords(100)}, 4);
        QByteArray &run = f.logger.runs[0];
        // One packet's data at size 4 is 128 bytes; for packet 1 these are records 16 to 31.
        const int m = 4 * 32;
        const auto data = [&] { return run.mid(16 * 8, m); };
        const auto xorOf = [](const QByteArray &b) {
            uint8_t x = 0;
            for (char ch : b)
                x ^= uint8_t(ch);
            return x;
        };
        f.logger.tailBytes = 2;
        f.logger.byteTime = c.byteTime;
        if (c.fault == F::LateTail) {
            // Read two bytes late, the check falls on data byte m - 2 and matches
            // when the last data byte equals the byte after the check byte.
            run[16 * 8 + m - 1] = char(f.logger.lastByte);
        } else if (c.fault == F::Prefix) {
            // Seven bytes ahead: the check falls on data byte m - 7.
            const QByteArray d = data();
            // The six zero bytes add nothing to the XOR, so the 128-byte window that starts at the
            // prefix XORs to this byte ^ xorOf(d.left(m - 7)), which is d[m - 7], the very byte
            // read as the check byte.
            f.logger.prefix = QByteArray(6, '\0') + char(uint8_t(d[m - 7]) ^ xorOf(d.left(m - 7)));
        } else {
            // With the check byte removed, lastByte takes its place and equals the data's XOR.
            f.logger.lastByte = xorOf(data());
        }
        f.logger.fault = [&c](int packet) { return packet == 1 ? c.fault : F::None; };
        const DownloadResult r = f.download();
        EXPECT_TRUE(r.complete) << c.name;
        EXPECT_EQ(f.stored(1), run) << c.name;
        ASSERT_GE(f.logger.replies.size(), 2u) << c.name;
        EXPECT_EQ(f.logger.replies[1], 4) << c.name << ": asked for again";
    }
}

TEST(AdaptiveDownloadRun, RunOfOneRecordIsARun)
{
    DownloadFixture f({patternRecords(1)}, 4);
    RunStore &s = f.ctx().store;
    ASSERT_TRUE(s.RawData.resize(5));
    std::memset(s.RawData.record(0), 0xEE, 8); // left over from an earlier store
    const DownloadResult r = f.download();
    EXPECT_TRUE(r.complete);
    ASSERT_TRUE(r.appended);
    ASSERT_EQ(s.NumRuns, 1);
    EXPECT_EQ(f.logger.replies, std::vector<int>{'A'});
    EXPECT_EQ(s.run(1).RawHeader[0], uint8_t(f.logger.runs[0][0]));
    EXPECT_EQ(s.run(1).RawStart, 0);
    EXPECT_EQ(s.run(1).RawEnd, 0) << "one row, as no run is without rows";
    // The single row holds zeros, not the 0xEE bytes left in the store: a run with only its header
    // record still gets one zeroed row.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(s.RawData.record(0)), 8), QByteArray(8, '\0'));
}

TEST(AdaptiveDownloadRun, PartialRunOfAHugeStatedLengthKeepsOnlyTheRowsItFilled)
{
    // The directory gives the run the largest length; the device runs dry
    // after 100 records (and answers resends with packets of zeros).
    DownloadFixture f({patternRecords(100)}, 4);
    // kMaxRunRecords is given as the stated length. Past its 100 records the logger sends nothing
    // after 'O' and pads resends with zeros, so the count ends between 100 and 200.
    const DownloadResult r = AdaptiveDownloadRun(f.link, DirectoryRun{1, 0, 0, 0, kMaxRunRecords, {}}, f.view);
    ASSERT_TRUE(r.partial());
    ASSERT_GE(r.records, 100);
    ASSERT_LT(r.records, 200);
    const RunStore &s = f.ctx().store;
    // records includes the header record, so the rows end at records - 2: for example, 112 records
    // mean a header plus rows 0 to 110.
    EXPECT_EQ(s.run(1).RawEnd, r.records - 2);
    EXPECT_EQ(s.RawData.upper(), s.run(1).RawEnd) << "the rows it was given and did not fill are given back";
    EXPECT_EQ(f.stored(1).left(100 * 8), f.logger.runs[0]);
}

TEST(AdaptiveDownloadRun, PacketTrickledInEndsAtItsCeiling)
{
    // Every byte comes within the silence limit, 2.5 s after the last one.
    DownloadFixture f({patternRecords(100)}, 4);
    // At 2.5 s per byte, a 130-byte packet at size 4 would take over five minutes, yet no gap
    // between bytes is long enough to count as silence.
    f.logger.byteTime = 2.5;
    const double before = f.clock().time;
    const DownloadResult r = f.download();
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(f.notices(), QStringList{kCommsProblem}) << "three packets in a row never came whole";
    // The bound of three waits of 3.53 s shows that each wait stopped at its ceiling instead of
    // following the trickle.
    EXPECT_LT(f.clock().time - before, 3 * (3.03 + 0.5)) << "each wait ended at its ceiling";
}
