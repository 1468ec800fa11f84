#include "RecordRows.h"
#include "Scenario.h"
#include "Tk40Encoder.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

using namespace synth;

TEST(Tk40Record, AccelerationsInSignAndMagnitude)
{
    struct Case {
        double longG, latG;
        tk40::Record expected;
    };
    // Bytes 3 and 4 hold 1/256 g; byte 7: bit 4 whole longitudinal g, bit 5
    // negative longitudinal, bit 6 whole lateral g, bit 7 positive lateral.
    const Case cases[] = {
        {1.25, 0, record({0, 0, 0, 0x40, 0x00, 0, 0, 0x10})},
        {-1.25, 0, record({0, 0, 0, 0x40, 0x00, 0, 0, 0x30})},
        {0, 1.5, record({0, 0, 0, 0x00, 0x80, 0, 0, 0xC0})},
        {0, -1.5, record({0, 0, 0, 0x00, 0x80, 0, 0, 0x40})},
        {-0.5, 0.25, record({0, 0, 0, 0x80, 0x40, 0, 0, 0xA0})},
        {2.5, -3.0, record({0, 0, 0, 0xFF, 0xFF, 0, 0, 0x50})}, // held to 511/256 g
    };
    for (const Case &c : cases) {
        tk40::Sample s;
        s.accelLong = c.longG;
        s.accelLat = c.latG;
        EXPECT_EQ(tk40::sampleRecord(s), c.expected) << c.longG << " " << c.latG;
    }
}

TEST(Tk40Record, BeaconFlagAnaloguesAndPulseCaptures)
{
    tk40::Sample s;
    s.beacon = true;
    EXPECT_EQ(tk40::sampleRecord(s), record({0, 0, 0x80, 0, 0, 0, 0, 0}));

    // A wheel pulse at the very end of the sample: capture 65504, byte 5 = 0xFF
    // and bits 6..4 of byte 2 = 7; one pulse in bits 1..0 of byte 7.
    tk40::Sample w;
    w.wheelPulses = 1;
    w.wheelCapture = tk40::pulseCapture(1.0);
    EXPECT_EQ(w.wheelCapture, 65504);
    EXPECT_EQ(tk40::sampleRecord(w), record({0, 0, 0x70, 0, 0, 0xFF, 0, 0x01}));

    // Engine pulses at the start of the sample: the first valid capture is
    // 609 * 32 = 19488 (608 * 32 = 19456 lies below the timer's range):
    // byte 6 = 76, bits 3..1 of byte 2 = 1; three pulses in bits 3..2 of byte 7.
    tk40::Sample e;
    e.enginePulses = 3;
    e.engineCapture = tk40::pulseCapture(0.0);
    e.gpsFollows = true;
    e.analogue1 = 200;
    e.analogue2 = 17;
    EXPECT_EQ(e.engineCapture, 19488);
    EXPECT_EQ(tk40::sampleRecord(e), record({200, 17, 0x03, 0, 0, 0, 76, 0x0C}));

    EXPECT_EQ(tk40::pulseCapture(0.5), 42496); // 19487 + 23024 to the nearest 32
    EXPECT_EQ(tk40::analogueCode(6.0, 12.0), 128);
    EXPECT_EQ(tk40::analogueCode(13.0, 12.0), 255);
    EXPECT_EQ(tk40::header(true, false), record({0, 0, 0, 0, 0x20, 0, 0, 0}));
    EXPECT_EQ(tk40::header(false, true), record({0, 0, 0, 0, 0x40, 0, 0, 0}));
}

TEST(Tk40Sentence, FixedWidthTextSpreadBackwardsOverSevenRecords)
{
    tk40::Sentence s;
    s.utc = 10 * 3600 + 15 * 60 + 7.3;
    s.satellites = 8;
    s.latitude = 51.5;
    s.longitude = -0.25;
    s.knots = 45.678;
    s.day = 14;
    s.month = 6;
    s.year = 26;
    const QByteArray text = tk40::sentenceText(s);
    EXPECT_EQ(text, QByteArray(",101507,8,5130.0000,N,00015.0000,W,045.68,140626        "));

    const auto block = tk40::sentenceBlock(text);
    const char *expected[7] = {"        ", "8,140626", ",W,045.6", "015.0000", "000,N,00", "8,5130.0", ",101507,"};
    for (int r = 0; r < 7; ++r)
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(block[size_t(r)].data()), 8), QByteArray(expected[r])) << r;

    s.latitude = -33.8688;
    s.longitude = 151.2093;
    s.satellites = 12;
    EXPECT_EQ(tk40::sentenceText(s).left(42), QByteArray(",101507,<,3352.1280,S,15112.5580,E,045.68,"));
}

