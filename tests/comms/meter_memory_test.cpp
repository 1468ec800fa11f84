/*
 * Exercises the two meter memory transfers over a fake KM60 link. GetKm60MemDump requests the
 * 272-byte dump with "S" and accepts it only when each 17-byte line sums to zero in its low byte.
 * SetKm60MemDump sends the 256 data bytes as sixteen "F" lines, each answered by the meter. Every
 * case uses a fresh fixture, compares the writes made after the version request, and checks that
 * the port ends closed and that the result comes back through the MeterTransfer value rather than
 * a notice.
 */
#include "TestMeter.h"

#include "comms/MeterMemory.h"

#include <gtest/gtest.h>

namespace {

// A KM60 link to the test meter.
struct MeterFixture : MeterLink {
    // The writes after the version request, up to the disconnection's "X".
    QList<QByteArray> transferWrites() const
    {
        // If "V" was never written, indexOf gives -1 and mid(0) keeps the whole list; the trailing
        // "X" of the disconnection is dropped, so tests see only the transfer.
        QList<QByteArray> w = writeList();
        const qsizetype v = w.indexOf("V");
        w = w.mid(v + 1);
        if (!w.isEmpty() && w.back() == "X")
            w.removeLast();
        return w;
    }
};

// Line 1 of the dump written out by hand: FF F4 and zeros add up to 0x1F3,
// so its check byte is 0x0D. Every other line is zeros with check 00.
QByteArray handDump(int lineOneCheck)
{
    QByteArray d(272, '\0');
    d[17] = char(0xFF);
    d[18] = char(0xF4);
    d[33] = char(lineOneCheck);
    return d;
}

QByteArray patternImage()
{
    // Since 37 is odd, i * 37 + 11 gives each of the 256 addresses a different byte value, so a
    // byte sent from the wrong address shows up.
    QByteArray image(256, '\0');
    for (int i = 0; i < 256; ++i)
        image[i] = char(i * 37 + 11);
    return image;
}

MemDump toDump(const QByteArray &bytes)
{
    // The bytes fill the dump from index 0; a shorter input leaves the rest zero.
    MemDump d{};
    std::copy(bytes.begin(), bytes.end(), d.begin());
    return d;
}

} // namespace

TEST(GetKm60MemDump, AcceptsOnlyAWholeDumpWhoseLinesSumToZero)
{
    struct Case {
        const char *what;
        QByteArray reply;
        bool ok;
        MeterTransfer outcome;
    };
    // A wrong check and a 273-byte reply are bad dumps; anything short of 272 bytes, silence
    // included, counts as no reply once the wait runs out.
    const Case cases[] = {
        {"check 0x0D", handDump(0x0D), true, MeterTransfer::Done},
        {"check 0x0E", handDump(0x0E), false, MeterTransfer::BadDump},
        {"check 0x00", handDump(0x00), false, MeterTransfer::BadDump},
        {"one byte too many", handDump(0x0D) + char(0), false, MeterTransfer::BadDump},
        {"cut short", handDump(0x0D).left(271), false, MeterTransfer::NoReply},
        {"silence", QByteArray(), false, MeterTransfer::NoReply},
    };
    for (const Case &c : cases) {
        MeterFixture f;
        f.meter.dump = c.reply;
        MemDump dump{};
        // The 0xEE fill shows whether a failed transfer wrote into the caller's dump.
        dump.fill(0xEE);
        MeterTransfer outcome = MeterTransfer::Done;
        const double start = f.clock().time;
        EXPECT_EQ(GetKm60MemDump(f.link, dump, &outcome), c.ok) << c.what;
        EXPECT_EQ(outcome, c.outcome) << c.what;
        // Whatever the reply, the only request after "V" is "S", and the link is released with "X"
        // and closed.
        EXPECT_EQ(f.transferWrites(), QList<QByteArray>{"S"}) << c.what;
        EXPECT_FALSE(f.port.isOpen()) << c.what;
        EXPECT_EQ(f.port.writes.back(), QByteArray("X")) << c.what;
        EXPECT_TRUE(f.notices().isEmpty()) << c.what;
        if (c.ok)
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(dump.data()), 272), c.reply) << c.what;
        else
            EXPECT_EQ(dump[0], 0xEE) << c.what << ": the caller's dump is left alone";
        // A reply short of 272 bytes ends only after more than 3 s pass without new bytes.
        if (c.outcome == MeterTransfer::NoReply)
            EXPECT_GT(f.clock().time - start, 3.0) << c.what << ": 3 s of silence";
    }
}

