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
