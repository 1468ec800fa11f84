// The acknowledgement and poll waits against bytes arriving at set times on
// the fake clock: what they find in the receiver's stream and when they end.
#include "GpsFixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// One delivery: `bytes` appear in the receiver's stream at `at` seconds on the fake clock.
struct Arrival {
    double at;
    QByteArray bytes;
};

const QByteArray kGga = "$GPGGA,120000.00,5130.1234,N,00007.5678,W,1,08,0.9,45.3,M,47.0,M,,*4B\r\n";
const QByteArray kRmc = "$GPRMC,120000.00,A,5130.1234,N,00007.5678,W,0.02,0.00,010126,,,A*7C\r\n";
// The acknowledgement the waits below look for; its payload names class 06 and id 08, the ones
// passed to WaitForAck and ReadUbxResponse.
const QByteArray kAckRate = hex("B5 62 05 01 02 00 06 08 16 3F");

struct AckCase {
    const char *name;
    std::vector<Arrival> arrivals;
    bool acknowledged;
    double endsAt; // seconds after the start of the wait
};

// The answer to a poll of CFG-RATE (06 08) with the period `ms`.
QByteArray rateAnswer(int ms)
{
    QByteArray p;
    // The period is written little-endian: 200 gives C8 00 and 1000 gives E8 03.
    p.append(char(ms & 0xFF));
    p.append(char(ms >> 8));
    p.append(hex("01 00 00 00"));
    QByteArray f = makeUbxFrame(0x06, 0x08, p);
    AddUbxChecksum(f);
    // The sync bytes are set only after the checksum, because the checksum covers class to payload
    // and not them.
    f[0] = char(0xB5);
    f[1] = char(0x62);
    return f;
}

// Every arrival is handed to the link before the wait begins, so each arrival's time, not the
// order of the calls, decides when the wait sees its bytes.
void deliver(GpsFixture &f, const std::vector<Arrival> &arrivals)
{
    for (const Arrival &a : arrivals)
        f.link.deliver(a.bytes, a.at);
}

} // namespace

TEST(WaitForAck, FindsItsAcknowledgementAnywhereAndEndsAtItsFirstChecksumByte)
{
    // Each case that is not acknowledged ends at 5 s, the wait's full length. A frame arriving at
    // 5.5 s is past that limit.
    const std::vector<AckCase> cases = {
        {"among NMEA sentences", {{0.1, kGga}, {0.3, kRmc + kAckRate + kGga}}, true, 0.3},
        {"in pieces", {{0.2, kAckRate.left(3)}, {0.4, kAckRate.mid(3, 4)}, {0.7, kAckRate.mid(7)}}, true, 0.7},
        {"first checksum byte ends it", {{0.2, kAckRate.left(9)}, {3.0, kAckRate.right(1)}}, true, 0.2},
        {"cut after its eighth byte: true, at 5 s", {{0.2, kAckRate.left(8)}}, true, 5.0},
        {"for another id: false at 5 s", {{0.2, hex("B5 62 05 01 02 00 06 01 0F 38")}}, false, 5.0},
        {"a NAK: false at 5 s", {{0.2, hex("B5 62 05 00 02 00 06 08 15 3A")}}, false, 5.0},
        {"too late", {{5.5, kAckRate}}, false, 5.0},
        {"nothing", {}, false, 5.0},
    };
    for (const AckCase &c : cases) {
        SCOPED_TRACE(c.name);
        GpsFixture f;
        f.openAt(9600);
        deliver(f, c.arrivals);
        // Times are measured from here, so `endsAt` counts only the wait itself and not the time
        // taken to open the port.
        const double start = f.clock.time;
        EXPECT_EQ(f.comms.ubx().WaitForAck(0x06, 0x08), c.acknowledged);
        // The 0.021 s tolerance is one 20 ms step, the longest gap between yields that the repaint
        // test allows, plus a little.
        EXPECT_NEAR(f.clock.time - start, c.endsAt, 0.021);
    }
}

TEST(ReadUbxResponse, GivesThePayloadOfTheFirstWholeSoundFrame)
{
    // 0x110 is 272 bytes, so the length field reads 10 01 and needs its second byte.
    QByteArray bigPayload(0x110, '\0');
    // Multiplying by 7 and wrapping into a char makes the bytes differ, so a shifted or dropped
    // byte would change the comparison.
    for (int i = 0; i < bigPayload.size(); ++i)
        bigPayload[i] = char(i * 7);
    QByteArray big = makeUbxFrame(0x06, 0x08, bigPayload);
    AddUbxChecksum(big);
    big[0] = char(0xB5);
    big[1] = char(0x62);
    QByteArray damaged = rateAnswer(250);
    // Flipping the low bit of CK_B keeps the frame's length and layout, so only its checksum is
    // wrong.
    damaged[damaged.size() - 1] = char(damaged[damaged.size() - 1] ^ 0x01);

    struct Case {
        const char *name;
        std::vector<Arrival> arrivals;
        QByteArray payload;
        double endsAt;
    };
    // In the false-header case the length FF FF claims 65535 bytes. The reader must not wait for
    // them and must still find the real answer at 0.5 s. A damaged frame is passed over, and the
    // 1000 ms answer is taken at 0.9 s.
    const std::vector<Case> cases = {
        {"length 06 00: six bytes, as soon as they are in", {{0.4, kGga + rateAnswer(200)}}, hex("C8 00 01 00 00 00"),
         0.4},
        {"length 10 01: 272 bytes", {{0.2, big.left(100)}, {0.6, big.mid(100)}}, bigPayload, 0.6},
        {"payload never complete: empty at 5 s", {{0.2, rateAnswer(200).left(10)}}, {}, 5.0},
        {"two frames: the first", {{0.2, rateAnswer(200) + rateAnswer(1000)}}, hex("C8 00 01 00 00 00"), 0.2},
        {"wrong checksum passed over", {{0.2, damaged}, {0.9, rateAnswer(1000)}}, hex("E8 03 01 00 00 00"), 0.9},
        {"wrong checksum alone: empty at 5 s", {{0.2, damaged + kRmc}}, {}, 5.0},
        {"a false header's length does not hide the answer",
         {{0.2, hex("B5 62 06 08 FF FF 00") + kGga}, {0.5, rateAnswer(200)}}, hex("C8 00 01 00 00 00"), 0.5},
        {"another message's frame is not the answer", {{0.2, kAckRate + kRmc}}, {}, 5.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GpsFixture f;
        f.openAt(9600);
        deliver(f, c.arrivals);
        const double start = f.clock.time;
        // The cases that fail expect an empty payload, which gives an empty hex string.
        EXPECT_EQ(f.comms.ubx().ReadUbxResponse(0x06, 0x08).toHex(' '), c.payload.toHex(' '));
        EXPECT_NEAR(f.clock.time - start, c.endsAt, 0.021);
    }
}

TEST(ReadUbxResponse, WaitsLetTheWindowsRepaint)
{
    GpsFixture f;
    f.openAt(9600);
    // With no data the call waits the full 5 s, and 5 / 0.02 gives the 250 yields required.
    f.comms.ubx().ReadUbxResponse(0x06, 0x08);
    // 5 s of silence, handed to the event pump at least every 20 ms.
    EXPECT_GE(f.events.yields, 250);
}
