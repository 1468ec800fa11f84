/*
 * Tests the fault rules applied to download packets. Options carries a list of FaultRule values,
 * each brace-initialised with the fault, the run, the first packet index, the packet count, a
 * chance and fault-specific values. startDownload sets one-block packets and takes packet 0 clean,
 * so every rule below acts from packet 1 on. The simulator logs each packet with the fault it got,
 * and its stats count the faults. parseFaultRule builds a rule from command-line text.
 */
#include "FaultRule.h"
#include "Link.h"

#include <gtest/gtest.h>

using namespace devsim;

namespace {

// Forty records, bytes 1 up; one block a packet; checksums on.
Options oneBlockRun(std::vector<FaultRule> faults)
{
    // 40 records are 320 bytes, which makes ten one-block packets.
    Options o;
    o.runs = {countingRun(40, 1)};
    o.settings.checksums = true;
    o.faults = std::move(faults);
    return o;
}

// Asks for the run and takes the first packet, which no rule below touches.
void startDownload(Link &l)
{
    l.host.send(bytes({'s', 1}));
    ASSERT_EQ(l.host.read(1), bytes({1}));
    l.host.send(bytes({'M', 0}));
    // A fatal ASSERT in this void helper only returns from the helper; the calling test goes on
    // after a failure.
    ASSERT_EQ(l.host.read(34), counting(1, 32) + bytes({0x20, 0xDF}));
}

} // namespace

TEST(Faults, EachKindOnTheSecondPacket)
{
    const QByteArray clean = counting(33, 64) + bytes({0x60, 0x9F});
    QByteArray flipped5 = clean;
    // Byte 5 of the second packet is 33 + 5 = 38, which arrives XORed with 0xFF.
    flipped5[5] = char(38 ^ 0xFF);
    QByteArray flippedCheck = clean;
    // Index 32 is the check byte; the complement after it is left as it was.
    flippedCheck[32] = char(0x60 ^ 0xFF);

    struct Case {
        const char *name;
        FaultRule rule;
        QByteArray arrives;
    };
    // Each rule hits packet 1 once. The sixth value picks the flipped byte and the seventh the
    // short length, 10 bytes; a short packet without that value ends after the 32 data bytes.
    const Case cases[] = {
        {"flip data", {Fault::FlipByte, 0, 1, 1, 0, 5}, flipped5},
        {"flip check", {Fault::FlipByte, 0, 1, 1, 0, 32}, flippedCheck},
        {"short, no check byte", {Fault::ShortPacket, 0, 1}, clean.left(32)},
        {"short, ten bytes", {Fault::ShortPacket, 0, 1, 1, 0, 0, 10}, clean.left(10)},
        {"silence", {Fault::Silence, 0, 1}, QByteArray()},
        // Bytes 34 to 65 (one on) whose check byte holds: 34 ^ ... ^ 65 = 0.
        {"shifted, check over the shifted bytes", {Fault::ShiftedPacket, 0, 1}, counting(34, 65) + bytes({0x00, 0xFF})},
    };
    for (const Case &c : cases) {
        Link l(oneBlockRun({c.rule}));
        startDownload(l);
        l.host.send("O");
        // readFor rather than read, since silence and short packets send fewer than 34 bytes.
        EXPECT_EQ(l.host.readFor(200), c.arrives) << c.name;
        // The resend is the next transmission, untouched.
        l.host.send({1});
        // Sending 1 asks for the packet again at one block. The rule covered one packet only, so
        // the resend arrives clean.
        EXPECT_EQ(l.host.read(34), clean) << c.name;
        const std::vector<PacketLog> p = l.sim.packets();
        ASSERT_EQ(p.size(), 3u) << c.name;
        EXPECT_EQ(p[1].fault, c.rule.fault) << c.name;
        EXPECT_FALSE(p[2].fault) << c.name;
        // Each case counts exactly one fault in the stats.
        EXPECT_EQ(l.sim.stats().faults, 1) << c.name;
    }
}

TEST(Faults, DelayedTailComesAfterItsPause)
{
    FaultRule tail{Fault::DelayedTail, 0, 1};
    // The pause in ms between the data and the held-back tail.
    tail.delayMs = 300;
    Link l(oneBlockRun({tail}));
    startDownload(l);
    l.host.send("O");
    // The 1000 ms limit covers the 300 ms pause; the tail then comes as a separate 2-byte write.
    EXPECT_EQ(l.host.read(32, 1000), counting(33, 64));
    EXPECT_EQ(l.host.read(2, 1000), bytes({0x60, 0x9F}));
    const std::vector<WriteMark> w = l.sim.writes();
    ASSERT_GE(w.size(), 2u);
    EXPECT_EQ(w.back().bytes, 2);
    EXPECT_GE(w[w.size() - 1].ns - w[w.size() - 2].ns, 300'000'000);
}

