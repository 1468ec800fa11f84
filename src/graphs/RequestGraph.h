#pragma once

#include "track/GraphRequestDialogs.h"
#include "track/RegenMeasurementsTable.h"

#include <QString>
#include <cstdint>

class AppContext;
class ManagedWindow;

// Graphs asked for from the measurement table and the lap and sector times
// window: the table engine hands every marked cell of a request to
// RequestGraph, which opens one XY graph or bar chart window for the
// request, asks for the channels where the cell's kind needs them, and fills
// the window's set-up as a user would, one series per cell; or, in highlight
// mode, records the cells' stretches for the track map.
namespace graphs {

class GraphXY;
class HistoGraph;

// The windows a request opens, fills and shows.
class RequestWindows {
public:
    virtual ~RequestWindows() = default;
    // A new XY graph or bar chart window for the slot its list's opener has
    // just taken, not shown; nullptr when none could be made.
    virtual ManagedWindow *newGraphWindow(int32_t slot) = 0;
    virtual ManagedWindow *newBarChartWindow(int32_t slot) = 0;
    // The logic of a window made here; nullptr for any other window.
    virtual GraphXY *graphOf(ManagedWindow *window) = 0;
    virtual HistoGraph *barChartOf(ManagedWindow *window) = 0;
    // Makes a window made here visible and active.
    virtual void showWindow(ManagedWindow *window) = 0;
};

// Whether a channel name is that of "Time [s]" or one of the distance
// channels: along such an X channel a stretch is a range of X, along any
// other it is picked out by a condition on time.
bool isTimeOrDistance(const AppContext &ctx, const QString &name);

// The tables' GraphRequester of the program.
class GraphRequests : public track::GraphRequester {
public:
    GraphRequests(AppContext &ctx, RequestWindows &windows, track::GraphRequestChooser &chooser);

    // The request under way: whether it has its window (in highlight mode:
    // its first stretch), the window's slot in the graph or bar chart list,
    // and the cells handed to it (the last cell's series is one less).
    bool RequestedWindowOpen = false;
    int32_t RequestedWindowSlot = 0;
    int32_t RequestedSeriesCount = 0;

    void startRequest() override;
    // One marked cell: "Change in", "Maximum of", "Average of" and "Minimum
    // of" become series of an XY graph against the X channel asked for;
    // "Std Dev of", "COV of" and "95th percentile" series of a bar chart of
    // the cell's channel; any other kind (sectors, "Complete Laps") series of
    // an XY graph of the channel pair asked for. 1 for an XY graph series, 2
    // for a bar chart's, 0 otherwise (highlight mode, a cancelled request).
    int32_t RequestGraph(const track::CellRequest &cell) override;
    // Builds the request's window on its first tab and shows it.
    void showRequestedWindow(int32_t lastResult) override;
    bool requestCancelled() const override { return m_cancelled; }

private:
    enum class Window { None, Graph, BarChart };

    // Cells of section statistics, of spreads, and of laps and sectors.
    int32_t sectionGraph(const track::CellRequest &cell);
    int32_t spreadChart(const track::CellRequest &cell);
    int32_t channelPairGraph(const track::CellRequest &cell);
    // The first cell of an XY graph: the question, then the window; nullptr
    // when the request ends there.
    GraphXY *askAndOpenGraph(bool (track::GraphRequestChooser::*question)());
    // The series of the cell being handled, -1 past the fifth.
    int32_t seriesIndex() const;
    // The result of a cell of this request's window.
    int32_t windowResult() const;
    // After an XY graph series is set: events, the highlight when asked for.
    int32_t seriesDone(const track::CellRequest &cell);
    void highlight(const track::CellRequest &cell);
    void recordHighlight(const track::CellRequest &cell);
    // Opens the request's window of that kind; false (the request is
    // cancelled) when none could be made.
    bool openWindow(Window kind);
    GraphXY *requestedGraph();
    HistoGraph *requestedBarChart();
    // The title of sections between the markers of the cell's definition.
    QString sectionTitle(const track::CellRequest &cell) const;
    // Series k of the XY graph: Y against X on the cell's run and stretch.
    void setSeries(GraphXY &graph, int32_t k, const track::CellRequest &cell, const QString &y, const QString &x);
    float valueAt(int32_t row, int32_t column) const;
    QString runName(int32_t run) const;

    AppContext &m_ctx;
    RequestWindows &m_windows;
    track::GraphRequestChooser &m_chooser;
    Window m_window = Window::None;
    bool m_cancelled = false;
};

} // namespace graphs
