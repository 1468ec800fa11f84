#pragma once

#include "common/drawing/PrintableWindow.h"
#include "core/TableGrid.h"
#include "results/SummaryExplorer.h"

#include <QWidget>

class AppContext;
class QPlainTextEdit;
class TableGridView;

// A summary text window ("Data"): a copy of the explorer's results grid or
// of a run's notes, opened by a double-click on a leaf of the explorer and
// independent of it from then on. Numbered in SummaryTextWindows: it takes
// its slot from NewWindowIndex as it is made and frees it when it closes.
// It prints what it shows.
class frmSummaryDataTxt : public QWidget, public results::SummaryTextWindow, public draw::PrintableWindow {
    Q_OBJECT
public:
    explicit frmSummaryDataTxt(AppContext &ctx, QWidget *parent = nullptr);
    ~frmSummaryDataTxt() override;

    QPlainTextEdit *ResultsTxt = nullptr;
    TableGridView *ResultsFlexGridView = nullptr;
    // The window's slot in SummaryTextWindows.
    const int32_t FormIndex;

    // SummaryTextWindow
    void setCaption(const QString &caption) override { setWindowTitle(caption); }
    kv::TableGrid &ResultsFlexGrid() override { return m_grid; }
    void showGrid() override;
    void showText(const QString &text) override;
    // ManagedWindow
    void closeWindow() override;

    // PrintableWindow
    void GenerateHardcopy(draw::PrintDocument &printer) override;

    // The size a new window opens with.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    AppContext &m_ctx;
    kv::TableGrid m_grid{0, 0};
    bool m_gridShown = false;
};
