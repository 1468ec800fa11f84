#include "comms/FakeTransport.h"
#include "monitors/Km60Monitor.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace monitors;

namespace {

struct FakeView : Km60DisplayView {
    std::vector<Km60Readouts> shown;
    QStringList buttons;
    std::vector<bool> timer;
    int closed = 0;
    void showReadouts(const Km60Readouts &r) override { shown.push_back(r); }
    void setButtonCaption(const QString &c) override { buttons << c; }
    void setTimerRunning(bool on) override { timer.push_back(on); }
    void closeMonitor() override { ++closed; }
};

const QByteArray kWake = bytes({254, 254, 254, 254, 254, 254, 254, 253});

// The window's logic on a fake port with a meter behind it that answers
// "V" with `version` (nothing when empty).
struct Monitor {
    ScriptedServices s;
    FakeTransport port{s.clock};
    FakeView view;
    Km60Monitor m{port, s.services(), QLocale::c()};
    QByteArray version = bytes({2, 0, 1, 44});

    Monitor()
    {
        s.clock.stepPerRead = 0.01;
        m.setView(&view);
        port.device = [this](FakeTransport &p, const QByteArray &b) {
            if (b == "V" && !version.isEmpty())
                p.deliver(version, 0.01);
        };
    }
    // Connected and streaming, with the frames' bytes waiting.
    void stream(const QByteArray &bytes)
    {
        ASSERT_EQ(m.Form_Load(QStringLiteral("/dev/ttyFAKE0")), 1);
        m.StartStream();
        port.deliver(bytes);
        m.adapter().pump();
    }
};

QByteArray frames(const std::vector<QByteArray> &list, int times = 1)
{
    QByteArray all;
    for (int i = 0; i < times; ++i)
        for (const QByteArray &f : list)
            all += f;
    return all;
}

} // namespace

TEST(Km60Link, XThenTheWakeBytesThenVAndTheReplyDecides)
{
    struct Case {
        const char *what;
        QString path;
        QByteArray reply;
        int result;
        QString message;
    };
    const Case cases[] = {
        {"connected", QStringLiteral("/dev/ttyFAKE0"), bytes({2, 0, 1, 44}), 1, QString()},
        {"silent", QStringLiteral("/dev/ttyFAKE0"), QByteArray(), 0,
         QStringLiteral("The device has not responded, please make sure it is connected correctly and turned on")},
        {"five bytes", QStringLiteral("/dev/ttyFAKE0"), bytes({2, 0, 1, 44, 13}), 0,
         QStringLiteral("The device has responded incorrectly, please turn it off and on to reset it")},
        {"three bytes", QStringLiteral("/dev/ttyFAKE0"), bytes({2, 0, 1}), 0,
         QStringLiteral("The device has responded incorrectly, please turn it off and on to reset it")},
        {"generation 3", QStringLiteral("/dev/ttyFAKE0"), bytes({3, 0, 1, 44}), -1,
         QStringLiteral("The device may contain the incorrect version of firmware for this application")},
        {"port busy", QStringLiteral("/dev/ttyBUSY"), QByteArray(), 0,
         QStringLiteral("The serial port is not available, or is locked by another application")},
    };
    for (const Case &c : cases) {
        Monitor t;
        t.version = c.reply;
        EXPECT_EQ(t.m.Form_Load(c.path), c.result) << c.what;
        EXPECT_EQ(t.s.prompts.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.what;
        if (c.path.endsWith(QLatin1String("BUSY")))
            continue;
        // Every byte its own write; "X" before the wake-up bytes, never "e".
        std::vector<QByteArray> expected{"X"};
        for (char b : kWake)
            expected.push_back(QByteArray(1, b));
        expected.push_back("V");
        if (c.result < 1)
            expected.push_back("X"); // released again as the port closes
        EXPECT_EQ(t.port.writes, expected) << c.what;
        EXPECT_EQ(t.port.isOpen(), c.result == 1) << c.what;
    }
}

namespace {

// Which of the frames a block is; -1 for none.
int frameIndex(const std::vector<QByteArray> &list, const QByteArray &block)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == block)
            return int(i);
    return -1;
}

// The blocks the receive events hand over for a stream.
std::vector<QByteArray> blocksOf(const QByteArray &stream)
{
    Monitor t;
    std::vector<QByteArray> blocks;
    t.m.adapter().OnComm = [&](CommEvent e, const QByteArray &b) {
        blocks.push_back(b);
        t.m.MSComm1_OnComm(e, b);
    };
    t.stream(stream);
    return blocks;
}

} // namespace

TEST(Km60Monitor, FramesOutOfStepLockOnAtTheCarriageReturn)
{
    const std::vector<QByteArray> list{bytes({0x00, 0x80, 0x40, 0x0D}), bytes({0x90, 0x00, 0x00, 0x0D}),
                                       bytes({0x60, 0x00, 0x80, 0x0D})};
    for (int offset = 1; offset <= 3; ++offset) {
        // A start mid-frame: by the fifth read at the latest every block is
        // the next whole frame.
        const std::vector<QByteArray> blocks = blocksOf(frames(list, 5).mid(offset));
        size_t first = blocks.size();
        for (size_t i = blocks.size(); i-- > 0 && frameIndex(list, blocks[i]) >= 0;)
            first = i;
        EXPECT_LE(first, 4u) << "offset " << offset;
        ASSERT_GT(blocks.size(), first + 8) << "offset " << offset;
        for (size_t i = first + 1; i < blocks.size(); ++i)
            EXPECT_EQ(frameIndex(list, blocks[i]), (frameIndex(list, blocks[i - 1]) + 1) % 3) << "block " << i;
    }

    // A data byte of 13 in a stream in step keeps it in step.
    const std::vector<QByteArray> withCr{bytes({0x00, 0x0D, 0x40, 0x0D}), bytes({0x00, 0x80, 0x0D, 0x0D})};
    const std::vector<QByteArray> blocks = blocksOf(frames(withCr, 4));
    ASSERT_EQ(blocks.size(), 8u);
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(blocks[i], withCr[i % 2]);
}

