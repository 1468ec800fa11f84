#include "FakeGraphView.h"
#include "GraphFixture.h"

#include <functional>
#include <memory>

using namespace graphs;

namespace {

// A window as it is after loading, on the fixture's runs.
class SetupTabTest : public GraphFixture {
protected:
    void SetUp() override
    {
        GraphFixture::SetUp();
        window = std::make_unique<GraphXY>(t.ctx(), 1, view);
    }
    FakeGraphView view;
    std::unique_ptr<GraphXY> window;
    GraphSettings &s() { return window->settings; }
    SeriesSettings &series(int i) { return window->settings.Series[i]; }
};

} // namespace

TEST_F(SetupTabTest, AWindowStartsWithEverySeriesOffOnRunOne)
{
    for (int i = 0; i < kSeries; ++i) {
        EXPECT_FALSE(series(i).ActivateYAxis) << i;
        EXPECT_EQ(series(i).AxisRun, "1");
        EXPECT_EQ(series(i).AxisRunName, "First");
        EXPECT_EQ(series(i).SelYAxis.text(), "Select Variable");
        EXPECT_EQ(series(i).SelXAxis.text(), "Time [s]");
        EXPECT_EQ(window->AxisSettings[i].XDivisions, 11);
    }
    EXPECT_TRUE(s().hideMultipleXAxisShown());
    EXPECT_FALSE(s().xControlsEnabled(1));
    EXPECT_TRUE(s().xControlsEnabled(0));
    EXPECT_EQ(window->window.Caption, "Graph 1");
    EXPECT_TRUE(s().FastPlot);
    EXPECT_EQ(s().MaximumPoints, "2000");
}

TEST_F(SetupTabTest, TheRunBoxWrapsRoundTheRunsInMemory)
{
    addRun(3, "Third", 1501, 1500);
    t.ctx().store.NumRuns = 3;
    s().setMultipleXAxis(true);
    const struct {
        const char *typed, *shown, *name;
    } cases[] = {{"4", "1", "First"}, {"0", "3", "Third"}, {"2", "2", "Second"}, {"-7", "3", "Third"}};
    for (const auto &c : cases) {
        s().setAxisRun(2, c.typed);
        EXPECT_EQ(series(2).AxisRun, c.shown) << c.typed;
        EXPECT_EQ(series(2).AxisRunName, c.name) << c.typed;
    }
}

// With one X axis every series takes row 1's run, channel, limits, title and
// zero base, whichever of row 1's controls changed.
TEST_F(SetupTabTest, OneXAxisCopiesRowOneToEverySeries)
{
    s().SelXAxis_dropdown(0);
    const int32_t speed = static_cast<int32_t>(series(0).SelXAxis.entries.indexOf("Speed [kph]"));
    ASSERT_GE(speed, 0);
    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"channel", [&] { s().selectXAxis(0, speed, true); }},
        {"run", [&] { s().setAxisRun(0, "2"); }},
        {"typed minimum", [&] { s().setMinXAxis(0, "12"); s().MinXAxis_Click(0); }},
        {"typed maximum", [&] { s().MaxXAxis_Click(0); }},
    };
    for (const auto &[what, change] : changes) {
        change();
        for (int j = 1; j < kSeries; ++j) {
            EXPECT_EQ(series(j).SelXAxis.text(), series(0).SelXAxis.text()) << what << " " << j;
            EXPECT_EQ(series(j).SelXAxis.entries.size(), 1) << what;
            EXPECT_EQ(series(j).AxisRun, series(0).AxisRun) << what;
            EXPECT_EQ(series(j).AxisRunName, series(0).AxisRunName) << what;
            EXPECT_EQ(series(j).AutoMinX, series(0).AutoMinX) << what;
            EXPECT_EQ(series(j).MinXAxis, series(0).MinXAxis) << what;
            EXPECT_EQ(series(j).AutoMaxX, series(0).AutoMaxX) << what;
        }
    }
    EXPECT_EQ(series(4).SelXAxis.text(), "Speed [kph]");
    EXPECT_EQ(series(4).AxisRunName, "Second");
    EXPECT_TRUE(series(4).AutoMinX);
    EXPECT_EQ(series(4).MinXAxis, "12");

    // Several X axes: the rows keep the copies until edited, and can be edited.
    s().setMultipleXAxis(true);
    EXPECT_FALSE(s().hideMultipleXAxisShown());
    EXPECT_TRUE(s().xControlsEnabled(3));
    s().setAxisRun(3, "1");
    s().setAutoMinX(3, false);
    EXPECT_EQ(series(3).AxisRunName, "First");
    EXPECT_EQ(series(4).AxisRunName, "Second");
    EXPECT_FALSE(series(3).AutoMinX);
    EXPECT_TRUE(series(4).AutoMinX);
}

