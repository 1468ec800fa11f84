/*
 * Tests that fillQuarterMile turns a 96-byte summary record into a 24-row, 5-column grid. The flag
 * byte at offset 32 switches labels and units: 0x00 is imperial, 0x60 metric, and 0x80 shows power
 * in kW; the decimal separator is passed in separately. The helper quarterMile builds a fully
 * filled record and shown fills a fresh grid, flattening each row into cell texts joined by "|".
 * Tests then patch bytes or flags and compare either whole rows or single indexed rows.
 */
#include "RecordBytes.h"
#include "results/SummaryViews.h"

#include <gtest/gtest.h>

using namespace results;
using kv::CellAlign;
using kv::TableGrid;

namespace {

// A quarter mile with every stage filled; flags at 32.
QByteArray quarterMile(uint8_t flags)
{
    // Each pair is an offset and the bytes written there in a 96-byte record; the flags parameter
    // is the only varying byte, so every test shares the same stage values.
    return recordBytes(96, {{0, {3}},
                            {32, {flags}},
                            {35, {0x0F, 0x1E, 0x00, 0x00, 0x32}},    // roll-out: 0.15 g, 0.3 s, 5
                            {40, {0x50, 0xCD, 0x00, 0x01, 0x9A}},    // 60 ft: 0.8 g, 2.05 s, 41
                            {45, {0x2D, 0x00}},                      // reaction 0.45 s
                            {49, {0x46, 0x78, 0x02, 0x03, 0x0C}},    // 330 ft: 0.7 g, 6.32 s, 78
                            {54, {0x32, 0x20, 0x03, 0x03, 0xB6}},    // 1/8: 0.5 g, 8 s, 95
                            {59, {0x28, 0xD2, 0x04, 0x04, 0x53}},    // 1/4: 0.4 g, 12.34 s, 110.7
                            {65, {0x55, 0x27, 0x02, 0x00, 0x96}},    // 0-60: 0.85 g, 5.51 s, 150
                            {70, {0x00, 0x4E, 0x05, 0x03, 0x20}},    // 0-100: no g, 13.58 s, 800
                            {80, {0xFF, 0x01, 0x2C, 0x02, 0x58, 0x01, 0xF4, 0x5A, 0x00, 0x64, 0x00, 0x32, 0x00,
                                  0x1E, 0x01, 0x90}}});
}

// A false return from fillQuarterMile fails the test but still hands back the rows, so the
// comparison that follows reports what was drawn.
std::vector<std::string> shown(const QByteArray &bytes, const QString &point = QStringLiteral("."))
{
    TableGrid grid;
    EXPECT_TRUE(fillQuarterMile(SummaryRecord(bytes), grid, point));
    return rowTexts(grid);
}

} // namespace

TEST(QuarterMileView, ImperialGrid)
{
    const std::vector<std::string> expected = {
        "||||",
        "|Time|Speed|G Force|",
        "Reaction|0.45 s|||",
        "Roll Out|0.3 s|5 mph|0.15 g|",
        "60ft|2.05 s|41 mph|0.8 g|",
        "330ft|6.32 s|78 mph|0.7 g|",
        "1/8th Mile|8 s|95 mph|0.5 g|",
        "1/4 Mile|12.34 s|110.7 mph|0.4 g|",
        "||||",
        "|Time|Distance|G Force|",
        "0-60mph|5.51 s|150 ft|0.85 g|",
        "0-100mph|13.58 s|800 ft|N/A|",
        "||||",
        "||||",
        "Peak Power|300 hp|||",
        "Speed of Peak Power|60 mph|||",
        "Time of Peak Power|5 s|||",
        "Distance of Peak Power|400 ft|||",
        "||||",
        "Peak G Force|0.9 g|||",
        "Speed of Peak G Force|10 mph|||",
        "Time of Peak G Force|0.5 s|||",
        "Distance of Peak G Force|30 ft|||",
        "||||",
    };
    // Flags 0 selects the imperial labels (60ft, 1/8th Mile, 0-60mph) and mph, ft and hp units
    // throughout.
    EXPECT_EQ(shown(quarterMile(0x00)), expected);
}

