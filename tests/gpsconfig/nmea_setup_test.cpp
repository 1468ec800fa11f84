// The NMEA window's logic against the simulated receiver on the fake clock:
// the rates read on load, the sentences switched, the port's rate changed
// with the host following, the store to flash, the controls around every
// command, and the live view.
#include "GpsFixture.h"
#include "gpsconfig/NmeaSetup.h"

#include <gtest/gtest.h>

using devsim::ReceiverFault;
using devsim::ubxMessage;

namespace {

// The window's controls as the logic leaves them.
struct RecordingView : NmeaSetupView {
    // Records the order of the logic's calls to the controls, for checking that every command is
    // wrapped in a disable and an enable.
    QStringList calls; // "disable", "enable", "show k choice"
    // Mirrors the last enable or disable; starts false.
    bool enabled = false;
    // One slot per sentence, indexed by k, so k must lie in 0 to 8; -9 marks a slot the logic
    // never showed.
    std::array<int32_t, 9> shown{-9, -9, -9, -9, -9, -9, -9, -9, -9};
    void DisableControls() override
    {
        calls << QStringLiteral("disable");
        enabled = false;
    }
    void EnableControls() override
    {
        calls << QStringLiteral("enable");
        enabled = true;
    }
    void ShowUpdateRate(int32_t k, int32_t choice) override
    {
        calls << QStringLiteral("show %1 %2").arg(k).arg(choice);
        shown[size_t(k)] = choice;
    }
};

// The window open on a receiver at 115200 baud, as the NMEA set-up leaves it.
struct NmeaFixture : GpsFixture {
    // Attaches the receiver and opens the line at 115200 before the setup is built, so its first
    // command reaches the receiver at once.
    explicit NmeaFixture(devsim::ReceiverOptions o = GpsFixture::receiverAt(115200, true))
    {
        attach(std::move(o));
        openAt(115200);
    }
    // Declared before setup, so the view exists when setup is constructed with a reference to it.
    RecordingView view;
    NmeaSetup setup{comms, prompts, view};
};

// Compared whole against the prompt, misspellings included, so these must match the window logic's
// text exactly.
const QString kRateFailed = QStringLiteral(
    "The update rate has not been set to the target value, it please restart the NAV5 module and this program");
const QString kBaudChanged = QStringLiteral("The serial port baud rate has been sucessfully changed");
const QString kBaudFailed = QStringLiteral("Changing the baud rate failed, please try again");

} // namespace

TEST(NmeaSetupLoad, ReadsTheNineSentencesWithTheControlsOffAndShowsUnreadableOnesDisabled)
{
    devsim::ReceiverOptions o = GpsFixture::receiverAt(115200, true);
    // As the receiver is left: GGA to VTG with every solution on port 1;
    // GLL once a second, GSA at a rate the window has no entry for.
    o.config.messageRates[ubxMessage(0xF0, 0x01)] = {0, 5, 0, 0};
    // Rate 3 has no choice, so GSA is read as 0 and switched off on every port.
    o.config.messageRates[ubxMessage(0xF0, 0x02)] = {0, 3, 3, 0};
    // Counting commands: GGA's poll 1, GLL's 2, GSA's 3, GSA's switch-off 4, so the fifth is GSV's
    // poll.
    o.faults.push_back({ReceiverFault::Silence, 5}); // GSV's poll (after GSA's poll and its switch-off)
    NmeaFixture f(o);
    f.setup.Form_Load();

    // Rate 1 shows as 2, rate 5 as 1, and rate 0, an odd rate or an unanswered poll as 0: GGA 2,
    // GLL 1, GSA 0, GSV 0, RMC 2, VTG 2.
    EXPECT_EQ(f.view.shown, (std::array<int32_t, 9>{2, 1, 0, 0, 2, 2, 0, 0, 0}));
    EXPECT_EQ(f.view.calls.first(), QStringLiteral("disable"));
    EXPECT_EQ(f.view.calls.last(), QStringLiteral("enable"));
    QByteArray polled;
    // Two-byte CFG-MSG payloads are polls; the six-byte ones are sets and are left out.
    for (const devsim::UbxCommand &c : f.receiver->commands())
        if (c.messageId == 0x01 && c.payload.size() == 2)
            polled += c.payload;
    // All nine polls, each once and in order: GSV's silence neither stops the loop nor repeats the
    // poll.
    EXPECT_EQ(polled, hex("F0 00 F0 01 F0 02 F0 03 F0 04 F0 05 F0 06 F0 07 F0 08"));
    EXPECT_EQ(f.receiver->config().messageRates.value(ubxMessage(0xF0, 0x02)), (std::array<uint8_t, 4>{}));
    EXPECT_TRUE(f.prompts.shown.isEmpty());
}

