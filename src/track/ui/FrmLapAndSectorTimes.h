#pragma once

#include "core/WindowRegistry.h"
#include "track/LapSectorTimes.h"
#include "core/TableGrid.h"

#include <QWidget>

class AppContext;
class QPushButton;
class TableGridView;

// The lap and sector times window ("Lap And Sector Times"): the grid of
// every run's laps and sector times filling the window, and the graph button
// over its top left header cell, over the logic of track::LapSectorTimes. A
// single child window of the main window; the refresh hook rebuilds it, and
// its place is kept in the analysis configuration file.
class FrmLapAndSectorTimes : public QWidget, public ManagedWindow {
    Q_OBJECT
public:
    // requester: where the graph button sends the marked cells; without one
    // the button is disabled.
    explicit FrmLapAndSectorTimes(AppContext &ctx, QWidget *parent = nullptr,
                                  track::GraphRequester *requester = nullptr);
    ~FrmLapAndSectorTimes() override;

    track::LapSectorTimes &logic() { return m_logic; }
    kv::TableGrid &grid() { return m_grid; }
    TableGridView *LapAndSectorsGrid = nullptr;
    QPushButton *CmdGenerateGraph = nullptr;

    // Rebuilds the table and lays the window out.
    void Update_Table();
    void Form_Resize();

    // ManagedWindow
    void refresh() override { Update_Table(); }
    void closeWindow() override;

    // The default size; at least the label column and a sector column
    // across, and the header and the first two rows down.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Unload();

    AppContext &m_ctx;
    kv::TableGrid m_grid;
    track::LapSectorTimes m_logic;
    bool m_placed = false;
    bool m_resizeBusy = false;
    bool m_unloaded = false;
};
