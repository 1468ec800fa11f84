/*
 * Keeps up to five marked cells in fixed slots, with the order they were marked in, and paints
 * them onto a table grid. Adding, freeing, dropping and renumbering all keep the used slots'
 * orders running 1..n without gaps. paintSelections draws whatever the slots hold.
 */
#include "track/CellSelections.h"

#include "core/TableGrid.h"

#include <algorithm>
#include <vector>

namespace track {

namespace {

void paintUnmarkedIfThere(TableGrid &grid, int32_t row, int32_t column)
{
    if (grid.contains(row, column))
        grid.paintUnmarked(row, column);
}

// Every used slot marked after this one moves down a place, so orders 1, 2, 3 with 2 freed become
// 1, 2; the slot's row and column are cleared too.
void freeSlot(CellSelections &s, int32_t slot)
{
    const int32_t order = s[size_t(slot)][kOrder];
    for (int32_t i = 1; i <= kSelectionSlots; ++i)
        if (selectionUsed(s, i) && s[size_t(i)][kOrder] > order)
            --s[size_t(i)][kOrder];
    s[size_t(slot)] = {-1, -1, -1};
}

} // namespace

void freeAllSelections(CellSelections &s, int32_t row, int32_t column)
{
    for (int32_t i = 1; i <= kSelectionSlots; ++i)
        s[size_t(i)] = {-1, row, column};
}

bool selectionUsed(const CellSelections &s, int32_t slot) { return s.at(size_t(slot))[kOrder] > 0; }

int32_t selectionSlotOf(const CellSelections &s, int32_t row, int32_t column)
{
    for (int32_t i = 1; i <= kSelectionSlots; ++i)
        if (selectionUsed(s, i) && s[size_t(i)][kRow] == row && s[size_t(i)][kColumn] == column)
            return i;
    return 0;
}

void toggleSelection(CellSelections &s, TableGrid &grid, int32_t row, int32_t column)
{
    if (const int32_t held = selectionSlotOf(s, row, column)) {
        freeSlot(s, held);
        paintUnmarkedIfThere(grid, row, column);
        return;
    }
    // A new cell takes the newest order plus one in the first free slot, and it is not painted
    // here.
    int32_t newest = 0;
    for (int32_t i = 1; i <= kSelectionSlots; ++i)
        newest = std::max(newest, s[size_t(i)][kOrder]);
    for (int32_t i = 1; i <= kSelectionSlots; ++i) {
        if (!selectionUsed(s, i)) {
            s[size_t(i)] = {newest + 1, row, column};
            return;
        }
    }
    // Five marks: the oldest gives way.
    int32_t oldest = kSelectionSlots;
    // With gapless orders the oldest slot holds 1; the new cell enters as 6 and every order drops
    // by one, so it ends as 5.
    for (int32_t i = 1; i <= kSelectionSlots; ++i) {
        if (s[size_t(i)][kOrder] == 1) {
            oldest = i;
            break;
        }
    }
    paintUnmarkedIfThere(grid, s[size_t(oldest)][kRow], s[size_t(oldest)][kColumn]);
    s[size_t(oldest)] = {kSelectionSlots + 1, row, column};
    for (int32_t i = 1; i <= kSelectionSlots; ++i)
        --s[size_t(i)][kOrder];
}

void dropSelections(CellSelections &s, const std::function<bool(int32_t row, int32_t column)> &matches)
{
    for (int32_t i = 1; i <= kSelectionSlots; ++i)
        if (selectionUsed(s, i) && matches(s[size_t(i)][kRow], s[size_t(i)][kColumn]))
            freeSlot(s, i);
}

void paintSelections(const CellSelections &s, TableGrid &grid)
{
    for (int32_t i = 1; i <= kSelectionSlots; ++i) {
        if (!selectionUsed(s, i))
            continue;
        const int32_t row = s[size_t(i)][kRow], column = s[size_t(i)][kColumn];
        if (!grid.contains(row, column))
            continue;
        // The grid's current cell is left on the last used slot that lies inside the grid.
        grid.Row = row;
        grid.Col = column;
        grid.paintMarked(row, column);
    }
}

void normaliseSelections(CellSelections &s)
{
    std::vector<int32_t> used;
    for (int32_t i = 1; i <= kSelectionSlots; ++i) {
        if (selectionUsed(s, i) && s[size_t(i)][kRow] >= 0 && s[size_t(i)][kColumn] >= 0)
            used.push_back(i);
        else
            s[size_t(i)] = {-1, -1, -1};
    }
    // The sort is stable, so equal orders keep their slot order: orders 3, 7, 3 in slots 1, 3, 4
    // become 1, 3, 2.
    std::stable_sort(used.begin(), used.end(),
                     [&](int32_t a, int32_t b) { return s[size_t(a)][kOrder] < s[size_t(b)][kOrder]; });
    for (size_t k = 0; k < used.size(); ++k)
        s[size_t(used[k])][kOrder] = int32_t(k) + 1;
}

} // namespace track
