#pragma once

#include "common/drawing/PrintableWindow.h"
#include "core/WindowRegistry.h"
#include "graphs/HistoGraph.h"
#include "graphs/ui/ChartWindowSupport.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class AppContext;
class PictureBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTabBar;
class QToolButton;

// The bar chart window. Its logic is graphs::HistoGraph; this class binds
// the settings to the controls (every user change goes through the settings'
// handler methods, after which the controls show the settings again), gives
// the logic its chart surface, and prints the chart.
class frmHistoGraph : public QWidget, public ManagedWindow, public graphs::HistoGraphView, public draw::PrintableWindow {
    Q_OBJECT
    Q_PROPERTY(int FormIndex READ formIndex)
public:
    // slot: the window's slot in the registry's bar chart list.
    frmHistoGraph(AppContext &ctx, int32_t slot, QWidget *parent = nullptr);
    ~frmHistoGraph() override;

    graphs::HistoGraph &chart() { return *m_chart; }
    int formIndex() const { return m_chart ? m_chart->FormIndex : 0; }

    // The size a new window opens at.
    QSize sizeHint() const override { return {760, 520}; }

    // ManagedWindow: refresh is ChartTab_Click.
    void refresh() override;
    void closeWindow() override;
    std::any viewState() const override;
    void applyViewState(const std::any &state) override;

    // HistoGraphView
    draw::DrawSurface &graphBox() override;
    void placeGraphBox(const graphs::GraphBoxPlace &place, float windowWidth) override;
    void showState() override;

    // PrintableWindow
    void GenerateHardcopy(draw::PrintDocument &printer) override;

    // Controls, by their names (arrays by series).
    QTabBar *ChartTab = nullptr;
    PictureBox *GraphBox = nullptr;
    QScrollArea *SetupFrame = nullptr;
    QScrollArea *OptionsFrame = nullptr;
    DropDownList *DisplayVar = nullptr;
    QCheckBox *AutoMin = nullptr, *AutoMax = nullptr;
    QLineEdit *DispVarMin = nullptr, *DispVarMax = nullptr;
    QCheckBox *Constrain = nullptr;
    DropDownList *ConstrainVar = nullptr;
    std::array<QLabel *, graphs::kSeries> Label10{};
    std::array<QCheckBox *, graphs::kSeries> AxisEnabled{};
    std::array<QLineEdit *, graphs::kSeries> AxisRunName{}, AxisRun{};
    std::array<QToolButton *, graphs::kSeries> AxisRunUp{}, AxisRunDown{};
    std::array<QLineEdit *, graphs::kSeries> ConstrainMin{}, ConstrainMax{}, AxisTitle{};
    QLineEdit *BinCount = nullptr;
    QCheckBox *PercentFreq = nullptr, *MultiBar = nullptr, *ShowBars = nullptr, *ShowLines = nullptr,
              *ShowGrid = nullptr;
    QLineEdit *MainTitle = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildSetupTab();
    void buildOptionsTab();
    // Runs a user's change through the settings and shows the result.
    void change(const std::function<void(graphs::BarChartSettings &)> &work);

    AppContext &m_ctx;
    std::unique_ptr<graphs::HistoGraph> m_chart;
    std::vector<QWidget *> m_multipleAxisRows; // rows "Axis 2:" to "Axis 5:"
    bool m_unloaded = false;
};
