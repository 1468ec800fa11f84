// The configuration operations against the simulated receiver on the fake
// clock: the rate forcing, the polls and the host following a port it moved.
#include "GpsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

using devsim::ReceiverFault;
using devsim::ubxMessage;

namespace {

// The CFG-RATE poll as the host sends it.
const QByteArray kRatePoll = hex("B5 62 06 08 00 00 0E 30");

// The same rate on all four ports.
std::array<int, 4> allAt(int baud)
{
    return {baud, baud, baud, baud};
}

int countOf(const QByteArray &haystack, const QByteArray &needle)
{
    // The search resumes one byte past each match, so overlapping matches are counted: "AA" occurs
    // twice in "AAA".
    int n = 0;
    for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1))
        ++n;
    return n;
}

// Each change of the host's rate that is followed at once by an opening of
// the port, from event `from` of the line's history on: the rate and the
// seconds between the two.
std::vector<std::pair<QString, double>> reopenings(const FakeLink &link, size_t from)
{
    std::vector<std::pair<QString, double>> out;
    // Starting at max(from, 1) keeps i - 1 in range; the check i - 1 >= from keeps the rate event
    // inside the window as well.
    for (size_t i = std::max<size_t>(from, 1); i < link.history.size(); ++i) {
        const FakeLink::Event &rate = link.history[i - 1], &open = link.history[i];
        // "rate " and "open " are both five characters long, so mid(5) gives the rate in both;
        // "rate 9600" at 1.0 s followed by "open 9600" at 1.2 s gives ("9600", 0.2).
        if (i - 1 >= from && rate.what.startsWith(QLatin1String("rate ")) &&
            open.what == QStringLiteral("open ") + rate.what.mid(5))
            out.emplace_back(rate.what.mid(5), open.at - rate.at);
    }
    // Only adjacent pairs count: a rate change followed by anything but an open at the same rate
    // is skipped.
    return out;
}

} // namespace

TEST(ConnectAtBaud, ReachesAReceiverLeftAtAnyOfTheTenRatesAndNeverOneBelow)
{
    // 110, 300 and 600 lie below the forcing's lowest rate of 1200; the ten rates from 1200 to
    // 115200 are reachable.
    for (int left : {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600, 115200}) {
        SCOPED_TRACE(left);
        GpsFixture f;
        devsim::Receiver &receiver = f.attachAt(left, true); // talking NMEA all the while
        const bool reached = f.comms.ConnectAtBaud(115200);
        EXPECT_EQ(reached, left >= 1200);
        if (left < 1200) {
            EXPECT_EQ(receiver.config().portBaud, allAt(left));
            // Five unanswered polls at the target, and the receiver's ports are left as they were.
            EXPECT_EQ(countOf(f.link.written(115200), kRatePoll), 5) << "five polls, then it gives up";
            continue;
        }
        // The pass at 115200 reaches port 1 whatever moved it there, so all
        // four ports end at the target.
        EXPECT_EQ(receiver.config().portBaud, allAt(115200));
        // The host ends open at the target rate.
        EXPECT_EQ(f.link.lineRate(), 115200);
        EXPECT_TRUE(f.link.isOpen());
        EXPECT_EQ(f.link.cutOff, 0) << "every close and change of rate waited for the bytes written";
        EXPECT_TRUE(f.prompts.shown.isEmpty());
    }
}

