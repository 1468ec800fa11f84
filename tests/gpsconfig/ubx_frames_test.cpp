// What each operation puts on the wire and shows in the status bar, against
// frames written out by hand: B5 62, class, id, length (little-endian),
// payload, CK_A, CK_B.
#include "GpsFixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

struct FrameCase {
    const char *name;
    std::function<void(Nav5CommsRoutines &)> run;
    const char *wire;
    const char *status;
};

const FrameCase kFrames[] = {
    {"CFG-RATE poll", [](Nav5CommsRoutines &c) { c.ReadNavRate(); }, //
     "B5 62 06 08 00 00 0E 30", "Reading Configuration"},
    {"CFG-RATE 200 ms", [](Nav5CommsRoutines &c) { c.SetNavRate(200); },
     "B5 62 06 08 06 00 C8 00 01 00 00 00 DD 68", "Writing Configuration"},
    {"CFG-PRT port 2 at 9600", [](Nav5CommsRoutines &c) { c.SetPortConfig(9600, 2, false); },
     "B5 62 06 00 14 00 02 00 00 00 C0 08 00 00 80 25 00 00 03 00 03 00 00 00 00 00 8F A9",
     "Setting Baud Rate=9600 Port=2"},
    {"CFG-PRT port 1 at 9600", [](Nav5CommsRoutines &c) { c.SetPortConfig(9600, 1, false); },
     "B5 62 06 00 14 00 01 00 00 00 C0 08 00 00 80 25 00 00 03 00 03 00 00 00 00 00 8E 95",
     "Setting Baud Rate=9600 Port=1"},
    {"CFG-MSG RMC 5 on port 2", [](Nav5CommsRoutines &c) { c.SetMessageRate(0xF0, 0x04, 5, 2); },
     "B5 62 06 01 06 00 F0 04 00 00 05 00 06 33", "Setting 240004 port 2"},
    {"CFG-MSG RMC off on port 1", [](Nav5CommsRoutines &c) { c.SetMessageRate(0xF0, 0x04, 0, 1); },
     "B5 62 06 01 06 00 F0 04 00 00 00 00 01 29", "Clearing 240004 port 1"},
    {"CFG-MSG poll of RMC", [](Nav5CommsRoutines &c) { c.GetMessageRate(0xF0, 0x04); },
     "B5 62 06 01 02 00 F0 04 FD 15", "Get Update Rate 240004"},
    {"CFG-TP 200 ms, 50 ms", [](Nav5CommsRoutines &c) { c.SetTimePulse(200, 50); },
     "B5 62 06 07 14 00 40 0D 03 00 50 C3 00 00 01 01 00 00 32 00 34 03 00 00 00 00 EF 71", "Set Time Pulse=200"},
    {"CFG-NAV", [](Nav5CommsRoutines &c) { c.SetNavParameters(); },
     "B5 62 06 03 1C 00 07 01 0A 1C 1C 05 00 3C 3C 14 E8 03 00 00 05 07 C8 00 C8 00 32 00 2C 01 0F 00 00 00 F5 5C",
     "Set Dynamic Navigation Parameters"},
    {"CFG-CFG", [](Nav5CommsRoutines &c) { c.SaveConfigToFlash(); },
     "B5 62 06 09 0C 00 00 00 00 00 FF FF 00 00 00 00 00 00 19 80", "Writing Setup To Flash"},
};

} // namespace

// Each case runs on its own fixture, so no written bytes and no status events from an earlier case
// reach the comparisons.
TEST(UbxFrames, EachOperationSendsItsFrameOneByteAWriteUnderItsStatus)
{
    for (const FrameCase &fc : kFrames) {
        SCOPED_TRACE(fc.name);
        GpsFixture f;
        f.openAt(115200);
        fc.run(f.comms);
        // The expected string goes through hex() and back through the same formatting and
        // upper-casing, so its spacing and letter case do not affect the comparison.
        EXPECT_EQ(f.link.written().toHex(' ').toUpper(), hex(fc.wire).toHex(' ').toUpper());
        // The frame must go out as one write per byte, so the 8-byte CFG-RATE poll needs 8 writes.
        EXPECT_EQ(f.link.writes.size(), size_t(hex(fc.wire).size())) << "one write per byte";
        ASSERT_FALSE(f.status.events.isEmpty());
        // The operation's own status must be the first event and a clear the last, whatever is
        // shown between them.
        EXPECT_EQ(f.status.events.first(), QStringLiteral("show: ") + fc.status);
        EXPECT_EQ(f.status.events.last(), QStringLiteral("clear"));
    }
}

TEST(UbxFrames, ChecksumCoversClassToPayloadAndStartsFromTheLastTwoBytes)
{
    // makeUbxFrame leaves the two sync bytes and the two checksum bytes at zero, as the next line
    // shows. The length field reads 06 00, the payload's size in little-endian order.
    QByteArray frame = makeUbxFrame(0x06, 0x08, hex("C8 00 01 00 00 00"));
    EXPECT_EQ(frame.toHex(' '), QByteArray("00 00 06 08 06 00 c8 00 01 00 00 00 00 00"));
    AddUbxChecksum(frame);
    EXPECT_EQ(frame.right(2), hex("DD 68"));
    // Bytes already in the checksum's place are where the sums start.
    QByteArray seeded = makeUbxFrame(0x06, 0x08);
    // Index 6 is the first checksum byte of this 8-byte frame with an empty payload.
    seeded[6] = char(1);
    AddUbxChecksum(seeded);
    // Traced: A starts at 1 and B at 0. Adding 06, 08, 00, 00 to A, and each new A to B, gives A =
    // 07, 0F, 0F, 0F and B = 07, 16, 25, 34, hence 0F 34.
    EXPECT_EQ(seeded.right(2), hex("0F 34"));
}
