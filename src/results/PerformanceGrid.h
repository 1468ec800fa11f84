#pragma once

#include <QString>
#include <cstdint>

class AppContext;

namespace kv {
class TableGrid;
}

// The performance tables: for every pair of speeds on a ladder of 10 speed
// units, from 0 to the highest speed of a test window, the shortest time
// (the time grid) or the shortest distance (the distance grid) in which the
// vehicle went from the start speed to the end speed. Columns are start
// speeds, rows end speeds: accelerations lie below the diagonal, braking
// above it. Row 0 and column 0 hold the speeds ("0 mph", "10 mph", ...).
namespace results {

// What a calculation takes from the performance table window's settings.
struct PerfGridSettings {
    bool mph = false;        // Speed [mph] and " mph"; otherwise Speed [kph] and " kph"
    float trigger = 0.02f;   // the |longitudinal acceleration| (g) of standing starts and stops
    bool assembled = false;  // rebuild pairs further apart from one-step values
    QString decimalPoint = QStringLiteral(".");
};

// Text colours (0x00BBGGRR): acceleration cells, braking cells, and cells
// the assembled method wrote a sum into. Headers and the diagonal keep the
// grid's default.
constexpr uint32_t kAccelText = 0x0000FF;
constexpr uint32_t kBrakeText = 0xFF0000;
constexpr uint32_t kAssembledText = 0x00FFFF;

// Every column is this wide and every row this high, in twips.
constexpr double kPerfColWidth = 800;
constexpr double kPerfRowHeight = 350;

// The grid's rows and columns for the highest speed of the window: the whole
// tens plus 2. At most 102 (speeds to 1000 units), so one spike in the speed
// cannot build a grid of a hundred thousand rows; a highest speed that is
// negative or not a number gives 2.
constexpr int32_t kMaxPerfGridSize = 102;
int32_t perfGridSize(float vmax);

// Fills the grid from rows first..last of the sample matrix (first < last,
// both within one run), measuring the change of the channel in
// measuredColumn between each start and its end. A standing start is a row
// at no more than 5 speed units where the |longitudinal acceleration| rises
// through the trigger, a stop one where it falls through it; a speed is
// crossed at the later row of the pair that crosses it. Every start in the
// window is paired with the first end at or after it, and the smallest
// change wins; a pair without a start and end before the last row reads
// "na". Raises KvError SubscriptOutOfRange when the rows or a column lie
// outside the matrix.
void GenPerfGrid(const AppContext &ctx, kv::TableGrid &grid, int32_t measuredColumn, int32_t first, int32_t last,
                 const PerfGridSettings &settings);
// Both grids from one pass over the window: the time grid measures channel
// 1 "Time [s]", the distance grid the column given. Each keeps its own
// minimum, so the fastest and the shortest passage may differ. With
// kNoDistanceChannel (no distance channel active) the distance grid gets
// its headers and diagonal and "na" in every pair: the shared column of
// inactive channels holds no distance, and its differences would read as
// measured values.
constexpr int32_t kNoDistanceChannel = -1;
void GenPerfGrids(const AppContext &ctx, kv::TableGrid &timeGrid, kv::TableGrid &distanceGrid,
                  int32_t distanceColumn, int32_t first, int32_t last, const PerfGridSettings &settings);

} // namespace results
