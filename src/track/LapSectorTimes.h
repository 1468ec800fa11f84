#pragma once

#include "core/MainWindow.h"
#include "core/StoreTypes.h"
#include "track/CellSelections.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class AppContext;

// The logic of the lap and sector times window FrmLapAndSectorTimes: every
// run's laps with their times and the times of the sectors (definitions 90
// to 100) in one grid, up to five marked cells of one column for a graph,
// the window's layout and its place in the analysis configuration file.
namespace track {

class GraphRequester;

class LapSectorTimes {
public:
    static constexpr int32_t kFirstSector = 90, kLastSector = 100;

    // requester: where the graph button sends the marked cells; without one
    // the button does nothing.
    LapSectorTimes(AppContext &ctx, TableGrid &grid, GraphRequester *requester = nullptr);

    // Rebuilds the table. Marks whose cells still hold a value are painted
    // again; the others are dropped.
    void Update_Table();
    void HighLightCells();
    // A click on the grid, whose current cell is (row, col) and selection's
    // other corner (rowSel, colSel). Only a single cell with text counts: it
    // is marked or unmarked; a mark in another column drops the others.
    void LapAndSectorsGrid_Click(int32_t row, int32_t col, int32_t rowSel, int32_t colSel);
    void CmdGenerateGraph_Click();

    CellSelections SelectedCells{};

private:
    AppContext &m_ctx;
    TableGrid &m_grid;
    GraphRequester *m_requester;
};

// The lap rows of the lap and sector times table with the numbers behind
// their cells: each lap's run, its number as its label shows it, the lap
// marker's crossings that open and close it, its time, and the time of each
// sector column the window shows (none where the table shows none).
struct LapTimesRow {
    int32_t run = 0;
    int32_t lap = 0;
    int32_t firstRow = 0, lastRow = 0;
    float seconds = 0;
    std::vector<std::optional<float>> sectors;
};
struct LapTimesTable {
    std::vector<QString> sectorNames; // the sector columns' headers
    std::vector<LapTimesRow> laps;
};
LapTimesTable lapSectorTimesValues(AppContext &ctx);

// The last sector column the window shows: the highest definition 90 to 100
// that has a name, 90 when none has.
int32_t lastShownSector(const std::array<MeasurementDef, 101> &defs);

// The window's place in twips as the keys LapSectorTimesLeft, ...Top,
// ...Width and ...Height keep it (0 where a key is missing).
TwipsRect readLapSectorTimesPlace(AppContext &ctx);
void writeLapSectorTimesPlace(AppContext &ctx, const TwipsRect &place);

// The window's sizes in twips: its outer height, and the width and height
// inside its frame (where the grid lies).
struct LapWindowSize {
    double windowHeight = 0;
    double innerWidth = 0;
    double innerHeight = 0;
};

// Where everything goes, in twips: the window shrinks to its table (never
// grows), the grid fills the inside, columns 1 to 89 and those after the
// last defined sector are hidden (width 0), the sector columns share the
// width right of column 0 (less room for the vertical scroll bar when the
// rows do not all show), and the graph button covers the header of column 0.
struct LapWindowLayout {
    double windowHeight = 0;
    double gridWidth = 0;
    double gridHeight = 0;
    bool scrollBar = false;
    std::array<double, 101> colWidths{}; // column 0 as the table engine left it
    double buttonWidth = 0;
    double buttonHeight = 0;
};
constexpr double kScrollBarRoom = 250;
LapWindowLayout layOutLapSectorTimes(const TableGrid &grid, const std::array<MeasurementDef, 101> &defs,
                                     const LapWindowSize &size);

} // namespace track
