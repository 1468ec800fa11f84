#include "PtyClient.h"
#include "Tk7Stream.h"
#include "Tk7StreamSimulator.h"
#include "runfiles/RunFileFormat.h"

#include <QFile>
#include <gtest/gtest.h>
#include <thread>

using devsim::Tk7StreamFault;

namespace {

// Packets written out by hand: power supply (20), a byte that is no id,
// serial data (19) with two bytes, identity (6), accelerations (8).
const QByteArray kSupply = bytes({0x14, 0x30, 0x3A, 0x7E});
const QByteArray kSerial = bytes({0x13, 0x02, 0x41, 0x42, 0x98});
const QByteArray kIdentity = bytes({0x06, 0x00, 0x2A, 0x01, 0x02, 0x33});
const QByteArray kAccel = bytes({0x08, 0x01, 0x00, 0x80, 0x80, 0x09});
const QByteArray kStream = kSupply + bytes({0x00}) + kSerial + kIdentity + kAccel; // 5 packets, 22 bytes

struct Line {
    devsim::Tk7StreamSimulator sim;
    QString path;
    explicit Line(devsim::Tk7StreamOptions o) : sim(std::move(o)), path(sim.start()) {}
};

devsim::Tk7StreamOptions given(const QByteArray &stream, int rate = devsim::kLineBytesPerSecond)
{
    devsim::Tk7StreamOptions o;
    o.stream = stream;
    o.bytesPerSecond = rate;
    return o;
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace

TEST(Tk7Stream, PacketsAreFoundByTheLayout)
{
    EXPECT_EQ(devsim::tk7PacketStarts(kStream), (std::vector<int64_t>{0, 4, 5, 10, 16}));
    // A serial packet cut by the end of the stream is one packet to the end.
    EXPECT_EQ(devsim::tk7PacketStarts(kSupply + bytes({0x13, 0xC8, 0x01})), (std::vector<int64_t>{0, 4}));
    EXPECT_EQ(devsim::tk7PacketStarts(bytes({0x13})), (std::vector<int64_t>{0}));
}

TEST(Tk7Stream, SendsOnlyWhileTheHostHasThePortOpenAtItsRate)
{
    QByteArray stream;
    for (int i = 0; i < 20; ++i)
        stream += kStream;
    Line l(given(stream, 2000));
    ASSERT_FALSE(l.path.isEmpty()) << l.sim.errorString().toStdString();
    sleepMs(150);
    EXPECT_TRUE(l.sim.sent().isEmpty()); // no host, no stream

    PtyClient host(l.path);
    const QByteArray first = host.read(300);
    EXPECT_EQ(first, stream.left(300));
    host.close();
    sleepMs(150);
    const QByteArray sent = l.sim.sent();
    EXPECT_EQ(sent.left(300), first);
    sleepMs(100);
    EXPECT_EQ(l.sim.sent(), sent); // closed: nothing more

    // Opened again, it goes on where it was, and over again at the end.
    host.open(l.path);
    const QByteArray more = host.read(stream.size());
    EXPECT_EQ(more, (stream + stream).mid(sent.size(), stream.size()));
    EXPECT_TRUE(l.sim.received().isEmpty());

    // Never ahead of 2000 bytes a second: byte k not before k / 2000 s after
    // the first write of an opening.
    const std::vector<devsim::WriteMark> w = l.sim.writes();
    ASSERT_GT(w.size(), 20u);
    int64_t total = 0;
    for (size_t i = 1; i < w.size() && w[i].ns - w[0].ns < 100'000'000; ++i) {
        total += w[i - 1].bytes;
        EXPECT_LE(total, (w[i].ns - w[0].ns) * 2000 / 1'000'000'000 + 12) << "write " << i;
    }
}

TEST(Tk7Stream, FaultsAtTheirPacketsAndSilenceAfterAStreamSentOnce)
{
    devsim::Tk7StreamOptions o = given(kStream + kStream);
    o.repeat = false;
    o.faults = {{Tk7StreamFault::Kind::BadCheck, 0},
                {Tk7StreamFault::Kind::UnknownId, 3, 0xEE},
                {Tk7StreamFault::Kind::CutPacket, 7, 0x01, 400}};
    Line l(o);
    PtyClient host(l.path);
    // Packet 7 is the second serial packet: its first two bytes, the pause,
    // then the rest.
    const QByteArray expected = bytes({0x14, 0x30, 0x3A, 0x7F}) + bytes({0x00}) + kSerial + bytes({0xEE}) +
                                kIdentity + kAccel + kSupply + bytes({0x00}) + kSerial + kIdentity + kAccel;
    const QByteArray beforeCut = host.read(expected.size(), 300);
    const qsizetype cut = 4 + 1 + 5 + 1 + 6 + 6 + 4 + 1 + 2;
    EXPECT_EQ(beforeCut, expected.left(cut));
    const QByteArray rest = host.read(expected.size() - cut, 2000);
    EXPECT_EQ(rest, expected.mid(cut));
    EXPECT_TRUE(host.readFor(100).isEmpty());
    EXPECT_TRUE(l.sim.finished());
    EXPECT_EQ(l.sim.sent(), expected);
    EXPECT_EQ(l.sim.packetsSent(), 10);
}

TEST(Tk7Stream, SendsTheStreamOfARawRunFile)
{
    devsim::Tk7StreamOptions o;
    o.runFile = QStringLiteral(VELMORA_EXAMPLES "/tk7_seed1.run");
    Line l(o);
    ASSERT_FALSE(l.path.isEmpty()) << l.sim.errorString().toStdString();
    QFile f(o.runFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    PtyClient host(l.path);
    EXPECT_EQ(host.read(2000), file.mid(8, 2000));

    for (const auto &[path, rate] : {std::pair{QStringLiteral(VELMORA_EXAMPLES "/tk40_seed1.run"), 11520},
                                     {QStringLiteral(VELMORA_EXAMPLES "/tk7_seed1.run"), 20000}}) {
        devsim::Tk7StreamOptions bad;
        bad.runFile = path;
        bad.bytesPerSecond = rate;
        devsim::Tk7StreamSimulator sim(bad);
        EXPECT_TRUE(sim.start().isEmpty());
        EXPECT_FALSE(sim.errorString().isEmpty());
    }
}