TEST(ConnectAtBaud, ForcesEveryRateInTurnThenPollsAtTheTarget)
{
    GpsFixture f;
    // The receiver is left at 4800 while the host is open at 9600, so the first poll could never
    // be answered without forcing.
    f.attachAt(4800);
    f.openAt(9600); // left open by an earlier action
    f.link.events.clear();
    // Marks where this call's history starts, so the openAt above is not counted among the
    // reopenings.
    const size_t from = f.link.history.size();
    ASSERT_TRUE(f.comms.ConnectAtBaud(9600));
    // Four CFG-PRT frames at each rate, 1200 to 115200, after a pause of
    // 0.2 s in each; the port closed first.
    QStringList expected{QStringLiteral("close"), QStringLiteral("open 9600")};
    // HostRates().mid(3) skips the first three entries and yields the ten forcing rates, 1200 to
    // 115200.
    for (const QString &rate : Nav5CommsRoutines::HostRates().mid(3))
        expected << QStringLiteral("close") << QStringLiteral("rate ") + rate << QStringLiteral("open ") + rate;
    expected << QStringLiteral("close") << QStringLiteral("rate 9600") << QStringLiteral("open 9600");
    EXPECT_EQ(f.link.events, expected);
    for (const QString &rate : Nav5CommsRoutines::HostRates().mid(3)) {
        const QByteArray sent = f.link.written(rate.toInt());
        // A CFG-PRT frame is 6 header bytes, a 20-byte payload and 2 checksum bytes, 28 in all, so
        // four frames need at least 112.
        EXPECT_GE(sent.size(), 4 * 28) << rate.toStdString();
    }
    const QByteArray port3At9600 =
        hex("B5 62 06 00 14 00 03 00 00 00 C0 08 00 00 80 25 00 00 03 00 03 00 00 00 00 00");
    // The frame is sent once at 1200, as one of the four frames of that pass.
    EXPECT_EQ(countOf(f.link.written(1200), port3At9600), 1);
    // Port 1, the host's own, ends at the target of 9600.
    EXPECT_EQ(f.receiver->config().portBaud[1], 9600);
    EXPECT_EQ(f.link.cutOff, 0);
    // The receiver needs the pause after each change of rate before the
    // port opens; the last opening, at the target, polls at once.
    const auto pauses = reopenings(f.link, from);
    // Ten forcing passes plus the final reopening at the target; only the ten forcing pauses must
    // reach 0.2 s.
    ASSERT_EQ(pauses.size(), 11u);
    for (size_t k = 0; k < 10; ++k)
        EXPECT_GE(pauses[k].second, 0.2 - 1e-9) << pauses[k].first.toStdString();
}

TEST(ConnectAtBaud, FifthAnsweredPollSucceedsAndNoFifthAnswerFails)
{
    for (int unanswered : {4, 5}) {
        SCOPED_TRACE(unanswered);
        GpsFixture f;
        devsim::ReceiverOptions o = GpsFixture::receiverAt(115200);
        // Commands 1 to 4 are the CFG-PRT frames of the pass at 115200; the
        // polls follow.
        o.faults.push_back({ReceiverFault::Silence, 5, unanswered});
        f.attach(o);
        EXPECT_EQ(f.comms.ConnectAtBaud(115200), unanswered < 5);
        // Five polls are sent in both cases.
        EXPECT_EQ(countOf(f.link.written(115200), kRatePoll), 5);
    }
}

TEST(ConnectAtBaud, PortThatDoesNotOpenIsToldOnce)
{
    GpsFixture f;
    // Nothing opens, so a single prompt is shown and nothing is written.
    f.link.openable.clear();
    EXPECT_FALSE(f.comms.ConnectAtBaud(115200));
    EXPECT_EQ(f.prompts.texts(), QStringList{QStringLiteral("Cannot open serial port")});
    EXPECT_TRUE(f.link.writes.empty());
}

TEST(SetPortConfig, FollowOnTheHostsOwnPortFailsTheFirstPollAndTakesTheSecond)
{
    GpsFixture f;
    devsim::Receiver &receiver = f.attachAt(115200, true);
    f.openAt(115200);
    const size_t from = f.link.history.size();
    // Port 1 is the host's own, so after the change the first poll, still at 115200, goes
    // unanswered; the host moves to 9600 and the second poll is answered.
    EXPECT_TRUE(f.comms.SetPortConfig(9600, 1, true));
    EXPECT_EQ(receiver.config().portBaud[1], 9600);
    EXPECT_EQ(f.link.lineRate(), 9600);
    EXPECT_EQ(countOf(f.link.written(115200), kRatePoll), 1) << "the first poll, at the old rate, went unanswered";
    EXPECT_EQ(countOf(f.link.written(9600), kRatePoll), 1);
    EXPECT_GT(receiver.stats().noiseBytes, 0);
    EXPECT_EQ(f.link.cutOff, 0);
    // 0.1 s between the new rate and the opening, 0.5 s from the opening
    // to the poll at the new rate.
    const auto reopened = reopenings(f.link, from);
    ASSERT_EQ(reopened.size(), 1u);
    EXPECT_GE(reopened[0].second, 0.1 - 1e-9);
    // The first write at 9600 is the poll, timed from the last opening at that rate.
    const auto pollStart = std::find_if(f.link.writes.begin(), f.link.writes.end(),
                                        [](const FakeLink::Write &w) { return w.baud == 9600; });
    ASSERT_NE(pollStart, f.link.writes.end());
    const auto opened = std::find_if(f.link.history.rbegin(), f.link.history.rend(),
                                     [](const FakeLink::Event &e) { return e.what == QStringLiteral("open 9600"); });
    ASSERT_NE(opened, f.link.history.rend());
    EXPECT_GE(pollStart->at - opened->at, 0.5 - 1e-9);
}

