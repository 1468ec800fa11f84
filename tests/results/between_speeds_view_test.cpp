/*
 * Checks the time-between-speeds view cell by cell against records built by hand: a prefix, one
 * 16-byte block per step from offset 48, then a peak block right after the last step. shown()
 * fills a grid through fillTimeBetweenSpeeds with a chosen decimal separator and fails the test if
 * the record is refused. The cases pin how the layout grows with the step count n: 29 + 3n rows
 * and 5 + n columns, so four steps give 41 × 9, two give 35 × 7 and none 29 × 5.
 */
#include "RecordBytes.h"
#include "results/SummaryViews.h"

#include <gtest/gtest.h>

using namespace results;
using kv::CellAlign;
using kv::TableGrid;

namespace {

// A step block's bytes from its start (32 + 16 i): g, time (low first),
// distance and speed and power (high first).
Bytes step(int i, uint8_t g, uint16_t time, uint16_t distance, uint16_t speed, uint16_t power)
{
    // Steps are numbered from 1, so step 1 starts at 48 and step 4 at 96; only 14 of the block's
    // 16 bytes are written and the last two stay zero.
    return {32 + 16 * i,
            {0xFF, g, uint8_t(time), uint8_t(time >> 8), uint8_t(distance >> 8), uint8_t(distance), 0xFF, 0xFF, 0xFF,
             0xFF, uint8_t(speed >> 8), uint8_t(speed), uint8_t(power >> 8), uint8_t(power)}};
}

// 30 to 70 mph in 4.56 s: four steps, peaks at 112.
const QByteArray kThirtyToSeventy = recordBytes(
    128, {{0, {5}},
          {34, {0xC8, 0x01}},
          {40, {0x01, 0x2C, 0x02, 0xBC}},
          step(1, 0x28, 150, 66, 400, 120),
          step(2, 0x23, 250, 140, 500, 140),
          step(3, 0x1E, 340, 240, 600, 150),
          step(4, 0x19, 456, 360, 700, 155),
          {112, {0xFF, 0x00, 0x9B, 0x02, 0x9E, 0x01, 0x9A, 0x2D, 0x01, 0x36, 0x00, 0x0A, 0x00, 0x05, 0x01, 0x40}}});

// The decimal point defaults to "."; a refused record still returns the grid, which the view
// leaves at 0 × 0, so the later checks fail on its size.
TableGrid shown(const QByteArray &bytes, const QString &point = QStringLiteral("."))
{
    TableGrid grid;
    EXPECT_TRUE(fillTimeBetweenSpeeds(SummaryRecord(bytes), grid, point));
    return grid;
}

} // namespace

