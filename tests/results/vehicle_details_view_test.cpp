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

// A damaged record's name: every control character shows as a blank, so the
// name stays one cell of one row in the grid and in its clipboard text (ten
// lines of two cells); the blanks at either end go as padding do. A sound
// name, the other characters of 0x80 to 0x9F among it, is unchanged.
TEST(VehicleDetailsView, ControlCharactersInTheNameShowAsBlanks)
{
    struct Case {
        const char *name;
        QByteArray first14; // bytes 18 to 31
        QByteArray last2;   // bytes 2 and 3
        QString shown;
    };
    std::vector<Case> cases = {
        {"CR LF", "Sprint\r\ncar", "  ", "Sprint  car"},
        {"LF", "Sprint\ncar", "  ", "Sprint car"},
        {"CR", "Sprint\rcar", "  ", "Sprint car"},
        {"TAB", "Sprint\tcar", "GT", "Sprint car    GT"},
        {"NUL", QByteArray("Sprint\0car", 10), "  ", "Sprint car"},
        {"at either end", QByteArray("\r\n\0Sprint car", 13), QByteArray("\0\n", 2), "Sprint car"},
        {"sound", "\x80\x8A\x9F Caf\xE9 Racer", "!!", QString::fromUtf8("€ŠŸ Café Racer!!")},
    };
    // Every control character the name can hold: C0, DEL, and the five bytes
    // Windows-1252 leaves undefined (C1 controls).
    std::vector<uint8_t> controls{0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D};
    for (uint8_t b = 0; b < 0x20; ++b)
        controls.push_back(b);
    for (uint8_t b : controls)
        cases.push_back({"control", "A" + QByteArray(1, char(b)) + "B", "  ", "A B"});

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name + (" " + c.first14.toHex(' ').toStdString()));
        QByteArray bytes = recordBytes(96, {{0, {3}}});
        bytes.replace(18, 14, c.first14.leftJustified(14, ' '));
        bytes.replace(2, 2, c.last2);
        const SummaryRecord r(bytes);
        const std::string shown = c.shown.toStdString();
        EXPECT_EQ(CarName(r).toStdString(), shown);

        kv::TableGrid grid;
        ASSERT_TRUE(fillVehicleDetails(r, grid, "."));
        ASSERT_EQ(grid.rows(), 10);
        EXPECT_EQ(grid.text(0, 1).toStdString(), shown);
        const QStringList lines = CopyDataText(grid).split("\r\n");
        EXPECT_EQ(lines.size(), 11) << "ten lines, each ended by CR LF";
        EXPECT_EQ(lines[0].toStdString(), "Car Name\t" + shown);
        for (const QString &line : lines.mid(0, 10)) {
            EXPECT_EQ(line.count('\t'), 1) << line.toStdString();
            EXPECT_FALSE(line.contains('\r') || line.contains('\n')) << line.toStdString();
        }
    }
}
