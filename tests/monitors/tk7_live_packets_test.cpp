/*
 * Checks the TK7 live-packet decoder against hand-written byte sequences, and the conversion of
 * GPS degrees to metres from an origin. Each table case decodes a whole buffer from offset 0 and
 * compares the packet's length, id and three values with the expected ones.
 */
#include "comms/FakeTransport.h"
#include "monitors/Tk7LivePackets.h"

#include <gtest/gtest.h>

using namespace monitors;

namespace {

Tk7LivePacket decodeAll(const QByteArray &b)
{
    // The whole buffer is the decoding bound, so a packet that runs past its end is refused.
    return DecodePacket(reinterpret_cast<const uint8_t *>(b.constData()), b.size(), 0);
}

} // namespace

// Packets written out by hand, check bytes included, against what the
// monitor reads of them.
TEST(Tk7LiveDecodePacket, ReadsEachIdAndRefusesWhatIsNotAWholeGoodPacket)
{
    struct Case {
        const char *what;
        QByteArray bytes;
        int length, id;
        double v0, v1, v2;
    };
    // Each check byte is the low byte of the sum of the id and payload bytes, e.g. 0x14 + 0x30 +
    // 0x3A = 0x7E. A refused packet is expected as length 1 and id -1.
    const Case cases[] = {
        {"power supply 12346 mV", bytes({0x14, 0x30, 0x3A, 0x7E}), 4, 20, 12.346, 0, 0},
        {"analogue 1 at 1000 mV", bytes({0x1B, 0x03, 0xE8, 0x06}), 4, 27, 1.0, 0, 0},
        {"frequency 2, 26666 ticks", bytes({0x0E, 0x00, 0x68, 0x2A, 0xA0}), 5, 14, 1 / (26666 * 1.6666667e-7), 0, 0},
        {"position -1.5, 52.25, accuracy 2500",
         bytes({0x0A, 0xFF, 0x1B, 0x1E, 0x40, 0x1F, 0x24, 0xB7, 0xA0, 0x00, 0x00, 0x09, 0xC4, 0xE9}), 14, 10, -1.5,
         52.25, 2.5},
        {"accelerations -1 and +0.5 g", bytes({0x08, 0x01, 0x00, 0x80, 0x80, 0x09}), 6, 8, -1.0, 0.5, 0},
        {"speed 12.34 m/s, accuracy 0.5", bytes({0x0B, 0, 0, 0x04, 0xD2, 0, 0, 0, 0x32, 0x13}), 10, 11, 12.34, 0.5, 0},
        {"beacon on", bytes({0x0C, 0x01, 0x0D}), 3, 12, 1, 0, 0},
        {"time pulse with 2 is off", bytes({0x0D, 0x02, 0x0F}), 3, 13, 0, 0, 0},
        {"two serial bytes", bytes({0x13, 0x02, 0x41, 0x42, 0x98}), 5, 19, 0, 0, 0},
        {"wrong check byte", bytes({0x14, 0x30, 0x3A, 0x7F}), 1, -1, 0, 0, 0},
        {"id 6 is not known here", bytes({0x06, 0x00, 0x2A, 0x01, 0x02, 0x33}), 1, -1, 0, 0, 0},
        {"id 7 is not known here", bytes({0x07, 0x00, 0x00, 0x10, 0x00, 0x17}), 1, -1, 0, 0, 0},
        {"packet cut by the read", bytes({0x14, 0x30, 0x3A}), 1, -1, 0, 0, 0},
        {"19 claiming 255 bytes", bytes({0x13, 0xFF, 0x00, 0x00}), 1, -1, 0, 0, 0},
        {"19 without its count byte", bytes({0x13}), 1, -1, 0, 0, 0},
    };
    // Values a packet does not carry are expected as zero, so all three are checked in every case.
    for (const Case &c : cases) {
        const Tk7LivePacket p = decodeAll(c.bytes);
        EXPECT_EQ(p.length, c.length) << c.what;
        EXPECT_EQ(p.id, c.id) << c.what;
        EXPECT_NEAR(p.values[0], c.v0, 1e-6) << c.what;
        EXPECT_NEAR(p.values[1], c.v1, 1e-6) << c.what;
        EXPECT_NEAR(p.values[2], c.v2, 1e-6) << c.what;
    }
    // The frequency case as a number: 26666 ticks of 1.6666667e-7 s is about 4.4443 ms, which
    // gives about 225.0056 Hz.
    EXPECT_NEAR(decodeAll(cases[2].bytes).values[0], 225.0056, 1e-3);
}

TEST(Tk7LiveDecodePacket, MapPositionFromTheOrigin)
{
    // 0.001 degree north is 111.34 m on the program's sphere; east shrinks
    // with the cosine of the point's latitude.
    const MapPoint north = GpsCoord_FractDegree(52.001, -1.5, 52.0, -1.5);
    EXPECT_NEAR(north.x, 0, 1e-9);
    // 0.001 degree is about 1.745e-5 rad, and times the radius of 6379137 m that gives about
    // 111.34 m.
    EXPECT_NEAR(north.y, 0.001 * 3.141592654 / 180 * 6379137, 1e-6);
    const MapPoint east = GpsCoord_FractDegree(60.0, 0.002, 60.0, 0.0);
    // The cosine of 60 degrees is 0.5, so 0.002 degree east there spans about 111.34 m.
    EXPECT_NEAR(east.x, 0.002 * 3.141592654 / 180 * 6379137 * 0.5, 1e-3);
    EXPECT_NEAR(east.y, 0, 1e-9);
}
