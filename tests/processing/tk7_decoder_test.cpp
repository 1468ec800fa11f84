#include "processing/Decoders.h"

#include "core/ChannelTable.h"
#include "core/ConfigFiles.h"
#include "processing/GpsMaths.h"
#include "processing/ProcessDriver.h"
#include "processing/Tk7Packets.h"
#include "support/TestContext.h"
#include "StreamRuns.h"
#include "Tk40Runs.h"

#include <gtest/gtest.h>

namespace {

const Bytes kAccelA = packet(8, {0x81, 0x40, 0x00, 0x80}); // lateral +1.25 g, longitudinal -0.5 g
const Bytes kAccelB = packet(8, {0x80, 0x80, 0x82, 0x00}); // lateral +0.5 g, longitudinal +2 g

// n samples from stamp 0, each with the packets extra(k) gives it.
template <class Extra>
Bytes samples(int n, Extra extra)
{
    Bytes s;
    for (int k = 0; k < n; ++k)
        s << stamp(uint32_t(k)) << extra(k);
    return s;
}

class Tk7DecoderTest : public ::testing::Test {
protected:
    explicit Tk7DecoderTest(Family f = Family::TK7) : t(f) {}
    void SetUp() override
    {
        installProcessingHooks(ctx());
        SetAvailableVars(ctx()); // every channel of the build, switched on
        for (int c = 1; c < ch::Count; ++c)
            if (ctx().vars.entry(c).Available)
                SetConfig(ctx(), ctx().paths.AnalysisCfgPath, ctx().vars.entry(c).Name, -1);
        ClearCurrentRun(ctx(), true);
    }
    AppContext &ctx() { return t.ctx(); }
    // One run of the stream, its rows cleared and decoded alone.
    const RunRecord &decode(const Bytes &stream)
    {
        appendStream(ctx(), stream);
        const int32_t r = ctx().store.NumRuns;
        WipeRunData(ctx(), r);
        ConvertRawToRunData_TK7(ctx(), r);
        return ctx().store.run(r);
    }
    // Channel at the row from the last run's first.
    float at(int channel, int64_t row)
    {
        const AppContext &c = t.ctx();
        return value(c, channel, c.store.run(c.store.NumRuns).RunStart + int32_t(row));
    }
    void carOption(const char *key, float v) { SetConfig(ctx(), ctx().paths.CarCfgPath, key, v); }

    TestContext t;
};

class Kw60DecoderTest : public Tk7DecoderTest {
protected:
    Kw60DecoderTest() : Tk7DecoderTest(Family::KW60) {}
};

} // namespace

// Stamps 100, 101, 103: the missing sample gets only its time and the one
// after the gap carries nothing over; a repeated stamp and one ten or more
// back go on writing into a row that exists.
TEST_F(Tk7DecoderTest, TimeStampsPlaceSamplesAndCarryValues)
{
    const float none = 0;
    const struct {
        const char *why;
        Bytes stream;
        std::vector<float> time, longitudinal; // per row
    } cases[] = {
        {"a sample without packets carries the row before",
         Bytes{} << stamp(100) << kAccelA << stamp(101) << stamp(102) << kAccelB, {0, 0.01f, 0.02f}, {-0.5f, -0.5f, 2}},
        {"one missing", Bytes{} << stamp(100) << kAccelA << stamp(101) << stamp(103),
         {0, 0.01f, 0.02f, 0.03f}, {-0.5f, -0.5f, none, none}},
        // Ten or more missing close up, and the rows carry on as usual.
        {"ten missing", Bytes{} << stamp(100) << kAccelA << stamp(101) << stamp(112) << stamp(113),
         {0, 0.01f, 0.02f, 0.03f}, {-0.5f, -0.5f, -0.5f, -0.5f}},
        {"repeated", Bytes{} << stamp(100) << kAccelA << stamp(101) << stamp(101) << kAccelB,
         {0, 0.01f}, {-0.5f, 2}},
        {"ten back", Bytes{} << stamp(100) << kAccelA << stamp(101) << stamp(90) << kAccelB << stamp(102),
         {0, 0.01f, none}, {-0.5f, 2, none}}, // the next stamp re-uses row 2 without its time
    };
    for (const auto &c : cases) {
        const RunRecord &run = decode(c.stream);
        ASSERT_EQ(run.Length, int32_t(c.time.size())) << c.why;
        for (size_t row = 0; row < c.time.size(); ++row) {
            EXPECT_FLOAT_EQ(at(ch::Time, int64_t(row)), c.time[row]) << c.why << " row " << row;
            EXPECT_FLOAT_EQ(at(ch::AccelLong, int64_t(row)), c.longitudinal[row]) << c.why << " row " << row;
        }
    }
}

