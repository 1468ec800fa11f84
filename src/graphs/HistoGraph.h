#pragma once

#include "graphs/BarChartData.h"
#include "graphs/BarChartSettings.h"
#include "graphs/GraphTypes.h"

#include <QString>

class AppContext;
class ManagedWindow;

namespace draw {
class DrawSurface;
}
namespace runfile {
struct BarChartViewState;
}

namespace graphs {

// The tabs of a bar chart window, in ChartTab's order, their captions and
// tooltips.
enum BarChartTab : int32_t { ChartTabBarChart = 0, ChartTabSetup = 1, ChartTabOptions = 2 };
QString chartTabCaption(int32_t tab);
QString chartTabToolTip(int32_t tab);

// What the window shows besides the controls of its settings.
struct BarChartWindowState {
    int32_t SelectedTab = ChartTabBarChart;
    bool GraphBoxVisible = true;
    bool SetupFrameVisible = false;
    bool OptionsFrameVisible = false;
    QString Caption;
};

// The window's side of the logic: its chart surface and its controls.
using HistoGraphView = ChartView;

// The logic of a bar chart window (frmHistoGraph): any number may be open,
// each in its slot of the window registry's bar chart list, counting how
// often one channel's values fall into equal bins for up to five series.
// The set-up lives in the settings; the counts are rebuilt from them
// whenever the Bar Chart tab is selected, and drawn on the chart surface or
// on a printed page.
class HistoGraph {
public:
    // Form_Load: the window of that slot, never calculated, both channel
    // lists on "Select Variable", every series on run 1.
    HistoGraph(AppContext &ctx, int32_t formIndex, HistoGraphView &view);

    AppContext &ctx() const { return m_ctx; }

    int32_t FormIndex = 0;
    BarChartSettings settings;
    BarChartData data;
    BarChartWindowState window;

    // The tab switch: the Bar Chart tab counts afresh and draws; every tab
    // shows the series' run names again and lays the window out. The refresh
    // hook calls it after every change of the run store.
    void ChartTab_Click();
    // Selects a tab as the user does.
    void selectTab(int32_t tab);
    // Draws the chart on the chart surface while the Bar Chart tab shows;
    // the caption follows the main title.
    void Form_Paint();
    // A new inner size of the window in twips; lays out and paints.
    void Form_Resize(float width, float height);
    // Frees the window's slot when the window holds it.
    void Form_Unload(const ManagedWindow *window);
    // The chart on the printer's page, as it is now: the print commands have
    // begun the document and end it.
    void GenerateHardcopy(draw::DrawSurface &printer);

    // Settings as an analysis file keeps them (placement is the window's),
    // and back without running any handler.
    void viewState(runfile::BarChartViewState &state) const;
    void applyViewState(const runfile::BarChartViewState &state);

private:
    void setVisibleFrames(int32_t tab);
    QString slotCaption() const;

    AppContext &m_ctx;
    HistoGraphView &m_view;
    float m_width = 0; // the inner size last given, twips
    float m_height = 0;
};

} // namespace graphs
