/*
 * Checks the handshake, the setup commands and the run directory against a simulated device on a
 * pseudo-terminal. Each test shapes the device's replies through its options, connects, and calls
 * the program's own functions. It then reads both what the program reports and what the simulator
 * received or now holds.
 */
#include "DevsimLink.h"

#include "Runs.h"
#include "comms/LoggerSetup.h"
#include "comms/RunDirectory.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(uint8_t(v)));
    return b;
}

devsim::Options withSerial(int serial)
{
    devsim::Options o;
    o.serialNumber = serial;
    return o;
}

} // namespace

TEST(DevsimHandshake, ResultTable)
{
    struct Case {
        const char *name;
        devsim::Options options;
        LinkStatus status;
        int32_t serial;
        bool open;
    };
    // Serial numbers such as 0 and 51200 are taken as sent. A generation-3 device is refused but
    // its port stays open. A reply of the wrong length, or no reply at all, fails and closes the
    // port.
    devsim::Options gen3 = withSerial(300);
    gen3.generation = 3;
    devsim::Options echo = withSerial(300);
    echo.replyOverrides['V'] = bytes({'V', 2, 0, 1, 44});
    devsim::Options silent;
    silent.silent = true;
    const Case cases[] = {
        {"serial 300", withSerial(300), LinkStatus::Connected, 300, true},
        {"serial 51200", withSerial(51200), LinkStatus::Connected, 51200, true},
        {"serial 0", withSerial(0), LinkStatus::Connected, 0, true},
        {"generation 3", gen3, LinkStatus::WrongFirmware, -1, true},
        {"wrong length", echo, LinkStatus::Failed, -1, false},
        {"silence", silent, LinkStatus::Failed, -1, false},
    };
    for (const Case &c : cases) {
        DevsimLink d(c.options);
        ASSERT_FALSE(d.path.isEmpty()) << d.sim.errorString().toStdString();
        // Set to -1 first, so a failed handshake shows that it left the serial number untouched.
        d.ctx->store.DeviceSerialNumber = -1;
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(d.link->ConnectToLogger(), c.status) << c.name;
        EXPECT_EQ(d.ctx->store.DeviceSerialNumber, c.serial) << c.name;
        EXPECT_EQ(d.port.isOpen(), c.open) << c.name;
        // In every case the program sends only V, and only a result other than Connected raises a
        // notice.
        EXPECT_EQ(d.sim.received(), QByteArray("V")) << c.name;
        EXPECT_EQ(d.notices().size(), c.status == LinkStatus::Connected ? 0 : 1) << c.name;
        if (c.options.silent) {
            // A silent device fails only after its 3-second wait, and within 4.5 s.
            EXPECT_GT(t.elapsed(), 3000) << "3 s of silence";
            EXPECT_LT(t.elapsed(), 4500);
        }
    }
}

TEST(DevsimHandshake, MissingPort)
{
    DevsimLink d({});
    SetConfigString(*d.ctx, d.ctx->paths.AnalysisCfgPath, QStringLiteral("CommPortName"),
                    QStringLiteral("/dev/velmora-no-such-port"));
    EXPECT_EQ(d.link->ConnectToLogger(), LinkStatus::Failed);
    EXPECT_EQ(d.notices(),
              QStringList{"The serial port is not available, or has been locked by another application"});
}

TEST(DevsimHandshake, MeterWakeUpTraceIsOneByteAWrite)
{
    devsim::Options o;
    o.kind = devsim::Kind::KM60Meter;
    o.serialNumber = 300;
    DevsimLink d(o, Family::KM60);
    ASSERT_EQ(d.link->ConnectToLogger(), LinkStatus::Connected);
    EXPECT_EQ(d.ctx->store.DeviceSerialNumber, 300);
    d.link->DisconnectFromLogger();
    // Waking the meter writes seven 254 bytes and a 253 before e and V; the X comes from
    // DisconnectFromLogger.
    EXPECT_EQ(d.sim.received(), bytes({254, 254, 254, 254, 254, 254, 254, 253, 'e', 'V', 'X'}));
}

TEST(DevsimSetup, CommandsChangeTheLoggersSettings)
{
    DevsimLink d({});
    ASSERT_EQ(d.link->ConnectToLogger(), LinkStatus::Connected);
    SerialLink &link = *d.link;

    EXPECT_EQ(SetChecksumMode(link, 'Y'), ToggleResult::Done);
    EXPECT_EQ(GetAnalSpan(link, 1), 12);
    SetAnalSpan(link, 1, 5);
    SetAnalSpan(link, 2, 5);
    EXPECT_EQ(GetAnalSpan(link, 1), 5);
    EXPECT_TRUE(CheckForAutoStart(link));
    // The trigger is read as a fraction of 255, so the simulator's default of 25 reads as 25/255.
    EXPECT_NEAR(GetAutoStartTrigger(link).value_or(-1), 25 / 255.0, 1e-6);
    EXPECT_TRUE(SetAutoStartTrigger(link, 0.3f));
    EXPECT_EQ(GetAutoStartMode(link), std::optional<bool>(false));
    EXPECT_TRUE(SetAutoStartMode(link, true));
    float lower = 0, upper = 0;
    int32_t full = 0;
    EXPECT_TRUE(GetDigitalThresholds(link, lower, upper, full));
    EXPECT_FLOAT_EQ(lower, 3.0f);
    EXPECT_FLOAT_EQ(upper, 9.0f);
    EXPECT_TRUE(SetDigitalThresholds(link, 1.5f, 6.0f));

    const devsim::LoggerSettings s = d.sim.settings();
    EXPECT_TRUE(s.checksums);
    EXPECT_EQ(s.span1, 5);
    EXPECT_EQ(s.span2, 5);
    // 0.3 × 255 = 76.5, stored as 76.
    EXPECT_EQ(s.trigger, 76);
    EXPECT_TRUE(s.autoStart);
    // 1.5 V and 6 V are written as 25 and 100, one ratio for both, while the default reads back as
    // 3 V.
    EXPECT_EQ(s.lower, 25);
    EXPECT_EQ(s.upper, 100);
    EXPECT_TRUE(d.notices().isEmpty());
}