TEST_F(Tk7DecoderTest, StreamEndingBeforeTheRunsRowsContinuesItsTime)
{
    ctx().hooks.streamLastSampleIndex = [](AppContext &, int32_t) -> int64_t { return 20; };
    decode(samples(5, [](int) { return kAccelA; }));
    for (int row : {4, 5, 20})
        EXPECT_FLOAT_EQ(at(ch::Time, row), row / 100.0f) << row;
    EXPECT_EQ(at(ch::AccelLong, 5), 0.0f);
}

// A stamp older than the run's first, or a run whose rows were reserved
// short, never writes into the rows of another run.
TEST_F(Tk7DecoderTest, RowsOutsideTheRunAreDropped)
{
    decode(samples(10, [](int) { return kAccelA; }));
    const RunRecord &first = ctx().store.run(1);
    decode(Bytes{} << stamp(100) << kAccelB << stamp(95) << kAccelB << stamp(96) << kAccelB);
    EXPECT_EQ(ctx().store.run(2).Length, 1);
    EXPECT_EQ(at(ch::AccelLong, 0), 2.0f);
    for (int32_t row = first.RunStart; row <= first.RunEnd; ++row) {
        EXPECT_FLOAT_EQ(value(ctx(), ch::AccelLong, row), -0.5f) << row;
        EXPECT_FLOAT_EQ(value(ctx(), ch::Time, row), (row - first.RunStart) / 100.0f) << row;
    }

    // Run 3 holds ten samples in three rows; run 4 is decoded before it.
    ctx().hooks.streamLastSampleIndex = [](AppContext &, int32_t) -> int64_t { return 2; };
    appendStream(ctx(), samples(10, [](int) { return kAccelB; }));
    ctx().hooks.streamLastSampleIndex = tk7LastSampleIndex;
    decode(samples(3, [](int) { return kAccelA; }));
    WipeRunData(ctx(), 3);
    ConvertRawToRunData_TK7(ctx(), 3);
    EXPECT_FLOAT_EQ(value(ctx(), ch::AccelLong, ctx().store.run(3).RunEnd), 2.0f);
    for (int row = 0; row < 3; ++row)
        EXPECT_FLOAT_EQ(at(ch::AccelLong, row), -0.5f) << "the run after the short one, row " << row;
}

// The time pulse marks the row its GPS packets belong to; they count when
// they arrive 1 to 39 rows later.
TEST_F(Tk7DecoderTest, GpsPacketsLandOnThePulseRowWithinItsWindow)
{
    const struct { int pulseRow, packetRow; bool used; } cases[] = {
        {5, 5, false}, {5, 6, true}, {5, 44, true}, {5, 45, false}, {0, 3, false}, // never the run's first row
    };
    for (const auto &c : cases) {
        ctx().store.GpsOrigin = {};
        decode(samples(60, [&](int k) {
            Bytes b;
            if (k == c.pulseRow)
                b << state(13, 1);
            if (k == c.pulseRow + 1)
                b << state(13, 0);
            if (k == c.packetRow)
                b << position(-1.5, 52.0, 240) << gpsSpeed(1000, 50);
            return b;
        }));
        SCOPED_TRACE(testing::Message() << c.pulseRow << " " << c.packetRow);
        EXPECT_EQ(at(ch::SpeedKph, c.pulseRow), c.used ? 36.0f : -1.0f);
        EXPECT_EQ(at(ch::SpeedMph, c.pulseRow), c.used ? 36.0f : -1.0f) << "km/h until the GPS speed step";
        EXPECT_EQ(at(ch::GpsPosAcc, c.pulseRow), c.used ? 1.2f : 0.0f);
        EXPECT_EQ(at(ch::GpsSpeedAcc, c.pulseRow), c.used ? 0.5f : 0.0f);
        EXPECT_DOUBLE_EQ(ctx().store.GpsOrigin.Longitude, c.used ? -1.5 : 0.0);
        EXPECT_DOUBLE_EQ(ctx().store.GpsOrigin.Latitude, c.used ? 52.0 : 0.0);
    }
}

// A pulse reported high in several samples running marks only the row of
// its rising edge; a second rising edge moves the mark on.
TEST_F(Tk7DecoderTest, APulseHeldHighMarksOnlyItsRisingEdge)
{
    decode(samples(80, [&](int k) {
        Bytes b;
        if ((k >= 5 && k <= 8) || k == 40)
            b << state(13, 1);
        if (k == 9 || k == 41)
            b << state(13, 0);
        if (k == 20 || k == 60)
            b << position(-1.5, 52.0, 240) << gpsSpeed(1000, 50);
        return b;
    }));
    for (int row : {5, 40})
        EXPECT_EQ(at(ch::SpeedKph, row), 36.0f) << row;
    for (int row : {6, 7, 8, 20, 60})
        EXPECT_EQ(at(ch::SpeedKph, row), -1.0f) << row;
}

