#pragma once

#include "core/MainWindow.h"
#include "core/TableGrid.h"

#include <cstdint>
#include <vector>

class AppContext;

// The value table (frmValueTable): every active channel with its value at
// the row the cursor or the playback stands on, one value column per
// display slot of the track map or per plotted series of a graph, each
// written by its caller in the colour of its slot. The grid's rows hold the
// active channels in channel order; column 0 their names, columns 1..N the
// values of the N columns the last caller asked for.
namespace trackview {

inline const QString kValueTablePlaceKey = QStringLiteral("ValueTable");

// What the window gives its logic.
class ValueTableView {
public:
    virtual ~ValueTableView() = default;
    // A name's width in the window's own font, twips.
    virtual double nameWidth(const QString &name) = 0;
    // The grid takes no input while off.
    virtual void setGridEnabled(bool on) = 0;
    // The grid's shape or names changed: every cell is to be shown again.
    virtual void showGrid() = 0;
    // Only the texts and colours of one value column changed.
    virtual void showColumn(int32_t column) = 0;
    // Lays the window out as on a resize (the number of columns changed).
    virtual void layOut() = 0;
};

// Where a resize puts the window and its grid, in twips.
struct ValueTableLayout {
    bool clipHeight = false;  // the window is taller than its rows need
    double windowHeight = 0;  // its outer height after the resize
    double gridHeight = 0;    // the grid's height after the resize
};

class ValueTable {
public:
    ValueTable(AppContext &ctx, ValueTableView &view);

    kv::TableGrid ValuesGrid{0, 1};

    // Rebuilds the rows and the name column; every value cell is left empty.
    void RegenerateTable();
    // Writes every active channel's value at a row of RunData into value
    // column `Column` of `Columns`, in the colour of `Slot`; another count
    // of active channels or of columns first empties the table.
    void UpDateMultiVarTable(int32_t Sample, int32_t Column, int32_t Columns, int32_t Slot);
    // The resize layout for the window's outer height and the grid's size
    // (its inner area, twips): never taller than NumVars rows and 160
    // twips, the value columns sharing the width beside the name column,
    // each at least 0. Sets the value columns' widths.
    ValueTableLayout Form_Resize(double outerHeight, double gridWidth, double gridHeight);

    ::TwipsRect Form_Load();
    void Form_Unload(const ::TwipsRect &place);

private:
    int32_t activeCount() const;

    AppContext &m_ctx;
    ValueTableView &m_view;
};

} // namespace trackview