TEST(NmeaSetupRates, EachChoiceSendsItsRateOnTheTargetPort)
{
    struct Case {
        int32_t choice;
        const char *payload;
    };
    // The payload is class, id, then four port rates with port 1 second; for k 3 and choice 2, "F0
    // 03 00 01 00 00" sets rate 1 on port 1.
    for (const Case c : {Case{2, "F0 03 00 01 00 00"}, Case{1, "F0 03 00 05 00 00"}, Case{0, "F0 03 00 00 00 00"}}) {
        SCOPED_TRACE(c.choice);
        NmeaFixture f;
        f.setup.UpdateRate_Click(3, c.choice);
        // One set only: no poll or store goes with a rate choice.
        ASSERT_EQ(f.receiver->commands().size(), 1u);
        EXPECT_EQ(f.receiver->commands()[0].payload, hex(c.payload));
        EXPECT_EQ(f.view.calls, (QStringList{QStringLiteral("disable"), QStringLiteral("enable")}));
        EXPECT_TRUE(f.prompts.shown.isEmpty());
    }
}

TEST(NmeaSetupBaud, ATypedRateIsTakenAndTheHostFollowsThePort)
{
    NmeaFixture f;
    // "9600 baud" is read as 9600; port 1 is the host's own, so the line moves with it.
    f.setup.OutputBaud_Click(QStringLiteral("9600 baud"));
    EXPECT_EQ(f.receiver->config().portBaud[1], 9600);
    EXPECT_EQ(f.link.lineRate(), 9600);
    EXPECT_EQ(f.prompts.texts(), QStringList{kBaudChanged});
    EXPECT_EQ(f.view.calls, (QStringList{QStringLiteral("disable"), QStringLiteral("enable")}));
}

TEST(NmeaSetupBaud, RatesTheForcingCannotReachAgainAreRefusedAndNothingIsSent)
{
    // Parsing takes the leading whole number, so "4800.4" gives 4800.
    EXPECT_EQ(NmeaSetup::OutputBaudRate(QStringLiteral("115200")), 115200);
    EXPECT_EQ(NmeaSetup::OutputBaudRate(QStringLiteral("1200")), 1200);
    EXPECT_EQ(NmeaSetup::OutputBaudRate(QStringLiteral("4800.4")), 4800);
    // Each is refused: not a number, zero, below 1200 (110, 600), not a rate the forcing steps
    // through (5000), above 115200, or negative.
    for (const char *text : {"abc", "", "0", "110", "600", "5000", "230400", "-9600"}) {
        SCOPED_TRACE(text);
        NmeaFixture f;
        f.setup.OutputBaud_Click(QString::fromLatin1(text));
        EXPECT_TRUE(f.link.writes.empty());
        EXPECT_EQ(f.prompts.texts(), QStringList{kBaudFailed});
        // A refused rate is told before the controls are touched, so neither disable nor enable is
        // called.
        EXPECT_TRUE(f.view.calls.isEmpty());
        EXPECT_EQ(f.receiver->config().portBaud[1], 115200);
    }
}

