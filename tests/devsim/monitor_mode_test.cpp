#include "Link.h"
#include "MeterFrames.h"
#include "MonitorFrames.h"
#include "Scenario.h"

#include <gtest/gtest.h>

using devsim::MonitorFault;

namespace {

devsim::Options monitorLogger(std::vector<QByteArray> frames = {})
{
    devsim::Options o;
    o.monitor.enabled = true;
    o.monitor.frames = std::move(frames);
    return o;
}

// Frames whose bytes count from their number, so they can be told apart.
std::vector<QByteArray> countingFrames(int n)
{
    std::vector<QByteArray> frames;
    for (int k = 0; k < n; ++k)
        frames.push_back(counting(16 * k, 16 * k + 15));
    return frames;
}

QByteArray joined(const std::vector<QByteArray> &frames, int from, int to)
{
    QByteArray out;
    for (int k = from; k < to; ++k)
        out += frames[size_t(k) % frames.size()];
    return out;
}

} // namespace

TEST(MonitorFrameLayout, MatchesTheLayoutByteForByte)
{
    devsim::MonitorSample s;
    s.wheelPulses = 1;
    s.enginePulses = 2;
    s.engineCapture = 42496; // 0xA600: high byte A6, bits 7..5 000
    s.wheelCapture = 60000;  // 0xEA60: high byte EA, bits 7..5 011
    s.longG = 1.5;           // whole g and 0x80, positive
    s.latG = -0.25;          // 0x40, negative
    s.analogue1 = 0.5;
    s.analogue2 = 0.25;
    s.digital = true;
    s.nmea = "$GP";
    EXPECT_EQ(devsim::monitorFrame(s),
              bytes({0x39, 0xA6, 0xEA, 0x40, 0x80, 0xB0, 0x40, 0x80, '$', 'G', 'P', '?', '?', '?', '?', '?'}));
    EXPECT_EQ(devsim::frameCapture(0), 19488);
    EXPECT_EQ(devsim::frameCapture(1), 65504);
}

TEST(MonitorMode, AfterZTheFramesComeUnaskedOnTheirTimes)
{
    const std::vector<QByteArray> frames = countingFrames(7);
    Link l(monitorLogger(frames));
    // Until "z" it is the logger of the download protocol.
    l.host.send("V");
    EXPECT_EQ(l.host.read(4), bytes({2, 0, 4, 210}));
    l.host.send("z");
    const QByteArray got = l.host.read(16 * 30);
    EXPECT_EQ(got, joined(frames, 0, 30)); // in turn, and over again
    // Commands are not heard while it streams.
    l.host.send("V");
    EXPECT_EQ(l.host.read(16 * 5), joined(frames, 30, 35));

    // Each frame one write, never before its time (10 ms apart from "z").
    const std::vector<devsim::WriteMark> w = l.sim.writes();
    ASSERT_GE(w.size(), 31u);
    const int64_t first = w[1].ns;
    for (size_t k = 1; k < 31; ++k) {
        EXPECT_EQ(w[k].bytes, 16);
        EXPECT_GE(w[k].ns - first, int64_t(k - 1) * 10'000'000 - 1'000'000) << k;
    }
}

TEST(MonitorMode, StrayAndLostBytesAndAStop)
{
    const std::vector<QByteArray> frames = countingFrames(4);
    devsim::Options o = monitorLogger(frames);
    o.monitor.faults = {{MonitorFault::Kind::StrayByte, 2, 1, 0x55}, {MonitorFault::Kind::LostBytes, 4, 3, 0}};
    o.monitor.stopAfter = 6;
    Link l(o);
    l.host.send("z");
    const QByteArray expected = frames[0] + frames[1] + '\x55' + frames[2] + frames[3] + frames[0].mid(3) + frames[1];
    EXPECT_EQ(l.host.read(expected.size() + 16, 500), expected);
    // Out of monitor mode by itself: a logger again.
    l.host.send("V");
    EXPECT_EQ(l.host.read(4), bytes({2, 0, 4, 210}));
}

TEST(MonitorMode, VersionRepliesInTurnThenTheRealOne)
{
    devsim::Options o = monitorLogger(countingFrames(1));
    o.monitor.versionReplies = {bytes({3, 0, 0, 0}), QByteArray()};
    Link l(o);
    l.host.send("V");
    EXPECT_EQ(l.host.read(4), bytes({3, 0, 0, 0}));
    l.host.send("V");
    EXPECT_TRUE(l.host.read(1, 300).isEmpty());
    l.host.send("V");
    EXPECT_EQ(l.host.read(4), bytes({2, 0, 4, 210}));
}

TEST(MonitorMode, TheScenarioSendsBurstsOfNmeaWithFiller)
{
    synth::ScenarioOptions so;
    so.minutes = 0.1;
    const synth::Scenario sc = synth::simulate(so);
    const std::vector<QByteArray> frames = devsim::monitorFrames(sc, 5, 12, 12);
    ASSERT_EQ(frames.size(), size_t(sc.rows));
    // The first burst starts at frame 50: five characters a frame, then a
    // frame of eight "?".
    QByteArray text;
    size_t k = 50;
    for (; k < frames.size() && frames[k].mid(8) != QByteArray(8, '?'); ++k) {
        const QByteArray nmea = frames[k].mid(8);
        const qsizetype used = nmea.indexOf('?') < 0 ? 8 : nmea.indexOf('?');
        EXPECT_LE(used, 5);
        EXPECT_EQ(nmea.mid(used), QByteArray(8 - used, '?'));
        text += nmea.left(used);
    }
    EXPECT_LT(k, frames.size());
    EXPECT_EQ(frames[49].mid(8), QByteArray(8, '?'));
    const QList<QByteArray> sentences = text.split('\n');
    ASSERT_EQ(sentences.size(), 3);
    EXPECT_TRUE(sentences[0].startsWith("$GPRMC,"));
    EXPECT_TRUE(sentences[1].startsWith("$GPGGA,"));
    for (int i = 0; i < 2; ++i) {
        const QByteArray s = sentences[i].trimmed();
        uint8_t check = 0;
        for (char c : s.mid(1, s.size() - 4))
            check ^= uint8_t(c);
        EXPECT_EQ(s.right(2).toInt(nullptr, 16), check) << s.constData();
    }
    // The fix's position as ddmm.mmmm: the circuit lies about 52 N 1.5 W.
    EXPECT_TRUE(sentences[0].contains(",A,5200.") || sentences[0].contains(",A,5159.")) << sentences[0].constData();
    EXPECT_TRUE(sentences[0].contains(",N,0013") || sentences[0].contains(",N,0012")) << sentences[0].constData();
    EXPECT_TRUE(sentences[0].contains(",W,"));
}