TEST(GetKm60MemDump, NoConnectionSendsNoRequestAndClosesThePort)
{
    MeterFixture f;
    // The meter answers "V" with generation 3 and ignores everything else, so the connection fails
    // before any dump is asked for.
    f.port.device = [](FakeTransport &t, const QByteArray &w) {
        if (w == "V")
            t.deliver(bytes({3, 0, 0, 1})); // another firmware: the port stays open after it
    };
    MemDump dump{};
    MeterTransfer outcome = MeterTransfer::Done;
    EXPECT_FALSE(GetKm60MemDump(f.link, dump, &outcome));
    EXPECT_EQ(outcome, MeterTransfer::NoConnection);
    EXPECT_FALSE(f.port.written().contains('S'));
    EXPECT_FALSE(f.port.isOpen());
    // The connection step reports its own problem; the transfer adds no notice of its own.
    EXPECT_EQ(f.notices().size(), 1) << "the connection's own notice only";
}

TEST(SetKm60MemDump, SendsEachLineByteByByteWithAddressAndSum)
{
    MeterFixture f;
    QByteArray image = patternImage();
    image.replace(16, 16, QByteArray(16, '\xFF'));
    image.replace(240, 16, QByteArray(16, '\0'));
    MeterTransfer outcome = MeterTransfer::NoReply;
    EXPECT_TRUE(SetKm60MemDump(f.link, toDump(dumpOf(image)), &outcome));
    EXPECT_EQ(outcome, MeterTransfer::Done);

    const QList<QByteArray> w = f.transferWrites();
    // Sixteen lines of 19 single writes each: "F", the line's start address, 16 data bytes and a
    // check.
    ASSERT_EQ(w.size(), 16 * 19);
    for (const QByteArray &one : w)
        ASSERT_EQ(one.size(), 1) << "every byte is a write of its own";
    const auto line = [&](int l) {
        QByteArray b;
        for (int i = 0; i < 19; ++i)
            b += w[l * 19 + i];
        return b;
    };
    EXPECT_EQ(line(15), "F" + bytes({0xF0}) + QByteArray(16, '\0') + bytes({0xF0}));
    EXPECT_EQ(line(1), "F" + bytes({0x10}) + QByteArray(16, '\xFF') + bytes({0x00}));
    for (int l = 0; l < 16; ++l)
        EXPECT_EQ(line(l).mid(2, 16), image.mid(l * 16, 16)) << "line " << l << ": data, not the dump's checks";

    // A wait window is shown for the transfer and taken down after it.
    EXPECT_EQ(f.tc.services().progress.events,
              (QStringList{"wait: Setting Meter Configuration", "unwait"}));
    EXPECT_FALSE(f.port.isOpen());
    const QByteArray log = f.tc.debugLog();
    EXPECT_TRUE(log.contains("Send Checksum = F0"));
    EXPECT_TRUE(log.contains("********Flashing succeeded"));
}

TEST(SetKm60MemDump, StopsAtTheFirstLineNotAnsweredWithY)
{
    struct Case {
        const char *what;
        std::function<QByteArray(int)> reply;
        size_t linesSent;
        MeterTransfer outcome;
    };
    const Case cases[] = {
        {"line 0 answered N", [](int) { return QByteArray("N"); }, 1, MeterTransfer::Refused},
        {"line 5 refused", [](int l) { return l == 5 ? QByteArray("?Y") : QByteArray("Y"); }, 6,
         MeterTransfer::Refused},
        {"line 3 not answered", [](int l) { return l == 3 ? QByteArray() : QByteArray("Y"); }, 4,
         MeterTransfer::NoReply},
    };
    for (const Case &c : cases) {
        MeterFixture f;
        f.meter.lineReply = c.reply;
        MeterTransfer outcome = MeterTransfer::Done;
        EXPECT_FALSE(SetKm60MemDump(f.link, toDump(dumpOf(patternImage())), &outcome)) << c.what;
        EXPECT_EQ(outcome, c.outcome) << c.what;
        EXPECT_EQ(f.meter.lines.size(), c.linesSent) << c.what;
        EXPECT_FALSE(f.port.isOpen()) << c.what;
        // After a failure no wait window is left showing and no notice is raised; the failure is
        // only logged.
        EXPECT_FALSE(f.tc.services().progress.pleaseWaitShown) << c.what;
        EXPECT_TRUE(f.notices().isEmpty()) << c.what;
        EXPECT_TRUE(f.tc.debugLog().contains("********Flashing failed!")) << c.what;
    }

    // Without a connection nothing is sent and no wait window shows.
    MeterFixture silent;
    // With no device behind the port nothing answers, so the link never connects and no "F" line
    // is written.
    silent.port.device = nullptr;
    MeterTransfer outcome = MeterTransfer::Done;
    EXPECT_FALSE(SetKm60MemDump(silent.link, toDump(dumpOf(patternImage())), &outcome));
    EXPECT_EQ(outcome, MeterTransfer::NoConnection);
    EXPECT_FALSE(silent.port.written().contains('F'));
    EXPECT_FALSE(silent.tc.services().progress.events.contains("wait: Setting Meter Configuration"));
}
