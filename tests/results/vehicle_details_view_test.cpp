#include "RecordBytes.h"
#include "SummaryRuns.h"
#include "results/SummaryViews.h"
#include "support/TestContext.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace results;

// The vehicle the meter used, from bytes written out by hand: mass 05 DC,
// roll 15, tilt 8, CdA 00 55, rolling resistance 12, smoothing 0, a name of
// 14 characters in bytes 18 to 31 whose last two lie in bytes 2 and 3.
TEST(VehicleDetailsView, LabelsAndValuesWithoutUnits)
{
    const SummaryRecord r = record(96, {{0, {3}},
                                        {2, {'G', 'T', 0x05, 0xDC, 15, 8, 0x00, 0x55, 12, 0}},
                                        {18, {' ', ' ', 'S', 'p', 'r', 'i', 'n', 't', ' ', 'c', 'a', 'r', ' ', ' '}}});
    kv::TableGrid grid(30, 7); // whatever it held before
    grid.setText(12, 5, "old");
    ASSERT_TRUE(fillVehicleDetails(r, grid, "."));
    EXPECT_EQ(rowTexts(grid), (std::vector<std::string>{
                                  "Car Name|Sprint car  GT",
                                  "|",
                                  "Car Mass|1500",
                                  "CdA |0.85",
                                  "Rolling Resistance |0.012",
                                  "|",
                                  "Tilt Factor |0.008",
                                  "Roll Factor |0.015",
                                  "|",
                                  "Smoothing Factor |0",
                              }));
    for (int32_t c = 0; c < 2; ++c)
        EXPECT_EQ(grid.colWidth(c), 2000) << c;
    EXPECT_EQ(grid.alignment(9, 0), kv::CellAlign::Right);
    EXPECT_EQ(grid.alignment(9, 1), kv::CellAlign::Left);
    EXPECT_EQ(grid.FontName, "Microsoft Sans Serif");
    EXPECT_EQ(grid.FontSize, 7);

    ASSERT_TRUE(fillVehicleDetails(r, grid, ","));
    EXPECT_EQ(grid.text(3, 1), "0,85");
}

// A record that ends before byte 31 shows no vehicle and says so.
TEST(VehicleDetailsView, ShortRecordIsIncomplete)
{
    kv::TableGrid grid;
    EXPECT_FALSE(fillVehicleDetails(record(31, {{0, {3}}}), grid, "."));
    EXPECT_EQ(grid.rows(), 0);
    EXPECT_TRUE(fillVehicleDetails(record(32, {{0, {3}}}), grid, "."));

    TestContext t(Family::KM60);
    t.ctx().store.SummaryRunList = summaryList({summaryRun(recordBytes(20, {{0, {7}}}))});
    DisplayVehicleDetails(t.ctx(), 1, grid);
    EXPECT_EQ(grid.rows(), 0);
    EXPECT_EQ(t.prompts().texts(), QStringList{kIncompleteRunNotice});
    DisplayVehicleDetails(t.ctx(), 2, grid);
    EXPECT_EQ(t.prompts().texts().size(), 1) << "a run not in the list changes nothing";
}