TEST(NmeaSetupFailures, EveryFailureIsToldAndTheControlsComeBack)
{
    struct Case {
        const char *what;
        std::function<void(NmeaSetup &)> act;
        QString text;
    };
    const Case cases[] = {
        {"rate", [](NmeaSetup &s) { s.UpdateRate_Click(4, 1); }, kRateFailed},
        {"baud", [](NmeaSetup &s) { s.OutputBaud_Click(QStringLiteral("19200")); }, kBaudFailed},
        {"save", [](NmeaSetup &s) { s.ReflashBtn_Click(); }, QStringLiteral("operation failed, please fry again")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        devsim::ReceiverOptions o = GpsFixture::receiverAt(115200, true);
        // Every command from the first on is NAKed, so whatever the action sends first fails.
        o.faults.push_back({ReceiverFault::Nak, 1, devsim::kEveryCommand});
        NmeaFixture f(o);
        c.act(f.setup);
        EXPECT_EQ(f.prompts.texts(), QStringList{c.text});
        // After any failure the controls end enabled and the setup is no longer busy.
        EXPECT_EQ(f.view.calls.last(), QStringLiteral("enable"));
        EXPECT_TRUE(f.view.enabled);
        EXPECT_FALSE(f.setup.busy());
    }
}

TEST(NmeaSetupSave, StoresTheWorkingConfigurationInFlash)
{
    NmeaFixture f;
    // Choice 2 for sentence 8 sets rate 1 on port 1, which the store then copies to flash.
    f.setup.UpdateRate_Click(8, 2);
    f.setup.ReflashBtn_Click();
    EXPECT_EQ(f.prompts.texts(), QStringList{QStringLiteral("The current configuration has been stored to flash memory")});
    EXPECT_EQ(f.receiver->flash().rate(ubxMessage(0xF0, 0x08), 1), 1);
}

TEST(LiveView, KeepsTheNewestLinesFromTheThirteenthLastCarriageReturn)
{
    // Twenty lines of the form "$GPGGA,n\r\n", each ending in one carriage return.
    QString twenty;
    for (int n = 1; n <= 20; ++n)
        twenty += QStringLiteral("$GPGGA,%1\r\n").arg(n);
    QString newest;
    for (int n = 9; n <= 20; ++n)
        newest += QStringLiteral("$GPGGA,%1\r\n").arg(n);
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral("$GPRMC,no line end yet"), QStringLiteral("$GPRMC,no line end yet")},
        {twenty, QStringLiteral("\r\n") + newest},
        // A line still arriving counts from the second-last character.
        {twenty + QStringLiteral("$GPR"), QStringLiteral("\r\n") + newest + QStringLiteral("$GPR")},
        // Thirteen carriage returns, the first at the start: all of it.
        {QStringLiteral("\r\n").repeated(13), QStringLiteral("\r\n").repeated(13)},
    };
    // Text with no carriage return, and text whose cut would fall at its start, comes back
    // unchanged.
    for (const Case &c : cases)
        EXPECT_EQ(TrimLiveView(c.in), c.out) << c.in.toStdString();
}

TEST(LiveView, AppendsWhatThePortHoldsAndShowsNothingWhenItIsClosed)
{
    // The live text holds only what is delivered here.
    NmeaFixture f(GpsFixture::receiverAt(115200));
    f.link.deliver("$GPGGA,1\r\n");
    // Each tick appends what the port holds to what earlier ticks gathered.
    f.setup.Timer1_Timer();
    f.link.deliver("$GPGGA,2\r\n");
    f.setup.Timer1_Timer();
    EXPECT_EQ(f.setup.liveText(), QStringLiteral("$GPGGA,1\r\n$GPGGA,2\r\n"));
    f.link.close();
    // Once the port is closed a tick leaves the live text empty, clearing what was shown before.
    f.setup.Timer1_Timer();
    EXPECT_EQ(f.setup.liveText(), QString());
}