TEST_F(Tk7DecoderTest, AccuraciesDecideWhatAFixGivesAndStandFor250Rows)
{
    ctx().store.GpsOrigin = {10, 10};
    const int fixes[] = {10, 20, 30};
    // A position worse than 150 m is none; the first usable one is the origin.
    const uint32_t posAcc[] = {15000, 14999, 200};
    const uint32_t speedAcc[] = {179, 180, 20};
    const double lat[] = {52.1, 52.0, 52.001};
    decode(samples(200, [&](int k) {
        Bytes b;
        for (int f = 0; f < 3; ++f) {
            if (k == fixes[f])
                b << state(13, 1);
            if (k == fixes[f] + 1)
                b << state(13, 0);
            if (k == fixes[f] + 3)
                b << position(-1.5, lat[f], posAcc[f]) << gpsSpeed(1000, speedAcc[f]);
        }
        return b;
    }));
    EXPECT_EQ(ctx().store.SavedGpsOrigin, (GpsOriginPoint{10, 10}));
    EXPECT_DOUBLE_EQ(ctx().store.GpsOrigin.Longitude, -1.5);
    EXPECT_DOUBLE_EQ(ctx().store.GpsOrigin.Latitude, 52.0);

    EXPECT_EQ(at(ch::GpsPosAcc, 10), 150.0f) << "the accuracy itself";
    EXPECT_EQ(at(ch::PositionY, 10), 0.0f);
    EXPECT_EQ(at(ch::SpeedKph, 10), 36.0f) << "speed accuracy 1.79 m/s";
    EXPECT_FLOAT_EQ(at(ch::GpsPosAcc, 20), 74.995f) << "half of it when usable";
    EXPECT_EQ(at(ch::SpeedKph, 20), -1.0f) << "speed accuracy 1.8 m/s";
    double x = 0, y = 0;
    GpsCoord_FractDegree(52.001, -1.5, 52.0, -1.5, x, y);
    EXPECT_FLOAT_EQ(at(ch::PositionY, 30), float(y));
    EXPECT_GT(y, 100);

    // Each usable fix's accuracies stand in the 250 rows after it, up to the
    // run's last row.
    EXPECT_FLOAT_EQ(at(ch::GpsPosAcc, 29), 74.995f);
    for (int row : {31, 199}) {
        EXPECT_FLOAT_EQ(at(ch::GpsPosAcc, row), 1.0f) << row;
        EXPECT_FLOAT_EQ(at(ch::GpsSpeedAcc, row), 0.2f) << row;
    }
}

TEST_F(Tk7DecoderTest, TimeOfWeekIsSpreadAroundItsPulseRow)
{
    decode(samples(40, [](int k) {
        Bytes b;
        if (k == 10)
            b << state(13, 1);
        if (k == 11)
            b << state(13, 0);
        if (k == 14)
            b << packet(7, be(296118100, 4));
        return b;
    }));
    EXPECT_FLOAT_EQ(at(ch::GpsTimeOfWeek, 10), 296118100.0f);
    EXPECT_FLOAT_EQ(at(ch::GpsTimeOfWeek, 14), 296118140.0f);
    EXPECT_FLOAT_EQ(at(ch::GpsTimeOfWeek, 0), 296118000.0f) << "back to the run's first row";
}

// Ids 21/22 and 25/26 are wired crosswise; stored runs depend on it.
TEST_F(Tk7DecoderTest, AnalogueInputsKeepTheirWiring)
{
    const int channels[] = {36, 34, 35, 33, 32, 30, 31, 29}; // for ids 20 to 27
    decode(samples(2, [](int k) {
        Bytes b;
        for (uint8_t id = 20; id <= 27; ++id)
            b << millivolts(id, uint16_t(1000 * (id - 19) + k));
        return b;
    }));
    for (int id = 20; id <= 27; ++id)
        EXPECT_FLOAT_EQ(at(channels[id - 20], 1), (1000 * (id - 19) + 1) / 1000.0f) << id;
}