TEST(BetweenSpeedsView, ThirtyToSeventyMph)
{
    // The peak block sits at 112, just past step 4, so 128 bytes is the smallest whole record for
    // four steps (64 + 16 × 4).
    const TableGrid grid = shown(kThirtyToSeventy);
    EXPECT_EQ(grid.rows(), 41);
    EXPECT_EQ(grid.cols(), 9);
    // The step values trace straight to the step() arguments: time 150 shows as "1.5 s" in the
    // step table and "1.50 s" in the triangle, and each triangle cell is a difference, e.g. 456 −
    // 150 = 306 gives "3.06 s" from 40 to 70 mph and 360 − 66 = 294 gives "294 ft". The spacer
    // rows between the sections stay empty.
    const CellMap expected = {
        {{0, 0}, "Start Speed"}, {{0, 1}, "30 mph"},
        {{1, 0}, "End Speed"}, {{1, 1}, "70 mph"},
        {{2, 0}, "Total Time"}, {{2, 1}, "4.56 s"},
        {{4, 0}, "Peak Power"}, {{4, 1}, "155 hp"},
        {{5, 0}, "Speed of Peak Power"}, {{5, 1}, "67 mph"},
        {{6, 0}, "Time of Peak Power"}, {{6, 1}, "4.1 s"},
        {{7, 0}, "Distance of Peak Power"}, {{7, 1}, "320 ft"},
        {{9, 0}, "Peak G Force"}, {{9, 1}, "0.45 g"},
        {{10, 0}, "Speed of Peak G Force"}, {{10, 1}, "31 mph"},
        {{11, 0}, "Time of Peak G Force"}, {{11, 1}, "0.1 s"},
        {{12, 0}, "Distance of Peak G Force"}, {{12, 1}, "5 ft"},

        {{15, 0}, "Summary Statistics"},
        {{16, 1}, "Time "}, {{16, 2}, "Distance"}, {{16, 3}, "g Force"}, {{16, 4}, "Power"},
        {{17, 0}, "From 30 mph To 40 mph"}, {{17, 1}, "1.5 s"}, {{17, 2}, "66 ft"}, {{17, 3}, "0.4 g"}, {{17, 4}, "120 hp"},
        {{18, 0}, "From 30 mph To 50 mph"}, {{18, 1}, "2.5 s"}, {{18, 2}, "140 ft"}, {{18, 3}, "0.35 g"}, {{18, 4}, "140 hp"},
        {{19, 0}, "From 30 mph To 60 mph"}, {{19, 1}, "3.4 s"}, {{19, 2}, "240 ft"}, {{19, 3}, "0.3 g"}, {{19, 4}, "150 hp"},
        {{20, 0}, "From 30 mph To 70 mph"}, {{20, 1}, "4.56 s"}, {{20, 2}, "360 ft"}, {{20, 3}, "0.25 g"}, {{20, 4}, "155 hp"},

        {{23, 0}, "Detailed Timings"}, {{23, 3}, "Start"},
        {{24, 3}, "30 mph"}, {{24, 4}, "40 mph"}, {{24, 5}, "50 mph"}, {{24, 6}, "60 mph"}, {{24, 7}, "70 mph"},
        {{25, 1}, "End"}, {{25, 2}, "30 mph"}, {{25, 3}, "-"},
        {{26, 2}, "40 mph"}, {{26, 3}, "1.50 s"}, {{26, 4}, "-"},
        {{27, 2}, "50 mph"}, {{27, 3}, "2.50 s"}, {{27, 4}, "1.00 s"}, {{27, 5}, "-"},
        {{28, 2}, "60 mph"}, {{28, 3}, "3.40 s"}, {{28, 4}, "1.90 s"}, {{28, 5}, "0.90 s"}, {{28, 6}, "-"},
        {{29, 2}, "70 mph"}, {{29, 3}, "4.56 s"}, {{29, 4}, "3.06 s"}, {{29, 5}, "2.06 s"}, {{29, 6}, "1.16 s"}, {{29, 7}, "-"},

        {{32, 0}, "Detailed Distances"}, {{32, 3}, "Start"},
        {{33, 3}, "30 mph"}, {{33, 4}, "40 mph"}, {{33, 5}, "50 mph"}, {{33, 6}, "60 mph"}, {{33, 7}, "70 mph"},
        {{34, 1}, "End"}, {{34, 2}, "30 mph"}, {{34, 3}, "-"},
        {{35, 2}, "40 mph"}, {{35, 3}, "66 ft"}, {{35, 4}, "-"},
        {{36, 2}, "50 mph"}, {{36, 3}, "140 ft"}, {{36, 4}, "74 ft"}, {{36, 5}, "-"},
        {{37, 2}, "60 mph"}, {{37, 3}, "240 ft"}, {{37, 4}, "174 ft"}, {{37, 5}, "100 ft"}, {{37, 6}, "-"},
        {{38, 2}, "70 mph"}, {{38, 3}, "360 ft"}, {{38, 4}, "294 ft"}, {{38, 5}, "220 ft"}, {{38, 6}, "120 ft"}, {{38, 7}, "-"},
    };
    EXPECT_EQ(filledCells(grid), expected);

    // The first column is 2000 wide and right-aligned on the last row (40); every other column is
    // 800 wide and left-aligned there.
    EXPECT_EQ(grid.FontName, QStringLiteral("Microsoft Sans Serif"));
    EXPECT_EQ(grid.FontSize, 7);
    for (int c = 0; c < 9; ++c) {
        EXPECT_EQ(grid.colWidth(c), c == 0 ? 2000 : 800) << c;
        EXPECT_EQ(grid.alignment(40, c), c == 0 ? CellAlign::Right : CellAlign::Left) << c;
    }
}

