/*
 * Turns the marked cells of one table request into graph windows: startRequest, then one
 * RequestGraph call per cell, then showRequestedWindow with the last cell's result. The first
 * graph cell picks a path by its measurement kind, asks the chooser a question where an XY path
 * needs one, opens a window through RequestWindows and fills its settings, remembering the
 * window's kind and slot. Later cells add series 1 to 4 to that same window, RequestedSeriesCount
 * picking both the series and the highlighted-section entry. In highlight mode no window opens and
 * each cell's run and samples go to the store's HighlightedSections. A refused question or a
 * failed open sets the cancel flag, and every later graph cell then returns 0.
 */
#include "graphs/RequestGraph.h"

#include "common/NumberText.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/MainWindow.h"
#include "core/Notices.h"
#include "graphs/GraphXY.h"
#include "graphs/HistoGraph.h"

namespace graphs {

using track::CellRequest;

namespace {

// Kinds of cells whose stretch is a section statistic (an XY graph against
// the X channel asked for) or a spread (a bar chart of the cell's channel).
bool isSectionKind(const QString &kind)
{
    // The comparison is exact and case-sensitive, so a kind spelt any other way falls to the
    // channel-pair path.
    for (const char *k : {"Change in", "Maximum of", "Average of", "Minimum of"})
        if (kind == QLatin1String(k))
            return true;
    return false;
}

bool isSpreadKind(const QString &kind)
{
    for (const char *k : {"Std Dev of", "COV of", "95th percentile"})
        if (kind == QLatin1String(k))
            return true;
    return false;
}

// Sample values as the XY graph's limit boxes take them: four decimals in
// the user's own decimal separator.
QString limitBoxText(float v) { return kv::fixedNumber(double(v), 4, kv::userDecimalPoint()); }

// A list emptied and given text as its only entry, not yet selected: the
// caller selects it, which runs the list's handling.
void offerOnly(ListControl &list, const QString &text)
{
    // The entries are replaced wholesale, so selecting index 0 can only pick text.
    list.entries = QStringList{text};
    // Set to -1 so that the caller's selection of 0 is a change and runs the list's handling.
    list.selected = -1;
}

} // namespace

bool isTimeOrDistance(const AppContext &ctx, const QString &name)
{
    // Refused outright, so a channel entry whose name is empty never matches an empty name.
    if (name.isEmpty())
        return false;
    // Channels are compared by name, as the graph's axis lists hold them.
    for (int c : {ch::Time, ch::DistanceFt, ch::DistanceMiles, ch::DistanceKm, ch::DistanceM})
        if (name == ctx.vars.entry(c).Name)
            return true;
    return false;
}

GraphRequests::GraphRequests(AppContext &ctx, RequestWindows &windows, track::GraphRequestChooser &chooser)
    : m_ctx(ctx), m_windows(windows), m_chooser(chooser)
{
}

void GraphRequests::startRequest()
{
    // RequestedSeriesCount is left as the last request set it; the first graph or highlight cell
    // of this request sets it to 1.
    RequestedWindowOpen = false;
    m_window = Window::None;
    m_cancelled = false;
}

int32_t GraphRequests::RequestGraph(const CellRequest &cell)
{
    int32_t result = 0;
    // A failure on any path is caught here; result stays 0 when it is thrown before being set.
    trapErrors(m_ctx, "RequestGraph", [&] {
        // Every cell counts, cancelled and value cells included: the third cell after the window
        // opened makes the count 3, which is series 2.
        ++RequestedSeriesCount;
        if (cell.GraphMode) {
            // A question closed without OK ends the whole request.
            if (m_cancelled)
                return;
            // Each cell picks its path on its own: a spread cell arriving after a section cell
            // finds the window open but no bar chart, and returns 1 without adding anything.
            if (isSectionKind(cell.MeasurementKind))
                result = sectionGraph(cell);
            else if (isSpreadKind(cell.MeasurementKind))
                result = spreadChart(cell);
            else
                result = channelPairGraph(cell);
        } else if (cell.HighlightMode) {
            // Highlight cells always return 0, so showRequestedWindow shows nothing after them.
            highlight(cell);
        }
    });
    return result;
}

// ---------------------------------------------------------------------------
// The request's window

bool GraphRequests::openWindow(Window kind)
{
    WindowRegistry &w = m_ctx.windows;
    WindowSlotList &list = kind == Window::Graph ? w.GraphWindows : w.BarChartWindows;
    // Cancelled unless a window comes of it.
    m_cancelled = true;
    // Slot 0 means no window was made; the factory receives NewWindowIndex, the slot the opener
    // has taken.
    const int32_t slot = OpenWindowInSlot(m_ctx, list, [&] {
        return kind == Window::Graph ? m_windows.newGraphWindow(w.NewWindowIndex)
                                     : m_windows.newBarChartWindow(w.NewWindowIndex);
    });
    if (slot == 0)
        return false;
    m_cancelled = false;
    m_window = kind;
    RequestedWindowOpen = true;
    RequestedWindowSlot = slot;
    return true;
}

GraphXY *GraphRequests::requestedGraph()
{
    const WindowSlotList &list = m_ctx.windows.GraphWindows;
    // Checks the kind as well as the bounds, so asking for the graph during a bar chart request
    // gives nullptr.
    if (m_window != Window::Graph || RequestedWindowSlot < 1 || RequestedWindowSlot > list.count())
        return nullptr;
    ManagedWindow *form = list.slot(RequestedWindowSlot).Form;
    return form ? m_windows.graphOf(form) : nullptr;
}

HistoGraph *GraphRequests::requestedBarChart()
{
    const WindowSlotList &list = m_ctx.windows.BarChartWindows;
    if (m_window != Window::BarChart || RequestedWindowSlot < 1 || RequestedWindowSlot > list.count())
        return nullptr;
    ManagedWindow *form = list.slot(RequestedWindowSlot).Form;
    return form ? m_windows.barChartOf(form) : nullptr;
}

void GraphRequests::showRequestedWindow(int32_t lastResult)
{
    trapErrors(m_ctx, "RegenerateTable", [&] {
        ManagedWindow *form = nullptr;
        // lastResult 1 shows the XY graph and 2 the bar chart; 0 (highlight mode, a cancel) and
        // any other value show nothing.
        if (lastResult == 1) {
            GraphXY *graph = requestedGraph();
            if (!graph)
                return;
            graph->selectTab(TabGraph);
            form = m_ctx.windows.GraphWindows.slot(RequestedWindowSlot).Form;
        } else if (lastResult == 2) {
            HistoGraph *chart = requestedBarChart();
            if (!chart)
                return;
            chart->selectTab(ChartTabBarChart);
            form = m_ctx.windows.BarChartWindows.slot(RequestedWindowSlot).Form;
        } else {
            return;
        }
        m_ctx.events().yield();
        m_windows.showWindow(form);
    });
}

// ---------------------------------------------------------------------------
// The three paths

float GraphRequests::valueAt(int32_t row, int32_t column) const
{
    const SampleMatrix &m = m_ctx.store.RunData;
    // A cell outside the matrix reads 0, so a sample index past the run's data gives a limit of
    // zero.
    return m.contains(row, column) ? m.at(row, column) : 0.0f;
}

QString GraphRequests::runName(int32_t run) const
{
    const RunStore &s = m_ctx.store;
    // A run outside the store gives an empty name, and the axis title then ends in " of ".
    return run >= 0 && run < int32_t(s.RunInfo.size()) ? s.run(run).Name : QString();
}

QString GraphRequests::sectionTitle(const CellRequest &cell) const
{
    const MeasurementDef &d = m_ctx.store.MeasurementDefs.at(size_t(cell.DefinitionIndex));
    // A definition with Variable "Speed" and markers "T1" and "T2" gives "Speed Between T1 And
    // T2"; a bad DefinitionIndex makes at() throw, which the trap in RequestGraph catches.
    return d.Variable + QStringLiteral(" Between ") + d.StartMarker + QStringLiteral(" And ") + d.EndMarker;
}

void GraphRequests::setSeries(GraphXY &graph, int32_t k, const CellRequest &cell, const QString &y, const QString &x)
{
    GraphSettings &s = graph.settings;
    // Callers pass only k from seriesIndex() after checking that it is not -1.
    SeriesSettings &row = s.Series[size_t(k)];
    offerOnly(row.SelYAxis, y);
    // Selecting entry 0 is what applies the channel just offered, through the list's handling.
    s.selectYAxis(k, 0);
    s.setActivateYAxis(k, true);
    s.setAxisRun(k, QString::number(cell.RunNumber));
    offerOnly(row.SelXAxis, x);
    s.selectXAxis(k, 0);
    // With X "Time [s]" and the stretch from 12.5 to 30.25 seconds, the X limits become "12.5000"
    // and "30.2500" in the user's decimal separator.
    if (isTimeOrDistance(m_ctx, x)) {
        // The series shows exactly the stretch along the X axis.
        const int32_t c = m_ctx.vars.FindVarIndex(x);
        s.setMinXAxis(k, limitBoxText(valueAt(cell.StartSample, c)));
        s.setMaxXAxis(k, limitBoxText(valueAt(cell.EndSample, c)));
        s.setAutoMinX(k, true);
        s.setAutoMaxX(k, true);
    } else {
        // Only the samples whose time lies within the stretch.
        s.setDisplayIf(k, true);
        // With X "Speed", the series shows only the samples whose Time lies between the stretch's
        // first and last times.
        offerOnly(row.LimitVar, m_ctx.vars.entry(ch::Time).Name);
        s.selectLimitVar(k, 0);
        const int32_t t = m_ctx.vars.column(ch::Time);
        s.setLimitVarMin(k, limitBoxText(valueAt(cell.StartSample, t)));
        s.setLimitVarMax(k, limitBoxText(valueAt(cell.EndSample, t)));
    }
}

GraphXY *GraphRequests::askAndOpenGraph(bool (track::GraphRequestChooser::*question)())
{
    // The cell that opens the window always fills series 0, whatever count the previous request
    // left.
    RequestedSeriesCount = 1;
    HidePleaseWait(m_ctx);
    // The question is selectGraphXAxis or selectSectorGraph; false means it was closed without OK.
    if (!(m_chooser.*question)()) {
        // Every later graph cell of this request now returns 0 at once.
        m_cancelled = true;
        return nullptr;
    }
    m_ctx.events().yield();
    // When no window is made, openWindow has already marked the request cancelled.
    return openWindow(Window::Graph) ? requestedGraph() : nullptr;
}

int32_t GraphRequests::seriesIndex() const
{
    const int32_t k = RequestedSeriesCount - 1;
    // A count of 5 gives series 4; a count of 6 gives -1, and the cell adds nothing.
    return k >= 0 && k < kSeries ? k : -1;
}

// Lets a cell that cannot add a series still report the window that exists, so that it is shown at
// the end.
int32_t GraphRequests::windowResult() const { return m_window == Window::BarChart ? 2 : 1; }

int32_t GraphRequests::sectionGraph(const CellRequest &cell)
{
    if (!RequestedWindowOpen) {
        GraphXY *opened = askAndOpenGraph(&track::GraphRequestChooser::selectGraphXAxis);
        if (!opened)
            return 0;
        GraphSettings &s = opened->settings;
        // Along any other X channel the samples are picked by time, so the points are plotted
        // unjoined.
        if (!isTimeOrDistance(m_ctx, m_ctx.DefaultXAxisVariable)) {
            s.setLimitVariables(true);
            s.JoinPoints = false;
        }
        s.setMultipleXAxis(true);
        s.MainTitle = sectionTitle(cell);
        m_ctx.events().yield();
    }
    // A later cell adds its series to the request's window only when that is
    // an XY graph, and only series 0 to 4 exist.
    GraphXY *graph = requestedGraph();
    const int32_t k = seriesIndex();
    // Also taken when this request's window is a bar chart, or the sixth and later cells.
    if (!graph || k < 0)
        return windowResult();
    const QString &x = m_ctx.DefaultXAxisVariable;
    setSeries(*graph, k, cell, cell.ChannelName, x);
    // A lap of 0 or below keeps the axis title the window already had.
    if (cell.LapNumber > 0)
        graph->settings.setAxisTitle(k, x + QStringLiteral(" Along Section Of Lap ") + QString::number(cell.LapNumber) +
                                            QStringLiteral(" of ") + runName(cell.RunNumber));
    return seriesDone(cell);
}

int32_t GraphRequests::seriesDone(const CellRequest &cell)
{
    m_ctx.events().yield();
    // In graph mode with highlighting also on, the stretch goes to this series' track map entry.
    if (cell.HighlightMode)
        recordHighlight(cell);
    return 1;
}

int32_t GraphRequests::spreadChart(const CellRequest &cell)
{
    if (!RequestedWindowOpen) {
        RequestedSeriesCount = 1;
        HidePleaseWait(m_ctx);
        m_ctx.events().yield();
        if (!openWindow(Window::BarChart))
            return 0;
        // These settings are made once per window, so later cells keep counting the first cell's
        // channel, in 20 bins drawn as lines.
        BarChartSettings &s = requestedBarChart()->settings;
        s.setMultiBar(true);
        s.setShowLines(true);
        s.setShowBars(false);
        s.BinCount = QStringLiteral("20");
        s.DisplayVar.setOnly(cell.ChannelName);
        s.ConstrainVar.setOnly(m_ctx.vars.entry(ch::Time).Name);
        s.Constrain = true;
        s.MainTitle = sectionTitle(cell);
        m_ctx.events().yield();
    }
    HistoGraph *chart = requestedBarChart();
    const int32_t k = seriesIndex();
    if (!chart || k < 0)
        return windowResult();
    // Unlike the XY paths, this one never records a highlight.
    BarChartSettings &s = chart->settings;
    s.setAxisEnabled(k, true);
    s.setAxisRun(k, QString::number(cell.RunNumber));
    // The series counts only the samples of its run within the stretch's times.
    const int32_t t = m_ctx.vars.column(ch::Time);
    const QString point = kv::userDecimalPoint();
    // Both limits are Time values at the stretch's first and last samples, written in general
    // format rather than with four fixed decimals.
    s.setConstrainMin(k, kv::generalNumber(valueAt(cell.StartSample, t), point));
    s.setConstrainMax(k, kv::generalNumber(valueAt(cell.EndSample, t), point));
    if (cell.LapNumber > 0)
        s.setAxisTitle(k, QStringLiteral("Data From Lap ") + QString::number(cell.LapNumber) + QStringLiteral(", ") +
                              runName(cell.RunNumber));
    m_ctx.events().yield();
    return 2;
}

int32_t GraphRequests::channelPairGraph(const CellRequest &cell)
{
    const QString &x = m_ctx.SectorGraphXVariable;
    const QString &y = m_ctx.SectorGraphYVariable;
    // The kind names the sector and is empty for lap-time cells; a bad DefinitionIndex throws and
    // is caught by the trap.
    const QString &kind = m_ctx.store.MeasurementDefs.at(size_t(cell.DefinitionIndex)).Kind;
    if (!RequestedWindowOpen) {
        GraphXY *opened = askAndOpenGraph(&track::GraphRequestChooser::selectSectorGraph);
        if (!opened)
            return 0;
        GraphSettings &s = opened->settings;
        const bool alongTrack = isTimeOrDistance(m_ctx, x);
        s.setLimitVariables(!alongTrack);
        s.JoinPoints = alongTrack;
        s.setMultipleXAxis(true);
        // Lap-time cells have no sector name; the X channel comes first.
        const QString pair = x + QStringLiteral(" v ") + y;
        // X "Time [s]", Y "Speed" and kind "Sector 2" give "Sector 2, Time [s] v Speed".
        s.MainTitle = kind.isEmpty() ? pair : kind + QStringLiteral(", ") + pair;
        m_ctx.events().yield();
    }
    GraphXY *graph = requestedGraph();
    const int32_t k = seriesIndex();
    if (!graph || k < 0)
        return windowResult();
    // setSeries sets no display condition along time or distance, so any condition is switched off
    // here.
    if (isTimeOrDistance(m_ctx, x))
        graph->settings.setDisplayIf(k, false);
    setSeries(*graph, k, cell, y, x);
    if (cell.LapNumber > 0)
        graph->settings.setAxisTitle(k, x + QStringLiteral(", ") + kind + QStringLiteral("  of Lap ") +
                                            QString::number(cell.LapNumber) + QStringLiteral(" of ") +
                                            runName(cell.RunNumber));
    return seriesDone(cell);
}

// ---------------------------------------------------------------------------
// Highlights

void GraphRequests::recordHighlight(const CellRequest &cell)
{
    // Entries 1 to 5 are used, entry n for series n-1; any other count is ignored.
    const int32_t entry = RequestedSeriesCount;
    if (entry < 1 || entry > 5)
        return;
    // Replaces whatever an earlier request left in that entry.
    m_ctx.store.HighlightedSections[size_t(entry)] = {true, cell.RunNumber, cell.StartSample, cell.EndSample};
}

void GraphRequests::highlight(const CellRequest &cell)
{
    // A single value has no stretch.
    if (cell.MeasurementKind == track::kValueOf)
        return;
    if (!RequestedWindowOpen) {
        // In highlight mode RequestedWindowOpen only marks that the first stretch was taken, so
        // just the first cell resets the count to 1.
        RequestedSeriesCount = 1;
        RequestedWindowOpen = true;
    }
    recordHighlight(cell);
}

} // namespace graphs