TEST(Km60Monitor, ReadoutsBarsAnglesAndSmoothing)
{
    Monitor t;
    t.m.UpdateDisplay(bytes({0x00, 0x80, 0x40, 0x0D}));
    ASSERT_EQ(t.view.shown.size(), 1u);
    const Km60Readouts &r = t.view.shown[0];
    EXPECT_EQ(r.AccelDataLabel[0], "-0.25"); // lateral
    EXPECT_EQ(r.AccelDataLabel[1], "0.50");  // longitudinal
    EXPECT_EQ(r.AccelDataLabel[4], "-0.01"); // smoothed: 0.03 of the first frame
    EXPECT_EQ(r.AccelDataLabel[5], "0.01");
    EXPECT_EQ(r.AccelDataLabel[2], "-0.4"); // asin(-0.0075) in degrees
    EXPECT_EQ(r.AccelDataLabel[3], "0.9");
    EXPECT_FLOAT_EQ(r.AccelBar[0], 12.5f);
    EXPECT_FLOAT_EQ(r.AccelBar[1], 25.0f);

    t.m.UpdateDisplay(bytes({0x60, 0x00, 0x80, 0x0D}));
    EXPECT_FLOAT_EQ(t.view.shown.back().AccelBar[0], 75.0f);
    EXPECT_EQ(t.view.shown.back().AccelDataLabel[1], "0.00");
    t.m.UpdateDisplay(bytes({0x90, 0x00, 0x00, 0x0D}));
    EXPECT_EQ(t.view.shown.back().AccelDataLabel[1], "-1.00");
    EXPECT_EQ(t.view.shown.back().AccelDataLabel[0], "0.00");

    // From 0, a constant 1 g reaches about 0.26 after ten updates.
    Monitor s;
    for (int i = 0; i < 10; ++i)
        s.m.UpdateDisplay(bytes({0x10, 0x00, 0x00, 0x0D}));
    EXPECT_NEAR(s.m.SmoothedLong, 1 - std::pow(0.97, 10), 1e-5);
    EXPECT_EQ(s.view.shown.back().AccelDataLabel[5], "0.26");
    EXPECT_EQ(s.view.shown.back().AccelDataLabel[3], "15.2");
}

TEST(Km60Monitor, TimerShowsAfterTwoEventsAndTheWatchdogEndsWithoutX)
{
    Monitor t;
    t.stream(bytes({0x00, 0x80, 0x40, 0x0D}));
    t.m.UpdateDisplayTimer_Timer(); // one event: nothing shown
    EXPECT_TRUE(t.view.shown.empty());
    t.port.deliver(frames({bytes({0x00, 0x80, 0x40, 0x0D}), bytes({0x00, 0x40, 0x40, 0x0D})}));
    t.m.adapter().pump();
    t.m.UpdateDisplayTimer_Timer();
    ASSERT_EQ(t.view.shown.size(), 1u);
    EXPECT_EQ(t.view.shown[0].AccelDataLabel[1], "0.25"); // the latest frame

    const size_t written = t.port.writes.size();
    for (int i = 0; i < 40; ++i)
        t.m.UpdateDisplayTimer_Timer();
    EXPECT_TRUE(t.m.watchdogFired());
    EXPECT_EQ(t.s.prompts.shown, (QStringList{"ask: Monitor mode has been terminated by the TK40, exiting program"}));
    EXPECT_EQ(t.view.closed, 1);
    EXPECT_FALSE(t.port.isOpen());
    EXPECT_EQ(t.port.writes.size(), written); // no "X" to a meter that has gone
}

TEST(Km60Monitor, CaptureHoldsTheFramesWhileStreamingAndSavesWithTheStreamHeld)
{
    Monitor t;
    TempDir dir;
    const QByteArray a = bytes({0x10, 0x40, 0x80, 0x0D}), b = bytes({0x80, 0x80, 0x60, 0x0D});
    t.stream(a); // before "Stream to Memory": not kept
    EXPECT_TRUE(t.m.MeterCapture.empty());
    t.m.StartStopSaveButton_Click();
    EXPECT_EQ(t.view.buttons.last(), "Stop Stream");
    t.port.deliver(a + b);
    t.m.adapter().pump();
    ASSERT_EQ(t.m.MeterCapture.size(), 2u);

    // While the dialog is open no frame is taken in and the timer stands;
    // what came meanwhile is taken in after it (and not kept).
    const QString path = dir.file(QStringLiteral("capture.run"));
    t.port.deliver(a);
    t.s.prompts.saveResults = {path};
    const int16_t before = t.m.ReceiveCount;
    t.m.StartStopSaveButton_Click();
    EXPECT_EQ(t.view.buttons.last(), "Stream to Memory");
    EXPECT_EQ(t.view.timer, (std::vector<bool>{false, true}));
    EXPECT_EQ(t.m.ReceiveCount, before + 1);
    EXPECT_EQ(TempDir::read(path), meterCaptureFile({{1.25f, -0.5f}, {-0.5f, -0.375f}}));
    EXPECT_EQ(t.m.MeterCapture.size(), 2u); // not streaming: the frame after is not kept
    EXPECT_EQ(t.m.adapter().RThreshold, 4);

    // The window closes: "X", then the port is closed.
    t.m.Form_Unload();
    EXPECT_EQ(t.port.writes.back(), "X");
    EXPECT_FALSE(t.port.isOpen());
}