// kW, kph and km; 50 to 75 kph is two steps (2.5 rounds to even). Step
// distances show in km in the step table and with the " 0.000 km" pattern in
// the detailed distances.
TEST(BetweenSpeedsView, MetricTwoSteps)
{
    // The byte at 32 selects kW, kph and km; the peak block again follows the last step, at 80, in
    // a 96-byte record.
    const QByteArray bytes = recordBytes(96, {{0, {5}},
                                              {32, {0xE0}},
                                              {34, {0x40, 0x01}},
                                              {40, {0x01, 0xF4, 0x02, 0xEE}},
                                              step(1, 0x1E, 150, 152, 600, 100),
                                              step(2, 0x14, 300, 300, 700, 110),
                                              {80, {0xFF, 0x00, 0x6E, 0x02, 0xA8, 0x01, 0x18, 0x23, 0x02, 0x26, 0x00,
                                                    0x14, 0x00, 0x0C, 0x01, 0x0E}}});
    // The comma shows in every number, including the padded " 0,000 km" pattern of the detailed
    // distances.
    const TableGrid grid = shown(bytes, QStringLiteral(","));
    EXPECT_EQ(grid.rows(), 35);
    EXPECT_EQ(grid.cols(), 7);
    const CellMap cells = filledCells(grid);
    // Only these cells are checked: the stored 300 − 152 = 148 becomes " 0,148 km" in the
    // triangle, while the step table trims zeros to "0,3 km".
    const CellMap::value_type expected[] = {
        {{0, 1}, "50 kph"}, {{1, 1}, "75 kph"}, {{2, 1}, "3,2 s"},
        {{4, 1}, "110 kW"}, {{7, 1}, "0,27 km"}, {{12, 1}, "0,012 km"},
        {{17, 0}, "From 50 kph To 60 kph"}, {{17, 1}, "1,5 s"}, {{17, 2}, "0,152 km"}, {{17, 4}, "100 kW"},
        {{18, 0}, "From 50 kph To 70 kph"}, {{18, 2}, "0,3 km"},
        {{21, 0}, "Detailed Timings"}, {{24, 3}, "1,50 s"}, {{25, 3}, "3,00 s"}, {{25, 4}, "1,50 s"},
        {{28, 0}, "Detailed Distances"}, {{29, 5}, "70 kph"},
        {{31, 3}, " 0,152 km"}, {{32, 3}, " 0,300 km"}, {{32, 4}, " 0,148 km"}, {{32, 5}, "-"},
    };
    // A missing cell reads "(empty)", so the failure names the expected text instead of at()
    // throwing.
    for (const auto &[at, text] : expected)
        EXPECT_EQ(cells.count(at) ? cells.at(at) : "(empty)", text) << at.first << "," << at.second;
}

// 60 to 64 mph: no step; the peaks are read at 48, each triangle is the
// start speed alone.
TEST(BetweenSpeedsView, NoSteps)
{
    // From 60 to 64 there is no whole step of ten, so the peak block sits at 48, where step 1
    // would start, in a 64-byte record.
    const QByteArray bytes =
        recordBytes(64, {{0, {5}}, {34, {0x64, 0x00}}, {40, {0x02, 0x58, 0x02, 0x80}}, {48, {0xFF, 0x00, 0x50}}});
    const TableGrid grid = shown(bytes);
    EXPECT_EQ(grid.rows(), 29);
    EXPECT_EQ(grid.cols(), 5);
    const CellMap cells = filledCells(grid);
    EXPECT_EQ(cells.at({4, 1}), "80 hp");
    // The step table keeps its heading row even with no step rows below it.
    EXPECT_EQ(cells.at({16, 1}), "Time ");
    EXPECT_EQ(cells.count({17, 0}), 0u);
    // With no steps each section is four rows shorter than in the four-step case, so Detailed
    // Timings starts at 19 and Detailed Distances at 24.
    const CellMap::value_type triangles[] = {
        {{19, 0}, "Detailed Timings"}, {{19, 3}, "Start"}, {{20, 3}, "60 mph"},
        {{21, 1}, "End"}, {{21, 2}, "60 mph"}, {{21, 3}, "-"},
        {{24, 0}, "Detailed Distances"}, {{24, 3}, "Start"}, {{25, 3}, "60 mph"},
        {{26, 1}, "End"}, {{26, 2}, "60 mph"}, {{26, 3}, "-"},
    };
    for (const auto &[at, text] : triangles)
        EXPECT_EQ(cells.count(at) ? cells.at(at) : "(empty)", text) << at.first << "," << at.second;
    // The top block is 11 label and value pairs, the step headings are the title and four column
    // headings, and each triangle is six cells.
    EXPECT_EQ(cells.size(), 22u + 5u + 12u) << "top block, step headings, triangles";
}

// A deceleration counts its steps the same way and labels them from the
// higher speed.
TEST(BetweenSpeedsView, Deceleration)
{
    // Only the speeds and two steps are written, with the start speed the higher one: 260 − 120 =
    // 140 gives "1.40 s" and 380 − 200 = 180 gives "180 ft".
    const QByteArray bytes = recordBytes(96, {{0, {5}},
                                              {40, {0x02, 0xBC, 0x01, 0xF4}},
                                              step(1, 0x10, 120, 200, 600, 0),
                                              step(2, 0x12, 260, 380, 500, 0)});
    const TableGrid grid = shown(bytes);
    EXPECT_EQ(grid.rows(), 35);
    EXPECT_EQ(grid.text(17, 0), QStringLiteral("From 70 mph To 60 mph"));
    EXPECT_EQ(grid.text(18, 0), QStringLiteral("From 70 mph To 50 mph"));
    EXPECT_EQ(grid.text(22, 3), QStringLiteral("70 mph"));
    EXPECT_EQ(grid.text(25, 4), QStringLiteral("1.40 s"));
    EXPECT_EQ(grid.text(32, 4), QStringLiteral("180 ft"));
}