TEST(DevsimSetup, StuckChecksumAndMissingFullScale)
{
    devsim::Options o;
    // The device answers the checksum toggle with N every time and reports a full scale of 0.
    o.replyOverrides['c'] = "N\r";
    o.settings.fullScale = 0;
    DevsimLink d(o);
    ASSERT_EQ(d.link->ConnectToLogger(), LinkStatus::Connected);
    EXPECT_EQ(SetChecksumMode(*d.link, 'Y'), ToggleResult::GaveUp);
    EXPECT_EQ(d.notices(), QStringList{"There has been a communications error with the logger"});
    d.sim.clearReceived();
    EXPECT_FALSE(SetDigitalThresholds(*d.link, 3.0f, 9.0f));
    EXPECT_EQ(d.sim.received(), QByteArray("l2")) << "nothing written without a full scale";
    EXPECT_EQ(d.sim.settings().lower, 50);
}

TEST(DevsimDirectory, PiecesZerosInsideRecordsAndGpsTime)
{
    devsim::Options o;
    // Replies come 7 bytes at a time, 40 ms apart, so the directory must be put back together from
    // pieces.
    o.replyChunk = 7;
    o.replyChunkGapMs = 40;
    // deviceRun puts a zero byte in every record, and 65536 is one past what 16 bits hold; all
    // three lengths must come back as sent.
    o.runs = {deviceRun(256), deviceRun(65536, 1), deviceRun(100, 2)};
    o.runs[0].gpsTime = "093000";
    DevsimLink d(o);
    ASSERT_EQ(d.link->ConnectToLogger(), LinkStatus::Connected);
    const RunDirectory dir = CheckRunsAvailable(*d.link);
    ASSERT_EQ(dir.RunCount, 3);
    EXPECT_EQ(dir.runs[0].RunLength, 256);
    EXPECT_EQ(dir.runs[1].RunLength, 65536);
    EXPECT_EQ(dir.runs[2].RunLength, 100);
    ASSERT_EQ(dir.lines.size(), 3u);
    // Durations follow 100 records a second, so 256 gives 2.56 s and 100 gives 1.00 s. Only run 1
    // has a GPS time, shown as 09:30:00.
    EXPECT_EQ(dir.lines[0].text, QStringLiteral("Run: 1  Duration: 2.56 seconds @ 09:30:00 local time (09:30:00 gmt) "));
    EXPECT_EQ(dir.lines[2].text, QStringLiteral("Run: 3  Duration: 1.00 seconds.  "));
}

TEST(DevsimDirectory, CutOffReplyIsCorrupted)
{
    devsim::Options o;
    o.runs = {deviceRun(100), deviceRun(200)};
    // The N reply is the real directory cut to its first 20 bytes, which must give RunCount -1
    // rather than a partial list.
    o.replyOverrides['N'] = devsim::encodeDirectory(o.kind, o.runs).left(20);
    DevsimLink d(o);
    ASSERT_EQ(d.link->ConnectToLogger(), LinkStatus::Connected);
    EXPECT_EQ(CheckRunsAvailable(*d.link).RunCount, -1);
}

TEST(DevsimDirectory, MeterRunTypes)
{
    devsim::Options o;
    o.kind = devsim::Kind::KM60Meter;
    o.runs = {deviceRun(500), deviceRun(128), deviceRun(128), deviceRun(300), deviceRun(128)};
    o.runs[1].type = 3;
    o.runs[2].type = 2; // a type the program has no line for
    o.runs[4].type = 7;
    o.runs[4].gpsTime = "101500";
    DevsimLink d(o, Family::KM60);
    ASSERT_EQ(d.link->ConnectToLogger(), LinkStatus::Connected);
    const RunDirectory dir = CheckRunsAvailable(*d.link);
    ASSERT_EQ(dir.RunCount, 5);
    EXPECT_EQ(dir.runs[3].RunLength, 300) << "the meter's address rule, reversed";
    QStringList lines;
    std::vector<int32_t> positions;
    for (const RunListLine &l : dir.lines) {
        lines << l.text;
        positions.push_back(l.position);
    }
    // A continuous run names its sample count, the type 3 and type 7 runs show their names, and
    // only the run with a GPS time shows it.
    EXPECT_EQ(lines, (QStringList{"Run: 1  Continuous Run, 500 samples", "Run: 2 'Quarter Mile' Run ",
                                  "Run: 4  Continuous Run, 300 samples",
                                  "Run: 5 'Time Over Distance' Run @10:15:00 local time (10:15:00 gmt) "}));
    // Run 3, of type 2, gets no line, so the positions skip 3 while the other lines keep their
    // device positions.
    EXPECT_EQ(positions, (std::vector<int32_t>{1, 2, 4, 5}));
}
