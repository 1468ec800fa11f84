/*
 * Checks the TK7 packet writers byte by byte against expected hex, the tick count periodTicks
 * gives for a frequency, and how many byte values isPacketId accepts. Each packet case runs its
 * writer on a buffer that already holds one byte, so the comparison also shows that writers append
 * rather than overwrite.
 */
#include "Tk7Encoder.h"

#include <gtest/gtest.h>
#include <functional>

using namespace synth;

namespace {
// Expected packets are written as hex text, and fromHex turns them into the bytes to compare.
QByteArray hex(const char *h) { return QByteArray::fromHex(h); }
} // namespace

TEST(Tk7Packet, BigEndianPayloadsWithSumCheckByte)
{
    struct Case {
        const char *what;
        std::function<void(QByteArray &)> build;
        const char *expected;
    };
    const Case cases[] = {
        {"time stamp 66051", [](QByteArray &o) { tk7::timeStamp(o, 66051); }, "090102030f"},
        {"lateral +1.25 g, longitudinal -0.5 g", [](QByteArray &o) { tk7::accelerations(o, 1.25, -0.5); },
         "088140008049"},
        {"engine 100 Hz: 60000 ticks", [](QByteArray &o) { tk7::frequency(o, 18, 100); }, "1200ea605c"},
        {"input 1 at rest", [](QByteArray &o) { tk7::frequency(o, 14, 0); }, "0e0000000e"},
        {"five serial bytes", [](QByteArray &o) { tk7::serialData(o, "ABCDE"); }, "13054142434445" "67"},
        {"position -1.0 E, 50.0 N, accuracy 2.5",
         [](QByteArray &o) { tk7::position(o, -1.0, 50.0, 2.5); }, "0aff6769801dcd6500000000faa2"},
        {"speed 12.34 m/s, accuracy 0.45", [](QByteArray &o) { tk7::gpsSpeed(o, 12.34, 0.45); },
         "0b000004d20000002d0e"},
        {"analogue 2 at 4.5 V", [](QByteArray &o) { tk7::analogue(o, 25, 4.5); }, "191194be"},
        {"speed input 100 km/h", [](QByteArray &o) { tk7::wheelSpeed(o, 100); }, "1e011b417b"},
        {"identity 4242, version 2-7", [](QByteArray &o) { tk7::identity(o, 4242, 2, 7); }, "06109202" "07b1"},
        {"time of week 345600000 ms", [](QByteArray &o) { tk7::timeOfWeek(o, 345600000); }, "071499700024"},
        {"beacon on", [](QByteArray &o) { tk7::beacon(o, true); }, "0c010d"},
        {"time pulse off", [](QByteArray &o) { tk7::timePulse(o, false); }, "0d000d"},
    };
    for (const Case &c : cases) {
        QByteArray out("\xAA", 1); // packets append to what is there
        c.build(out);
        // Both sides go back to hex so that a mismatch prints readably, and mid(1) drops the
        // leading 0xAA before comparing.
        EXPECT_EQ(out.mid(1).toHex(), hex(c.expected).toHex()) << c.what;
    }
}

TEST(Tk7Packet, PeriodsOutOfRangeReadAsNoFrequency)
{
    // 100 Hz giving 60000 ticks puts the tick clock at 6,000,000 per second, and 0.36 Hz gives
    // 6,000,000 / 0.36 = 16,666,666.7, rounded to 16666667.
    EXPECT_EQ(tk7::periodTicks(100), 60000u);
    EXPECT_EQ(tk7::periodTicks(0), 0u);
    // 6,000,000 / 0.3 = 20,000,000, above 16,777,215, so the period reads as 0, the same as zero
    // Hz.
    EXPECT_EQ(tk7::periodTicks(0.3), 0u); // longer than 24 bits of ticks
    EXPECT_EQ(tk7::periodTicks(0.36), 16666667u);
}

TEST(Tk7Packet, KnownIds)
{
    int known = 0;
    // Every byte value is tried once, so known counts the distinct ids.
    for (int b = 0; b < 256; ++b)
        known += tk7::isPacketId(uint8_t(b));
    EXPECT_EQ(known, 23);
    // Accepted 6, 27 and 30 border rejected 5, 28, 29 and 31, so moving any of these edges fails
    // one of the two checks.
    EXPECT_TRUE(tk7::isPacketId(6) && tk7::isPacketId(19) && tk7::isPacketId(27) && tk7::isPacketId(30));
    EXPECT_FALSE(tk7::isPacketId(5) || tk7::isPacketId(28) || tk7::isPacketId(29) || tk7::isPacketId(31));
}
