#pragma once

#include "common/drawing/PrintableWindow.h"
#include "core/TableGrid.h"
#include "core/WindowRegistry.h"
#include "results/SummaryExplorer.h"

#include <QWidget>

class AppContext;
class QPlainTextEdit;
class QToolButton;
class QTreeWidget;
class TableGridView;

// The summary results explorer ("Summary Results Explorer"): the three
// buttons along its top, the tree of the KM60 meter's summary runs on the
// left and the results area (the grid or the notes box) on the right, over
// the logic of results::SummaryExplorer. A single child window of the main
// window, registered while it exists: the refresh hook rebuilds its tree
// and the analysis file keeps its place. It prints its results area.
class frmKm60SummaryData : public QWidget,
                           public ManagedWindow,
                           public draw::PrintableWindow,
                           private results::SummaryExplorerView {
    Q_OBJECT
public:
    explicit frmKm60SummaryData(AppContext &ctx, QWidget *parent = nullptr);
    ~frmKm60SummaryData() override;

    results::SummaryExplorer &logic() { return m_logic; }
    QToolButton *CopyDataToExcelbtn = nullptr;
    QToolButton *SaveSummaryRun = nullptr;
    QToolButton *DeleteSummaryRun = nullptr;
    QTreeWidget *RunTree = nullptr;
    TableGridView *ResultsFlexGrid = nullptr;
    QPlainTextEdit *ResultsTxt = nullptr;

    void RefreshRunTree() { m_logic.RefreshRunTree(); }

    // ManagedWindow
    void refresh() override { RefreshRunTree(); }
    void closeWindow() override;
    std::any viewState() const override;
    void applyViewState(const std::any &state) override;

    // PrintableWindow: the grid, or the notes when the grid is not shown.
    void GenerateHardcopy(draw::PrintDocument &printer) override;

    // The size a new window opens with: a quarter mile's results whole
    // beside the tree. Never smaller than the tree and the results' label
    // column across, and the buttons and a few of the tree's rows down.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // SummaryExplorerView
    void treeChanged() override;
    QString selectedKey() const override;
    void setGridEnabled(bool enabled) override;
    void showResultsArea(results::ResultsArea area) override;
    void gridChanged() override;
    void notesChanged() override;
    void setClipboardText(const QString &text) override;
    results::SummaryTextWindow *newTextWindow() override;
    void gridCurrentCellMoved() override;

    void selectGridCurrentCell();
    void Form_Unload();

    AppContext &m_ctx;
    kv::TableGrid m_grid{0, 0};
    results::SummaryExplorer m_logic;
    bool m_placed = false; // first shown
    bool m_unloaded = false;
};