TEST(SetPortConfig, FollowOnAnotherPortIsAnsweredAtOnceAndTheHostStays)
{
    GpsFixture f;
    devsim::Receiver &receiver = f.attachAt(115200, true);
    f.openAt(115200);
    // Port 2 is not the host's, so the host stays at 115200 and one poll is answered.
    EXPECT_TRUE(f.comms.SetPortConfig(9600, 2, true));
    EXPECT_EQ(receiver.config().portBaud, (std::array<int, 4>{115200, 115200, 9600, 115200}));
    EXPECT_EQ(f.link.lineRate(), 115200);
    EXPECT_EQ(countOf(f.link.written(), kRatePoll), 1);
}

TEST(SetPortConfig, FollowGivesUpAfterElevenPolls)
{
    GpsFixture f;
    f.attachAt(115200);
    f.openAt(115200);
    // Dropping the receiver and unhooking the link leaves nothing to answer any poll.
    f.receiver.reset();
    f.link.device = nullptr; // the receiver is gone
    EXPECT_FALSE(f.comms.SetPortConfig(9600, 1, true));
    // Eleven polls, all unanswered, then the call gives up.
    EXPECT_EQ(countOf(f.link.written(), kRatePoll), 11);
    EXPECT_EQ(f.link.lineRate(), 9600) << "the host stays at the rate last set";
}

TEST(ClearAllMessages, SwitchesTheThirtyEightOffInOrderAndStopsAtTheFirstRefusal)
{
    // 0 runs with no fault; 10 NAKs the tenth command, so exactly ten are sent and the rest are
    // skipped.
    for (int nakAt : {0, 10}) {
        SCOPED_TRACE(nakAt);
        GpsFixture f;
        devsim::ReceiverOptions o = GpsFixture::receiverAt(115200);
        if (nakAt)
            o.faults.push_back({ReceiverFault::Nak, nakAt});
        devsim::Receiver &receiver = f.attach(o);
        f.openAt(115200);
        // True only when all 38 messages are taken.
        EXPECT_EQ(f.comms.ClearAllMessages(2), nakAt == 0);
        const auto &taken = receiver.commands();
        const size_t sent = nakAt ? size_t(nakAt) : 38;
        ASSERT_EQ(taken.size(), sent);
        for (size_t k = 0; k < sent; ++k) {
            // Commands follow the order of the reset list, each a CFG-MSG with the message's class
            // and id and four zero rates.
            const UbxMessageId m = Nav5CommsRoutines::ResetMessages()[k];
            EXPECT_EQ(taken[k].messageId, 0x01);
            QByteArray off(6, '\0');
            off[0] = char(m.first);
            off[1] = char(m.second);
            EXPECT_EQ(taken[k].payload.toHex(' '), off.toHex(' ')) << k;
        }
        if (!nakAt) {
            for (const UbxMessageId &m : Nav5CommsRoutines::ResetMessages())
                for (int port = 0; port < 4; ++port)
                    EXPECT_EQ(receiver.config().rate(ubxMessage(m.first, m.second), port), 0);
        }
        EXPECT_EQ(f.status.shown, QString());
    }
}

