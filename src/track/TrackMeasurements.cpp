/*
 * Drives the measurement table: every action edits the store's measurement definitions (columns 1
 * to 89) or its marked cells in MeasurementSelections, then empties the grid, paints the marks and
 * has RegenerateTable write the texts again. The view is told through gridChanged, in several
 * handlers after trapErrors returns, so it redraws even when the body stops early. Graph and
 * highlight requests reach RegenerateTable together with the optional requester. Without a
 * requester the checks still run but nothing is sent. Inserting a column moves the definitions and
 * the marks right together, so each mark stays on its measurement.
 */
#include "track/TrackMeasurements.h"

#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"
#include "track/CellSelections.h"
#include "track/RegenMeasurementsTable.h"

#include <algorithm>

namespace track {

namespace {

// 101 columns are the label column 0 plus 100 more, and there are 251 rows including the header
// row 0.
constexpr int32_t kGridColumns = 101;
constexpr int32_t kGridRows = 251;
constexpr double kHeaderHeight = 800;

// Only columns kFirst to kLast (1 to 89) count as measurements. Column 0 and columns 90 to 100 are
// never added, deleted, cleared or offered the column menu.
bool isMeasurementColumn(int32_t c) { return c >= TrackMeasurements::kFirst && c <= TrackMeasurements::kLast; }

} // namespace

TrackMeasurements::TrackMeasurements(AppContext &ctx, TrackMeasurementsView &view, TableGrid &grid,
                                     GraphRequester *requester)
    : m_ctx(ctx), m_view(view), m_grid(grid), m_requester(requester)
{
}

void TrackMeasurements::Form_Load(bool keepSelections)
{
    // The grid is sized and the header row set before the marks are painted, so paintSelections
    // and RegenerateTable work on a grid of full size.
    trapErrors(m_ctx, "Form_Load", [&] {
        m_grid.setCols(kGridColumns);
        m_grid.setRows(kGridRows);
        m_grid.Row = 0;
        m_grid.setRowHeight(0, kHeaderHeight);
        m_grid.clear();
        CellSelections &s = m_ctx.store.MeasurementSelections;
        // Kept marks are normalised rather than freed. Otherwise every mark is freed before the
        // table is first built.
        if (keepSelections)
            normaliseSelections(s);
        else
            freeAllSelections(s, 0, 0);
        // The marks are painted before RegenerateTable writes the texts, the same order that
        // rebuild and regenerate use.
        HighLightCells();
        RegenerateTable(m_ctx, m_grid, false, false, kFirst, kLast, false);
    });
    m_view.gridChanged();
}

void TrackMeasurements::HighLightCells() { paintSelections(m_ctx.store.MeasurementSelections, m_grid); }

void TrackMeasurements::rebuild()
{
    m_grid.clear();
    HighLightCells();
    RegenerateTable(m_ctx, m_grid, false, false, kFirst, kLast, false);
    m_view.gridChanged();
}

// Like rebuild, but it passes the graph and highlight flags and the requester, so that
// RegenerateTable can send the marked cells on.
void TrackMeasurements::regenerate(bool graph, bool highlight)
{
    m_grid.clear();
    HighLightCells();
    RegenerateTable(m_ctx, m_grid, graph, highlight, kFirst, kLast, false, m_requester);
    m_view.gridChanged();
}

// The press is read from the selection's corners. One cell (row == rowSel and col == colSel)
// toggles its mark. A selection within one column, as a header press gives, opens the column menu.
// Anything wider is only redrawn. For example, a header press in column 5 that selects rows 0 to
// 250 opens the menu for column 5.
void TrackMeasurements::BPGrid_MouseDown(int32_t row, int32_t col, int32_t rowSel, int32_t colSel)
{
    trapErrors(m_ctx, "BPGrid_MouseDown", [&] {
        m_grid.Row = row;
        m_grid.Col = col;
        m_grid.RowSel = rowSel;
        m_grid.ColSel = colSel;
        if (rowSel == row && colSel == col) {
            toggleSelection(m_ctx.store.MeasurementSelections, m_grid, row, col);
        } else if (colSel == col) {
            // Row, and in the last branch Col, are moved to 0 only while the marks are painted.
            // Both go back to the pressed cell afterwards, so the menu's AddMeasurement and
            // DeleteMeasurement read the pressed column.
            m_grid.Row = 0;
            if (isMeasurementColumn(col))
                m_view.popUpResultsMenu();
        } else {
            m_grid.Col = 0;
        }
        HighLightCells();
        m_grid.Row = row;
        m_grid.Col = col;
    });
    m_view.gridChanged();
}

QString TrackMeasurements::selectedBlockText() const
{
    return kv::blockText(m_grid, m_grid.Row, m_grid.Col, m_grid.RowSel, m_grid.ColSel);
}

void TrackMeasurements::BPGrid_Copy()
{
    trapErrors(m_ctx, "BPGrid_KeyPress", [&] { m_view.setClipboardText(selectedBlockText()); });
}

void TrackMeasurements::ReprocessStats_Click()
{
    trapErrors(m_ctx, "ReprocessStats_Click", [&] { rebuild(); });
}

void TrackMeasurements::ClearAllMeasurements_Click()
{
    // Cancel leaves every definition and mark as it was.
    trapErrors(m_ctx, "ClearAllMeasurements_Click", [&] {
        const Answer a = m_ctx.prompts().ask(QStringLiteral("Are you sure you want to clear all measurements"),
                                             QStringLiteral("Question"), Buttons::OkCancel, Icon::Question);
        if (a == Answer::Cancel)
            return;
        // Every definition from 1 to 89 goes back to its default. Marks in column 0 and in columns
        // 90 to 100 survive the following drop.
        for (int32_t i = kFirst; i <= kLast; ++i)
            m_ctx.store.MeasurementDefs[size_t(i)] = MeasurementDef{};
        dropSelections(m_ctx.store.MeasurementSelections, [](int32_t, int32_t c) { return isMeasurementColumn(c); });
        rebuild();
    });
}

void TrackMeasurements::ClearSelections_Click()
{
    // Beside freeing the marks, this switches off highlighted sections 1 to 5 and redraws the
    // track map window if it is loaded, so the map loses its highlights too.
    trapErrors(m_ctx, "ClearSelections_Click", [&] {
        freeAllSelections(m_ctx.store.MeasurementSelections);
        for (int32_t i = 1; i <= 5; ++i)
            m_ctx.store.HighlightedSections[size_t(i)].Active = false;
        redrawTrackMap();
        rebuild();
    });
}

bool TrackMeasurements::anySelection() const
{
    // Slots are counted from 1 to kSelectionSlots; slot 0 is never looked at.
    for (int32_t i = 1; i <= kSelectionSlots; ++i)
        if (selectionUsed(m_ctx.store.MeasurementSelections, i))
            return true;
    return false;
}

void TrackMeasurements::redrawTrackMap()
{
    if (ManagedWindow *map = m_ctx.windows.loaded(QStringLiteral("frmTrackMap")))
        map->refresh();
}

void TrackMeasurements::GenerateGraph_Click()
{
    trapErrors(m_ctx, "GenerateGraph_Click", [&] {
        const CellSelections &s = m_ctx.store.MeasurementSelections;
        // The first used slot fixes the column. Any later mark in another column stops the
        // request. For example, marks in columns 3, 3 and 7 stop at the third. If no slot is used,
        // the column stays -1 and the user is asked to select data.
        int32_t graphColumn = -1;
        for (int32_t i = 1; i <= kSelectionSlots; ++i) {
            if (!selectionUsed(s, i))
                continue;
            const int32_t c = s[size_t(i)][kColumn];
            if (graphColumn == -1)
                graphColumn = c;
            if (c != graphColumn) {
                NormOkOnly(m_ctx, QStringLiteral("All the selected cells must be in a single column"));
                return;
            }
            // The 0 to 100 bound keeps the MeasurementDefs index within the 101 columns. A mark on
            // a kValueOf definition stops the graph.
            if (c >= 0 && c <= 100 && m_ctx.store.MeasurementDefs[size_t(c)].Kind == kValueOf) {
                NormOkOnly(m_ctx, QStringLiteral("You cannot plot a graph of a single measured value"));
                return;
            }
        }
        if (graphColumn == -1) {
            NormOkOnly(m_ctx, QStringLiteral("Please select the data to be graphed"));
            return;
        }
        // Without a requester, the checks above have run but no graph is built and the frame is
        // not shown.
        if (!m_requester)
            return;
        m_view.showGeneratingFrame(true);
        regenerate(true, false);
        m_view.showGeneratingFrame(false);
    });
}

void TrackMeasurements::HighLightOnMap_Click()
{
    trapErrors(m_ctx, "HighLightOnMap_Click", [&] {
        // Old highlights are switched off before the check, so even a press with nothing marked
        // clears the map's highlighted sections.
        for (int32_t i = 1; i <= 5; ++i)
            m_ctx.store.HighlightedSections[size_t(i)].Active = false;
        if (!anySelection()) {
            NormOkOnly(m_ctx, QStringLiteral("Please select some data to be highlighted on the track map"));
            return;
        }
        if (m_requester)
            regenerate(false, true);
    });
}

void TrackMeasurements::AddMeasurement()
{
    trapErrors(m_ctx, "AddMeasurement", [&] {
        // Row 0 becomes current, and the column is the one the menu was opened on.
        m_grid.Row = 0;
        const int32_t c = m_grid.Col;
        if (!isMeasurementColumn(c))
            return;
        RunStore &st = m_ctx.store;
        // An empty header means the column holds no measurement. The dialog then writes its
        // definition in place, provided at least one of track markers 1 to 99 has a name.
        // Otherwise a blank column is inserted at c.
        if (m_grid.text(0, c).isEmpty()) {
            bool anyMarker = false;
            for (int32_t m = 1; m <= 99 && !anyMarker; ++m)
                anyMarker = !st.TrackMarkers[size_t(m)].Name.isEmpty();
            if (!anyMarker) {
                NormOkOnly(m_ctx, QStringLiteral("There are no track markers available to base maeasurements on"));
                return;
            }
            // The table is rebuilt only when the dialog reports that it wrote a definition.
            if (m_view.showAddMeasurement(c)) {
                m_grid.clear();
                RegenerateTable(m_ctx, m_grid, false, false, kFirst, kLast, false);
                HighLightCells();
                m_view.gridChanged();
            }
            return;
        }
        // Inserting before column c would push the last measurement out of
        // the table.
        if (st.MeasurementDefs[size_t(kLast)] != MeasurementDef{}) {
            NormOkOnly(m_ctx, QStringLiteral("The table is full, delete a measurement before inserting another"));
            return;
        }
        // Definitions c to 88 move one column right, and c is emptied. For example, with c = 10,
        // definition 10 lands in 11 and definition 88 in 89.
        for (int32_t i = kLast - 1; i >= c; --i)
            st.MeasurementDefs[size_t(i + 1)] = st.MeasurementDefs[size_t(i)];
        st.MeasurementDefs[size_t(c)] = MeasurementDef{};
        CellSelections &s = st.MeasurementSelections;
        // Marks in column 89 are dropped first, because their measurement is overwritten by the
        // shift. Marks from c up to 88 then move right with their definitions.
        dropSelections(s, [](int32_t, int32_t col) { return col == kLast; });
        for (int32_t i = 1; i <= kSelectionSlots; ++i)
            if (selectionUsed(s, i) && s[size_t(i)][kColumn] >= c && s[size_t(i)][kColumn] < kLast)
                ++s[size_t(i)][kColumn];
        rebuild();
        m_grid.Col = c;
    });
    m_view.gridChanged();
}

void TrackMeasurements::DeleteMeasurement()
{
    trapErrors(m_ctx, "DeleteMeasurement", [&] {
        const int32_t c = m_grid.Col;
        if (!isMeasurementColumn(c))
            return;
        // Nothing shifts left. The column is emptied in place, and only the marks in that column
        // are dropped.
        m_ctx.store.MeasurementDefs[size_t(c)] = MeasurementDef{};
        dropSelections(m_ctx.store.MeasurementSelections, [c](int32_t, int32_t col) { return col == c; });
        rebuild();
    });
}

} // namespace track
