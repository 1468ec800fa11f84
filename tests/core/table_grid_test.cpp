#include "core/TableGrid.h"
#include "common/KvError.h"

#include <gtest/gtest.h>

using kv::CellAlign;
using kv::TableGrid;

TEST(TableGrid, ColumnAlignmentReachesRowsAddedLaterAndSurvivesClear)
{
    TableGrid grid(2, 3);
    grid.setColAlignment(0, CellAlign::Right);
    grid.setAlignment(1, 1, CellAlign::Centre);
    grid.setRows(4);
    EXPECT_EQ(grid.alignment(3, 0), CellAlign::Right);
    EXPECT_EQ(grid.alignment(3, 1), CellAlign::Left);
    EXPECT_EQ(grid.alignment(1, 1), CellAlign::Centre);

    grid.setText(1, 1, QStringLiteral("x"));
    grid.clear(); // a cell's own alignment goes back to its column's
    EXPECT_EQ(grid.alignment(1, 1), CellAlign::Left);
    EXPECT_EQ(grid.alignment(2, 0), CellAlign::Right);
    EXPECT_TRUE(grid.text(1, 1).isEmpty());

    grid.setCols(5);
    EXPECT_EQ(grid.alignment(0, 4), CellAlign::Left);
    EXPECT_THROW(grid.setColAlignment(5, CellAlign::Left), KvError);
}

// Sizing with 100 twips a character and lines of 1.25 x 180 = 225 twips.
TEST(GridSizing, ColumnWidthGrowsOneStepPastTheFirstWidthThatFits)
{
    const struct {
        const char *text;
        double rowHeight;
        double width;
    } cases[] = {
        {"x", 240, 200},              // fits at 200
        {"", 240, 200},               // an empty cell is one line
        {"a bc", 240, 500},           // 2, 2 and 1 lines at 200, 300, 400
        {"Lap 1, 10.00s", 240, 1400}, // one line first at 1300
        {"ab cd ef gh", 800, 600},    // three lines allowed: first at 500
        {"a bc", 100, 500},           // a row lower than a line: ends on one line
        {"x", 100, 200},
        {"ab\ncd", 240, 200}, // its own two lines never fit: no growth
        {"ab\r\ncd", 500, 200},
    };
    for (const auto &c : cases) {
        TableGrid grid(3, 3);
        grid.setText(2, 1, QString::fromLatin1(c.text));
        grid.setRowHeight(2, c.rowHeight);
        EXPECT_EQ(kv::AutoSetColWidth(2, 1, grid), c.width) << c.text << " in " << c.rowHeight;
        EXPECT_EQ(grid.Row, 2);
        EXPECT_EQ(grid.Col, 1);
    }
}

TEST(GridSizing, RowHeightIsTheWrappedLinesAtTheColumnWidth)
{
    const kv::FixedTextMetrics oddHeight(100, 190); // lines of 237.5, taken as 238
    const struct {
        const char *text;
        double colWidth;
        const kv::GridTextMetrics *metrics;
        double height;
    } cases[] = {
        {"one two three", 500, nullptr, 3 * 225},
        {"one two three", 1300, nullptr, 225},
        {"", 500, nullptr, 225},
        {"ab\ncd", 1000, nullptr, 2 * 225},
        {"one two three", 500, &oddHeight, 3 * 238},
    };
    for (const auto &c : cases) {
        TableGrid grid(2, 2);
        grid.setMetrics(c.metrics);
        grid.setText(0, 1, QString::fromLatin1(c.text));
        grid.setColWidth(1, c.colWidth);
        EXPECT_EQ(kv::AutoSetRowHeight(0, 1, grid), c.height) << c.text << " at " << c.colWidth;
        EXPECT_EQ(grid.Row, 0);
        EXPECT_EQ(grid.Col, 1);
    }
}

TEST(GridSizing, NegativeCellGivesZeroAndLeavesTheCurrentCell)
{
    TableGrid grid(3, 3);
    grid.Row = 1;
    grid.Col = 2;
    EXPECT_EQ(kv::AutoSetColWidth(-1, 0, grid), 0);
    EXPECT_EQ(kv::AutoSetRowHeight(0, -1, grid), 0);
    EXPECT_EQ(grid.Row, 1);
    EXPECT_EQ(grid.Col, 2);
}
