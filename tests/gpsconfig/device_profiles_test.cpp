// The device profiles and the NMEA set-up against the simulated receiver on
// the fake clock: what the receiver holds afterwards, in its working
// configuration and in flash, and the one message each profile ends with.
#include "GpsFixture.h"
#include "gpsconfig/SetupOutputs.h"

#include <gtest/gtest.h>

#include <map>

using devsim::ReceiverFault;
using devsim::ubxMessage;

namespace {

using Rates = std::array<uint8_t, 4>;

const QByteArray kNavParameters =
    hex("07 01 0A 1C 1C 05 00 3C 3C 14 E8 03 00 00 05 07 C8 00 C8 00 32 00 2C 01 0F 00 00 00");

// The receiver's messages as a profile leaves them: every message of the
// reset list off on every port but the ones named.
QMap<uint16_t, Rates> ratesWith(const std::map<uint16_t, Rates> &on)
{
    QMap<uint16_t, Rates> rates;
    for (const UbxMessageId &m : Nav5CommsRoutines::ResetMessages())
        rates[ubxMessage(m.first, m.second)] = Rates{};
    for (const auto &[message, r] : on)
        rates[message] = r;
    return rates;
}

const uint16_t kGga = ubxMessage(0xF0, 0x00);
const uint16_t kRmc = ubxMessage(0xF0, 0x04);
const uint16_t kPosllh = ubxMessage(0x01, 0x02);
const uint16_t kTimeutc = ubxMessage(0x01, 0x21);
const uint16_t kVelned = ubxMessage(0x01, 0x12);

struct ProfileCase {
    Nav5Device device;
    const char *success;
    std::array<int, 4> portBaud;
    int hostBaud;
    int navPeriodMs;
    const char *timePulse; // CFG-TP payload: interval and length in microseconds, then the fixed fields
    std::map<uint16_t, Rates> on;
};

const std::vector<ProfileCase> &profileCases()
{
    static const std::vector<ProfileCase> cases{
        {Nav5Device::TK40, "Configured for use with TK40", {115200, 4800, 115200, 115200}, 4800, 1000,
         "40 42 0F 00 40 0D 03 00 01 01 00 00 32 00 34 03 00 00 00 00",
         {{kGga, {0, 1, 0, 0}}, {kRmc, {0, 1, 0, 0}}}},
        {Nav5Device::KM60, "Configured for use with KM60", {115200, 115200, 115200, 115200}, 115200, 150,
         "F0 49 02 00 F8 24 01 00 01 01 00 00 32 00 34 03 00 00 00 00",
         {{kPosllh, {0, 1, 0, 0}}, {kTimeutc, {0, 1, 0, 0}}, {kVelned, {0, 1, 0, 0}}}},
        {Nav5Device::TK7, "Configured for use with the TK7", {115200, 9600, 4800, 115200}, 9600, 200,
         "40 0D 03 00 50 C3 00 00 01 01 00 00 32 00 34 03 00 00 00 00",
         {{kPosllh, {0, 1, 0, 0}}, {kTimeutc, {0, 1, 0, 0}}, {kVelned, {0, 1, 0, 0}}, {kGga, {0, 0, 5, 0}},
          {kRmc, {0, 0, 5, 0}}}},
        {Nav5Device::KW60, "Configured for use with the KW60", {115200, 4800, 9600, 115200}, 4800, 200,
         "40 0D 03 00 50 C3 00 00 01 01 00 00 32 00 34 03 00 00 00 00",
         {{kPosllh, {0, 0, 1, 0}}, {kTimeutc, {0, 0, 1, 0}}, {kVelned, {0, 0, 1, 0}}, {kGga, {0, 5, 0, 0}},
          {kRmc, {0, 5, 0, 0}}}},
    };
    return cases;
}

// A receiver as it might have been left: its ports at 9600, talking NMEA.
devsim::ReceiverOptions leftReceiver()
{
    devsim::ReceiverOptions o;
    o.config.portBaud = {9600, 9600, 9600, 9600};
    o.config.navPeriodMs = 500;
    return o;
}

struct ProfileFixture : GpsFixture {
    SetupOutputs outputs{comms, prompts};
};

// The number (from 1) of the first command the receiver heard that matches,
// from `from` on; 0 when none did.
int commandNumber(const devsim::Receiver &receiver, uint8_t id, const QByteArray &payloadStart, int from = 1)
{
    const auto &heard = receiver.commands();
    for (size_t k = size_t(from - 1); k < heard.size(); ++k)
        if (heard[k].messageId == id && heard[k].payload.startsWith(payloadStart))
            return int(k) + 1;
    return 0;
}

} // namespace

TEST(DeviceProfiles, EachLeavesTheReceiverAsItsDeviceNeedsItAndStoresThatInFlash)
{
    for (const ProfileCase &c : profileCases()) {
        SCOPED_TRACE(c.success);
        ProfileFixture f;
        devsim::Receiver &receiver = f.attach(leftReceiver());
        f.outputs.Configure(c.device);
        EXPECT_EQ(f.prompts.texts(), QStringList{QString::fromLatin1(c.success)});

        const devsim::ReceiverConfig &held = receiver.config();
        EXPECT_EQ(held.portBaud, c.portBaud);
        EXPECT_EQ(held.navPeriodMs, c.navPeriodMs);
        EXPECT_EQ(held.navRate, 1);
        EXPECT_EQ(held.timePulse.toHex(' '), hex(c.timePulse).toHex(' '));
        EXPECT_EQ(held.navParameters.toHex(' '), kNavParameters.toHex(' '));
        EXPECT_EQ(held.messageRates, ratesWith(c.on));
        EXPECT_TRUE(receiver.flash() == held) << "the flash copy holds what the receiver runs with";
        EXPECT_EQ(f.link.lineRate(), c.hostBaud);
        EXPECT_EQ(f.link.cutOff, 0);
        // The last thing sent is the store, at the host's final rate.
        ASSERT_FALSE(receiver.commands().empty());
        EXPECT_EQ(receiver.commands().back().messageId, 0x09);
        EXPECT_EQ(receiver.commands().back().hostBaud, c.hostBaud);
        EXPECT_EQ(f.status.shown, QString());
    }
}

