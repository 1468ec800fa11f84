/*
 * Exercises SetUpLogger, the model behind the logger setup dialog, against a simulated logger
 * whose stored settings are chosen per test. Form_load reads the logger into the model's fields,
 * the test edits those fields as the dialog would, and OK_Click checks them and writes them.
 * Afterwards the simulator's settings and the bytes it received are checked. Notices collected by
 * the link must stay empty, except where a refused entry or a missing device is under test.
 */
#include "DevsimLink.h"

#include "comms/SetUpLogger.h"

#include <gtest/gtest.h>

namespace {

devsim::Options logger(devsim::LoggerSettings settings)
{
    devsim::Options o;
    o.settings = settings;
    return o;
}

} // namespace

TEST(DevsimSetUpLogger, OpensWithWhatTheLoggerHolds)
{
    devsim::LoggerSettings s;
    s.span1 = 5; // the span reply "25"
    s.span2 = 12;
    s.upper = 150;
    s.lower = 50;
    s.fullScale = 200;
    s.trigger = 76;
    s.autoStart = true;
    DevsimLink d(logger(s));
    ASSERT_FALSE(d.path.isEmpty()) << d.sim.errorString().toStdString();
    SetUpLogger m(*d.link);
    ASSERT_TRUE(m.Form_load());
    EXPECT_TRUE(m.Anal15vFSD) << "channel 1 at Maximum 5v";
    EXPECT_FALSE(m.Anal25vFSD) << "channel 2 at Maximum 12v";
    // Thresholds are shown on a 12 V scale of the full-scale value 200: 50 / 200 × 12 = 3.00 and
    // 150 / 200 × 12 = 9.00.
    EXPECT_EQ(m.DigitalLowerThres, QStringLiteral("3.00"));
    EXPECT_EQ(m.DigitalUpperThres, QStringLiteral("9.00"));
    EXPECT_TRUE(m.AutoStartEnabled);
    // The trigger value 76 reads as 0.30. The write test below types 0.3 and expects 76 back.
    EXPECT_EQ(m.StartAccelTxtBox, QStringLiteral("0.30"));
    EXPECT_TRUE(m.AutoStartChkBox);
    EXPECT_FALSE(d.port.isOpen());
    const devsim::LoggerSettings after = d.sim.settings();
    EXPECT_EQ(after.span1, 5);
    EXPECT_EQ(after.span2, 12);
    EXPECT_EQ(after.trigger, 76);
    EXPECT_TRUE(after.autoStart) << "reading leaves the logger as it was";
    EXPECT_TRUE(d.notices().isEmpty());
}

// Lower 3, upper 9, trigger 0.3 with auto start ticked: the third "H" goes
// only to a logger whose auto start was off.
TEST(DevsimSetUpLogger, OkWritesSpansThresholdsAndAutoStart)
{
    for (const bool wasOn : {false, true}) {
        SCOPED_TRACE(wasOn ? "auto start was on" : "auto start was off");
        devsim::LoggerSettings s;
        s.autoStart = wasOn;
        s.upper = 10;
        s.lower = 5;
        DevsimLink d(logger(s));
        SetUpLogger m(*d.link);
        ASSERT_TRUE(m.Form_load());
        // Clearing what the simulator received drops the bytes Form_load sent, so the 'H' count
        // covers OK_Click alone.
        d.sim.clearReceived();
        m.Anal15vFSD = true;
        m.DigitalLowerThres = QStringLiteral("3");
        m.DigitalUpperThres = QStringLiteral("9");
        m.StartAccelTxtBox = QStringLiteral("0.3");
        m.AutoStartChkBox = true;
        EXPECT_TRUE(m.OK_Click());
        const devsim::LoggerSettings after = d.sim.settings();
        EXPECT_EQ(after.span1, 5);
        EXPECT_EQ(after.span2, 12);
        // 3 V and 9 V go back through the same scale, 3 / 12 × 200 = 50 and 9 / 12 × 200 = 150,
        // replacing the starting values 5 and 10.
        EXPECT_EQ(after.lower, 50);
        EXPECT_EQ(after.upper, 150);
        EXPECT_EQ(after.trigger, 76);
        EXPECT_TRUE(after.autoStart);
        EXPECT_EQ(d.sim.received().count('H'), wasOn ? 2 : 3);
        EXPECT_FALSE(d.port.isOpen());
        EXPECT_TRUE(d.notices().isEmpty());
    }
}

TEST(DevsimSetUpLogger, WithoutAutoStartTheTriggerIsNeitherCheckedNorSent)
{
    devsim::LoggerSettings s;
    s.autoStartSupported = false;
    DevsimLink d(logger(s));
    SetUpLogger m(*d.link);
    ASSERT_TRUE(m.Form_load());
    EXPECT_FALSE(m.AutoStartEnabled);
    EXPECT_EQ(m.StartAccelTxtBox, QStringLiteral("N/A"));
    d.sim.clearReceived();
    m.DigitalLowerThres = QStringLiteral("2");
    m.DigitalUpperThres = QStringLiteral("6");
    EXPECT_TRUE(m.OK_Click());
    EXPECT_EQ(d.sim.settings().lower, 33); // 2 / 12 x 200
    EXPECT_EQ(d.sim.settings().upper, 100);
    EXPECT_FALSE(d.sim.received().contains('h'));
    EXPECT_FALSE(d.sim.received().contains('H'));
    EXPECT_TRUE(d.notices().isEmpty());
}

TEST(DevsimSetUpLogger, ARefusedEntrySendsNothingAndNoConnectionShowsNoDialog)
{
    DevsimLink d(logger({}));
    SetUpLogger m(*d.link);
    ASSERT_TRUE(m.Form_load());
    d.sim.clearReceived();
    m.Anal15vFSD = true;
    // 12 equals the limit named in the expected notice, so OK_Click refuses the entry before
    // anything is sent.
    m.DigitalUpperThres = QStringLiteral("12");
    EXPECT_FALSE(m.OK_Click()) << "the dialog stays open";
    EXPECT_EQ(d.notices(), QStringList{"The digital upper threshold must be less than 12v"});
    EXPECT_FALSE(d.sim.waitForReceived(1, 300)) << "not a byte reached the logger";
    // span1 stays at its default of 12 even though the model was switched to 5 V, which shows the
    // refusal wrote nothing.
    EXPECT_EQ(d.sim.settings().span1, 12);
    EXPECT_FALSE(d.port.isOpen());

    devsim::Options silent;
    silent.silent = true;
    DevsimLink none(silent);
    SetUpLogger unseen(*none.link);
    EXPECT_FALSE(unseen.Form_load());
    EXPECT_EQ(none.notices(),
              QStringList{"The device has not responded, please make sure it is connected correctly and turned on"});
    EXPECT_FALSE(none.port.isOpen());
}