// Metric labels and units; zeros show "N/A" only in the reaction, roll-out
// and speed-stage rows, never in the distance stages or the peaks.
TEST(QuarterMileView, MetricGridWithZeros)
{
    // The zeroed ranges check where a zero becomes "N/A" and where it stays a plain 0.
    QByteArray bytes = quarterMile(0x60);
    bytes.replace(35, 5, QByteArray(5, '\0')); // no roll-out
    bytes.replace(43, 4, QByteArray(4, '\0')); // 18 m speed 0, no reaction time
    bytes.replace(81, 2, QByteArray(2, '\0')); // peak power 0
    const std::vector<std::string> expected = {
        "||||",
        "|Time|Speed|G Force|",
        "Reaction|N/A|||",
        "Roll Out|N/A|N/A|N/A|",
        "18 m|2.05 s|0 kph|0.8 g|",
        "101 m|6.32 s|78 kph|0.7 g|",
        "201 m|8 s|95 kph|0.5 g|",
        "402 m|12.34 s|110.7 kph|0.4 g|",
        "||||",
        "|Time|Distance|G Force|",
        "0-100 kph|5.51 s|0.15 km|0.85 g|",
        "0-160 kph|13.58 s|0.8 km|N/A|",
        "||||",
        "||||",
        "Peak Power|0 hp|||",
        "Speed of Peak Power|60 kph|||",
        "Time of Peak Power|5 s|||",
        "Distance of Peak Power|0.4 km|||",
        "||||",
        "Peak G Force|0.9 g|||",
        "Speed of Peak G Force|10 kph|||",
        "Time of Peak G Force|0.5 s|||",
        "Distance of Peak G Force|0.03 km|||",
        "||||",
    };
    EXPECT_EQ(shown(bytes), expected);
}

TEST(QuarterMileView, UnitFlagsAndDecimalSeparator)
{
    // Row 14 is Peak Power and row 4 is the 60 ft stage; 0x80 changes only the power unit, leaving
    // speeds and labels imperial.
    const std::vector<std::string> kw = shown(quarterMile(0x80));
    EXPECT_EQ(kw[14], "Peak Power|300 kW|||") << "the stored value, unchanged";
    EXPECT_EQ(kw[4], "60ft|2.05 s|41 mph|0.8 g|");

    // 0xE0 combines metric units with kW; passing "," replaces the point in every time, speed,
    // distance and g value.
    const std::vector<std::string> comma = shown(quarterMile(0xE0), QStringLiteral(","));
    EXPECT_EQ(comma[7], "402 m|12,34 s|110,7 kph|0,4 g|");
    EXPECT_EQ(comma[10], "0-100 kph|5,51 s|0,15 km|0,85 g|");
}

// Mixed flags: the speed-stage distances follow DistanceInKm for their scale
// and their unit alike, the labels follow SpeedInKph.
TEST(QuarterMileView, MixedFlagsNeverShowKilometresAsFeet)
{
    // Row 10 is the first speed stage and row 17 the distance of peak power.
    const std::vector<std::string> kphFeet = shown(quarterMile(0x40));
    EXPECT_EQ(kphFeet[10], "0-100 kph|5.51 s|150 ft|0.85 g|");
    EXPECT_EQ(kphFeet[17], "Distance of Peak Power|400 ft|||");
    // With 0x20 the same stored 150 reads "0.15 km" rather than "150 ft": kilometres are the
    // stored value divided by 1000, not converted from feet.
    const std::vector<std::string> mphKm = shown(quarterMile(0x20));
    EXPECT_EQ(mphKm[10], "0-60mph|5.51 s|0.15 km|0.85 g|");
    EXPECT_EQ(mphKm[4], "60ft|2.05 s|41 mph|0.8 g|");
}

TEST(QuarterMileView, ShapeWidthsAlignmentsAndFontWhateverTheGridHeldBefore)
{
    // The grid starts oversized, with column 4 widened and right-aligned and a stale cell, to show
    // that filling resets every shape setting instead of keeping it.
    TableGrid grid(50, 12);
    grid.setColWidth(4, 123);
    grid.setColAlignment(4, CellAlign::Right);
    grid.setText(30, 4, QStringLiteral("old"));
    ASSERT_TRUE(fillQuarterMile(SummaryRecord(quarterMile(0)), grid, QStringLiteral(".")));
    EXPECT_EQ(grid.rows(), 24);
    EXPECT_EQ(grid.cols(), 5);
    EXPECT_EQ(grid.FontName, QStringLiteral("Microsoft Sans Serif"));
    EXPECT_EQ(grid.FontSize, 7);
    // Column 4 returns to the default width and to left alignment, while columns 0 to 3 are
    // right-aligned in every row.
    const double widths[] = {3000, 1200, 1200, 1200, TableGrid::kDefaultColWidth};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(grid.colWidth(c), widths[c]) << c;
        for (int r = 0; r < 24; ++r)
            EXPECT_EQ(grid.alignment(r, c), c < 4 ? CellAlign::Right : CellAlign::Left) << r << "," << c;
    }
}