TEST(DeviceProfiles, AFailingStepGivesTheTextOfItsClassAndNothingReachesFlash)
{
    struct Case {
        Nav5Device device;
        uint8_t id;              // the command the receiver fails
        const char *payloadStart;
        ReceiverFault fault;
        const char *text;
    };
    const Case cases[] = {
        // The first poll of the connection goes unanswered, and so does
        // everything after it.
        {Nav5Device::TK7, 0x08, "", ReceiverFault::Silence,
         "Failed to connect to the NAV5 module, please check it is connected correctly"},
        {Nav5Device::KM60, 0x07, "", ReceiverFault::Silence,
         "Failed to set NAV5 parameter please check it is connected correctly"},
        {Nav5Device::TK40, 0x01, "F0 04 00 01", ReceiverFault::Nak,
         "Failed to set NAV5 parameter please check it is connected correctly"},
        // The port's change is taken, but the host never hears from it again.
        {Nav5Device::TK40, 0x00, "01 00 00 00 C0 08 00 00 C0 12", ReceiverFault::Silence,
         "Failed to set NAV5 baud rate correctly please check it is connected correctly"},
        {Nav5Device::KW60, 0x09, "", ReceiverFault::Nak,
         "Failed to write NAV5 to flash memory please check it is connected correctly"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // A clean run finds the command's number; the same run again fails it.
        int number = 0;
        {
            ProfileFixture clean;
            devsim::Receiver &receiver = clean.attach(leftReceiver());
            clean.outputs.Configure(c.device);
            number = commandNumber(receiver, c.id, hex(c.payloadStart));
            ASSERT_GT(number, 0);
        }
        ProfileFixture f;
        devsim::ReceiverOptions o = leftReceiver();
        o.faults.push_back({c.fault, number, devsim::kEveryCommand});
        devsim::Receiver &receiver = f.attach(o);
        f.outputs.Configure(c.device);
        EXPECT_EQ(f.prompts.texts(), QStringList{QString::fromLatin1(c.text)});
        EXPECT_FALSE(f.link.isOpen()) << "closed for the message";
        EXPECT_TRUE(receiver.flash() == leftReceiver().config) << "a profile stopped part-way stores nothing";
        if (c.id != 0x09) {
            EXPECT_EQ(commandNumber(receiver, 0x09, {}), 0) << "the profile stopped at the failing step";
        }
    }
}

TEST(DeviceProfiles, APortThatDoesNotOpenIsToldThenTheConnectionText)
{
    ProfileFixture f;
    f.link.openable.clear();
    f.outputs.ConfigureForKW60();
    EXPECT_EQ(f.prompts.texts(),
              (QStringList{QStringLiteral("Cannot open serial port"),
                           QStringLiteral("Failed to connect to the NAV5 module, please check it is connected correctly")}));
    EXPECT_TRUE(f.link.writes.empty());
}

TEST(ConfigureNmeaOutput, SetsTheNavigationForFiveHertzAndRmcOnTheTargetPort)
{
    ProfileFixture f;
    devsim::Receiver &receiver = f.attachAt(115200);
    f.openAt(115200);
    ASSERT_TRUE(f.comms.ClearAllMessages(1));
    EXPECT_TRUE(f.outputs.ConfigureNmeaOutput(1));
    EXPECT_TRUE(f.prompts.texts().isEmpty());
    EXPECT_EQ(receiver.config().navPeriodMs, 200);
    EXPECT_EQ(receiver.config().timePulse.left(8), hex("40 0D 03 00 A0 86 01 00"));
    EXPECT_EQ(receiver.config().navParameters, kNavParameters);
    EXPECT_EQ(receiver.config().messageRates, ratesWith({{kRmc, {0, 5, 0, 0}}}));
    EXPECT_TRUE(receiver.flash() == GpsFixture::receiverAt(115200).config) << "the NMEA set-up stores nothing";
    EXPECT_TRUE(f.link.isOpen());
}

TEST(ConfigureNmeaOutput, AFailingStepIsToldAsAParameterFailure)
{
    ProfileFixture f;
    devsim::ReceiverOptions o = GpsFixture::receiverAt(115200);
    o.faults.push_back({ReceiverFault::Nak, 3}); // navigation period, time pulse, then the parameters
    devsim::Receiver &receiver = f.attach(o);
    f.openAt(115200);
    EXPECT_FALSE(f.outputs.ConfigureNmeaOutput(1));
    EXPECT_EQ(f.prompts.texts(),
              QStringList{QStringLiteral("Failed to set NAV5 parameter please check it is connected correctly")});
    EXPECT_EQ(receiver.commands().size(), 3u);
    EXPECT_FALSE(f.link.isOpen()) << "closed for the message, which nothing reads the port behind";
}
