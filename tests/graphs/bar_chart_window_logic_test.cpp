#include "BarChartFixture.h"
#include "FakeGraphView.h"
#include "graphs/HistoGraph.h"
#include "runfiles/ViewBlocks.h"

#include <memory>

using namespace graphs;
using draw::DrawOp;

namespace {

class FakeWindow : public ManagedWindow {
public:
    void closeWindow() override {}
};

// A bar chart window in slot 3 over three runs, 12000 x 9000 twips of chart.
class BarChartWindowTest : public BarChartFixture {
protected:
    FakeGraphView view;
    std::unique_ptr<HistoGraph> window;

    void SetUp() override
    {
        BarChartFixture::SetUp();
        load({{"A", {1, 2, 3}, {1, 1, 1}}, {"B", {4, 5}, {2, 2}}, {"C", {6}, {3}}});
        window = std::make_unique<HistoGraph>(t.ctx(), 3, view);
        window->Form_Resize(12160, 9445);
    }
    BarChartSettings &s() { return window->settings; }
    size_t clears() const { return view.box.of(DrawOp::Kind::Cls).size(); }
    qsizetype calculations() { return t.services().progress.events.filter("wait: Calculating Bar Chart Frequencies").size(); }
};

} // namespace

TEST_F(BarChartWindowTest, AWindowOpensOnItsChartNeverCalculated)
{
    EXPECT_EQ(window->window.Caption, "Bar Chart 3");
    EXPECT_EQ(window->window.SelectedTab, ChartTabBarChart);
    EXPECT_TRUE(window->window.GraphBoxVisible);
    EXPECT_FALSE(window->window.SetupFrameVisible || window->window.OptionsFrameVisible);
    for (const ListControl *list : {&s().DisplayVar, &s().ConstrainVar})
        EXPECT_EQ(*list, (ListControl{{"Select Variable"}, 0}));
    for (int i = 0; i < kSeries; ++i) {
        EXPECT_EQ(s().Series[i].AxisRun, "1");
        EXPECT_EQ(s().Series[i].AxisRunName, "A");
        EXPECT_EQ(s().Series[i].AxisEnabled, i == 0);
        EXPECT_EQ(s().Series[i].ConstrainMin, "-10000");
        EXPECT_EQ(s().Series[i].ConstrainMax, "10000");
    }
    EXPECT_EQ(s().BinCount, "10");
    EXPECT_TRUE(s().PercentFreq && s().ShowBars && s().ShowGrid);
    EXPECT_FALSE(s().ShowLines || s().MultiBar || s().Constrain || s().AutoMin || s().AutoMax);
    EXPECT_TRUE(s().hideMultipleAxisShown());
    EXPECT_EQ(window->data.bins(), 1);
    EXPECT_EQ(window->data.MaxFrequency, 0);

    // The resize placed the chart and painted the empty frame on it.
    EXPECT_EQ(view.box.ScaleWidth, 12000);
    EXPECT_EQ(view.box.ScaleHeight, 9000);
    EXPECT_EQ(clears(), 1u);
    EXPECT_EQ(view.box.of(DrawOp::Kind::Line).size(), 24u);
    window->Form_Resize(100, 300);
    EXPECT_EQ(view.box.ScaleWidth, 0); // too small: an empty chart box, never a negative one
    EXPECT_EQ(view.box.ScaleHeight, 0);
}

// Only the Bar Chart tab counts and draws; every tab shows the runs' names
// again, so a run renamed or removed shows at once.
TEST_F(BarChartWindowTest, TheBarChartTabCountsAndDrawsTheOthersOnlyShowRunNames)
{
    s().DisplayVar.setOnly(kSpeed);
    s().MainTitle = "Speeds";
    window->selectTab(ChartTabSetup);
    EXPECT_TRUE(window->window.SetupFrameVisible);
    EXPECT_FALSE(window->window.GraphBoxVisible);
    EXPECT_EQ(calculations(), 0);
    EXPECT_EQ(clears(), 0u);

    t.ctx().store.run(1).Name = "Renamed";
    window->ChartTab_Click(); // as the refresh hook does
    EXPECT_EQ(s().Series[0].AxisRunName, "Renamed");
    EXPECT_EQ(calculations(), 0);
    EXPECT_EQ(window->window.Caption, "Speeds"); // the caption follows the title on every tab

    window->selectTab(ChartTabOptions);
    EXPECT_TRUE(window->window.OptionsFrameVisible);
    EXPECT_FALSE(window->window.SetupFrameVisible);

    window->selectTab(ChartTabBarChart);
    EXPECT_EQ(calculations(), 1);
    EXPECT_EQ(window->data.bins(), 10);
    EXPECT_EQ(window->data.DisplayVarName, kSpeed);
    EXPECT_GE(clears(), 1u);
    EXPECT_EQ(view.box.printed().front(), "Speeds");
    EXPECT_FALSE(view.box.of(DrawOp::Kind::Line).empty());
}

