// What the GPS tool's main window runs, without the window: the port list,
// the profile buttons and the NMEA buttons, over a fake line on the fake
// clock with the simulated receiver behind it.
#include "GpsFixture.h"
#include "gpsconfig/GpsTool.h"

#include <gtest/gtest.h>

using devsim::ReceiverFault;
using devsim::ubxMessage;

namespace {

// The tool over the fixture's line, its ports given.
struct ToolFixture : GpsFixture {
    // The default table holds one entry, the fake line's own port, so "Serial Port 1" is the line
    // the simulated receiver sits behind; the last service is passed as nullptr.
    explicit ToolFixture(PortTable ports = PortTable({PortEntry{0, QString::fromLatin1(FakeLink::kPort), {}}}))
        : tool(link, Services{&prompts, &progress, &clock, &system, &events, nullptr}, std::move(ports))
    {
    }
    // Declared after the GpsFixture base, so the link and services it is built from already exist
    // when its constructor runs.
    GpsTool tool;
};

} // namespace

// Only ports numbered 1 to 8 are tried, so /dev/ttyS9 stays off the list though it opens; a port
// left open by the tool is closed before the probing starts.
TEST(GpsToolPorts, ListsPortsOneToEightThatOpenAfterClosingItsOwn)
{
    std::vector<PortEntry> listed;
    for (int n = 1; n <= 10; ++n)
        listed.push_back(PortEntry{0, QStringLiteral("/dev/ttyS%1").arg(n), {}});
    ToolFixture f{PortTable(listed)};
    f.link.openable = {QStringLiteral("/dev/ttyS2"), QStringLiteral("/dev/ttyS5"), QStringLiteral("/dev/ttyS9")};
    // Held open so that the first event after the clear shows the tool closing its own port before
    // it tries any other.
    f.link.open(QStringLiteral("/dev/ttyS5")); // held open by the last action
    f.link.events.clear();

    // Names come from the position in the table, counted from 1: /dev/ttyS2 is the second entry,
    // so "Serial Port 2".
    EXPECT_EQ(f.tool.ListSerialPorts(), (QStringList{QStringLiteral("Serial Port 2"), QStringLiteral("Serial Port 5")}));
    ASSERT_FALSE(f.link.events.isEmpty());
    EXPECT_EQ(f.link.events.first(), QStringLiteral("close"));
    EXPECT_FALSE(f.link.isOpen());
    EXPECT_TRUE(f.link.writes.empty()) << "ports are tried, never written to";
    EXPECT_TRUE(f.prompts.shown.isEmpty());

    // With nothing openable the list is empty and a single prompt says so.
    f.link.openable.clear();
    EXPECT_TRUE(f.tool.ListSerialPorts().isEmpty());
    EXPECT_EQ(f.prompts.texts(), QStringList{QStringLiteral("Cannot open any serial ports!")});
}

// A path given with "--port" comes after the ports the system lists; it is
// listed, untried, however many of those there are, and a profile runs on it.
TEST(GpsToolPorts, APathGivenOnTheCommandLineIsListedBeyondPortEight)
{
    std::vector<PortEntry> listed;
    for (int n = 1; n <= 10; ++n)
        listed.push_back(PortEntry{0, QStringLiteral("/dev/ttyS%1").arg(n), {}});
    PortTable ports(listed);
    // Appended after the ten listed ports, so it is number 11, past the eight that are probed.
    ports.addTyped(QString::fromLatin1(FakeLink::kPort)); // number 11
    ToolFixture f{ports};
    f.attach(GpsFixture::receiverAt(9600, true));
    f.link.openable = {QStringLiteral("/dev/ttyS4"), QString::fromLatin1(FakeLink::kPort)};
    EXPECT_EQ(f.tool.ListSerialPorts(), (QStringList{QStringLiteral("Serial Port 4"), QStringLiteral("Serial Port 11")}));
    // Eight opens, one for each of ports 1 to 8 (only /dev/ttyS4 succeeding); the typed path is
    // listed without being opened.
    EXPECT_EQ(f.link.events.filter(QStringLiteral("open")).size(), 8) << "ports 1 to 8 tried, the path not";
    // Button index 1 runs the KM60 profile, as the prompt shows; its 150 ms period is what reaches
    // flash.
    f.tool.SetAllOutputs_Click(1, QStringLiteral("Serial Port 11"));
    EXPECT_EQ(f.prompts.texts(), QStringList{QStringLiteral("Configured for use with KM60")});
    EXPECT_EQ(f.receiver->flash().navPeriodMs, 150);
}

TEST(GpsToolButtons, AProfileRunsOnTheChosenPortAndClosesItAfterwards)
{
    ToolFixture f{PortTable({PortEntry{0, QStringLiteral("/dev/ttyA"), {}},
                             PortEntry{0, QString::fromLatin1(FakeLink::kPort), {}}})};
    f.attach(GpsFixture::receiverAt(9600, true));
    f.tool.SetAllOutputs_Click(1, QStringLiteral("Serial Port 2"));
    // The port number is taken from the chosen text, "Serial Port 2" giving 2.
    EXPECT_EQ(f.tool.comms().SelectedPort, 2);
    EXPECT_EQ(f.prompts.texts(), QStringList{QStringLiteral("Configured for use with KM60")});
    EXPECT_FALSE(f.link.isOpen());
    EXPECT_TRUE(f.receiver->flash().navPeriodMs == 150);
}

