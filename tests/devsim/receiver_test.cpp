// The simulated GPS receiver through its pseudo-terminal, with the host's
// speed set on its end of the line, and its navigation output.
#include "PtyClient.h"
#include "Receiver.h"
#include "ReceiverMain.h"
#include "ReceiverSimulator.h"

#include <gtest/gtest.h>

using devsim::ReceiverFault;
using devsim::ReceiverOptions;
using devsim::ReceiverSimulator;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

ReceiverOptions quietAt(int baud)
{
    ReceiverOptions o;
    o.config.portBaud = {baud, baud, baud, baud};
    o.output = false;
    return o;
}

struct ReceiverLink {
    ReceiverSimulator sim;
    QString path;
    PtyClient host;

    ReceiverLink(ReceiverOptions o, speed_t speed) : sim(std::move(o)), path(sim.start()), host(path)
    {
        host.setSpeed(speed);
    }
};

const QByteArray kRatePoll = hex("B5 62 06 08 00 00 0E 30");
const QByteArray kRate200 = hex("B5 62 06 08 06 00 C8 00 01 00 00 00 DD 68");
const QByteArray kAckRate = hex("B5 62 05 01 02 00 06 08 16 3F");

} // namespace

TEST(Receiver, AnswersPollsAndSetsAtPortOnesRate)
{
    ReceiverLink l(quietAt(9600), B9600);
    ASSERT_FALSE(l.path.isEmpty()) << l.sim.errorString().toStdString();

    l.host.send(kRatePoll);
    EXPECT_EQ(l.host.read(14).toHex(' '), hex("B5 62 06 08 06 00 E8 03 01 00 00 00 00 37").toHex(' '));
    l.host.send(kRate200);
    EXPECT_EQ(l.host.read(10).toHex(' '), kAckRate.toHex(' '));
    l.host.send(hex("B5 62 06 01 02 00 F0 04 FD 15")); // CFG-MSG poll of RMC
    EXPECT_EQ(l.host.read(14).toHex(' '), hex("B5 62 06 01 06 00 F0 04 00 01 01 00 03 2E").toHex(' '));
    l.host.send(hex("B5 62 06 01 06 00 F0 04 00 00 05 00 06 33")); // RMC 5 on port 2
    EXPECT_EQ(l.host.read(10).toHex(' '), hex("B5 62 05 01 02 00 06 01 0F 38").toHex(' '));
    EXPECT_EQ(l.sim.flash().navPeriodMs, 1000) << "nothing stored yet";

    l.host.send(hex("B5 62 06 09 0C 00 00 00 00 00 FF FF 00 00 00 00 00 00 19 80")); // CFG-CFG
    EXPECT_EQ(l.host.read(10).toHex(' '), hex("B5 62 05 01 02 00 06 09 17 40").toHex(' '));
    const devsim::ReceiverConfig flash = l.sim.flash();
    EXPECT_EQ(flash.navPeriodMs, 200);
    EXPECT_EQ(flash.rate(devsim::ubxMessage(0xF0, 0x04), 2), 5);
    EXPECT_EQ(flash, l.sim.config());
    EXPECT_EQ(l.sim.stats().commands, 5);
}

TEST(Receiver, BytesAtAnotherSpeedAreNoiseBothWays)
{
    ReceiverOptions o = quietAt(9600);
    o.output = true;
    o.config.navPeriodMs = 100;
    o.config.messageRates = {{devsim::ubxMessage(0xF0, 0x00), {0, 1, 0, 0}}}; // GGA alone
    ReceiverLink l(o, B4800);
    l.host.send(kRatePoll);
    ASSERT_TRUE(l.sim.waitForReceived(8, 2000));
    const QByteArray heard = l.host.readFor(600);
    EXPECT_FALSE(heard.isEmpty()) << "the receiver talks on";
    EXPECT_FALSE(heard.contains("$GP")) << "but at 9600 baud, which a host at 4800 cannot read";
    EXPECT_FALSE(heard.contains(hex("B5 62 06 08")));
    EXPECT_EQ(l.sim.stats().noiseBytes, 8);
    EXPECT_TRUE(l.sim.commands().empty());

    l.host.setSpeed(B9600);
    l.host.readFor(200); // whatever was on its way at the old speed
    EXPECT_TRUE(l.host.readFor(1000).contains("$GPGGA,"));
}

