/*
 * Exercises a download. The host may set the packet size with s and a block count, which the
 * device echoes back, then starts run n with M n. It answers each packet with O for the next one,
 * a bare block count for a resend at that size, or A to stop. A packet is a number of 32-byte
 * blocks (four 8-byte records each), followed by a check byte, the XOR of the data, and its
 * complement. The simulator's packet log and stats are read back at the end.
 */
#include "Link.h"

#include <gtest/gtest.h>
#include <thread>

using namespace devsim;

namespace {

// XOR of every byte, which is what the check byte holds when checksums are on.
uint8_t xorOf(const QByteArray &data)
{
    uint8_t x = 0;
    for (char c : data)
        x ^= uint8_t(c);
    return x;
}

} // namespace

TEST(Download, PacketsAdvanceOnOkResendAtANewSizeAndStopOnA)
{
    // Ten records, bytes 1 to 80.
    Options o;
    o.runs = {countingRun(10, 1)};
    Link l(o);
    l.host.send("c");
    EXPECT_EQ(l.host.read(2), "Y\r");
    l.host.send(bytes({'s', 1}));
    // The block count comes back as a one-byte echo.
    EXPECT_EQ(l.host.read(1), bytes({1}));
    l.host.send(bytes({'M', 0}));
    // One block: records 0 to 3, the check byte, its complement.
    EXPECT_EQ(l.host.read(34), counting(1, 32) + bytes({0x20, 0xDF}));
    l.host.send("O");
    // XOR of 1..n equals n when n is a multiple of 4, so the XOR of 33..64 is 64 ^ 32 = 0x60.
    EXPECT_EQ(l.host.read(34), counting(33, 64) + bytes({0x60, 0x9F}));
    l.host.send("R"); // not a size: nothing
    EXPECT_EQ(l.host.readFor(150), QByteArray());
    l.host.send({2}); // the same packet again at two blocks, erased memory past the run
    // Bytes 33..80 are only 48 bytes, so 16 bytes of 0xFF pad out the two blocks. The FFs cancel
    // in pairs, leaving 80 ^ 32 = 0x70.
    EXPECT_EQ(l.host.read(66), counting(33, 80) + QByteArray(16, '\xFF') + bytes({0x70, 0x8F}));
    l.host.send("A");
    EXPECT_EQ(l.host.readFor(150), QByteArray());
    l.host.send("V");
    EXPECT_EQ(l.host.read(4).size(), 4);

    const std::vector<PacketLog> p = l.sim.packets();
    // Three packets: the first, the one O moved to, and its resend. The resend starts at the same
    // record 4 but is the second transmission.
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[1].firstRecord, 4);
    EXPECT_EQ(p[2].firstRecord, 4);
    EXPECT_EQ(p[2].blocks, 2);
    EXPECT_EQ(p[2].transmission, 2);
    const Stats s = l.sim.stats();
    EXPECT_EQ(s.downloads, 1);
    EXPECT_EQ(s.stops, 1);
}

TEST(Download, CheckByteIsZeroWhileTheLoggersChecksumsAreOffButAlwaysSetOnTheMeter)
{
    Options o;
    o.runs = {countingRun(10, 1)};
    {
        Link l(o);
        l.host.send(bytes({'s', 1, 'M', 0}));
        // The extra leading byte is the echoed size. With the logger's checksums off, the check
        // byte is 0 and its complement 0xFF.
        EXPECT_EQ(l.host.read(1 + 34).right(34), counting(1, 32) + bytes({0, 0xFF}));
    }
    o.kind = Kind::KM60Meter;
    Link l(o);
    l.host.send(kWakeUp + bytes({'s', 1, 'M', 0}));
    // The same data on the meter carries the real XOR, 0x20, regardless of the checksum setting.
    EXPECT_EQ(l.host.read(1 + 34).right(34), counting(1, 32) + bytes({0x20, 0xDF}));
}

TEST(Download, PositionBeyondTheDirectoryGetsNothing)
{
    Options o;
    o.runs = {countingRun(10)};
    Link l(o);
    // Only run 0 exists, so M 1 gets no reply, and the device goes on taking commands.
    l.host.send(bytes({'M', 1}));
    EXPECT_EQ(l.host.readFor(200), QByteArray());
    l.host.send("V");
    EXPECT_EQ(l.host.read(4).size(), 4);
}

TEST(Download, ExampleRunArrivesByteExact)
{
    // The second run of two, at the largest size: every record of the file,
    // its header row first.
    Options o;
    o.runs = {countingRun(3)};
    o.runFiles = {QStringLiteral(VELMORA_EXAMPLES "/tk40_seed1.run")};
    o.settings.checksums = true;
    Link l(o);
    const QByteArray run = l.sim.runs().at(0).records;
    ASSERT_GT(run.size(), 100000);
    // 255 blocks per packet, which is why each packet below is read as 255 * 32 data bytes plus
    // the check byte and its complement.
    l.host.send(bytes({'s', 255}));
    EXPECT_EQ(l.host.read(1), bytes({255}));
    l.host.send(bytes({'M', 0}));
    QByteArray got;
    while (got.size() < run.size()) {
        const QByteArray packet = l.host.read(255 * 32 + 2);
        ASSERT_EQ(packet.size(), 255 * 32 + 2);
        const QByteArray data = packet.left(255 * 32);
        ASSERT_EQ(xorOf(data), uint8_t(packet[255 * 32]));
        got += data;
        // O until the run is covered, then A, so no further packet is sent.
        l.host.send(got.size() < run.size() ? "O" : "A");
    }
    EXPECT_EQ(got.left(run.size()), run);
    // The last packet is padded with 0xFF past the end of the run.
    EXPECT_EQ(got.mid(run.size()), QByteArray(got.size() - run.size(), '\xFF'));
}

TEST(Download, DeviceLeavesADownloadTheHostWentQuietOn)
{
    Options o;
    o.runs = {countingRun(10)};
    o.downloadIdleMs = 200;
    Link l(o);
    l.host.send(bytes({'s', 1, 'M', 0}));
    EXPECT_EQ(l.host.read(35).size(), 35);
    // The host stays quiet past the 200 ms idle limit, so the device drops the download.
    EXPECT_EQ(l.host.readFor(400), QByteArray());
    l.host.send("V"); // a command, not a resend at 86 blocks
    EXPECT_EQ(l.host.read(4), bytes({2, 0, 4, 210}));
    EXPECT_EQ(l.sim.stats().abandoned, 1);
}

TEST(Download, WhatTheHostLeftUnreadGoesWithItsPort)
{
    Options o;
    o.runs = {countingRun(5000)};
    Link l(o);
    l.host.send(bytes({'M', 0})); // 255 blocks on their way
    // Waits until both bytes of M 0 have reached the device, so a packet is on its way when the
    // port closes.
    ASSERT_TRUE(l.sim.waitForReceived(2, 1000));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    l.host.close();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    l.host.open(l.sim.slavePath());
    l.host.send("A");
    l.host.send("V");
    // Only the version reply arrives: the unread packet bytes went with the closed port, and A
    // stopped the download.
    EXPECT_EQ(l.host.read(4), bytes({2, 0, 4, 210}));
    EXPECT_EQ(l.host.readFor(100), QByteArray());
}
