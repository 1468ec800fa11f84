/*
 * Tests the V version reply and the meter's sleep state. The reply is four bytes: the generation,
 * a zero, then the serial number's high byte and low byte. The meter answers nothing until it has
 * seen the full wake-up bytes, and it falls asleep again after X. The simulator's received() log
 * keeps every byte it heard, whether answered or not.
 */
#include "Link.h"

#include <gtest/gtest.h>

using namespace devsim;

TEST(Handshake, VersionReplyCarriesGenerationAndSerialNumber)
{
    struct Case {
        int generation, serial;
        QByteArray reply;
    };
    // The serial bytes are worked out as 300 = 1 * 256 + 44 and 51200 = 200 * 256 + 0.
    for (const Case &c : {Case{2, 300, bytes({2, 0, 1, 44})}, Case{2, 51200, bytes({2, 0, 200, 0})},
                          Case{2, 0, bytes({2, 0, 0, 0})}, Case{3, 65535, bytes({3, 0, 255, 255})}}) {
        Options o;
        o.generation = c.generation;
        o.serialNumber = c.serial;
        Link l(o);
        ASSERT_TRUE(l.host.isOpen()) << l.sim.errorString().toStdString();
        l.host.send("V");
        EXPECT_EQ(l.host.read(4), c.reply) << c.serial;
        EXPECT_EQ(l.host.readFor(100), QByteArray()) << c.serial;
    }
}

TEST(Handshake, WrongLengthRepliesAndSilentDevice)
{
    for (const QByteArray &reply : {bytes({2, 0, 1}), bytes({'V', 2, 0, 1, 44})}) {
        Options o;
        // The override is sent exactly as it stands: three bytes, or five with a leading V.
        o.replyOverrides['V'] = reply;
        Link l(o);
        l.host.send("V");
        EXPECT_EQ(l.host.read(reply.size()), reply);
        EXPECT_EQ(l.host.readFor(100), QByteArray());
    }
    Options o;
    o.silent = true;
    Link l(o);
    l.host.send("VN");
    EXPECT_EQ(l.host.readFor(300), QByteArray());
    // Waits for both bytes to reach the device before received() is checked.
    EXPECT_TRUE(l.sim.waitForReceived(2, 1000));
    EXPECT_EQ(l.sim.received(), "VN"); // heard, not answered
}

TEST(Handshake, MeterAnswersOnlyAfterTheWakeUpBytesUntilExit)
{
    Link l(km60());
    l.host.send("V");
    EXPECT_EQ(l.host.readFor(200), QByteArray()); // asleep

    // Six 254s are not enough.
    l.host.send(bytes({254, 254, 254, 254, 254, 254, 253}));
    l.host.send("V");
    EXPECT_EQ(l.host.readFor(200), QByteArray());

    l.host.send(kWakeUp);
    l.host.send("e");
    // The awake meter echoes e back.
    EXPECT_EQ(l.host.read(1), "e");
    l.host.send("V");
    EXPECT_EQ(l.host.read(4), bytes({2, 0, 4, 210}));
    l.host.send("X");
    l.host.send("V");
    EXPECT_EQ(l.host.readFor(200), QByteArray()); // asleep again

    EXPECT_EQ(l.sim.received(), "V" + bytes({254, 254, 254, 254, 254, 254, 253}) + "V" + kWakeUp + "eVXV");
}

TEST(Handshake, MeterThatIgnoresMultiVehicleStillIdentifies)
{
    Options o = km60();
    // An empty override leaves e unanswered.
    o.replyOverrides['e'] = QByteArray();
    Link l(o);
    l.host.send(kWakeUp + "e");
    EXPECT_EQ(l.host.readFor(200), QByteArray());
    l.host.send("V");
    EXPECT_EQ(l.host.read(4), bytes({2, 0, 4, 210}));
}

TEST(Handshake, PortReopenedFindsTheDeviceStillThere)
{
    Link l(tk40());
    l.host.send("V");
    EXPECT_EQ(l.host.read(4).size(), 4);
    l.host.close();
    // Reopening the slave path reaches the same running device.
    l.host.open(l.sim.slavePath());
    l.host.send("V");
    EXPECT_EQ(l.host.read(4).size(), 4);
}