TEST(Receiver, PortChangeIsAcknowledgedAtTheOldRateThenTakesEffect)
{
    ReceiverLink l(quietAt(9600), B9600);
    l.host.send(hex("B5 62 06 00 14 00 01 00 00 00 C0 08 00 00 00 C2 01 00 03 00 03 00 00 00 00 00 AC 5E"));
    EXPECT_EQ(l.host.read(10).toHex(' '), hex("B5 62 05 01 02 00 06 00 0E 37").toHex(' '));
    EXPECT_EQ(l.sim.config().portBaud, (std::array<int, 4>{9600, 115200, 9600, 9600}));

    l.host.send(kRatePoll);
    ASSERT_TRUE(l.sim.waitForReceived(28 + 8, 2000));
    EXPECT_TRUE(l.host.read(14, 300).isEmpty()) << "a poll at the old rate is noise";
    l.host.setSpeed(B115200);
    l.host.send(kRatePoll);
    EXPECT_EQ(l.host.read(14).toHex(' '), hex("B5 62 06 08 06 00 E8 03 01 00 00 00 00 37").toHex(' '));
    EXPECT_EQ(l.sim.commands()[1].hostBaud, 115200);
}

TEST(Receiver, FaultRulesShapeTheAnswerToTheirCommand)
{
    struct Case {
        ReceiverFault fault;
        QByteArray seen;
        int period; // the navigation period afterwards
    };
    const Case cases[] = {
        {ReceiverFault::Nak, hex("B5 62 05 00 02 00 06 08 15 3A"), 1000},
        {ReceiverFault::OtherId, hex("B5 62 05 01 02 00 06 09 17 40"), 200},
        {ReceiverFault::CutAnswer, kAckRate.left(8), 200},
        {ReceiverFault::BadChecksum, hex("B5 62 05 01 02 00 06 08 16 C0"), 200},
        {ReceiverFault::Silence, {}, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.fault));
        ReceiverOptions o = quietAt(9600);
        o.faults.push_back({c.fault, 2});
        ReceiverLink l(o, B9600);
        l.host.send(kRatePoll); // command 1: answered as usual
        EXPECT_EQ(l.host.read(14).size(), 14);
        l.host.send(kRate200);
        EXPECT_EQ(l.host.read(10, 500).toHex(' '), c.seen.toHex(' '));
        EXPECT_EQ(l.sim.config().navPeriodMs, c.period);
        l.host.send(kRate200); // command 3: answered as usual again
        EXPECT_EQ(l.host.read(10).toHex(' '), kAckRate.toHex(' '));
    }
}

TEST(Receiver, LateAnswerComesAfterTheHostsFiveSeconds)
{
    ReceiverOptions o = quietAt(115200);
    o.faults.push_back({ReceiverFault::LateAnswer, 2, 1, 5200});
    ReceiverLink l(o, B115200);
    l.host.send(kRatePoll);
    ASSERT_EQ(l.host.read(14).size(), 14);
    l.host.send(kRate200);
    EXPECT_EQ(l.host.read(10, 7000).toHex(' '), kAckRate.toHex(' '));
    // The simulator's own log: the acknowledgement left 5.2 s after the answer.
    const std::vector<devsim::WriteMark> w = l.sim.writes();
    ASSERT_GE(w.size(), 2u);
    EXPECT_GE(w.back().ns - w.front().ns, 5'200'000'000LL);
}

TEST(Receiver, NavigationOutputFollowsTheRatesOnPortOne)
{
    ReceiverOptions o;
    o.config.navPeriodMs = 200;
    o.config.messageRates = {
        {devsim::ubxMessage(0xF0, 0x00), {0, 1, 0, 0}}, // GGA every solution
        {devsim::ubxMessage(0xF0, 0x04), {0, 2, 0, 0}}, // RMC every second one
        {devsim::ubxMessage(0xF0, 0x05), {0, 0, 1, 0}}, // VTG on port 2 only
        {devsim::ubxMessage(0x01, 0x02), {0, 1, 0, 0}}, // NAV-POSLLH
    };
    devsim::Receiver r(o);
    ASSERT_EQ(r.nextTickNs(), 200'000'000);

    r.tick(200'000'000, false);
    std::vector<devsim::Segment> out = r.takeOutput();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].baud, 9600);
    const QByteArray first = out[0].bytes;
    // NAV-POSLLH: 28 bytes, time of week 12:00:00.2 on day 0 = 43200200 ms.
    EXPECT_TRUE(first.startsWith(hex("B5 62 01 02 1C 00 C8 2E 93 02")));
    EXPECT_TRUE(first.contains("$GPGGA,120000.20,"));
    EXPECT_FALSE(first.contains("$GPRMC"));
    EXPECT_FALSE(first.contains("$GPVTG"));
    // Every sentence carries the exclusive-or of its characters.
    const qsizetype start = first.indexOf('$');
    const qsizetype star = first.indexOf('*', start);
    uint8_t sum = 0;
    for (qsizetype i = start + 1; i < star; ++i)
        sum ^= uint8_t(first[i]);
    EXPECT_EQ(first.mid(star + 1, 4), QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n");

    r.tick(400'000'000, false);
    EXPECT_TRUE(r.takeOutput().at(0).bytes.contains("$GPRMC,120000.40,"));
    r.tick(600'000'000, true); // the line is still busy: the solution's output is dropped
    EXPECT_TRUE(r.takeOutput().empty());
    EXPECT_EQ(r.nextTickNs(), 800'000'000);
}