TEST_F(BarChartWindowTest, ARunBoxWrapsRoundTheRunsInMemory)
{
    const struct {
        const char *typed, *shown, *name;
    } cases[] = {{"0", "3", "C"}, {"4", "1", "A"}, {"2", "2", "B"}, {"2.5", "2.5", "B"}, {"-7", "3", "C"}};
    for (const auto &c : cases) {
        s().setAxisRun(1, c.typed);
        EXPECT_EQ(s().Series[1].AxisRun, c.shown) << c.typed;
        EXPECT_EQ(s().Series[1].AxisRunName, c.name) << c.typed;
    }
    // With no run in memory a positive number becomes 1, anything else 0.
    t.ctx().store.NumRuns = 0;
    t.ctx().store.run(1).Name.clear();
    s().setAxisRun(1, "5");
    EXPECT_EQ(s().Series[1].AxisRun, "1");
    s().setAxisRun(1, "-1");
    EXPECT_EQ(s().Series[1].AxisRun, "0");
    EXPECT_EQ(s().Series[1].AxisRunName, "");
}

TEST_F(BarChartWindowTest, TypedValuesPutWhatTheyBelongToInUse)
{
    s().setConstrainMin(2, "5");
    s().setConstrainMax(3, "9");
    EXPECT_TRUE(s().Series[2].AxisEnabled);
    EXPECT_TRUE(s().Series[3].AxisEnabled);
    EXPECT_FALSE(s().Series[4].AxisEnabled);
    s().setDispVarMin("1");
    EXPECT_TRUE(s().AutoMin);
    EXPECT_FALSE(s().AutoMax);
    s().setDispVarMax("2");
    EXPECT_TRUE(s().AutoMax);
}

TEST_F(BarChartWindowTest, BarsOrLinesAlwaysStayTicked)
{
    s().setShowBars(false);
    EXPECT_TRUE(s().ShowLines);
    s().setShowLines(false);
    EXPECT_TRUE(s().ShowBars);
    s().setShowLines(true);
    s().setShowBars(false);
    EXPECT_FALSE(s().ShowBars);
    EXPECT_TRUE(s().ShowLines);
}

// Opening a channel list offers the active channels and keeps the choice
// while that channel stays active; the constraint's list ticks "Only Count If".
TEST_F(BarChartWindowTest, ChannelListsOfferTheActiveChannelsAndKeepTheChoice)
{
    s().DisplayVar_dropdown();
    EXPECT_EQ(s().DisplayVar.entries, (QStringList{"Time [s]", "Accel Lateral [g]", kSpeed, kGear}));
    EXPECT_EQ(s().DisplayVar.selected, -1); // "Select Variable" is no channel
    EXPECT_FALSE(s().Constrain);
    s().DisplayVar.selected = 2;
    s().ConstrainVar.setOnly(kGear);
    s().ConstrainVar_dropdown();
    EXPECT_TRUE(s().Constrain);
    EXPECT_EQ(s().ConstrainVar.text(), kGear);

    t.ctx().vars.entry(ch::SpeedKph).Active = false;
    t.ctx().vars.assignColumns();
    s().DisplayVar_dropdown();
    EXPECT_EQ(s().DisplayVar.selected, -1);
    EXPECT_EQ(s().DisplayVar.entries.size(), 3);
    s().ConstrainVar_dropdown();
    EXPECT_EQ(s().ConstrainVar.text(), kGear);
}

