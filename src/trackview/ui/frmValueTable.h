#pragma once

#include "core/WindowRegistry.h"
#include "graphs/CursorWindows.h"
#include "trackview/ValueTable.h"

#include <QFont>
#include <QWidget>

class AppContext;
class QTableWidget;

// The value table ("Variable Values Table"): a sizable tool window in the
// main window's area whose grid ValuesGrid shows the rows and columns of
// trackview::ValueTable: the channel names in a fixed column, the value
// columns in their callers' colours. It registers as "frmValueTable" while
// loaded; the track map's playback and picks and the graphs' picks write its
// columns, the refresh hook rebuilds its rows, and it keeps its place in the
// analysis configuration file.
class frmValueTable : public QWidget,
                      public ManagedWindow,
                      public graphs::ValueTableWindow,
                      public trackview::ValueTableView {
    Q_OBJECT
public:
    explicit frmValueTable(AppContext &ctx, QWidget *parent = nullptr);
    ~frmValueTable() override;

    trackview::ValueTable &table() { return m_table; }
    QTableWidget *ValuesGrid = nullptr;

    QSize sizeHint() const override;

    // ManagedWindow: the refresh is RegenerateTable.
    void refresh() override { m_table.RegenerateTable(); }
    void closeWindow() override;

    // ValueTableWindow
    void UpDateMultiVarTable(int32_t sample, int32_t column, int32_t columns, int32_t slot) override;

    // ValueTableView
    double nameWidth(const QString &name) override;
    void setGridEnabled(bool on) override;
    void showGrid() override;
    void showColumn(int32_t column) override;
    void layOut() override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Unload();
    void showCell(int32_t row, int32_t col);

    AppContext &m_ctx;
    trackview::ValueTable m_table;
    QFont m_windowFont;
    bool m_placed = false;
    bool m_resizing = false;
    bool m_unloaded = false;
};
