#pragma once

#include "core/TableGrid.h"

#include <array>
#include <cstdint>
#include <functional>

// The marked cells of a table window: five slots (1 to 5) of {order, row,
// column}, shaped as RunStore::MeasurementSelections (slots 0 and 6 unused).
// The order numbers the used slots 1 (marked first) to n (marked last)
// without gaps; a free slot has order -1. A sixth mark replaces the oldest.
namespace track {

// The table windows' grid model lives in the core, shared with other tables.
using kv::TableGrid;
using kv::kCellRed;
using kv::kCellWhite;
using kv::kCellBlack;
using kv::GridTextMetrics;
using kv::FixedTextMetrics;
using kv::AutoSetColWidth;
using kv::wrappedLineCount;

using CellSelections = std::array<std::array<int32_t, 3>, 7>;
constexpr int kOrder = 0, kRow = 1, kColumn = 2;
constexpr int32_t kSelectionSlots = 5;

// Every slot 1 to 5 free, with the row and column given.
void freeAllSelections(CellSelections &s, int32_t row = -1, int32_t column = -1);
bool selectionUsed(const CellSelections &s, int32_t slot);
// The slot 1..5 holding the cell, 0 when none does.
int32_t selectionSlotOf(const CellSelections &s, int32_t row, int32_t column);
// Marks the cell, or unmarks it when it is marked already; a sixth mark
// takes the oldest's slot. Cells that lose their mark are painted unmarked.
void toggleSelection(CellSelections &s, TableGrid &grid, int32_t row, int32_t column);
// Frees the slots whose cells match, closing the gap in the order.
void dropSelections(CellSelections &s, const std::function<bool(int32_t row, int32_t column)> &matches);
// Paints every used slot's cell marked (cells outside the grid are skipped).
void paintSelections(const CellSelections &s, TableGrid &grid);
// Slots read from a file: used slots keep their age, numbered 1..n again;
// the others are freed.
void normaliseSelections(CellSelections &s);

} // namespace track
