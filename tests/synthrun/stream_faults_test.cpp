#include "Scenario.h"
#include "StreamTruth.h"
#include "Tk7Encoder.h"

#include <QList>
#include <algorithm>
#include <gtest/gtest.h>
#include <cmath>

using namespace synth;

namespace {

const Scenario &scenario()
{
    static const Scenario sc = [] {
        ScenarioOptions o;
        o.seed = 8;
        o.minutes = 1;
        o.gpsHz = 10;
        return simulate(o);
    }();
    return sc;
}

EncodedRun stream(const char *faults, bool kw60 = false)
{
    StreamOptions o;
    o.kw60 = kw60;
    QString why;
    EXPECT_TRUE(parseFaults(QString::fromLatin1(faults), o.faults, &why)) << why.toStdString();
    return encodeTk7(scenario(), o);
}

QByteArray summaryValue(const Truth &t, const QByteArray &key)
{
    for (const QByteArray &line : t.summary().split('\n'))
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1);
    return {};
}

const Rows<float> &column(const Truth &t, const char *name)
{
    return t.values(t.find(name));
}

} // namespace

TEST(StreamFaults, ParsesFaultLists)
{
    std::vector<StreamFault> f;
    QString why;
    ASSERT_TRUE(parseFaults("gap:25@60, backward:12,serial", f, &why));
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].kind, StreamFault::Gap);
    EXPECT_EQ(f[0].size, 25);
    EXPECT_EQ(f[0].at, 60);
    EXPECT_EQ(f[1].kind, StreamFault::Backward);
    EXPECT_EQ(f[1].at, -1);
    f.clear();
    ASSERT_TRUE(parseFaults("all", f, &why));
    EXPECT_EQ(f.size(), 6u);
    EXPECT_FALSE(parseFaults("gap:0", f, &why));
    EXPECT_FALSE(parseFaults("tear", f, &why));
    EXPECT_FALSE(parseFaults("repeat@x", f, &why));
}

TEST(StreamFaults, RowCountFollowsTheTimeStepRules)
{
    const EncodedRun clean = stream("");
    const int32_t rows = clean.truth.rows();
    EXPECT_EQ(rows, scenario().rows);
    EXPECT_EQ(summaryValue(clean.truth, "scan_errors"), "0");
    struct Case {
        const char *faults;
        int32_t rows;
    };
    const Case cases[] = {
        {"missing-stamp@20", rows},  {"repeat@20", rows},       {"backward@20", rows},
        {"backward:12@20", rows},    {"gap@20", rows},          {"gap:25@20", rows - 25},
        {"serial@20", rows},         {"corrupt@20", rows},
    };
    for (const Case &c : cases)
        EXPECT_EQ(stream(c.faults).truth.rows(), c.rows) << c.faults;
}

TEST(StreamFaults, CorruptionSpoilsOnePacketThatReadersSkipExactly)
{
    const EncodedRun clean = stream("");
    const EncodedRun bad = stream("corrupt@20");
    ASSERT_EQ(clean.file.size(), bad.file.size());
    qsizetype at = -1;
    int differing = 0;
    for (qsizetype i = 0; i < clean.file.size(); ++i)
        if (clean.file[i] != bad.file[i]) {
            at = i;
            ++differing;
        }
    ASSERT_EQ(differing, 1);
    EXPECT_EQ(summaryValue(bad.truth, "fault").split(',').value(3).toLongLong(), at);
    // The spoilt byte is a check byte; neither it nor the payload before it
    // can start a packet, so reading resumes at the next packet.
    qsizetype id = at;
    while (!tk7::isPacketId(uint8_t(bad.file[id])))
        --id;
    for (qsizetype i = id + 1; i <= at; ++i)
        EXPECT_FALSE(tk7::isPacketId(uint8_t(bad.file[i]))) << i - id;
    EXPECT_EQ(summaryValue(bad.truth, "scan_errors").toLongLong(), at - id + 1);
    EXPECT_EQ(summaryValue(bad.truth, "scan_packets").toLongLong(),
              summaryValue(clean.truth, "scan_packets").toLongLong() - 1);
    // The lost packet's channel holds the previous row's value; the others are as sent.
    const int32_t row = summaryValue(bad.truth, "fault").split(',').value(2).toInt();
    const char *lost = bad.file[id] == 8 ? "Accel Longitudinal [g]" : bad.file[id] == 18 ? "Engine Speed [rpm]"
                                                                                        : "Frequency 1 [Hz]";
    ASSERT_TRUE(bad.file[id] == 8 || bad.file[id] == 18 || bad.file[id] == 14) << int(bad.file[id]);
    for (const char *name : {"Accel Longitudinal [g]", "Engine Speed [rpm]", "Frequency 1 [Hz]"}) {
        const auto &b = column(bad.truth, name), &c = column(clean.truth, name);
        EXPECT_EQ(b[row], c[name == lost ? row - 1 : row]) << name;
        EXPECT_EQ(b[row + 1], c[row + 1]) << name;
    }
}