TEST(Faults, RulesChooseTheirRunPacketsAndChance)
{
    // A rule for run 2 leaves run 1 alone; three packets in a row from the third.
    Options o = oneBlockRun({{Fault::Silence, 2, 0, kEveryPacket}, {Fault::FlipByte, 1, 2, 3}});
    // The second run is added after the rules, so the run 2 Silence rule has a run to aim at; only
    // run 1 is ever downloaded.
    o.runs.push_back(countingRun(40));
    Link l(o);
    startDownload(l);
    for (int i = 0; i < 6; ++i) {
        l.host.send("O");
        EXPECT_EQ(l.host.read(34).size(), 34) << i;
    }
    std::vector<bool> hit;
    for (const PacketLog &p : l.sim.packets())
        hit.push_back(bool(p.fault));
    // Packets 0 and 1 are clean, 2 to 4 are flipped by the rule with first 2 and count 3, and 5
    // and 6 are clean again. That is seven packets: the first plus six Os.
    EXPECT_EQ(hit, std::vector<bool>({false, false, true, true, true, false, false}));

    // A chance hits some packets, the same ones for the same seed.
    const auto hitsWithChance = [](uint32_t seed) {
        // A chance of 0.5 on every packet, with the seed fixing which packets it hits.
        Options o = oneBlockRun({{Fault::FlipByte, 0, 1, kEveryPacket, 0.5}});
        o.faultSeed = seed;
        Link l(o);
        startDownload(l);
        for (int i = 0; i < 30; ++i) {
            l.host.send({1});
            l.host.read(34);
        }
        std::vector<bool> hits;
        for (const PacketLog &p : l.sim.packets())
            hits.push_back(bool(p.fault));
        return hits;
    };
    const std::vector<bool> a = hitsWithChance(7);
    EXPECT_EQ(a, hitsWithChance(7));
    const auto count = std::count(a.begin(), a.end(), true);
    EXPECT_GT(count, 0);
    // 31 packets in all (the first plus 30 resends), so a count from 1 to 30 means some packets
    // were hit but not all.
    EXPECT_LT(count, 31);
}

TEST(Faults, CommandLineSpecs)
{
    struct Case {
        const char *text;
        bool ok;
        Fault fault;
        int run, first, count;
        double chance;
    };
    // A chance alone, like count=all, gives kEveryPacket. An unknown name or key, a chance above 1
    // and a negative at are all refused.
    const Case cases[] = {
        {"flip", true, Fault::FlipByte, 0, 0, 1, 0},
        {"short,at=3,count=2,run=1", true, Fault::ShortPacket, 1, 3, 2, 0},
        {"silence,at=0,count=all", true, Fault::Silence, 0, 0, kEveryPacket, 0},
        {"flip,chance=0.01", true, Fault::FlipByte, 0, 0, kEveryPacket, 0.01},
        {"tail,delay=3500,tail=1", true, Fault::DelayedTail, 0, 0, 1, 0},
        {"shift,run=2", true, Fault::ShiftedPacket, 2, 0, 1, 0},
        {"bend", false, Fault::FlipByte, 0, 0, 0, 0},
        {"flip,chance=2", false, Fault::FlipByte, 0, 0, 0, 0},
        {"flip,at=-1", false, Fault::FlipByte, 0, 0, 0, 0},
        {"flip,colour=red", false, Fault::FlipByte, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        QString error;
        const auto r = parseFaultRule(QString::fromLatin1(c.text), &error);
        ASSERT_EQ(bool(r), c.ok) << c.text;
        if (!r) {
            EXPECT_FALSE(error.isEmpty()) << c.text;
            continue;
        }
        EXPECT_EQ(r->fault, c.fault) << c.text;
        EXPECT_EQ(r->run, c.run) << c.text;
        EXPECT_EQ(r->firstPacket, c.first) << c.text;
        EXPECT_EQ(r->packetCount, c.count) << c.text;
        EXPECT_DOUBLE_EQ(r->probability, c.chance) << c.text;
    }
    // delay= gives the pause in ms and tail= the number of bytes held back.
    const auto tail = parseFaultRule(QStringLiteral("tail,delay=3500,tail=1"), nullptr);
    EXPECT_EQ(tail->delayMs, 3500);
    EXPECT_EQ(tail->tailBytes, 1);
}
