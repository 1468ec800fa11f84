/*
 * Checks the time-over-distance view row by row. shown() fills a grid through fillTimeOverDistance
 * with "." as the separator, asserts the two-column layout and the alignment of its last row, and
 * returns each row as label|value. The three tests cover a metric record with zero peaks, an
 * imperial one with every field set, and records whose unit flags disagree.
 */
#include "RecordBytes.h"
#include "results/SummaryViews.h"

#include <gtest/gtest.h>

using namespace results;
using kv::CellAlign;
using kv::TableGrid;

namespace {

// Row 14 is the last of the 15 rows; column 0 holds the labels and column 1 the values.
std::vector<std::string> shown(const QByteArray &bytes)
{
    TableGrid grid;
    EXPECT_TRUE(fillTimeOverDistance(SummaryRecord(bytes), grid, QStringLiteral(".")));
    EXPECT_EQ(grid.alignment(14, 0), CellAlign::Right);
    EXPECT_EQ(grid.alignment(14, 1), CellAlign::Left);
    EXPECT_EQ(grid.colWidth(0), 3000);
    EXPECT_EQ(grid.colWidth(1), 2000);
    return rowTexts(grid);
}

} // namespace

// 402 m shown in km without a unit; reaction and time high byte first; all
// peaks zero show 0 with their units.
TEST(OverDistanceView, MetricWithZeroPeaks)
{
    const QByteArray bytes = recordBytes(64, {{0, {7}}, {32, {0x60, 0x01, 0x92, 0x03, 0xE8, 0x05, 0x3F, 0x00, 0x2D}}});
    // Blank rows join as "|"; the distance carries no unit, while the zero peaks still show
    // theirs.
    const std::vector<std::string> expected = {
        "Distance|0.402",
        "|",
        "Final Speed|100 kph",
        "Time Taken|13.43 s",
        "Reaction Time|0.45 s",
        "|",
        "Peak Power|0 hp",
        "Speed of Peak Power|0 kph",
        "Time of Peak Power|0 s",
        "Distance of Peak Power|0 km",
        "|",
        "Peak G Force|0 g",
        "Speed of Peak G Force|0 kph",
        "Time of Peak G Force|0 s",
        "Distance of Peak G Force|0 km",
    };
    EXPECT_EQ(shown(bytes), expected);
}

TEST(OverDistanceView, ImperialOverAQuarterMile)
{
    const QByteArray bytes = recordBytes(
        64, {{0, {7}},
             {32, {0x80, 0x05, 0x28, 0x04, 0x4C, 0x04, 0xBA, 0x00, 0x00}},
             {48, {0xFF, 0x00, 0xFA, 0x03, 0x84, 0x03, 0x20, 0x4B, 0x00, 0xC8, 0x00, 0x64, 0x00, 0x3C, 0x03, 0xE8}}});
    // The distance shows as the bare number 1320 with no unit, and the power unit here is kW.
    const std::vector<std::string> expected = {
        "Distance|1320",
        "|",
        "Final Speed|110 mph",
        "Time Taken|12.1 s",
        "Reaction Time|0 s",
        "|",
        "Peak Power|250 kW",
        "Speed of Peak Power|90 mph",
        "Time of Peak Power|8 s",
        "Distance of Peak Power|1000 ft",
        "|",
        "Peak G Force|0.75 g",
        "Speed of Peak G Force|20 mph",
        "Time of Peak G Force|1 s",
        "Distance of Peak G Force|60 ft",
    };
    EXPECT_EQ(shown(bytes), expected);
}

// Mixed flags: the target distance follows DistanceInKm.
TEST(OverDistanceView, MixedFlagsScaleTheDistanceByDistanceInKm)
{
    // The same stored 402 reads "402" with feet and "0.402" with km, while the speed unit follows
    // its own flag; row 9, Distance of Peak Power, takes km as well.
    const QByteArray kphFeet = recordBytes(64, {{0, {7}}, {32, {0x40, 0x01, 0x92, 0x03, 0xE8}}});
    const QByteArray mphKm = recordBytes(64, {{0, {7}}, {32, {0x20, 0x01, 0x92, 0x03, 0xE8}}});
    EXPECT_EQ(shown(kphFeet)[0], "Distance|402");
    EXPECT_EQ(shown(kphFeet)[2], "Final Speed|100 kph");
    EXPECT_EQ(shown(mphKm)[0], "Distance|0.402");
    EXPECT_EQ(shown(mphKm)[2], "Final Speed|100 mph");
    EXPECT_EQ(shown(mphKm)[9], "Distance of Peak Power|0 km");
}
