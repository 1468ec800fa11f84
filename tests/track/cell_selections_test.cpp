#include "track/CellSelections.h"
#include "core/TableGrid.h"

#include <gtest/gtest.h>
#include <map>
#include <utility>

using namespace track;

namespace {

// The used slots as (row, column) -> order.
std::map<std::pair<int, int>, int> marks(const CellSelections &s)
{
    std::map<std::pair<int, int>, int> out;
    for (int i = 1; i <= kSelectionSlots; ++i)
        if (selectionUsed(s, i))
            out[{s[size_t(i)][kRow], s[size_t(i)][kColumn]}] = s[size_t(i)][kOrder];
    return out;
}

} // namespace

// Five marks fill the ring; a sixth drops the oldest, which turns white;
// marking a cell again unmarks it and the younger marks close the gap.
TEST(CellSelections, RingOfFiveMarks)
{
    TableGrid grid(10, 3);
    CellSelections s{};
    freeAllSelections(s);
    for (int r = 1; r <= 5; ++r)
        toggleSelection(s, grid, r, 1);
    paintSelections(s, grid);
    toggleSelection(s, grid, 6, 1);
    paintSelections(s, grid);
    using M = std::map<std::pair<int, int>, int>;
    EXPECT_EQ(marks(s), (M{{{2, 1}, 1}, {{3, 1}, 2}, {{4, 1}, 3}, {{5, 1}, 4}, {{6, 1}, 5}}));
    EXPECT_FALSE(grid.isMarked(1, 1));
    EXPECT_EQ(grid.foreColor(1, 1), kCellBlack);
    EXPECT_TRUE(grid.isMarked(6, 1));
    EXPECT_EQ(grid.foreColor(6, 1), kCellWhite);

    toggleSelection(s, grid, 3, 1);
    EXPECT_EQ(marks(s), (M{{{2, 1}, 1}, {{4, 1}, 2}, {{5, 1}, 3}, {{6, 1}, 4}}));
    EXPECT_FALSE(grid.isMarked(3, 1));
    toggleSelection(s, grid, 7, 2); // the freed slot, youngest
    EXPECT_EQ((marks(s)[{7, 2}]), 5);

    dropSelections(s, [](int, int c) { return c == 2; });
    EXPECT_EQ(marks(s), (M{{{2, 1}, 1}, {{4, 1}, 2}, {{5, 1}, 3}, {{6, 1}, 4}}));
}

// Marks outside the grid (after a rebuild with fewer rows) are not painted.
TEST(CellSelections, MarksOutsideTheGridAreSkipped)
{
    TableGrid grid(3, 3);
    CellSelections s{};
    freeAllSelections(s);
    s[1] = {1, 2, 2};
    s[2] = {2, 8, 1};
    paintSelections(s, grid);
    EXPECT_TRUE(grid.isMarked(2, 2));
}

// Selections read from a file: garbage orders are numbered again by age,
// free and damaged slots are freed.
TEST(CellSelections, NormalisedFromAFile)
{
    CellSelections s{};
    s[1] = {7, 3, 4};
    s[2] = {0, 0, 0};
    s[3] = {2, 5, 6};
    s[4] = {4, -1, 2};
    s[5] = {-1, 9, 9};
    normaliseSelections(s);
    EXPECT_EQ(s[1], (std::array<int32_t, 3>{2, 3, 4}));
    EXPECT_EQ(s[3], (std::array<int32_t, 3>{1, 5, 6}));
    for (int i : {2, 4, 5})
        EXPECT_EQ(s[size_t(i)], (std::array<int32_t, 3>{-1, -1, -1}));
}
