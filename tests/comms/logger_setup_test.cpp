/*
 * Checks the logger setup calls over a connected TK40 whose answers come from a table of replies
 * per command. The calls cover the checksum mode, the analogue spans, the auto-start trigger and
 * mode, and the digital thresholds. Most settings are read or changed by toggling and watching the
 * logger's reply, so each test checks the exact bytes written as well as the result. The fixture
 * connects first and then clears the recorded writes.
 */
#include "LinkFixture.h"

#include "comms/LoggerSetup.h"

#include <gtest/gtest.h>

namespace {

const QString kCommsError = QStringLiteral("There has been a communications error with the logger");

// A connected TK40 whose further answers come from the table.
struct SetupFixture : LinkFixture {
    explicit SetupFixture(std::initializer_list<std::pair<const QByteArray, std::vector<QByteArray>>> replies)
        : LinkFixture(Family::TK40)
    {
        std::map<QByteArray, std::vector<QByteArray>> table(replies);
        // The 'V' entry lets ConnectToLogger succeed, and clearing the writes afterwards leaves
        // each test only its own bytes.
        table["V"] = {bytes({2, 0, 0, 1})};
        answer(std::move(table));
        EXPECT_EQ(link.ConnectToLogger(), LinkStatus::Connected);
        port.writes.clear();
    }
};

} // namespace

TEST(SetChecksumMode, TogglesUntilTheLoggerReportsTheMode)
{
    SetupFixture f({{"c", {"N\r", "Y\r"}}});
    // The first toggle answers N and the second Y, which matches the requested mode, so two 'c'
    // bytes are sent.
    EXPECT_EQ(SetChecksumMode(f.link, 'Y'), ToggleResult::Done);
    EXPECT_EQ(f.port.written(), QByteArray("cc"));
    EXPECT_TRUE(f.notices().isEmpty());
}

TEST(SetChecksumMode, GivesUpAfterFourTogglesWithTheCommunicationsError)
{
    SetupFixture f({{"c", {"N\r"}}});
    // With only "N\r" in the table, the mode never matches: four toggles, then GaveUp and the
    // communications notice.
    EXPECT_EQ(SetChecksumMode(f.link, 'Y'), ToggleResult::GaveUp);
    EXPECT_EQ(f.port.written(), QByteArray("cccc"));
    EXPECT_EQ(f.notices(), QStringList{kCommsError});
}

TEST(SetChecksumMode, NoReplyStopsAfterOneToggleAndMeterGetsNothing)
{
    SetupFixture silent({});
    // No answer ends the attempt after the first toggle.
    EXPECT_EQ(SetChecksumMode(silent.link, 'Y'), ToggleResult::NoReply);
    EXPECT_EQ(silent.port.written(), QByteArray("c"));

    LinkFixture meter(Family::KM60);
    // A KM60 connection returns Done without writing to the port.
    EXPECT_EQ(SetChecksumMode(meter.link, 'Y'), ToggleResult::Done);
    EXPECT_TRUE(meter.port.writes.empty());
}

TEST(AnalogueSpan, ReadTogglesChannelTwoTwiceAndReadsBothSpans)
{
    // "25": channel 2 at 12 V, channel 1 at 5 V.
    SetupFixture f({{"0", {"52", "25"}}});
    // Reading sends S0 twice and uses the second reply: its first character gives channel 2 and
    // its second channel 1, with '2' for 12 V and '5' for 5 V.
    EXPECT_EQ(GetAnalSpan(f.link, 1), 5);
    EXPECT_EQ(f.port.written(), QByteArray("S0S0"));
    EXPECT_EQ(GetAnalSpan(f.link, 2), 12);

    SetupFixture odd({{"0", {"xx"}}});
    // A reply that is not a span, or no reply at all, reads as 0.
    EXPECT_EQ(GetAnalSpan(odd.link, 1), 0);
    SetupFixture silent({});
    EXPECT_EQ(GetAnalSpan(silent.link, 1), 0);
}