TEST_F(SetupTabTest, OpeningAChannelListOffersTheActiveChannels)
{
    s().SelYAxis_dropdown(1);
    EXPECT_EQ(series(1).SelYAxis.entries,
              QStringList({"Time [s]", "Accel Lateral [g]", "Engine Speed [rpm]", "Speed [kph]", "Gear [-]"}));
    EXPECT_EQ(series(1).SelYAxis.selected, -1); // "Select Variable" is gone
    EXPECT_FALSE(series(1).ActivateYAxis);

    // Picking a channel turns the series on; reopening re-selects it, which
    // turns it on again after the user turned it off.
    s().selectYAxis(1, 3, true);
    EXPECT_TRUE(series(1).ActivateYAxis);
    s().setActivateYAxis(1, false);
    s().SelYAxis_dropdown(1);
    EXPECT_EQ(series(1).SelYAxis.text(), "Speed [kph]");
    EXPECT_TRUE(series(1).ActivateYAxis);

    // A channel switched off since: no selection, the on/off box untouched.
    s().setActivateYAxis(1, false);
    t.ctx().vars.entry(ch::SpeedKph).Active = false;
    s().SelYAxis_dropdown(1);
    EXPECT_EQ(series(1).SelYAxis.selected, -1);
    EXPECT_FALSE(series(1).ActivateYAxis);

    // Opening a condition list ticks the series' condition, picked or not.
    s().LimitVar_dropdown(2);
    EXPECT_TRUE(series(2).DisplayIf);
    EXPECT_EQ(series(2).LimitVar.selected, -1);
}

TEST_F(SetupTabTest, ClickingIntoALimitUsesItAndResetClearsLimitsAndConditions)
{
    s().MinYAxis_Click(2);
    s().MaxYAxis_Click(2);
    s().setMinYAxis(2, "1");
    s().selectLimitVar(2, 0);
    s().Series[2].LimitVar.setOnly("Gear [-]");
    s().setDisplayIf(2, true);
    s().setLimitVarMin(2, "3");
    s().MaxXAxis_Click(0);
    EXPECT_TRUE(series(2).AutoMinY);
    EXPECT_TRUE(series(2).AutoMaxY);
    EXPECT_TRUE(series(3).AutoMaxX); // copied from row 1

    s().ClearMinsMaxs_Click();
    for (int i = 0; i < kSeries; ++i) {
        EXPECT_FALSE(series(i).AutoMinY || series(i).AutoMaxY || series(i).AutoMinX || series(i).AutoMaxX) << i;
        EXPECT_FALSE(series(i).DisplayIf);
        EXPECT_TRUE(series(i).MinYAxis.isEmpty() && series(i).LimitVarMin.isEmpty());
    }
    EXPECT_EQ(series(2).LimitVar.text(), "Gear [-]");

    s().setLimitVariables(true);
    EXPECT_FALSE(s().hideLimitVarsShown());
}

// The Setup and Options tabs put each series back on its run by name.
TEST_F(SetupTabTest, SetupFindsEachSeriesRunByName)
{
    s().setMultipleXAxis(true);
    s().setAxisRun(1, "2");
    s().setAxisRun(2, "2");
    // Run 1 is removed: "Second" becomes run 1 and "First" no longer exists.
    t.ctx().store.run(1) = t.ctx().store.run(2);
    t.ctx().store.NumRuns = 1;
    window->selectTab(TabSetup);
    EXPECT_EQ(series(1).AxisRun, "1");
    EXPECT_EQ(series(1).AxisRunName, "Second");
    EXPECT_EQ(series(0).AxisRun, "1"); // "First" is found nowhere: run 1
    EXPECT_TRUE(window->window.SetupFrameVisible);
    EXPECT_FALSE(window->window.GraphBoxVisible);
    EXPECT_FALSE(window->window.ToolBarVisible);
}
