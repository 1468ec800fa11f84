#include "StreamTruth.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace synth;
using C = StreamTruth::Column;

namespace {

std::array<bool, StreamTruth::ColumnCount> all()
{
    std::array<bool, StreamTruth::ColumnCount> k;
    k.fill(true);
    return k;
}

// Feeds stamps; after each, writes the stamp's position in the list into the
// accelerations channel, and on the first one an analogue value that only
// sample-and-hold carries on.
StreamTruth run(std::initializer_list<uint32_t> stamps)
{
    StreamTruth t(false, 2, 16, all());
    int n = 0;
    for (uint32_t s : stamps) {
        t.timeStamp(s);
        t.set(C::AccelLong, ++n);
        if (n == 1)
            t.set(C::Analogue1, 2.5);
    }
    t.finish();
    return t;
}

} // namespace

TEST(StreamTruth, PlacesSamplesByTheirTimeStamps)
{
    struct Case {
        const char *what;
        std::initializer_list<uint32_t> stamps;
        int rows;
        std::vector<float> time, accel, held;
    };
    const Case cases[] = {
        {"in step", {100, 101, 102}, 3, {0, .01f, .02f}, {1, 2, 3}, {2.5, 2.5, 2.5}},
        // A short gap gets its time only, and the row after it holds nothing over.
        {"two missing", {100, 101, 103}, 4, {0, .01f, .02f, .03f}, {1, 2, 0, 3}, {2.5, 2.5, 0, 0}},
        // 10 or more missing: the sample takes the next row, and carries on.
        {"fourteen missing", {100, 101, 115}, 3, {0, .01f, .02f}, {1, 2, 3}, {2.5, 2.5, 2.5}},
        // A repeated stamp writes its row again.
        {"repeat", {100, 101, 101, 102}, 3, {0, .01f, .02f}, {1, 3, 4}, {2.5, 2.5, 2.5}},
        // Three back moves back; the run keeps the rows it had reached.
        {"three back", {100, 101, 102, 103, 100, 101}, 4, {0, .01f, .02f, .03f}, {5, 6, 3, 4}, {2.5, 2.5, 2.5, 2.5}},
        // 12 back is ignored: its packets go to the current row, and the row
        // it stood for keeps neither a time nor held values.
        {"twelve back", {100, 101, 102, 91, 104}, 5, {0, .01f, .02f, 0, .04f}, {1, 2, 4, 0, 5}, {2.5, 2.5, 2.5, 0, 0}},
    };
    for (const Case &c : cases) {
        const StreamTruth t = run(c.stamps);
        ASSERT_EQ(t.rows(), c.rows) << c.what;
        for (int r = 0; r < c.rows; ++r) {
            EXPECT_FLOAT_EQ(t.values(C::Time)[r], c.time[r]) << c.what << " row " << r;
            EXPECT_FLOAT_EQ(t.values(C::AccelLong)[r], c.accel[r]) << c.what << " row " << r;
            EXPECT_FLOAT_EQ(t.values(C::Analogue1)[r], c.held[r]) << c.what << " row " << r;
        }
    }
}

TEST(StreamTruth, GpsPacketsBelongToTheRowOfTheTimePulse)
{
    auto feed = [](StreamTruth &t, uint32_t &stamp, int rows) {
        for (int i = 0; i < rows; ++i)
            t.timeStamp(stamp++);
    };
    StreamTruth t(false, 2, 100, all());
    uint32_t stamp = 500;
    t.timeStamp(stamp++);
    t.timePulse(true); // the run's first row never marks a fix
    t.timePulse(false);
    feed(t, stamp, 4);
    t.position(52.0, -1.5, 2.0);
    EXPECT_EQ(t.fixRow(), -1);

    t.timePulse(true); // row 4
    t.position(52.0, -1.5, 2.0); // same row: ignored
    EXPECT_EQ(t.fixRows().size(), 0u);
    feed(t, stamp, 1);
    t.timePulse(false);
    t.position(52.0, -1.5, 2.0); // first accepted fix: the origin
    t.gpsSpeed(10.0, 0.5);
    EXPECT_FLOAT_EQ(t.values(C::PositionX)[4], 0);
    EXPECT_FLOAT_EQ(t.values(C::PosAccuracy)[4], 1.0); // half the accuracy once usable
    EXPECT_FLOAT_EQ(t.values(C::SpeedKph)[4], 36.0);
    EXPECT_FLOAT_EQ(t.values(C::SpeedMph)[4], 36.0); // km/h in both until the speed step
    EXPECT_FLOAT_EQ(t.values(C::SpeedAccuracy)[4], 0.5);

    feed(t, stamp, 5);
    t.timePulse(true); // row 10
    feed(t, stamp, 39);
    t.position(52.0001, -1.5, 3.0); // 39 rows on: still taken
    EXPECT_NEAR(t.values(C::PositionY)[10], 11.13, 0.01);
    t.gpsSpeed(20.0, 2.0); // accuracy too poor for a speed
    EXPECT_FLOAT_EQ(t.values(C::SpeedKph)[10], -1);
    EXPECT_FLOAT_EQ(t.values(C::SpeedAccuracy)[10], 2.0);
    feed(t, stamp, 1);
    t.position(52.0002, -1.5, 3.0); // 40 rows on: ignored
    EXPECT_EQ(t.fixRows().size(), 4u);

    t.timePulse(false);
    t.timePulse(true); // row 50
    feed(t, stamp, 2);
    t.position(52.0003, -1.5, 200.0); // no position at 150 or worse
    EXPECT_FLOAT_EQ(t.values(C::PosAccuracy)[50], 200.0);
    EXPECT_FLOAT_EQ(t.values(C::PositionY)[50], 0);
}

TEST(StreamTruth, Kw60GpsSpeedLeavesTheSpeedChannels)
{
    StreamTruth t(true, 2, 10, all());
    t.timeStamp(1);
    t.timeStamp(2);
    t.timePulse(true);
    t.timeStamp(3);
    t.gpsSpeed(10.0, 0.5);
    EXPECT_FLOAT_EQ(t.values(C::SpeedKph)[1], 0) << "no -1 marker: no speed step follows";
    EXPECT_FLOAT_EQ(t.values(C::SpeedAccuracy)[1], 0.5);
    t.wheelSpeed(100);
    EXPECT_FLOAT_EQ(t.values(C::SpeedKph)[2], 100);
    EXPECT_NEAR(t.values(C::SpeedMph)[2], 62.137, 1e-3);
    t.engineFrequency(100);
    EXPECT_FLOAT_EQ(t.values(C::EngineSpeed)[2], 3000);
    t.timeStamp(4); // its speed packet lost: the speed before holds
    t.finish();
    EXPECT_FLOAT_EQ(t.values(C::SpeedKph)[3], 100);
    EXPECT_NEAR(t.values(C::SpeedMph)[3], 62.137, 1e-3);
}
