/*
 * Runs one bar chart window without its widgets. The tab switch shows one frame, and for the Bar
 * Chart tab it recounts the data from the settings and paints. Form_Resize keeps the last inner
 * size so that later tab switches can lay the window out again, and every layout ends in a paint.
 * The same BarChartPicture of settings and data is drawn on screen and on the printer, and an
 * analysis file's view state goes straight into the settings.
 */
#include "graphs/HistoGraph.h"

#include "common/MathRoutines.h"
#include "common/drawing/DrawSurface.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "graphs/BarChartDrawing.h"
#include "runfiles/ViewBlocks.h"

namespace graphs {

// An unknown tab gets an empty caption, so ChartTab_Click then leaves the frames as they are.
QString chartTabCaption(int32_t tab)
{
    switch (tab) {
    case ChartTabBarChart: return QStringLiteral("Bar Chart");
    case ChartTabSetup: return QStringLiteral("Setup");
    case ChartTabOptions: return QStringLiteral("Options");
    default: return QString();
    }
}

QString chartTabToolTip(int32_t tab)
{
    switch (tab) {
    case ChartTabBarChart: return QStringLiteral("View the bar chart");
    case ChartTabSetup: return QStringLiteral("Setup the bar chart");
    case ChartTabOptions: return QStringLiteral("Bar Chart Options");
    default: return QString();
    }
}

HistoGraph::HistoGraph(AppContext &ctx, int32_t formIndex, HistoGraphView &view)
    : FormIndex(formIndex), settings(ctx), m_ctx(ctx), m_view(view)
{
    trapErrors(ctx, "Form_Load", [&] {
        setVisibleFrames(ChartTabBarChart);
        // Each run box shows the name of run 1, as setting its text does.
        for (int i = 0; i < kSeries; ++i)
            settings.AxisRun_Change(i);
        // Replaced by the main title on the first paint when one is set.
        window.Caption = slotCaption();
    });
    // Runs outside the trap, so the view is refreshed even when loading failed.
    m_view.showState();
}

QString HistoGraph::slotCaption() const { return QStringLiteral("Bar Chart ") + QString::number(FormIndex); }

void HistoGraph::setVisibleFrames(int32_t tab)
{
    window.GraphBoxVisible = tab == ChartTabBarChart;
    window.SetupFrameVisible = tab == ChartTabSetup;
    window.OptionsFrameVisible = tab == ChartTabOptions;
}

void HistoGraph::selectTab(int32_t tab)
{
    window.SelectedTab = tab;
    ChartTab_Click();
}

void HistoGraph::ChartTab_Click()
{
    trapErrors(m_ctx, "ChartTab_Click", [&] {
        const QString caption = chartTabCaption(window.SelectedTab);
        // The choice goes by caption text, so each tab's caption must match these literals.
        if (caption == QLatin1String("Bar Chart")) {
            setVisibleFrames(ChartTabBarChart);
            m_view.showState();
            // Counts are rebuilt before painting so the chart shows the current settings and run
            // store.
            CalcFrequency(m_ctx, settings, data);
            Form_Paint();
        } else if (caption == QLatin1String("Setup") || caption == QLatin1String("Options")) {
            setVisibleFrames(window.SelectedTab);
        }
        for (BarSeriesSettings &s : settings.Series)
            s.AxisRunName = runNameOf(m_ctx, s.AxisRun);
        m_view.showState();
        // Uses the size last given to Form_Resize; before any resize both are 0, which gives a box
        // of zero width and height.
        Form_Resize(m_width, m_height);
    });
    m_view.showState();
}

void HistoGraph::Form_Paint()
{
    trapErrors(m_ctx, "Form_Paint", [&] {
        if (chartTabCaption(window.SelectedTab) == QLatin1String("Bar Chart")) {
            draw::DrawSurface &box = m_view.graphBox();
            box.Cls();
            // ReDraw is trapped on its own, under its own name, separate from the clearing and
            // caption steps.
            trapErrors(m_ctx, "ReDraw", [&] { ReDraw(m_ctx, box, BarChartPicture{settings, data}); });
        }
        window.Caption = settings.MainTitle.isEmpty() ? slotCaption() : settings.MainTitle;
    });
    m_view.showState();
}

void HistoGraph::Form_Resize(float width, float height)
{
    trapErrors(m_ctx, "Form_Resize", [&] {
        m_width = width;
        m_height = height;
        GraphBoxPlace place;
        place.Left = 80;
        place.Top = 365;
        // A 160-twip total margin across and 445 down, clamped at 0: a 1000 by 500 window gives a
        // box 840 wide and 55 high at (80, 365).
        place.Width = kv::FindMax(0, width - 160);
        place.Height = kv::FindMax(height - 445, 0);
        m_view.placeGraphBox(place, width);
        Form_Paint();
    });
}

void HistoGraph::Form_Unload(const ManagedWindow *self)
{
    WindowSlotList &list = m_ctx.windows.BarChartWindows;
    // The slot is freed only while it still holds this window, so a slot already given to another
    // window is left alone.
    if (FormIndex >= 1 && FormIndex <= list.count() && list.slot(FormIndex).Form == self)
        list.release(FormIndex);
}

void HistoGraph::GenerateHardcopy(draw::DrawSurface &printer)
{
    trapErrors(m_ctx, "GenerateHardcopy", [&] { ReDraw(m_ctx, printer, BarChartPicture{settings, data}); });
}

void HistoGraph::viewState(runfile::BarChartViewState &state) const { settings.toViewState(state); }

void HistoGraph::applyViewState(const runfile::BarChartViewState &state)
{
    settings.applyViewState(state);
    m_view.showState();
}

} // namespace graphs