TEST(AnalogueSpan, SetSendsTheToggleOnlyWhenTheSpanDiffers)
{
    SetupFixture same({{"0", {"22"}}});
    SetAnalSpan(same.link, 1, 12);
    EXPECT_EQ(same.port.written(), QByteArray("S0S0"));

    SetupFixture change({{"0", {"22"}}, {"2", {"25"}}});
    // The read finds channel 1 at 12 V, so S2 is sent, and its reply must then show channel 1 at 5
    // V; a reply still showing 12 V raises the communications notice.
    SetAnalSpan(change.link, 1, 5);
    EXPECT_EQ(change.port.written(), QByteArray("S0S0S2"));
    EXPECT_TRUE(change.notices().isEmpty());

    SetupFixture wrong({{"0", {"22"}}, {"2", {"22"}}});
    SetAnalSpan(wrong.link, 1, 5);
    EXPECT_EQ(wrong.notices(), QStringList{kCommsError});
}

TEST(AutoStart, TriggerIsReadAndWrittenBackAsOneByte)
{
    SetupFixture f({{"h", {bytes({76})}}});
    const std::optional<float> g = GetAutoStartTrigger(f.link);
    ASSERT_TRUE(g.has_value());
    // The logger's byte is scaled by 1/255, so 76 / 255 ≈ 0.298, and the same byte is written back
    // after 'h'.
    EXPECT_NEAR(*g, 0.298, 0.001);
    EXPECT_EQ(f.port.written(), bytes({'h', 76}));

    SetupFixture silent({});
    EXPECT_FALSE(GetAutoStartTrigger(silent.link).has_value());
}

TEST(AutoStart, TriggerWriteClampsAndRoundsDown)
{
    // The trigger times 255 is truncated and kept within 25 to 127: 0.3 gives 76.5 → 76, 0.05
    // gives 12.75 → 25 and 0.7 gives 178.5 → 127.
    const std::pair<float, int> cases[] = {{0.05f, 25}, {0.1f, 25}, {0.3f, 76}, {0.5f, 127}, {0.7f, 127}};
    for (const auto &[trigger, sent] : cases) {
        SetupFixture f({{"h", {bytes({99})}}});
        EXPECT_TRUE(SetAutoStartTrigger(f.link, trigger));
        EXPECT_EQ(f.port.written(), bytes({'h', sent})) << trigger;
    }
    SetupFixture silent({});
    EXPECT_FALSE(SetAutoStartTrigger(silent.link, 0.3f));
    EXPECT_EQ(silent.port.written(), QByteArray("h")) << "nothing written without the logger's byte";
}

TEST(AutoStart, SupportIsEchoedBack)
{
    SetupFixture f({{"h", {bytes({40})}}});
    EXPECT_TRUE(CheckForAutoStart(f.link));
    EXPECT_EQ(f.port.written(), bytes({'h', 40}));
    SetupFixture silent({});
    EXPECT_FALSE(CheckForAutoStart(silent.link));
}

TEST(AutoStart, ModeIsReadByTwoTogglesAndAMissingReplyIsNeverOn)
{
    SetupFixture on({{"H", {"N\r", "Y\r"}}}); // off after the first toggle: it was on
    // The first toggle reporting N means the mode was on, and the second toggle restores it.
    EXPECT_EQ(GetAutoStartMode(on.link), std::optional<bool>(true));
    EXPECT_EQ(on.port.written(), QByteArray("HH"));

    SetupFixture silent({});
    EXPECT_EQ(GetAutoStartMode(silent.link), std::nullopt);
    EXPECT_EQ(silent.port.written(), QByteArray("H")) << "no blind second toggle";
    EXPECT_FALSE(SetAutoStartMode(silent.link, true));
}

