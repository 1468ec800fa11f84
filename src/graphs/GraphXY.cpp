/*
 * Runs an XY graph window: its start-up, tab switching, regeneration, painting, resizing and the
 * release of its slot. The window's controls live in settings and its tab and frame state in
 * window; after each step the view is asked to show them through showState. Selecting the Graph
 * tab runs GraphTab_Click, then ReGenerateGraph (axis ranges, then points), then Graphbox_Paint,
 * so axes and points are rebuilt only there, while a resize only repaints what was last computed.
 * Construction, tab switch, regeneration, painting and resize each run their body inside
 * trapErrors under the routine's name.
 */
#include "graphs/GraphXY.h"

#include "common/drawing/DrawSurface.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/Lookups.h"
#include "graphs/GraphData.h"
#include "graphs/GraphDrawing.h"
#include "runfiles/FileOpSupport.h"
#include "runfiles/ViewBlocks.h"

namespace graphs {

// Any index other than the three tabs gives an empty caption, which matches neither branch of
// GraphTab_Click and skips the plot in Graphbox_Paint.
QString graphTabCaption(int32_t tab)
{
    switch (tab) {
    case TabGraph: return QStringLiteral("Graph");
    case TabSetup: return QStringLiteral("Setup");
    case TabOptions: return QStringLiteral("Options");
    default: return QString();
    }
}

namespace {

// Example: slot 3 is captioned "Graph 3".
QString slotCaption(int32_t formIndex) { return QStringLiteral("Graph ") + QString::number(formIndex); }

} // namespace

GraphXY::GraphXY(AppContext &ctx, int32_t formIndex, GraphXYView &view)
    : FormIndex(formIndex), settings(ctx), m_ctx(ctx), m_view(view)
{
    trapErrors(ctx, "Form_Load", [&] {
        prepareGraphFonts(m_view.graphBox());
        m_view.graphBox().Prepare();
        // MultipleXAxis is off by default, so the second call copies series 0's X row to series 1
        // to 4.
        settings.ClearMinsMaxs_Click();
        settings.MultipleXAxis_Click();
        ClearZoomLevels();
        for (int i = 0; i < kSeries; ++i) {
            // The text changes from empty, so AxisRun_Change wraps the run and looks up its name.
            settings.setAxisRun(i, QStringLiteral("1"));
            AxisSettings[i].YDivisions = 11;
            AxisSettings[i].XDivisions = 11;
            settings.Series[i].SelYAxis.entries << QStringLiteral("Select Variable");
            settings.selectYAxis(i, 0);
            settings.Series[i].SelXAxis.entries << ctx.vars.entry(1).Name;
            settings.selectXAxis(i, 0);
            // Selecting the Y entry turned the series on.
            settings.setActivateYAxis(i, false);
        }
        window.GraphBoxVisible = true;
        window.SetupFrameVisible = false;
        window.OptionsFrameVisible = false;
        window.Caption = slotCaption(FormIndex);
    });
    // Runs even when the load fails part way.
    m_view.showState();
}

void GraphXY::setVisibleFrames(int32_t tab)
{
    // For a known tab, exactly one of the three frames shows, and the tool bar goes with the plot.
    window.GraphBoxVisible = tab == TabGraph;
    window.ToolBarVisible = tab == TabGraph;
    window.SetupFrameVisible = tab == TabSetup;
    window.OptionsFrameVisible = tab == TabOptions;
}

void GraphXY::selectTab(int32_t tab)
{
    // Sets the tab, then runs the same handler a user's click runs.
    window.SelectedTab = tab;
    GraphTab_Click();
}

void GraphXY::GraphTab_Click()
{
    trapErrors(m_ctx, "GraphTab_Click", [&] {
        const QString caption = graphTabCaption(window.SelectedTab);
        if (caption == QLatin1String("Graph")) {
            // With one X axis, series 1 to 4 take series 0's limits before the graph is rebuilt.
            if (!settings.MultipleXAxis) {
                for (int j = 1; j < kSeries; ++j) {
                    settings.setAutoMinX(j, settings.Series[0].AutoMinX);
                    settings.setMinXAxis(j, settings.Series[0].MinXAxis);
                    settings.setAutoMaxX(j, settings.Series[0].AutoMaxX);
                    settings.setMaxXAxis(j, settings.Series[0].MaxXAxis);
                }
            }
            setVisibleFrames(TabGraph);
            m_view.showState();
            settings.MultipleXAxis_Click();
            // Every return to the Graph tab drops the zoom history and recomputes all the axes.
            ClearZoomLevels();
            m_view.graphBox().Cls();
            ReGenerateGraph();
        } else if (caption == QLatin1String("Setup") || caption == QLatin1String("Options")) {
            setVisibleFrames(window.SelectedTab);
            settings.MultipleXAxis_Click();
            // Each series stays on its run by name when runs were removed or
            // reordered; a name no run has gives run 1.
            for (int j = 0; j < kSeries; ++j) {
                settings.setAxisRun(j, QString::number(FindRunIndex(m_ctx, settings.Series[j].AxisRunName)));
                // Called even when the number did not change, because setAxisRun skips the handler
                // on equal text; it wraps the run and refreshes the run's name.
                settings.AxisRun_Change(j);
            }
        }
    });
    m_view.showState();
}

void GraphXY::ReGenerateGraph()
{
    trapErrors(m_ctx, "ReGenerateGraph", [&] {
        // Series 1 to 4 must hold series 0's X row before their ranges are computed.
        settings.MultipleXAxis_Click();
        {
            // The wait window closes at the end of this block, before the picture is drawn.
            const PleaseWaitScope wait(m_ctx, QStringLiteral("Re-Generating Graph"));
            // The axis ranges come from the runs' samples and decide which
            // points are loaded, so they are computed first.
            for (int i = 0; i < kSeries; ++i)
                if (settings.Series[i].ActivateYAxis)
                    CalcMinMaxs(m_ctx, settings, i, AxisSettings[i]);
            window.Caption = settings.MainTitle.isEmpty() ? slotCaption(FormIndex) : settings.MainTitle;
            LoadDataArray(m_ctx, settings, AxisSettings, data);
        }
        m_view.showState();
        Graphbox_Paint();
    });
    // Called after the trap, so the state is shown even when regeneration fails.
    m_view.showState();
}

void GraphXY::Graphbox_Paint()
{
    trapErrors(m_ctx, "Graphbox_Paint", [&] {
        m_ctx.DebugLog(QStringLiteral("Entered Routine To Draw graph"));
        draw::DrawSurface &box = m_view.graphBox();
        // The whole surface is cleared first; on Setup or Options only the main title is drawn on
        // it.
        box.Cls();
        box.DrawMode = draw::DrawModeCopyPen;
        if (graphTabCaption(window.SelectedTab) == QLatin1String("Graph")) {
            if (window.SetupFrameVisible) {
                window.SetupFrameVisible = false;
                m_view.showState();
            }
            m_ctx.DebugLog(QStringLiteral("graph cleared"));
            // kScreenAxisWidth gives the screen's axis margins; the hardcopy draws the same
            // picture with kPageAxisWidth and no context.
            drawPlot(m_ctx, box, GraphPicture{settings, AxisSettings, data}, kScreenAxisWidth, &m_ctx);
        }
        m_ctx.DebugLog(QStringLiteral("finsihed drawing graph"));
        drawMainTitle(box, settings.MainTitle);

        m_ctx.DebugLog(QStringLiteral("Trigger regenerating animation if required"));
        WindowRegistry &w = m_ctx.windows;
        if (w.TrackMapOpen()) {
            // The clear above wiped the playback cursor; the track map draws
            // it again on every graph.
            if (FormIndex >= 1 && FormIndex <= w.GraphWindows.count())
                w.GraphWindows.slot(FormIndex).CursorShown = false;
            if (PlaybackCursorSource *map = trackMapWindow(w))
                map->UpdateRunAnimation();
        }
    });
}

void GraphXY::Form_Resize(float width, float height)
{
    trapErrors(m_ctx, "Form_Resize", [&] {
        GraphBoxPlace place;
        place.Left = 80;
        place.Top = 356;
        // The margins are 80 twips on the left and right, 356 above and 119 below, and too small a
        // window gives an empty box rather than a negative size. Example: an inner size of 16000
        // by 9000 gives a box of 15840 by 8525.
        place.Width = std::max(width - 160, 0.0f);
        place.Height = std::max(height - 475, 0.0f);
        m_view.placeGraphBox(place, width);
        // Finer grids on a large plot.
        const draw::DrawSurface &box = m_view.graphBox();
        // The scale is read after placing, so the new size decides. Example: a ScaleWidth of 15000
        // gives 21 X divisions, and 14000 or less gives 11; the same values are given to all five
        // series.
        const int32_t xDivisions = box.ScaleWidth > 14000 ? 21 : 11;
        const int32_t yDivisions = box.ScaleHeight > 8000 ? 21 : 11;
        for (XYAxisSettings &a : AxisSettings) {
            a.XDivisions = xDivisions;
            a.YDivisions = yDivisions;
        }
        // A resize only repaints with the last computed axes and points; nothing is recomputed.
        if (graphTabCaption(window.SelectedTab) == QLatin1String("Graph"))
            Graphbox_Paint();
    });
}

void GraphXY::Form_Unload(const ManagedWindow *self)
{
    WindowSlotList &list = m_ctx.windows.GraphWindows;
    // A slot that now holds another form is left alone.
    if (FormIndex >= 1 && FormIndex <= list.count() && list.slot(FormIndex).Form == self)
        list.release(FormIndex);
}

// Head equals tail again, which marks the history as empty.
void GraphXY::ClearZoomLevels() { zoom = ZoomHistory{}; }

void GraphXY::viewState(runfile::GraphViewState &state) const { settings.toViewState(state); }

void GraphXY::applyViewState(const runfile::GraphViewState &state)
{
    // No handler ran, so the view is told to show the new values.
    settings.applyViewState(state);
    m_view.showState();
}

} // namespace graphs