TEST(Receiver, FaultRulesReadFromTheCommandLine)
{
    const auto rule = devsim::parseReceiverFault(QStringLiteral("late,at=3,count=all,delay=6000"), nullptr);
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->fault, ReceiverFault::LateAnswer);
    EXPECT_EQ(rule->firstCommand, 3);
    EXPECT_EQ(rule->commandCount, devsim::kEveryCommand);
    EXPECT_EQ(rule->delayMs, 6000);
    for (const char *bad : {"", "flip", "nak,at=0", "nak,at=x", "cut,keep=2"}) {
        QString error;
        EXPECT_FALSE(devsim::parseReceiverFault(QString::fromLatin1(bad), &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}

TEST(Receiver, ASlowLineStillAnswersSecondsAfterItStarted)
{
    // The line's pacing counts nanoseconds since it started in a double; past
    // 2^33 ns (8.59 s) a one-byte burst at 9600 baud once rounded to less
    // than a byte, and the line sent nothing until 2^34 ns.
    ReceiverLink l(quietAt(9600), B9600);
    ASSERT_FALSE(l.path.isEmpty()) << l.sim.errorString().toStdString();
    l.host.readFor(8800);
    l.host.send(kRatePoll);
    EXPECT_EQ(l.host.read(14, 1000).toHex(' '), hex("B5 62 06 08 06 00 E8 03 01 00 00 00 00 37").toHex(' '));
}

// A receiver that floods its line sends NMEA sentences back to back at port
// 1's rate, answers in between, and is noise to a host at another speed.
TEST(Receiver, AFloodingReceiverFillsItsLineAndStillAnswers)
{
    ReceiverOptions o = quietAt(115200);
    o.flood = true;
    ReceiverLink l(o, B115200);
    ASSERT_FALSE(l.path.isEmpty()) << l.sim.errorString().toStdString();

    const QByteArray flood = l.host.read(20000);
    ASSERT_EQ(flood.size(), 20000);
    // Whole sentences after the first line end (the host may open mid-way).
    const QList<QByteArray> lines = flood.mid(flood.indexOf("\r\n") + 2).split('\n');
    ASSERT_GT(lines.size(), 200);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        ASSERT_TRUE(lines[i].startsWith("$GP") && lines[i].endsWith('\r')) << lines[i].constData();

    l.host.send(kRatePoll);
    const QByteArray answer = hex("B5 62 06 08 06 00 E8 03 01 00 00 00 00 37");
    QByteArray heard;
    while (!heard.contains(answer)) {
        const QByteArray more = l.host.read(4096);
        ASSERT_FALSE(more.isEmpty()) << "the line never falls quiet";
        heard += more;
        ASSERT_LT(heard.size(), 1 << 20) << "the poll is answered";
    }
    EXPECT_GE(l.sim.stats().floodBytes, 20000 + heard.size() - 14);

    l.host.setSpeed(B9600);
    l.host.readFor(100); // what was on its way at the old speed
    const QByteArray noise = l.host.read(2000);
    EXPECT_EQ(noise.size(), 2000);
    EXPECT_FALSE(noise.contains("$GP"));
}