TEST(StreamFaults, TimeStampFaultsMoveRows)
{
    const EncodedRun clean = stream("");
    const auto &time = column(clean.truth, "Time [s]");
    const auto &accel = column(clean.truth, "Accel Longitudinal [g]");
    const int32_t j = 2000;
    {
        // Without its stamp a sample's packets overwrite the row before; its
        // own row gets a time and nothing else.
        const EncodedRun r = stream("missing-stamp@20");
        const auto &t = column(r.truth, "Time [s]");
        const auto &a = column(r.truth, "Accel Longitudinal [g]");
        EXPECT_EQ(a[j - 1], accel[j]);
        EXPECT_EQ(a[j], 0);
        EXPECT_FLOAT_EQ(t[j], time[j]);
        EXPECT_EQ(a[j + 1], accel[j + 1]);
    }
    {
        // A repeated stamp does the same.
        const EncodedRun r = stream("repeat@20");
        const auto &a = column(r.truth, "Accel Longitudinal [g]");
        EXPECT_EQ(a[j - 1], accel[j]);
        EXPECT_EQ(a[j], 0);
    }
    {
        // Three back: the sample rewrites row j - 3, rows j - 2 and j - 1
        // keep their values, row j has only its time.
        const EncodedRun r = stream("backward@20");
        const auto &a = column(r.truth, "Accel Longitudinal [g]");
        EXPECT_EQ(a[j - 3], accel[j]);
        EXPECT_EQ(a[j - 2], accel[j - 2]);
        EXPECT_EQ(a[j], 0);
        EXPECT_EQ(a[j + 1], accel[j + 1]);
    }
    {
        // Twelve back is ignored: the packets land on row j - 1, row j keeps no time.
        const EncodedRun r = stream("backward:12@20");
        const auto &t = column(r.truth, "Time [s]");
        const auto &a = column(r.truth, "Accel Longitudinal [g]");
        EXPECT_EQ(a[j - 1], accel[j]);
        EXPECT_EQ(t[j], 0);
        EXPECT_EQ(a[j + 1], accel[j + 1]);
    }
    {
        // A big gap is not reproduced: rows close up and carry values on as before.
        const EncodedRun r = stream("gap:25@20");
        const auto &t = column(r.truth, "Time [s]");
        const auto &a = column(r.truth, "Accel Longitudinal [g]");
        const auto &an = column(r.truth, "Analogue 5 [V]");
        EXPECT_EQ(a[j], accel[j + 25]);
        EXPECT_FLOAT_EQ(t[j], time[j]);
        EXPECT_EQ(an[j + 1], an[j]); // analogues come every fifth sample and are held between
    }
}

TEST(StreamFaults, SerialLookalikeIsSteppedOver)
{
    const EncodedRun clean = stream("");
    const EncodedRun r = stream("serial@20");
    EXPECT_EQ(r.file.size(), clean.file.size() + 35);
    const auto &serial = column(r.truth, "Serial Bytes Rx [-]");
    EXPECT_EQ(serial[1999], 0);
    EXPECT_EQ(serial[2000], 32);
    EXPECT_EQ(serial[2100], 32); // held from row to row
    EXPECT_EQ(column(r.truth, "Accel Lateral [g]")[2000], column(clean.truth, "Accel Lateral [g]")[2000]);

    // The serial payload holds a well-formed accelerations packet and time
    // stamp; everything else after the serial id starts no packet.
    const QByteArray lookalike = QByteArray::fromHex("0881e601e6");
    const qsizetype at = r.file.indexOf(lookalike);
    ASSERT_GT(at, 0);
    EXPECT_EQ(uint8_t(r.file[at - 2]), 19);
    EXPECT_EQ(uint8_t(r.file[at - 1]), 32);
    EXPECT_EQ(uint8_t(r.file[at + 5]), (8 + 0x81 + 0xE6 + 0x01 + 0xE6) & 0xFF);
    EXPECT_EQ(uint8_t(r.file[at + 6]), 9);
    for (qsizetype i = at + 11; i < at + 33; ++i)
        EXPECT_FALSE(tk7::isPacketId(uint8_t(r.file[i]))) << i - at;
    EXPECT_EQ(summaryValue(r.truth, "scan_errors").toLongLong(), 24);
    EXPECT_EQ(summaryValue(r.truth, "scan_packets").toLongLong(),
              summaryValue(clean.truth, "scan_packets").toLongLong() + 2);
}

TEST(StreamFaults, Kw60SendsSpeedInputAndNoAnalogues)
{
    const EncodedRun r = stream("", true);
    EXPECT_EQ(r.file.mid(4, 4), QByteArray("\xC9\x00\x00\x00", 4));
    EXPECT_LT(r.truth.find("Analogue 1 [V]"), 0);
    EXPECT_LT(r.truth.find("GPS Speed [kph]"), 0);
    const auto &kph = column(r.truth, "Speed [kph]");
    const Scenario &sc = scenario();
    for (int32_t j = 0; j < sc.rows; j += 97)
        EXPECT_NEAR(kph[j], sc.speed[j] * 3.6, 1e-3);
}

// No GPS speed step follows a KW60's decoder, so the no-sample marker -1
// never stands in its speed channels, whatever the stream lost.
TEST(StreamFaults, Kw60SpeedNeverHoldsTheNoSampleMarker)
{
    const EncodedRun r = stream("all", true);
    for (const char *name : {"Speed [kph]", "Speed [mph]"}) {
        const auto &speed = column(r.truth, name);
        EXPECT_EQ(std::count(speed.begin(), speed.end(), -1.0f), 0) << name;
    }
}
