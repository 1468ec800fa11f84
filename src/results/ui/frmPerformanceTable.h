#pragma once

#include "common/drawing/PrintableWindow.h"
#include "core/WindowRegistry.h"
#include "results/PerformanceTable.h"

#include <QWidget>
#include <array>

class AppContext;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TableGridView;

// The performance table window ("Calculated Performance Table") over the
// logic of results::PerformanceTable: the "Options" tab with the units, the
// run and its test window and the method; the "Timing Table" and "Distance
// Table" grids; the "Summary" text. A single child window of the main
// window, registered while it exists: the refresh hook runs its
// RunToDisplay_Change, the analysis file keeps its fields and place, and
// File > Print prints its shown tab.
class frmPerformanceTable : public QWidget,
                            public ManagedWindow,
                            public draw::PrintableWindow,
                            private results::PerformanceTableView {
    Q_OBJECT
public:
    explicit frmPerformanceTable(AppContext &ctx, QWidget *parent = nullptr);
    ~frmPerformanceTable() override;

    results::PerformanceTable &logic() { return m_logic; }

    QTabWidget *SSTab = nullptr;
    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr, *Frame3 = nullptr, *Frame4 = nullptr;
    QRadioButton *MphOption = nullptr, *KphOption = nullptr;
    QRadioButton *MetersOption = nullptr, *FeetOption = nullptr;
    QRadioButton *AssembledDataOption = nullptr, *NoAssembledDataOption = nullptr;
    QLineEdit *RunToDisplay = nullptr;
    QToolButton *RunUpDownUp = nullptr, *RunUpDownDown = nullptr;
    QLineEdit *RunNameTxt = nullptr, *StartTimeTxt = nullptr, *EndTimeTxt = nullptr, *TriggerGTxt = nullptr;
    TableGridView *AccelGrid = nullptr;
    TableGridView *DistanceGrid = nullptr;
    QPlainTextEdit *UserSummary = nullptr;
    std::array<QPushButton *, 3> CopyToExcelBtn{};

    // ManagedWindow
    void refresh() override;
    void closeWindow() override;
    std::any viewState() const override;
    void applyViewState(const std::any &state) override;

    // PrintableWindow
    void GenerateHardcopy(draw::PrintDocument &printer) override;

    // The size a user first meets; never smaller than the "Options" tab's
    // frames.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // PerformanceTableView
    void showSettings() override;
    void showTables() override;
    void setClipboardText(const QString &text) override;

    void buildOptionsTab(QWidget *page);
    QWidget *buildTableTab(TableGridView *&grid, kv::TableGrid &model, int element);
    QWidget *buildSummaryTab();
    void applyLayout();
    void Form_Unload();

    AppContext &m_ctx;
    results::PerformanceTable m_logic;
    std::array<QWidget *, 4> m_pages{};
    std::array<QLabel *, 4> m_speedLabels{}; // "Start Speed", "End Speed" of tabs 1 and 2
    QLabel *m_summaryLabel = nullptr;
    bool m_showing = false;  // the controls are being set from the logic
    bool m_placed = false;   // first shown
    bool m_unloaded = false;
};
