#pragma once

#include "graphs/CursorWindows.h"
#include "graphs/GraphSettings.h"
#include "graphs/GraphTypes.h"

#include <QString>
#include <array>
#include <functional>

class AppContext;
class ManagedWindow;

namespace draw {
class DrawSurface;
}
namespace runfile {
struct GraphViewState;
}

namespace graphs {

// The tabs of the window, in GraphTab's order, and their captions.
enum GraphTabPage : int32_t { TabGraph = 0, TabSetup = 1, TabOptions = 2 };
QString graphTabCaption(int32_t tab);

// What the window shows besides the controls of its settings.
struct GraphWindowState {
    int32_t SelectedTab = TabGraph;
    bool GraphBoxVisible = true;
    bool ToolBarVisible = true;
    bool SetupFrameVisible = false;
    bool OptionsFrameVisible = false;
    QString Caption;
};

// The limits of a series' axes in a saved view.
struct AxisLimits {
    float XMin = 0, XMax = 0, YMin = 0, YMax = 0;
};

// The zoom history: 21 saved views per series in a ring; empty when
// ZoomHead equals ZoomTail.
struct ZoomHistory {
    std::array<std::array<AxisLimits, 21>, kSeries> ZoomLevels{};
    int32_t ZoomTail = 0;
    int32_t ZoomHead = 0;
};

// The window's side of the logic: its plot surface and its controls.
using GraphXYView = ChartView;

// A limit as zoom and pan write it into its box: plain decimal (never the
// exponent form, which the box's reading takes for other digits), the
// shortest text that shows 7 significant digits of a single or 15 of a
// double, in the user's decimal separator.
QString limitText(float value);
QString limitText(double value);

// The logic of an XY graph window (frmGraphXY): any number may be open, each
// in its slot of the window registry's graph list, plotting up to five
// series, each one Y channel against one X channel of one run on its own
// pair of axes. The set-up lives in the settings; the axes and points are
// rebuilt from them whenever the Graph tab is selected.
class GraphXY {
public:
    // Form_Load: the window of that slot with every series off, run 1,
    // "Select Variable" as Y and channel 1 as X.
    GraphXY(AppContext &ctx, int32_t formIndex, GraphXYView &view);

    AppContext &ctx() const { return m_ctx; }

    int32_t FormIndex = 0;
    GraphSettings settings;
    std::array<XYAxisSettings, kSeries> AxisSettings{};
    PlotData data;
    ZoomHistory zoom;
    GraphWindowState window;

    // The tab switch: the Graph tab rebuilds the graph from the settings;
    // Setup and Options put each series back on its run by the run's name.
    // The refresh hook calls it after every change of the run store.
    void GraphTab_Click();
    // Selects a tab as the user does.
    void selectTab(int32_t tab);
    // Axes, points and picture from the settings; also after a zoom or pan.
    void ReGenerateGraph();
    // Draws the whole graph on the plot surface.
    void Graphbox_Paint();
    // A new inner size of the window in twips.
    void Form_Resize(float width, float height);
    // Frees the window's slot when the window holds it.
    void Form_Unload(const ManagedWindow *window);
    // Drops the zoom history.
    void ClearZoomLevels();

    // Zoom and pan. Each changes the view by writing the typed X and Y limits
    // of the Setup tab (and ticking or clearing their boxes) and regenerates.
    //
    // Saves the current axes of all five series as the newest view (the
    // oldest goes when 20 are kept).
    void RecordZoomLevels();
    // Back to the newest saved view, which leaves the history; with none
    // saved only the regeneration.
    void GoBackZoomLevel();
    // Each end of every axis 20 % of its span further out.
    void ZoomOut();
    // Every limit from the data again.
    void ResetAllAxis();
    // 0 left, 1 up, 2 down, 3 right: the axis moves by a tenth of its span.
    // Every index saves the view first; an unknown one does nothing else.
    void PanBtn_Click(int16_t Index);
    // Zooms every checked series to the rectangle dragged from (x1, y1) to
    // (x2, y2) on the plot surface (twips; it may reach into the margins).
    // A rectangle narrower than 0.0001 in X or Y of any checked series (a
    // click) changes nothing.
    void AutoSetMinsMaxs(float x1, float y1, float x2, float y2);
    // A key pressed on the plot: Ctrl+C (kCtrlC) puts the plotted points on
    // the clipboard through toClipboard (graphDataText, the user's decimal
    // separator) under the please-wait window; every other key does nothing.
    void GraphBox_KeyPress(int16_t KeyAscii, const std::function<void(const QString &)> &toClipboard);
    // The graph on the printer's page as the window last computed it, whatever
    // tab shows: the print commands have begun the document and end it.
    void GenerateHardcopy(draw::DrawSurface &printer);

    // Settings as an analysis file keeps them (placement is the window's),
    // and back without running any handler.
    void viewState(runfile::GraphViewState &state) const;
    void applyViewState(const runfile::GraphViewState &state);

private:
    void setVisibleFrames(int32_t tab);

    AppContext &m_ctx;
    GraphXYView &m_view;
};

} // namespace graphs