TEST(GpsToolButtons, NmeaButtonSetsUpPortOneAndLeavesThePortOpenForTheWindow)
{
    // Indices 0, 1 and 3 all run the NMEA set-up and hand back port 1 for the window; index 4
    // behaves differently and is tested below.
    for (int32_t index : {0, 1, 3}) {
        SCOPED_TRACE(index);
        ToolFixture f;
        devsim::Receiver &receiver = f.attach(GpsFixture::receiverAt(9600, true));
        EXPECT_EQ(f.tool.SetNmeaOuputBtn_Click(index, QStringLiteral("Serial Port 1")), std::optional<int32_t>(1));
        EXPECT_TRUE(f.prompts.shown.isEmpty());
        // The connection leaves all four ports at 115200, whatever rate the receiver started at.
        EXPECT_EQ(receiver.config().portBaud, (std::array<int, 4>{115200, 115200, 115200, 115200}));
        EXPECT_EQ(receiver.config().navPeriodMs, 200);
        for (const UbxMessageId &m : Nav5CommsRoutines::ResetMessages()) {
            // Every message of the reset list is off on every port except RMC, which runs at 5 on
            // port 1, the second slot of the array.
            const std::array<uint8_t, 4> rmcOnly =
                m == UbxMessageId{0xF0, 0x04} ? std::array<uint8_t, 4>{0, 5, 0, 0} : std::array<uint8_t, 4>{};
            EXPECT_EQ(receiver.config().messageRates.value(ubxMessage(m.first, m.second)), rmcOnly);
        }
        // Left open at 115200 so the NMEA window can read the sentences.
        EXPECT_TRUE(f.link.isOpen());
        EXPECT_EQ(f.link.lineRate(), 115200);
    }
}

TEST(GpsToolButtons, KW60ExternalPortConnectsAndGoesNoFurther)
{
    ToolFixture f;
    devsim::Receiver &receiver = f.attach(GpsFixture::receiverAt(4800, true));
    const devsim::ReceiverConfig before = receiver.config();
    // The connection still runs, moving every port to 115200, but no reset or output set-up
    // follows and nothing is returned.
    EXPECT_EQ(f.tool.SetNmeaOuputBtn_Click(4, QStringLiteral("Serial Port 1")), std::nullopt);
    EXPECT_TRUE(f.prompts.shown.isEmpty());
    ASSERT_FALSE(receiver.commands().empty());
    EXPECT_EQ(receiver.commands().back().messageId, 0x08) << "the connection's poll was the last command";
    EXPECT_EQ(receiver.config().portBaud, (std::array<int, 4>{115200, 115200, 115200, 115200}));
    EXPECT_EQ(receiver.config().messageRates, before.messageRates);
    EXPECT_FALSE(f.link.isOpen()) << "no NMEA window reads the port";
}

TEST(GpsToolButtons, NmeaButtonStopsSilentlyAndClosesThePortWhenTheConnectionOrTheResetFails)
{
    {
        ToolFixture f;
        devsim::ReceiverOptions o = GpsFixture::receiverAt(115200, true);
        // A silent receiver answers nothing, so the connection fails and the button stops without
        // a prompt.
        o.silent = true;
        f.attach(o);
        EXPECT_EQ(f.tool.SetNmeaOuputBtn_Click(0, QStringLiteral("Serial Port 1")), std::nullopt);
        EXPECT_TRUE(f.prompts.shown.isEmpty());
        EXPECT_FALSE(f.link.isOpen()) << "no NMEA window reads the port after a failure";
    }
    {
        ToolFixture f;
        devsim::ReceiverOptions o = GpsFixture::receiverAt(115200, true);
        // Commands 1 to 4 are the forcing frames at 115200 and 5 is the poll, so the NAK lands on
        // the reset's third command; exactly 8 commands heard shows nothing was sent after it.
        o.faults.push_back({ReceiverFault::Nak, 8}); // four forcing frames, the poll, then the reset's third
        devsim::Receiver &receiver = f.attach(o);
        EXPECT_EQ(f.tool.SetNmeaOuputBtn_Click(1, QStringLiteral("Serial Port 1")), std::nullopt);
        EXPECT_TRUE(f.prompts.shown.isEmpty());
        EXPECT_EQ(receiver.commands().size(), 8u);
        EXPECT_FALSE(f.link.isOpen());
    }
    {
        ToolFixture f;
        // Only the open failure is told here, with no connection text after it.
        f.link.openable.clear();
        EXPECT_EQ(f.tool.SetNmeaOuputBtn_Click(0, QStringLiteral("Serial Port 1")), std::nullopt);
        EXPECT_EQ(f.prompts.texts(), QStringList{QStringLiteral("Cannot open serial port")});
    }
}