TEST(AutoStart, SetTogglesOnceWhenTheModeDiffers)
{
    SetupFixture f({{"H", {"Y\r", "N\r", "Y\r"}}}); // was off; toggled on
    // Two toggles read the mode as off (Y, then N), and a third, answered Y, sets it.
    EXPECT_TRUE(SetAutoStartMode(f.link, true));
    EXPECT_EQ(f.port.written(), QByteArray("HHH"));

    SetupFixture lost({});
    // This device answers only the first two 'H' writes, so the toggle that sets the mode goes
    // unanswered.
    lost.port.device = [n = 0](FakeTransport &t, const QByteArray &w) mutable {
        if (w == "H" && n < 2)
            t.deliver(n++ == 0 ? QByteArray("Y\r") : QByteArray("N\r"), 0.01);
    };
    EXPECT_FALSE(SetAutoStartMode(lost.link, true)) << "the toggle that sets the mode went unanswered";
}

TEST(DigitalThresholds, CountsScaleToVoltsAndBack)
{
    SetupFixture f({{"2", {bytes({150, 50, 200})}}});
    float lower = -1, upper = -1;
    int32_t full = 0;
    ASSERT_TRUE(GetDigitalThresholds(f.link, lower, upper, full));
    // The reply gives upper, lower and full-scale counts, and volts are counts × 12 / full: 150 ×
    // 12 / 200 = 9 and 50 × 12 / 200 = 3.
    EXPECT_FLOAT_EQ(lower, 3.0f);
    EXPECT_FLOAT_EQ(upper, 9.0f);
    EXPECT_EQ(full, 200);

    f.port.writes.clear();
    EXPECT_TRUE(SetDigitalThresholds(f.link, 3.0f, 9.0f));
    // Setting first reads afresh with "l2", then writes the lower count after "l0" and the upper
    // count after "l1".
    EXPECT_EQ(f.port.written(), bytes({'l', '2', 'l', '0', 50, 'l', '1', 150}));
}

TEST(DigitalThresholds, CountsRoundHalfToEvenAndClamp)
{
    struct Case {
        int full;
        float lower, upper;
        int lowerCount, upperCount;
    };
    // Counts are volts × full / 12, rounded half to even and clamped to 0 to 255: 15 × 200 / 12 =
    // 250.
    const Case cases[] = {
        {96, 0.0625f, 0.1875f, 0, 2}, // 0.5 -> 0, 1.5 -> 2
        {200, 0.0f, 15.0f, 0, 250},
        {255, -1.0f, 15.0f, 0, 255},  // 318.75 -> 255
    };
    for (const Case &c : cases) {
        SetupFixture f({{"2", {bytes({0, 0, c.full})}}});
        EXPECT_TRUE(SetDigitalThresholds(f.link, c.lower, c.upper));
        EXPECT_EQ(f.port.written(), bytes({'l', '2', 'l', '0', c.lowerCount, 'l', '1', c.upperCount})) << c.full;
    }
}

TEST(DigitalThresholds, NothingIsWrittenWithoutAFullScale)
{
    const QByteArray replies[] = {QByteArray(), bytes({150, 50}), bytes({150, 50, 0})};
    for (const QByteArray &reply : replies) {
        SetupFixture f({});
        if (!reply.isEmpty())
            f.answer({{"2", {reply}}});
        float lower = -1, upper = -1;
        int32_t full = 33;
        EXPECT_FALSE(GetDigitalThresholds(f.link, lower, upper, full)) << reply.size();
        EXPECT_EQ(lower, 0.0f);
        EXPECT_EQ(upper, 0.0f);
        // Without a full scale the read returns false and zeros both voltages; full changes only
        // when three bytes arrived, here to the 0 received.
        EXPECT_EQ(full, reply.size() == 3 ? 0 : 33);
        f.port.writes.clear();
        EXPECT_FALSE(SetDigitalThresholds(f.link, 3.0f, 9.0f));
        // The write stops after its read and sends no threshold.
        EXPECT_EQ(f.port.written(), QByteArray("l2")) << "only the fresh read";
    }
}