TEST_F(Tk7DecoderTest, FrequenciesAndEngineSpeed)
{
    const struct { float pulsesPerRev, rpm; } cases[] = {{2, 3000}, {0, 60000}, {50, 300}}; // 0.1 to 20
    for (const auto &c : cases) {
        carOption("IgntionPulsesRev", c.pulsesPerRev);
        decode(samples(1, [](int) {
            return u24Packet(14, 60000) << u24Packet(15, 0) << u24Packet(17, 26666) << u24Packet(18, 60000);
        }));
        EXPECT_NEAR(at(ch::EngineSpeed, 0), c.rpm, c.rpm * 1e-6) << c.pulsesPerRev;
        EXPECT_NEAR(at(ch::Frequency1, 0), 100, 1e-4);
        EXPECT_EQ(at(ch::Frequency1 + 1, 0), 0);
        EXPECT_NEAR(at(ch::Frequency1 + 3, 0), 225, 0.01);
    }
}

// The identity packet names the logger in Notes after the scan's counts. A
// serial-data packet gives its byte count, and its bytes are never read as
// packets, even where they hold a well-formed one.
TEST_F(Tk7DecoderTest, IdentitySerialDataAndNotes)
{
    ctx().store.DeviceSerialNumber = 9;
    Bytes s = Bytes{0, 0} << packet(6, {0x0F, 0xB0, 2, 7});
    s << stamp(1) << state(12, 1) << packet(19, Bytes{5} << stamp(9)) << stamp(2) << kAccelA;
    const RunRecord &run = decode(s);
    EXPECT_EQ(run.Length, 2);
    EXPECT_EQ(at(ch::SerialBytes, 0), 5.0f);
    EXPECT_EQ(at(ch::Beacon, 0), 1.0f);
    EXPECT_EQ(at(ch::AccelLong, 1), -0.5f);
    EXPECT_EQ(ctx().store.DeviceSerialNumber, 4016);
    EXPECT_EQ(run.Notes, "Run Contains 6 individual data samples, and 2 data formatting errors. Downloaded from "
                         "logger serial #4016, using firmware version 2-7.");
}

// The KW60 takes its speed from the speed input and never from GPS.
TEST_F(Kw60DecoderTest, SpeedComesFromTheSpeedInputAlone)
{
    decode(samples(20, [](int k) {
        Bytes b = u24Packet(30, 10000);
        if (k == 2)
            b << state(13, 1);
        if (k == 5)
            b << gpsSpeed(5000, 20);
        return b;
    }));
    for (int row : {0, 2, 19}) {
        EXPECT_FLOAT_EQ(at(ch::SpeedKph, row), 13.79060159f) << row;
        EXPECT_FLOAT_EQ(at(ch::SpeedMph, row), float(13.79060159f * 0.621371192)) << row;
    }
    EXPECT_FLOAT_EQ(at(ch::GpsSpeedAcc, 2), 0.2f);
}

// Without a GPS speed step after it, the KW60's speed channels are plain
// channels: a row whose speed packet was damaged holds the speed before it,
// and no row is left with the no-sample marker -1.
TEST_F(Kw60DecoderTest, DamagedSpeedPacketHoldsTheSpeedBefore)
{
    const float a = 0x010203 * 0.001379060159f, b = 0x010305 * 0.001379060159f;
    const Bytes speedA = u24Packet(30, 0x010203), speedB = u24Packet(30, 0x010305);
    // The check byte moved off the sum, onto a byte that is no packet id.
    auto damaged = [](Bytes p) {
        p.back() = uint8_t(p.back() + 100);
        return p;
    };
    const struct {
        const char *why;
        Bytes stream;
        std::vector<float> kph; // per row
    } cases[] = {
        {"one damaged", Bytes{} << stamp(0) << speedA << stamp(1) << speedA << stamp(2) << damaged(speedA) << stamp(3)
                                << speedB,
         {a, a, a, b}},
        {"two in a row", Bytes{} << stamp(0) << speedA << stamp(1) << damaged(speedB) << stamp(2) << damaged(speedB)
                                 << stamp(3) << speedB,
         {a, a, a, b}},
        {"the first", Bytes{} << stamp(0) << damaged(speedA) << stamp(1) << speedA, {0, a}},
        // A row that gets its time only keeps what clearing left, as every
        // other channel does.
        {"a missing stamp", Bytes{} << stamp(0) << speedA << stamp(1) << speedA << stamp(3) << speedB, {a, a, 0, b}},
    };
    for (const auto &c : cases) {
        const RunRecord &run = decode(c.stream);
        ASSERT_EQ(run.Length, int32_t(c.kph.size())) << c.why;
        for (size_t row = 0; row < c.kph.size(); ++row) {
            EXPECT_FLOAT_EQ(at(ch::SpeedKph, int64_t(row)), c.kph[row]) << c.why << " row " << row;
            EXPECT_FLOAT_EQ(at(ch::SpeedMph, int64_t(row)), float(c.kph[row] * 0.621371192)) << c.why << " row " << row;
        }
    }
}