TEST(GetMessageRate, ReadsPortOnesRateAsTheWindowsChoice)
{
    struct Case {
        int rate;
        int choice;
        bool switchedOff;
    };
    // Port 1's rate maps to the choice 0 for 0, 1 for 5 and 2 for 1; any other rate, 3 here, reads
    // as 0 and is switched off.
    for (const Case c : {Case{0, 0, false}, Case{5, 1, false}, Case{1, 2, false}, Case{3, 0, true}}) {
        SCOPED_TRACE(c.rate);
        GpsFixture f;
        devsim::ReceiverOptions o = GpsFixture::receiverAt(115200);
        // Port 2 holds rate 2, which the reading ignores; only the second slot, port 1, is read.
        o.config.messageRates[ubxMessage(0xF0, 0x05)] = {0, uint8_t(c.rate), 2, 0};
        devsim::Receiver &receiver = f.attach(o);
        f.openAt(115200);
        EXPECT_EQ(f.comms.GetMessageRate(0xF0, 0x05), c.choice);
        const auto &taken = receiver.commands();
        ASSERT_EQ(taken.size(), c.switchedOff ? 2u : 1u);
        EXPECT_EQ(taken[0].payload, hex("F0 05"));
        if (c.switchedOff) {
            // The switch-off zeroes every port, port 2's 2 included.
            EXPECT_EQ(taken[1].payload, hex("F0 05 00 00 00 00"));
            EXPECT_EQ(receiver.config().messageRates.value(ubxMessage(0xF0, 0x05)), (std::array<uint8_t, 4>{}));
        }
    }
}

TEST(GetMessageRate, UnansweredOrDamagedAnswerIsMinusOne)
{
    // No answer, a bad checksum and a cut answer each give -1, with no switch-off sent after the
    // poll.
    for (ReceiverFault fault : {ReceiverFault::Silence, ReceiverFault::BadChecksum, ReceiverFault::CutAnswer}) {
        GpsFixture f;
        devsim::ReceiverOptions o = GpsFixture::receiverAt(115200, true);
        o.faults.push_back({fault, 1});
        f.attach(o);
        f.openAt(115200);
        EXPECT_EQ(f.comms.GetMessageRate(0xF0, 0x04), -1);
        EXPECT_EQ(f.receiver->commands().size(), 1u) << "a damaged answer switches nothing off";
    }
}

TEST(ResetToKnownState, LeavesEveryPortAt115200WithNothingSent)
{
    GpsFixture f;
    devsim::ReceiverOptions o;
    // All four ports at 9600 and the host never opened, so the reset must connect first.
    o.config.portBaud = allAt(9600);
    o.config.navPeriodMs = 250;
    o.config.messageRates[ubxMessage(0x01, 0x02)] = {1, 1, 1, 1};
    devsim::Receiver &receiver = f.attach(o);
    // Afterwards all ports are at 115200, the period is 1000 ms and every message rate is zero.
    ASSERT_TRUE(f.comms.ResetToKnownState());
    EXPECT_EQ(receiver.config().portBaud, allAt(115200));
    EXPECT_EQ(receiver.config().navPeriodMs, 1000);
    for (auto it = receiver.config().messageRates.cbegin(); it != receiver.config().messageRates.cend(); ++it)
        EXPECT_EQ(it.value(), (std::array<uint8_t, 4>{})) << std::hex << it.key();
    int cfgMsg = 0;
    for (const devsim::UbxCommand &c : receiver.commands())
        cfgMsg += c.messageId == 0x01 && c.payload.size() == 6;
    // 152 six-byte CFG-MSG sets, four times the 38 messages of the reset list.
    EXPECT_EQ(cfgMsg, 4 * 38);
}

TEST(ResetToKnownState, StopsAtTheFirstStepThatFails)
{
    GpsFixture f;
    devsim::ReceiverOptions o = GpsFixture::receiverAt(115200);
    o.config.navPeriodMs = 250;
    // Commands 1 to 4: the last forcing pass; 5: the poll; 6: the navigation rate.
    o.faults.push_back({ReceiverFault::Nak, 6});
    devsim::Receiver &receiver = f.attach(o);
    EXPECT_FALSE(f.comms.ResetToKnownState());
    // Six commands heard: nothing follows the refused navigation rate.
    EXPECT_EQ(receiver.commands().size(), 6u);
    EXPECT_EQ(receiver.config().navPeriodMs, 250) << "as it was: the receiver refused the change";
}