TEST_F(BarChartWindowTest, UntickingMultipleBarChartsHidesRowsButKeepsThem)
{
    s().setMultiBar(true);
    EXPECT_FALSE(s().hideMultipleAxisShown());
    s().setConstrainMin(1, "3");
    s().setAxisTitle(1, "Wet");
    s().setMultiBar(false);
    EXPECT_TRUE(s().hideMultipleAxisShown());
    EXPECT_TRUE(s().Series[1].AxisEnabled);
    EXPECT_EQ(s().Series[1].ConstrainMin, "3");
    EXPECT_EQ(s().Series[1].AxisTitle, "Wet");
}

// A view from a file is written into the settings as it stands: no handler
// runs (a typed minimum stays unused, a limit does not tick its series, a
// run box beyond the runs stays until the next count).
TEST_F(BarChartWindowTest, RestoringAViewRunsNoHandlerAndGivesTheSameViewBack)
{
    runfile::BarChartViewState v;
    v.DisplayVar = kSpeed;
    v.DispVarMin = "2";
    v.AutoMin = false;
    v.ConstrainVar = kGear;
    v.Constrain = true;
    v.MultiBar = true;
    v.ShowBars = v.ShowLines = false;
    v.BinCount = "3";
    v.PercentFreq = true;
    v.MainTitle = "Stored";
    for (auto &x : v.Series)
        x = {false, "1", "-10000", "10000", ""};
    v.Series[0].AxisEnabled = true;
    v.Series[1] = {false, "9", "1.5", "10000", "Second"};
    v.Series[2] = {true, "3", "2.5", "3.5", ""};
    window->applyViewState(v);

    EXPECT_FALSE(s().AutoMin);
    EXPECT_FALSE(s().Series[1].AxisEnabled);
    EXPECT_EQ(s().Series[1].AxisRun, "9");
    EXPECT_FALSE(s().ShowBars || s().ShowLines);
    EXPECT_EQ(s().DisplayVar.entries, QStringList{kSpeed});
    EXPECT_EQ(s().Series[2].AxisRunName, "C");
    runfile::BarChartViewState back;
    window->viewState(back);
    EXPECT_EQ(back, v);

    window->ChartTab_Click();
    EXPECT_EQ(window->data.bins(), 3);
    EXPECT_EQ(window->data.BinCounts[2], (std::vector<float>{0, 0, 100}));
    EXPECT_FLOAT_EQ(window->data.BinCounts[0][0], 200.0f / 3);
    EXPECT_EQ(s().Series[1].AxisRun, "9"); // series 1 is not counted
}

// The printed page is drawn by the screen's routine: the fixed lengths stay,
// the fractions follow the page; nothing is cleared.
TEST_F(BarChartWindowTest, TheHardcopyKeepsTheFixedLengthsOnAPageOfItsOwnSize)
{
    s().DisplayVar.setOnly(kSpeed);
    window->ChartTab_Click();
    draw::RecordingSurface page(11000, 15500);
    window->GenerateHardcopy(page);
    EXPECT_TRUE(page.of(DrawOp::Kind::Cls).empty());
    const auto lines = page.of(DrawOp::Kind::Line);
    ASSERT_EQ(lines.size(), view.box.of(DrawOp::Kind::Line).size());
    EXPECT_EQ(lines[10].x1, 800);              // the baseline from the vertical axis
    EXPECT_FLOAT_EQ(lines[10].x2, 0.95f * 11000); // to 0.95 of the page
    EXPECT_FLOAT_EQ(lines[10].y1, 0.8f * 15500);
    EXPECT_EQ(lines.back().x1, 750);
    EXPECT_EQ(page.printed(), view.box.printed());
    EXPECT_EQ(page.of(DrawOp::Kind::Print).back().x1, 100);
}

TEST_F(BarChartWindowTest, UnloadingFreesOnlyTheWindowsOwnSlot)
{
    WindowSlotList &list = t.ctx().windows.BarChartWindows;
    FakeWindow self, other;
    list.take(3, &other);
    window->Form_Unload(&self);
    EXPECT_FALSE(list.slot(3).Free);
    list.take(3, &self);
    window->Form_Unload(&self);
    EXPECT_TRUE(list.slot(3).Free);
    EXPECT_EQ(list.slot(3).Form, nullptr);
}
