#include "processing/Decoders.h"

#include "core/ChannelTable.h"
#include "processing/GpsMaths.h"
#include "support/TestContext.h"
#include "Tk40Runs.h"

#include <gtest/gtest.h>

namespace {

// A sample record: longitudinal and lateral fractions, whole-g and sign
// bits as the TK40 record has them (longitudinal bit 5 set = negative,
// lateral bit 7 set = positive).
Record sample(uint8_t lon, uint8_t lat, uint8_t bits = 0x80) { return {0, 0, 0, lon, lat, 0, 0, bits}; }

// The three GPS records of a fix. Latitude 1D CD 65 00 is 50.0 degrees,
// longitude FF 67 69 80 is -1.0; a speed byte of 100 is 80 mph.
struct Fix {
    uint8_t speed = 100;
    uint8_t lat[4] = {0x1D, 0xCD, 0x65, 0x00};
    uint8_t lon[4] = {0xFF, 0x67, 0x69, 0x80};
};
std::array<Record, 3> gpsRecords(const Fix &f)
{
    auto nibbles = [](Record &r, uint8_t b) {
        r[0] = uint8_t(0xA0 | b >> 4); // the high bits are not read
        r[1] = uint8_t(0x50 | (b & 15));
    };
    std::array<Record, 3> g{};
    nibbles(g[0], f.speed);
    g[0][4] = f.lat[0];
    g[0][3] = f.lat[1];
    g[1][4] = f.lat[2];
    g[1][3] = f.lat[3];
    nibbles(g[1], f.lon[0]);
    g[2][4] = f.lon[1];
    g[2][3] = f.lon[2];
    nibbles(g[2], f.lon[3]);
    return g;
}

// Flags record `flagged` and puts the fix in the three records after it.
void putFix(Records &recs, size_t flagged, const Fix &f = {})
{
    recs[flagged][0] |= 4;
    const auto g = gpsRecords(f);
    std::copy(g.begin(), g.end(), recs.begin() + long(flagged) + 1);
}

class Km60DecoderTest : public ::testing::Test {
protected:
    TestContext t{Family::KM60};
    AppContext &ctx() { return t.ctx(); }
    void SetUp() override { activate(ctx(), {"Position X [m]", "Position Y [m]", "Speed [mph]"}); }
    const RunRecord &decode(const Records &recs, uint8_t samplesPerRecord = 1)
    {
        appendRun(ctx(), recs, {samplesPerRecord});
        const int32_t r = ctx().store.NumRuns;
        WipeRunData(ctx(), r);
        ConvertRawToRunData_KM60(ctx(), r);
        return ctx().store.run(r);
    }
    float at(int channel, int row)
    {
        return value(ctx(), channel, ctx().store.run(ctx().store.NumRuns).RunStart + row);
    }
};

} // namespace

// The first two and the last four records give no rows; every other
// record gives its samples-per-record rows of the same accelerations.
TEST_F(Km60DecoderTest, EachRecordFillsItsSamplesPerRecord)
{
    const struct { uint8_t header; int rowsPerRecord; } cases[] = {{0, 1}, {1, 1}, {5, 5}, {20, 20}, {21, 1}};
    for (const auto &c : cases) {
        Records recs(10, sample(0x40, 0x80, 0x80 | 0x40)); // +0.25 g, +1.5 g
        recs[3] = sample(0x80, 0x00, 0x20);                 // -0.5 g, -0 g
        const RunRecord &run = decode(recs, c.header);
        ASSERT_EQ(run.Length, 4 * c.rowsPerRecord) << int(c.header);
        for (int k = 0; k < c.rowsPerRecord; ++k) {
            EXPECT_FLOAT_EQ(at(ch::Time, k), k / 100.0f);
            EXPECT_FLOAT_EQ(at(ch::AccelLong, k), 0.25f);
            EXPECT_FLOAT_EQ(at(ch::AccelLat, k), 1.5f);
            EXPECT_FLOAT_EQ(at(ch::AccelLong, c.rowsPerRecord + k), -0.5f) << "record 3";
        }
        EXPECT_EQ(at(ch::SpeedKph, 0), -1.0f) << "no fix";
    }
    for (int n : {6, 7}) {
        const RunRecord &run = decode(Records(size_t(n), sample(0x40, 0)));
        EXPECT_EQ(run.Length, n - 6) << n << " records";
    }
}

