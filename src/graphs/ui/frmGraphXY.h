#pragma once

#include "common/drawing/PrintableWindow.h"
#include "core/WindowRegistry.h"
#include "graphs/GraphCursor.h"
#include "graphs/GraphXY.h"
#include "graphs/ui/ChartWindowSupport.h"

#include <QComboBox>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class AppContext;
class PictureBox;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabBar;
class QToolButton;

// The XY graph window. Its logic is graphs::GraphXY; this class binds the
// settings to the controls (every user change goes through the settings'
// handler methods, after which the controls show the settings again) and
// gives the logic its plot surface.
class frmGraphXY : public QWidget,
                   public ManagedWindow,
                   public graphs::GraphXYView,
                   public draw::PrintableWindow,
                   public graphs::GraphCursorWindow {
    Q_OBJECT
    Q_PROPERTY(int FormIndex READ formIndex)
public:
    // slot: the window's slot in the registry's graph list.
    frmGraphXY(AppContext &ctx, int32_t slot, QWidget *parent = nullptr);
    ~frmGraphXY() override;

    graphs::GraphXY &graph() { return *m_graph; }
    // The mouse on the plot and the playback cursor.
    graphs::GraphCursor &cursor() { return *m_cursor; }
    int formIndex() const { return m_graph ? m_graph->FormIndex : 0; }

    // The size a new window opens at.
    QSize sizeHint() const override { return {760, 520}; }

    // ManagedWindow
    void refresh() override;
    void closeWindow() override;
    std::any viewState() const override;
    void applyViewState(const std::any &state) override;

    // GraphCursorWindow
    void UpDateGraphAni(int32_t sample, int32_t run, int32_t slot, int32_t mode) override;

    // GraphXYView
    draw::DrawSurface &graphBox() override;
    void placeGraphBox(const graphs::GraphBoxPlace &place, float windowWidth) override;
    void showState() override;

    // PrintableWindow
    void GenerateHardcopy(draw::PrintDocument &printer) override { m_graph->GenerateHardcopy(printer.page()); }

    // Controls, by their names (arrays by series).
    QTabBar *GraphTab = nullptr;
    PictureBox *GraphBox = nullptr;
    QFrame *ToolBarFrame = nullptr;
    std::array<QToolButton *, 4> ZoomBtn{};
    std::array<QToolButton *, 4> PanBtn{};
    QScrollArea *SetupFrame = nullptr;
    QScrollArea *OptionsFrame = nullptr;
    std::array<QCheckBox *, graphs::kSeries> ActivateYAxis{};
    std::array<DropDownList *, graphs::kSeries> SelYAxis{};
    std::array<QCheckBox *, graphs::kSeries> AutoMinY{}, AutoMaxY{};
    std::array<QLineEdit *, graphs::kSeries> MinYAxis{}, MaxYAxis{};
    std::array<QLabel *, graphs::kSeries> LabelXAxis{};
    std::array<QLineEdit *, graphs::kSeries> AxisRunName{}, AxisRun{};
    std::array<QToolButton *, graphs::kSeries> AxisRunUp{}, AxisRunDown{};
    std::array<DropDownList *, graphs::kSeries> SelXAxis{};
    std::array<QCheckBox *, graphs::kSeries> AutoMinX{}, AutoMaxX{};
    std::array<QLineEdit *, graphs::kSeries> MinXAxis{}, MaxXAxis{}, AxisTitle{};
    std::array<QCheckBox *, graphs::kSeries> ZeroBaseXAxis{};
    std::array<QCheckBox *, graphs::kSeries> DisplayIf{};
    std::array<DropDownList *, graphs::kSeries> LimitVar{};
    std::array<QLineEdit *, graphs::kSeries> LimitVarMin{}, LimitVarMax{};
    QPushButton *ClearMinsMaxs = nullptr;
    QCheckBox *DispTrackMarkers = nullptr, *DispCircGrid = nullptr, *LimitVariables = nullptr,
              *RealTimeUpdate = nullptr, *ShowGrid = nullptr, *FastPlot = nullptr, *JoinPoints = nullptr,
              *MultipleXAxis = nullptr, *SelectMultiNearestChk = nullptr;
    QLineEdit *MaximumPoints = nullptr, *MainTitle = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolBar();
    void buildSetupTab();
    void connectGraphBoxMouse();
    void buildOptionsTab();
    // Runs a user's change through the settings and shows the result.
    void change(const std::function<void(graphs::GraphSettings &)> &work);

    AppContext &m_ctx;
    std::unique_ptr<graphs::GraphXY> m_graph;
    std::unique_ptr<graphs::GraphCursor> m_cursor;
    std::vector<QWidget *> m_multipleXRows; // X rows 2 to 5 (covered with one X axis)
    std::vector<QWidget *> m_conditionSection;
    bool m_unloaded = false;
};
