/*
 * Builds the lap and sector times table through RegenerateTable and keeps the window's marked
 * cells in SelectedCells consistent with it. A rebuild drops marks whose cells emptied, and clicks
 * mark cells of one column only. The same rebuild into a scratch grid feeds lapSectorTimesValues,
 * which reads the numbers back per lap. The window's place is kept in the analysis configuration
 * file. layOutLapSectorTimes turns the grid's measurements into window, column and button sizes.
 */
#include "track/LapSectorTimes.h"

#include "common/Numeric.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "track/RegenMeasurementsTable.h"
#include "core/TableGrid.h"

#include <algorithm>

namespace track {

namespace {

// Columns 0 to 100, so a sector definition's number is also its column index.
constexpr int32_t kGridColumns = 101;
constexpr double kHeaderHeight = 800;

const QString kLeft = QStringLiteral("LapSectorTimesLeft");
const QString kTop = QStringLiteral("LapSectorTimesTop");
const QString kWidth = QStringLiteral("LapSectorTimesWidth");
const QString kHeight = QStringLiteral("LapSectorTimesHeight");

// The table rebuilt into an emptied grid of the window's shape.
void rebuildLapTable(AppContext &ctx, TableGrid &grid, TableValues *values)
{
    grid.setCols(kGridColumns);
    // Row 0 must exist before its height can be set.
    if (grid.rows() < 1)
        grid.setRows(1);
    grid.setRowHeight(0, kHeaderHeight);
    grid.clear();
    RegenerateTable(ctx, grid, false, false, LapSectorTimes::kFirstSector, LapSectorTimes::kLastSector, true,
                    nullptr, values);
}

} // namespace

LapSectorTimes::LapSectorTimes(AppContext &ctx, TableGrid &grid, GraphRequester *requester)
    : m_ctx(ctx), m_grid(grid), m_requester(requester)
{
    freeAllSelections(SelectedCells);
}

void LapSectorTimes::Update_Table()
{
    trapErrors(m_ctx, "Update_Table", [&] {
        rebuildLapTable(m_ctx, m_grid, nullptr);
        // Runs after the rebuild, so a mark survives only when its cell still lies in the grid and
        // holds text.
        dropSelections(SelectedCells, [&](int32_t r, int32_t c) {
            return !m_grid.contains(r, c) || m_grid.text(r, c).isEmpty();
        });
        HighLightCells();
    });
}

void LapSectorTimes::HighLightCells() { paintSelections(SelectedCells, m_grid); }

void LapSectorTimes::LapAndSectorsGrid_Click(int32_t row, int32_t col, int32_t rowSel, int32_t colSel)
{
    trapErrors(m_ctx, "LapAndSectorsGrid_Click", [&] {
        // A drag over several cells, or a click on an empty or outside cell, changes nothing.
        if (rowSel != row || colSel != col || !m_grid.contains(row, col) || m_grid.text(row, col).isEmpty())
            return;
        bool otherColumn = false;
        for (int32_t i = 1; i <= kSelectionSlots; ++i)
            otherColumn |= selectionUsed(SelectedCells, i) && SelectedCells[size_t(i)][kColumn] != col;
        // Marks are kept to a single column: a click in a new column unpaints and drops every
        // existing mark before the new cell is toggled.
        if (otherColumn)
            dropSelections(SelectedCells, [&](int32_t r, int32_t c) {
                if (m_grid.contains(r, c))
                    m_grid.paintUnmarked(r, c);
                return true;
            });
        toggleSelection(SelectedCells, m_grid, row, col);
        HighLightCells();
        m_grid.Row = row;
        m_grid.Col = col;
    });
}

void LapSectorTimes::CmdGenerateGraph_Click()
{
    trapErrors(m_ctx, "CmdGenerateGraph_Click", [&] {
        // Without a requester nothing is regenerated; with one, the table is rebuilt in graph mode
        // with the requester handed to RegenerateTable.
        if (m_requester)
            RegenerateTable(m_ctx, m_grid, true, false, kFirstSector, kLastSector, true, m_requester);
    });
}

LapTimesTable lapSectorTimesValues(AppContext &ctx)
{
    LapTimesTable table;
    trapErrors(ctx, "lapSectorTimesValues", [&] {
        TableGrid grid;
        TableValues values;
        // A local grid, so the window's grid and its marks are untouched. An error leaves the
        // result holding whatever had been gathered so far.
        rebuildLapTable(ctx, grid, &values);
        const int32_t last = lastShownSector(ctx.store.MeasurementDefs);
        for (int32_t c = LapSectorTimes::kFirstSector; c <= last; ++c)
            table.sectorNames.push_back(grid.text(0, c));
        for (const TableValues::Lap &lap : values.laps) {
            LapTimesRow row{lap.run, lap.lap, lap.firstRow, lap.lastRow, lap.seconds, {}};
            for (int32_t c = LapSectorTimes::kFirstSector; c <= last; ++c) {
                // Cells are keyed by the lap's table row and the column. An absent key means the
                // table shows no time there, and it becomes nullopt.
                const auto cell = values.cells.find({lap.row, c});
                row.sectors.push_back(cell == values.cells.end() ? std::nullopt : std::optional<float>(cell->second));
            }
            table.laps.push_back(std::move(row));
        }
    });
    return table;
}

int32_t lastShownSector(const std::array<MeasurementDef, 101> &defs)
{
    int32_t last = LapSectorTimes::kFirstSector;
    // Example: names at 90 and 93 only give 93; no names at all give 90.
    for (int32_t i = LapSectorTimes::kFirstSector; i <= LapSectorTimes::kLastSector; ++i)
        if (!defs[size_t(i)].Kind.isEmpty())
            last = i;
    return last;
}

TwipsRect readLapSectorTimesPlace(AppContext &ctx)
{
    const QString &file = ctx.paths.AnalysisCfgPath;
    return TwipsRect{GetConfig(ctx, file, kLeft), GetConfig(ctx, file, kTop), GetConfig(ctx, file, kWidth),
                     GetConfig(ctx, file, kHeight)};
}

void writeLapSectorTimesPlace(AppContext &ctx, const TwipsRect &place)
{
    const QString &file = ctx.paths.AnalysisCfgPath;
    SetConfig(ctx, file, kLeft, place.left);
    SetConfig(ctx, file, kTop, place.top);
    SetConfig(ctx, file, kWidth, place.width);
    SetConfig(ctx, file, kHeight, place.height);
}

LapWindowLayout layOutLapSectorTimes(const TableGrid &grid, const std::array<MeasurementDef, 101> &defs,
                                     const LapWindowSize &size)
{
    LapWindowLayout out;
    out.gridWidth = size.innerWidth;
    const int32_t last = lastShownSector(defs);

    double rows = 0;
    for (int32_t r = 0; r < grid.rows(); ++r)
        rows += grid.rowHeight(r);
    const double frame = size.windowHeight - size.innerHeight;
    // Example: rows summing to 3000 in a window 6000 high whose inside is 5400 give a frame of
    // 600, a window of 3600 and a grid of 3000. There is no scroll bar, since 3000 is not above
    // 3000.
    const double needed = kv::CLng(rows + frame);
    out.windowHeight = std::min(size.windowHeight, needed);
    out.gridHeight = out.windowHeight - frame;
    // The rows that do not all show bring the vertical scroll bar.
    out.scrollBar = rows > out.gridHeight;

    const double labels = grid.cols() > 0 ? grid.colWidth(0) : 0;
    out.colWidths[0] = labels;
    // Columns 90 to last make last - 89 columns. Example: last 93, a grid 8000 wide, labels 1000
    // and no scroll bar give room 7000 and 1750 per column. Negative room is held at 0.
    const int32_t n = std::max(1, last - 89);
    const double room = out.gridWidth - labels - (out.scrollBar ? kScrollBarRoom : 0);
    for (int32_t c = 1; c <= 100; ++c)
        out.colWidths[size_t(c)] =
            c >= LapSectorTimes::kFirstSector && c <= last ? double(kv::CLng(std::max(room / n, 0.0))) : 0;
    out.buttonWidth = labels;
    out.buttonHeight = grid.rows() > 0 ? grid.rowHeight(0) : 0;
    return out;
}

} // namespace track