namespace {

devsim::Options liveMeter(std::vector<QByteArray> frames)
{
    devsim::Options o = km60();
    o.monitor.enabled = true;
    o.monitor.frames = std::move(frames);
    return o;
}

const std::vector<QByteArray> kMeterFrames{bytes({0x00, 0x80, 0x40, 0x0D}), bytes({0x90, 0x00, 0x00, 0x0D}),
                                           bytes({0x60, 0x00, 0x80, 0x0D})};

} // namespace

TEST(MeterLiveMode, ZStartsFramesOnceAwakeAndXStopsThem)
{
    Link l(liveMeter(kMeterFrames));
    l.host.send("z"); // asleep: not heard
    EXPECT_TRUE(l.host.readFor(100).isEmpty());
    l.host.send(kWakeUp);
    l.host.send("V");
    EXPECT_EQ(l.host.read(4), bytes({2, 0, 4, 210}));
    l.host.send("z");
    EXPECT_EQ(l.host.read(4 * 20), joined(kMeterFrames, 0, 20));
    // 100 frames a second, each its own write. Frames keep to a schedule
    // from the "z", so a late first frame is followed by the next ones at
    // once: the span of the twenty leaves room for a first frame up to
    // 50 ms late on a busy machine.
    const std::vector<devsim::WriteMark> w = l.sim.writes();
    ASSERT_GE(w.size(), 21u);
    for (size_t k = 2; k < 21; ++k)
        EXPECT_EQ(w[k].bytes, 4);
    EXPECT_GE(w[20].ns - w[1].ns, int64_t(19) * 10'000'000 - 50'000'000);
    l.host.send("X");
    l.host.readFor(50); // a frame already on its way
    EXPECT_TRUE(l.host.readFor(100).isEmpty());
    // "X" also ended the serial mode: "V" goes unheard until the wake-up.
    l.host.send("V");
    EXPECT_TRUE(l.host.readFor(100).isEmpty());
}

TEST(MeterLiveMode, StartMidFrameDataByteOfThirteenAndAFiveByteVersion)
{
    devsim::Options o = liveMeter(kMeterFrames);
    o.monitor.faults = {{MonitorFault::Kind::LostBytes, 0, 2}, {MonitorFault::Kind::SetByte, 1, 1, 13}};
    o.monitor.versionReplies = {bytes({2, 0, 4, 210, 0})};
    o.monitor.stopAfter = 6;
    Link l(o);
    l.host.send(kWakeUp);
    l.host.send("V");
    EXPECT_EQ(l.host.read(8, 300), bytes({2, 0, 4, 210, 0}));
    EXPECT_EQ(l.sim.writes().back().bytes, 5); // in one write
    l.host.send("z");
    EXPECT_EQ(l.host.read(40, 300), bytes({0x40, 0x0D, 0x90, 0x0D, 0x00, 0x0D}) + joined(kMeterFrames, 2, 6));
    EXPECT_TRUE(l.host.readFor(100).isEmpty()); // stopped by itself after 6 frames
}

TEST(MeterLiveMode, FramesFromTheRecordsOfARun)
{
    // Header: 2 samples a record. Record 1: +1.25 g longitudinal (byte 7
    // bit 4), lateral -0.5 (bit 7 clear). Record 2: longitudinal -0.25
    // (bit 5), lateral +1.5 (bits 6 and 7), flagged for a fix, whose three
    // records give no frame. Record 6: zero.
    devsim::Run run;
    run.records = bytes({2, 0, 0, 0, 0, 0, 0, 0,
                         0, 0, 0, 64, 128, 0, 0, 16,
                         4, 0, 0, 64, 128, 0, 0, 32 + 64 + 128,
                         9, 9, 9, 9, 9, 9, 9, 9,
                         9, 9, 9, 9, 9, 9, 9, 9,
                         9, 9, 9, 9, 9, 9, 9, 9,
                         0, 0, 0, 0, 0, 0, 0, 0});
    const QByteArray a = bytes({0x10, 64, 128, 0x0D}), b = bytes({0x80 | 0x40 | 0x20, 64, 128, 0x0D}),
                     zero = bytes({0, 0, 0, 0x0D});
    EXPECT_EQ(devsim::meterFrames(run), (std::vector<QByteArray>{a, a, b, b, zero, zero}));

    devsim::Options o = liveMeter({});
    o.runs = {run};
    Link l(o);
    ASSERT_TRUE(l.host.isOpen()) << l.sim.errorString().toStdString();
    l.host.send(kWakeUp);
    l.host.send("z");
    EXPECT_EQ(l.host.read(24), a + a + b + b + zero + zero);

    devsim::Simulator none(liveMeter({}));
    EXPECT_TRUE(none.start().isEmpty()); // no frames and no run to make them from
}