TEST_F(Km60DecoderTest, FixBytesGiveSpeedAndPosition)
{
    ctx().store.GpsOrigin = {3, 4};
    Records recs(40, sample(0, 0));
    putFix(recs, 5);
    Fix second;
    second.speed = 0;
    second.lat[3] = 0x64; // 100e-7 degree further north
    putFix(recs, 20, second);
    decode(recs);
    // The first block is read in place of record 6: row 4.
    EXPECT_FLOAT_EQ(at(ch::SpeedKph, 4), 128.74752f);
    EXPECT_FLOAT_EQ(at(ch::SpeedMph, 4), 128.74752f) << "km/h until the GPS speed step";
    EXPECT_EQ(ctx().store.SavedGpsOrigin, (GpsOriginPoint{3, 4}));
    EXPECT_NEAR(ctx().store.GpsOrigin.Latitude, 50.0, 1e-12);
    EXPECT_NEAR(ctx().store.GpsOrigin.Longitude, -1.0, 1e-12);
    EXPECT_EQ(at(ch::PositionX, 4), 0.0f);
    // The second, in place of record 21: 15 records later, three of them GPS.
    EXPECT_EQ(at(ch::SpeedKph, 16), 0.0f) << "a real sample of 0";
    double x = 0, y = 0;
    GpsCoord_FractDegree(50.00001, -1.0, 50.0, -1.0, x, y);
    EXPECT_FLOAT_EQ(at(ch::PositionY, 16), float(y));
    EXPECT_EQ(ctx().store.run(1).Notes, "Data Downloaded from Velmora's Performance Meter");
}

TEST_F(Km60DecoderTest, BlockFlagCountsFromTheSecondRecord)
{
    Records recs(12, sample(0x40, 0));
    recs[0][0] |= 4; // never read as a flag
    Records flaggedSecond = recs;
    putFix(flaggedSecond, 1);
    EXPECT_EQ(decode(recs).Length, 6);
    EXPECT_EQ(decode(flaggedSecond).Length, 3) << "records 2 to 4 are the block, 5 its row";
    EXPECT_FLOAT_EQ(at(ch::SpeedKph, 0), 128.74752f);
}

// The window's last record (the fifth from the end) can still start a GPS
// block: the block is read and the record after it, one of the last four,
// fills the row. A block that would start after it is not read.
TEST_F(Km60DecoderTest, ABlockAtTheWindowsLastRecordIsRead)
{
    Records recs(12, sample(0x40, 0)); // records 2 to 7 are the window
    recs[10] = sample(0x80, 0, 0x20);  // -0.5 g
    Records late = recs;
    putFix(recs, 6);
    const RunRecord &run = decode(recs);
    ASSERT_EQ(run.Length, 6);
    EXPECT_FLOAT_EQ(at(ch::AccelLong, 5), -0.5f) << "record 10, after the block";
    EXPECT_FLOAT_EQ(at(ch::SpeedKph, 5), 128.74752f);

    putFix(late, 7);
    ASSERT_EQ(decode(late).Length, 6);
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(at(ch::SpeedKph, row), -1.0f) << row;
}

// The fix lands as many rows before the row being filled as its block came
// records after the time pulse rose (none when that is 10 or more). Records
// 2 to 20 fill rows before the block of records 21 to 23 is read.
TEST_F(Km60DecoderTest, FixRowFollowsTheTimePulse)
{
    const struct { int pulseRecord; uint8_t samplesPerRecord; int fixRow; } cases[] = {
        {21, 1, 19}, // the pulse rises with the block's first record
        {18, 1, 16}, {12, 1, 10}, {11, 1, 19}, // 10 records back: no offset
        {18, 3, 54}, // records taken as rows, whatever the samples per record
    };
    for (const auto &c : cases) {
        Records recs(40, sample(0, 0));
        for (size_t k = size_t(c.pulseRecord); k < 21; ++k)
            recs[k][1] |= 4;
        Fix f;
        f.speed = 50;
        putFix(recs, 20, f);
        if (c.pulseRecord == 21)
            recs[21][1] |= 4; // the speed byte's low nibble
        decode(recs, c.samplesPerRecord);
        const float kmh = float((c.pulseRecord == 21 ? 54 : 50) * 0.8 * 1.609344);
        EXPECT_FLOAT_EQ(at(ch::SpeedKph, c.fixRow), kmh) << c.pulseRecord;
    }
}

// A fix that its pulse would put before the run's first row is dropped.
TEST_F(Km60DecoderTest, FixBeforeTheRunIsDropped)
{
    decode(Records(20, sample(0x40, 0)));
    const RunRecord &first = ctx().store.run(1);
    Records recs(20, sample(0, 0));
    putFix(recs, 1); // its speed byte's low nibble raises the pulse with the block
    Fix slow;
    slow.speed = 50;
    putFix(recs, 5, slow); // read at record 6, four records after the pulse, in row 1
    t.setDebug(true);
    const RunRecord &second = decode(recs);
    EXPECT_FLOAT_EQ(at(ch::SpeedKph, 0), 128.74752f);
    EXPECT_EQ(second.Length, 8);
    for (int32_t row = first.RunStart; row <= first.RunEnd; ++row) {
        EXPECT_EQ(value(ctx(), ch::SpeedKph, row), -1.0f) << row;
        EXPECT_EQ(value(ctx(), ch::PositionY, row), 0.0f) << row;
    }
    EXPECT_TRUE(t.debugLog().contains("fell outside its rows and were dropped"));
}