TEST(Tk40Run, RowsMatchTheRunStoreCount)
{
    struct Case {
        uint64_t seed;
        int gpsHz;
        double dropout;
    };
    for (const Case &c : {Case{1, 10, 0}, Case{2, 5, 8}, Case{9, 7, 3}}) {
        ScenarioOptions o;
        o.seed = c.seed;
        o.minutes = 2;
        o.gpsHz = c.gpsHz;
        o.gpsDropoutSeconds = c.dropout;
        const Scenario sc = simulate(o);
        const EncodedRun run = encodeTk40(sc);
        const RecordFile f = splitRecordFile(run.file);
        EXPECT_EQ(f.code, 1);
        EXPECT_EQ(run.file.size(), 12 + 8 * qsizetype(f.records.size() + 1));
        EXPECT_EQ(tk40StoreRows(f), sc.rows);
        EXPECT_EQ(run.truth.rows(), sc.rows);
        // Each fix sent (all but those due in the last records) adds seven records.
        const auto sent = std::count_if(sc.fixes.begin(), sc.fixes.end(),
                                        [&](const GpsFix &x) { return x.row + 90 <= sc.rows - 10; });
        EXPECT_EQ(qsizetype(f.records.size()) - sc.rows, 7 * sent);
    }
}

namespace {
const Rows<float> &column(const Truth &t, const char *name)
{
    const int c = t.find(name);
    EXPECT_GE(c, 0) << name;
    return t.values(c);
}
} // namespace

TEST(Tk40Truth, PulseChannelsFollowTheCar)
{
    ScenarioOptions o;
    o.seed = 4;
    o.minutes = 3;
    const Scenario sc = simulate(o);
    const EncodedRun run = encodeTk40(sc);
    const auto &wheel = column(run.truth, "Wheel Speed [kph]");
    const auto &rpm = column(run.truth, "Engine Speed [rpm]");
    EXPECT_TRUE(std::isnan(wheel[0]) && std::isnan(rpm[0])); // depends on what was decoded before
    int near = 0, moving = 0;
    for (int32_t j = 1; j < sc.rows; ++j) {
        if (sc.speed[j] > 8) {
            // Read from the last pulses, so a little behind under acceleration.
            ASSERT_NEAR(wheel[j], sc.speed[j] * 3.6, 0.04 * sc.speed[j] * 3.6 + 2.5) << j;
            ++moving;
            near += std::fabs(rpm[j] - sc.rpm[j]) < 0.03 * sc.rpm[j];
        }
    }
    EXPECT_GT(near, moving * 95 / 100); // gear changes aside
    // Standing at the end: the wheel reading decays, the engine idles.
    EXPECT_LT(wheel[sc.rows - 1], 2.0);
    EXPECT_NEAR(rpm[sc.rows - 1], sc.options.vehicle.idleRpm, 15);
}

TEST(Tk40Truth, GpsChannelsOnlyAtUsableFixRows)
{
    ScenarioOptions o;
    o.seed = 6;
    o.minutes = 2;
    o.gpsDropoutSeconds = 5;
    o.gpsDropoutStart = 50;
    const Scenario sc = simulate(o);
    const EncodedRun run = encodeTk40(sc);
    const auto &kph = column(run.truth, "GPS Speed [kph]");
    const auto &x = column(run.truth, "Position X [m]");
    const auto &y = column(run.truth, "Position Y [m]");
    const auto &sats = column(run.truth, "Sat Count [-]");

    std::vector<int> fixAt(size_t(sc.rows), -1);
    for (size_t i = 0; i < sc.fixes.size(); ++i)
        fixAt[size_t(sc.fixes[i].row)] = int(i);
    const GpsFix *origin = nullptr;
    int written = 0;
    for (int32_t j = 0; j < sc.rows; ++j) {
        const int i = fixAt[size_t(j)];
        // The first two sentences never count; nor those without 4 satellites.
        const bool usable = i >= 2 && sc.fixes[size_t(i)].lock && sc.fixes[size_t(i)].row + 90 <= sc.rows - 10;
        if (!usable) {
            ASSERT_EQ(kph[j], -1) << j;
            ASSERT_EQ(x[j], 0) << j;
            continue;
        }
        const GpsFix &f = sc.fixes[size_t(i)];
        if (!origin)
            origin = &f;
        ++written;
        ASSERT_NEAR(kph[j], f.speed * 3.6, 1e-3);
        ASSERT_NEAR(x[j], sc.x[j] - sc.x[origin->row], 1.5) << j;
        ASSERT_NEAR(y[j], sc.y[j] - sc.y[origin->row], 1.5) << j;
    }
    EXPECT_EQ(origin, &sc.fixes[2]);
    EXPECT_GT(written, 100);
    // Satellites: from the row after each fix for 220 rows.
    EXPECT_EQ(sats[size_t(sc.fixes[0].row)], 0);
    EXPECT_EQ(sats[size_t(sc.fixes[0].row) + 1], sc.fixes[0].satellites);
    const int32_t inDropout = int32_t(52 * 100);
    EXPECT_EQ(sats[size_t(inDropout)], 2);
}
