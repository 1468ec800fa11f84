#pragma once

#include "track/CellSelections.h"

#include <QString>
#include <cstdint>

class AppContext;

// The logic of the measurement table window frmTrackMeasurements: one column
// per measurement definition 1 to 89 over the grid BPGrid, up to five marked
// cells (RunStore::MeasurementSelections), the column menu that adds and
// deletes measurements, the block copy, and the buttons. The window
// (track/ui) binds it to its controls; tests drive it through a fake view.
namespace track {

class GraphRequester;

// What the logic asks of the window.
class TrackMeasurementsView {
public:
    virtual ~TrackMeasurementsView() = default;
    // The grid's texts, colours or sizes changed.
    virtual void gridChanged() = 0;
    // The "Generating Graphs...." frame over the grid.
    virtual void showGeneratingFrame(bool shown) = 0;
    // The column menu at the pointer ("Add New Measurement", "Delete
    // Measurement"); its items call AddMeasurement and DeleteMeasurement on
    // the grid's current column.
    virtual void popUpResultsMenu() = 0;
    // The add-measurement dialog, modal, writing the definition of the
    // column; true when it wrote one.
    virtual bool showAddMeasurement(int32_t column) = 0;
    virtual void setClipboardText(const QString &text) = 0;
};

class TrackMeasurements {
public:
    // The measurement columns (the column menu works on these only).
    static constexpr int32_t kFirst = 1, kLast = 89;

    // requester: where the Graph and Highlight buttons send the marked cells;
    // without one they check the marks and stop there.
    TrackMeasurements(AppContext &ctx, TrackMeasurementsView &view, TableGrid &grid,
                      GraphRequester *requester = nullptr);

    // Sets the grid up and builds the table. The marks are freed, unless
    // keepSelections (the window reopened by an analysis file, whose marks
    // the store holds).
    void Form_Load(bool keepSelections = false);
    void HighLightCells();
    // A left press on the grid, which has made (row, col) current; the
    // selection's other corner is (rowSel, colSel). A single cell is marked
    // or unmarked; a column (header press) opens the column menu.
    void BPGrid_MouseDown(int32_t row, int32_t col, int32_t rowSel, int32_t colSel);
    // Ctrl+C: the selected block as tab-separated lines ending in CR LF.
    void BPGrid_Copy();
    QString selectedBlockText() const;

    void ReprocessStats_Click(); // "Update", and the refresh hook
    void ClearAllMeasurements_Click();
    void ClearSelections_Click();
    void GenerateGraph_Click();
    void HighLightOnMap_Click();
    void AddMeasurement();
    void DeleteMeasurement();

    TableGrid &grid() { return m_grid; }

private:
    // Empties the grid, paints the marks and builds the table.
    void rebuild();
    void regenerate(bool graph, bool highlight);
    bool anySelection() const;
    void redrawTrackMap();

    AppContext &m_ctx;
    TrackMeasurementsView &m_view;
    TableGrid &m_grid;
    GraphRequester *m_requester;
};

} // namespace track
