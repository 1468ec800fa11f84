/*
 * Keeps a grid of the active channels' names and, for each value column, their values at one
 * RunData row. UpDateMultiVarTable rebuilds the rows through RegenerateTable whenever the count of
 * active channels or of columns differs from the grid, then fills one column in its slot's colour.
 * The view is told to show the whole grid after a rebuild, or just one column after a fill.
 * Form_Resize works out how tall the window and grid may be and shares the free width among the
 * value columns. Form_Load and Form_Unload read and store the window's place under
 * kValueTablePlaceKey.
 */
#include "trackview/ValueTable.h"

#include "common/MathRoutines.h"
#include "common/Numeric.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/SlotColours.h"

#include <algorithm>
#include <cmath>

namespace trackview {

namespace {

constexpr double kHeightBesideRows = 160; // twips of the window beside its rows

} // namespace

ValueTable::ValueTable(AppContext &ctx, ValueTableView &view) : m_ctx(ctx), m_view(view)
{
    ValuesGrid.FontName = QStringLiteral("Microsoft Sans Serif");
    ValuesGrid.FontSize = 7;
    ValuesGrid.setColAlignment(0, kv::CellAlign::Right);
}

// Counts channels 1..Count-1, the same ones RegenerateTable lists, so the result matches the rows
// it builds.
int32_t ValueTable::activeCount() const
{
    int32_t n = 0;
    for (int i = 1; i < ch::Count; ++i)
        n += m_ctx.vars.active(i) ? 1 : 0;
    return n;
}

void ValueTable::RegenerateTable()
{
    trapErrors(m_ctx, "RegenerateTable", [&] {
        kv::TableGrid &g = ValuesGrid;
        // The grid starts at NumVars rows (0 if negative), grows if more channels are active, and
        // is then trimmed to the rows actually written.
        g.setRows(std::max(m_ctx.vars.NumVars, 0));
        g.clear();
        g.Col = 0;
        int32_t r = 0;
        for (int i = 1; i < ch::Count; ++i) {
            const VarTableEntry &e = m_ctx.vars.entry(i);
            if (!e.Active)
                continue;
            if (r >= g.rows())
                g.setRows(r + 1);
            g.Row = r;
            g.setAlignment(r, 0, kv::CellAlign::Right);
            g.setText(r, 0, e.Name);
            // The name column only ever widens.
            const double w = m_view.nameWidth(e.Name);
            // Example: a 1000-twip name widens a 1050 column to 1400 but leaves a 1150 column as
            // it is.
            if (g.colWidth(0) < 1.1 * w)
                g.setColWidth(0, std::round(1.4 * w));
            ++r;
        }
        g.setRows(r);
        for (int32_t c = 1; c < g.cols(); ++c)
            g.setColAlignment(c, kv::CellAlign::Left);
    });
    m_view.showGrid();
}

void ValueTable::UpDateMultiVarTable(int32_t Sample, int32_t Column, int32_t Columns, int32_t Slot)
{
    m_view.setGridEnabled(false);
    trapErrors(m_ctx, "UpDateMultiVarTable", [&] {
        kv::TableGrid &g = ValuesGrid;
        // A change in the active channels rebuilds the names before any value is written, so each
        // row keeps its channel.
        if (g.rows() != activeCount()) {
            g.clear();
            RegenerateTable();
        }
        // One column more than Columns for the names; a negative count leaves only the name
        // column.
        const int32_t cols = std::max(Columns, 0) + 1;
        if (g.cols() != cols) {
            g.clear();
            g.setCols(cols);
            RegenerateTable();
            m_view.layOut();
        }
        if (Column > Columns || Column < 1) {
            m_ctx.DebugLog(QStringLiteral("Value column out of range error"));
            return;
        }
        // A row outside the matrix leaves the column as it is.
        const SampleMatrix &m = m_ctx.store.RunData;
        if (Sample < 0 || Sample > m.lastRow())
            return;
        g.Col = Column;
        const uint32_t colour = KvColorIndex(m_ctx, Slot, false);
        int32_t r = 0;
        // Walks the active channels in the same order RegenerateTable did, so row r gets its own
        // channel's value; r < rows() guards a grid shorter than the active list.
        for (int i = 1; i < ch::Count && r < g.rows(); ++i) {
            const VarTableEntry &e = m_ctx.vars.entry(i);
            if (!e.Active)
                continue;
            g.Row = r;
            g.setCellColors(r, Column, kv::kCellWhite, colour);
            // A channel whose column is not in the matrix shows 0.
            const float value = m.contains(Sample, e.Column) ? m.at(Sample, e.Column) : 0.0f;
            // A value a single cannot show as digits leaves its cell empty.
            g.setText(r, Column, std::isfinite(value) ? kv::FormToSD(value, 4) : QString());
            ++r;
        }
        m_view.showColumn(Column);
    });
    m_view.setGridEnabled(true);
}

ValueTableLayout ValueTable::Form_Resize(double outerHeight, double gridWidth, double gridHeight)
{
    ValueTableLayout out;
    out.windowHeight = outerHeight;
    out.gridHeight = gridHeight;
    trapErrors(m_ctx, "Form_Resize", [&] {
        m_ctx.DebugLog(QStringLiteral("Resizing Value Table"));
        kv::TableGrid &g = ValuesGrid;
        // Row height is taken from the first row, or the grid's default while it is empty.
        const double rowHeight = g.rows() > 0 ? g.rowHeight(0) : g.defaultRowHeight();
        const int32_t numVars = m_ctx.vars.NumVars;
        // Example: 20 vars at 240 twips need 4960; an outer height of 6000 clips the window to
        // 4960 and shrinks the grid by 1040, never below 0.
        const double h = numVars * rowHeight + kHeightBesideRows;
        if (h < outerHeight) {
            out.clipHeight = true;
            out.gridHeight = std::max(gridHeight - (outerHeight - h), 0.0);
            out.windowHeight = h;
            m_ctx.DebugLog(QStringLiteral("Clipping Value Table Height ") + QString::number(numVars) +
                           QLatin1Char(' ') + QString::number(rowHeight));
        }
        const int32_t valueCols = g.cols() - 1;
        for (int32_t c = 1; c <= valueCols; ++c) {
            // Each value column gets an equal, rounded share of the width beside the name column;
            // with no value columns the loop never runs, so there is no division by zero.
            g.setColWidth(c, std::round(std::max((gridWidth - g.colWidth(0)) / valueCols, 0.0)));
            g.setColAlignment(c, kv::CellAlign::Left);
        }
    });
    return out;
}

::TwipsRect ValueTable::Form_Load() { return readWindowPlace(m_ctx, kValueTablePlaceKey); }

void ValueTable::Form_Unload(const ::TwipsRect &place) { writeWindowPlace(m_ctx, kValueTablePlaceKey, place); }

} // namespace trackview
