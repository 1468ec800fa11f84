#include "MonitorFrames.h"
#include "comms/FakeTransport.h"
#include "monitors/MonitorStream.h"
#include "monitors/ReceiveAdapter.h"

#include <gtest/gtest.h>

#include <random>

using namespace monitors;

namespace {

const QByteArray kRmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";

// The port, its receive events and the stream behind them, as the monitor
// wires them: every event's block to the stream, whose alignment sets the
// threshold and input length of the next.
struct Receiver {
    ScriptedServices s;
    FakeTransport port{s.clock};
    ReceiveAdapter adapter{port};
    MonitorStream stream;
    std::vector<QByteArray> blocks, decoded;
    std::vector<NmeaReadout> bursts;
    bool busy = false;

    Receiver()
    {
        port.open(QStringLiteral("/dev/ttyFAKE0"));
        adapter.RThreshold = adapter.InputLen = stream.blockLength();
        adapter.OnComm = [this](CommEvent, const QByteArray &block) {
            blocks.push_back(block);
            const auto r = stream.receive(block, busy, 2);
            if (r.decoded)
                decoded.push_back(block);
            if (r.gps)
                bursts.push_back(*r.gps);
            adapter.RThreshold = adapter.InputLen = stream.blockLength();
        };
        adapter.start();
    }
    void feed(const QByteArray &bytes)
    {
        port.deliver(bytes);
        adapter.pump();
    }
};

} // namespace

TEST(ReceiveAdapter, HandsOverBlocksAtTheThresholdInOrder)
{
    ScriptedServices s;
    FakeTransport port(s.clock);
    port.open(QStringLiteral("/dev/ttyFAKE0"));
    ReceiveAdapter adapter(port);
    std::vector<QByteArray> blocks;
    adapter.OnComm = [&](CommEvent e, const QByteArray &b) {
        EXPECT_EQ(e, CommEvent::Receive);
        blocks.push_back(b);
        adapter.RThreshold = adapter.InputLen = 3; // the next block is shorter
    };
    adapter.RThreshold = adapter.InputLen = 4;
    port.deliver("abcdefghij");
    adapter.pump();
    EXPECT_TRUE(blocks.empty()); // off until started: the handshake reads the port itself
    adapter.start();
    EXPECT_EQ(blocks, (std::vector<QByteArray>{"abcd", "efg", "hij"}));
    port.deliver("kl");
    adapter.pump();
    EXPECT_EQ(blocks.size(), 3u);
    EXPECT_EQ(adapter.waiting(), 2);
    port.deliver("m");
    adapter.pump();
    EXPECT_EQ(blocks.back(), QByteArray("klm"));
}

TEST(MonitorStream, ABlockOutOfStepIsDecodedAndTheNextIsOneByteShorter)
{
    MonitorStream stream;
    QByteArray f = testframes::numbered(1);
    f[15] = 'x'; // the last byte is not filler
    EXPECT_TRUE(stream.receive(f, false, 2).decoded);
    EXPECT_EQ(stream.blockLength(), 15);
    EXPECT_FALSE(stream.receive(f.left(15), false, 2).decoded);
    EXPECT_EQ(stream.latestBlock(), f.left(15));
    QByteArray g = testframes::numbered(2);
    g[0] = '?';
    EXPECT_TRUE(stream.receive(g, false, 2).decoded);
    EXPECT_EQ(stream.blockLength(), 15);
}

TEST(MonitorStream, AStrayByteIsRecoveredByTheAlignmentRule)
{
    Receiver r;
    QByteArray stream;
    for (int k = 0; k < 40; ++k) {
        if (k == 3)
            stream += 'X';
        stream += testframes::numbered(k);
    }
    r.feed(stream);
    // Frames 0 to 2 as sent, then a few blocks out of step, then every frame
    // again as sent, in order.
    ASSERT_GE(r.decoded.size(), 20u);
    EXPECT_EQ(r.decoded[0], testframes::numbered(0));
    EXPECT_EQ(r.decoded[2], testframes::numbered(2));
    const QByteArray last = r.decoded.back();
    EXPECT_EQ(last, testframes::numbered(39));
    for (int back = 0; back < 15; ++back)
        EXPECT_EQ(r.decoded[r.decoded.size() - 1 - size_t(back)], testframes::numbered(39 - back));
    EXPECT_EQ(r.stream.blockLength(), 16);
}

TEST(MonitorStream, ABurstIsParsedAtTheFrameOfFillerAfterIt)
{
    Receiver r;
    r.feed(testframes::burst(kRmc));
    ASSERT_EQ(r.bursts.size(), 1u);
    EXPECT_EQ(r.bursts[0].texts(QLocale::c()), (QStringList{"12 35 19", "11.5167", "48.1173", "41.5", "", ""}));
    EXPECT_TRUE(r.stream.gpsText().isEmpty());

    // While the window is busy the text waits for the next frame of filler.
    r.busy = true;
    r.feed(testframes::burst(kRmc));
    EXPECT_EQ(r.bursts.size(), 1u);
    EXPECT_FALSE(r.stream.gpsText().isEmpty());
    r.busy = false;
    r.feed(testframes::numbered(99));
    EXPECT_EQ(r.bursts.size(), 2u);
}

TEST(MonitorStream, GarbageAndEndlessBurstsNeitherCrashNorGrowTheText)
{
    Receiver r;
    QByteArray endless;
    for (int k = 0; k < 2000; ++k)
        endless += testframes::withNmea(k, "$GPRMC,"); // byte 15 stays filler
    r.feed(endless);
    EXPECT_LE(r.stream.gpsText().size(), MonitorStream::kGpsTextLimit);

    std::mt19937 rng(7);
    QByteArray garbage(200000, '\0');
    for (char &c : garbage)
        c = char(rng() % 5 == 0 ? '?' : rng() % 256);
    r.feed(garbage);
    r.feed(testframes::numbered(1) + testframes::numbered(2));
    EXPECT_LE(r.stream.gpsText().size(), MonitorStream::kGpsTextLimit);
    EXPECT_GT(r.blocks.size(), 12000u);
}
