#include "FakeGraphView.h"
#include "GraphFixture.h"
#include "runfiles/ViewBlocks.h"

#include <memory>

using namespace graphs;

namespace {

// A stored view whose settings the set-up handlers would change if they ran:
// one X axis yet series 1 with its own X row, a series on a run beyond the
// runs in memory, a Y channel with its series off, limits typed but unused.
runfile::GraphViewState storedView()
{
    runfile::GraphViewState v;
    v.MultipleXAxis = false;
    v.LimitVariables = true;
    v.JoinPoints = false;
    v.ShowGrid = true;
    v.FastPlot = true;
    v.MaximumPoints = "500";
    v.MainTitle = "Braking";
    for (int i = 0; i < kSeries; ++i) {
        runfile::GraphSeriesState &s = v.Series[static_cast<size_t>(i)];
        s.SelYAxis = "Speed [kph]";
        s.SelXAxis = "Time [s]";
        s.AxisRun = "1";
    }
    v.Series[0].ActivateYAxis = true;
    v.Series[1].SelXAxis = "Engine Speed [rpm]";
    v.Series[1].MinXAxis = "3";
    v.Series[1].AxisRun = "9";
    v.Series[2].SelYAxis = "Gear [-]";
    v.Series[2].ActivateYAxis = false;
    v.Series[3].MinYAxis = "4";
    v.Series[3].AutoMinY = false;
    v.Series[4].LimitVar = "Gear [-]";
    v.Series[4].DisplayIf = true;
    v.Series[4].LimitVarMin = "1";
    return v;
}

} // namespace

using StoredViewTest = GraphFixture;

TEST_F(StoredViewTest, RestoringAViewRunsNoHandlerAndGivesTheSameViewBack)
{
    FakeGraphView view;
    GraphXY window(t.ctx(), 1, view);
    const runfile::GraphViewState v = storedView();
    window.applyViewState(v);

    const SeriesSettings &s1 = window.settings.Series[1];
    EXPECT_EQ(s1.SelXAxis.text(), "Engine Speed [rpm]");
    EXPECT_EQ(s1.SelXAxis.entries.size(), 1); // the list holds the stored entry only
    EXPECT_EQ(s1.AxisRun, "9");
    EXPECT_FALSE(window.settings.Series[2].ActivateYAxis);

    runfile::GraphViewState back;
    window.viewState(back);
    EXPECT_EQ(back, v);
}

// A restored window draws itself from its first tab, which applies the rules
// the handlers keep: series 1 now follows row 1.
TEST_F(StoredViewTest, TheFirstRegenerationAppliesTheSetupRules)
{
    FakeGraphView view;
    GraphXY window(t.ctx(), 1, view);
    window.applyViewState(storedView());
    window.GraphTab_Click();
    EXPECT_EQ(window.settings.Series[1].SelXAxis.text(), "Time [s]");
    EXPECT_EQ(window.settings.Series[1].AxisRun, "1");
    EXPECT_EQ(window.window.Caption, "Braking");
    // At most 500 points from 1000 rows: every third row.
    EXPECT_EQ(window.AxisSettings[0].NumPoints, 332);
}
