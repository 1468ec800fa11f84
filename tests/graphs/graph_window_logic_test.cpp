/*
 * Exercises the window logic of one graph held in slot 3, drawing into a FakeGraphView whose
 * recorded box is inspected after each call. The tests cover resizing (plot size and grid
 * divisions), the caption, when a data refresh actually rebuilds, the cursor repaint request to
 * the track map, and freeing the slot on unload. Slot and map registrations go through the test
 * context's window registry, which the graph consults.
 */
#include "FakeGraphView.h"
#include "GraphFixture.h"

#include <memory>

using namespace graphs;
using draw::DrawOp;

namespace {

class GraphWindowLogicTest : public GraphFixture {
protected:
    FakeGraphView view;
    std::unique_ptr<GraphXY> window;

    void SetUp() override
    {
        GraphFixture::SetUp();
        window = std::make_unique<GraphXY>(t.ctx(), 3, view);
    }
    // Counts the Cls operations recorded on the view's box, used as the sign that the Graph tab
    // was repainted.
    size_t clears() const { return view.box.of(DrawOp::Kind::Cls).size(); }
};

// A window in a slot, and the track map as the graphs see it (it puts the
// playback cursor back).
class FakeWindow : public ManagedWindow, public PlaybackCursorSource {
public:
    // Counts UpdateRunAnimation calls, which is how a paint's request to redraw the track map
    // shows up.
    int redrawn = 0;
    void closeWindow() override {}
    void UpdateRunAnimation() override { ++redrawn; }
    int32_t runSlotCount() const override { return 1; }
    void StopButton_Click(int32_t) override {}
    void UpDateGraphAni(int32_t, int32_t) override {}
};

} // namespace

TEST_F(GraphWindowLogicTest, ResizingPlacesThePlotAndChoosesItsGrid)
{
    // Worked sizes: 14160 x 8475 gives a 14000 x 8000 box, so 160 and 475 twips are taken off. One
    // twip more each way lifts both grids from 11 to 21 divisions.
    const struct {
        float width, height;
        float boxWidth, boxHeight;
        int32_t xDivisions, yDivisions;
    } cases[] = {
        {14160, 8475, 14000, 8000, 11, 11},
        {14161, 8476, 14001, 8001, 21, 21},
        {100, 300, 0, 0, 11, 11}, // too small: an empty plot, never a negative one
    };
    for (const auto &c : cases) {
        window->Form_Resize(c.width, c.height);
        EXPECT_EQ(view.box.ScaleWidth, c.boxWidth);
        EXPECT_EQ(view.box.ScaleHeight, c.boxHeight);
        for (const XYAxisSettings &a : window->AxisSettings) {
            EXPECT_EQ(a.XDivisions, c.xDivisions) << c.width;
            EXPECT_EQ(a.YDivisions, c.yDivisions) << c.height;
        }
        EXPECT_EQ(clears(), 1u) << "the Graph tab is repainted";
    }
    window->selectTab(TabOptions);
    window->Form_Resize(9000, 6000);
    EXPECT_EQ(clears(), 0u);
}

TEST_F(GraphWindowLogicTest, TheCaptionIsTheMainTitleOrTheSlot)
{
    // With no main title the caption is "Graph " followed by the slot number, 3, given at
    // construction.
    EXPECT_EQ(window->window.Caption, "Graph 3");
    window->settings.MainTitle = "Braking";
    EXPECT_EQ(window->window.Caption, "Graph 3"); // until the next regeneration
    window->GraphTab_Click();
    EXPECT_EQ(window->window.Caption, "Braking");
    EXPECT_EQ(view.box.printed().back(), "Braking");
    window->settings.MainTitle.clear();
    window->ReGenerateGraph();
    EXPECT_EQ(window->window.Caption, "Graph 3");
}

// The refresh hook calls every graph; only a graph showing its Graph tab
// rebuilds, the others wait until the user comes back to it.
TEST_F(GraphWindowLogicTest, DataChangesRedrawOnlyTheGraphTab)
{
    FakeWindow self;
    // Puts a window in slot 3 so the graph finds its own slot in the registry.
    t.ctx().windows.GraphWindows.take(3, &self);
    window->settings.Series[0].SelYAxis.setOnly("Speed [kph]");
    window->settings.setActivateYAxis(0, true);
    window->selectTab(TabSetup);
    // Drops earlier drawing so clears() counts only what follows.
    view.box.ops.clear();
    // Clicked while the Setup tab shows: no repaint and no points computed yet.
    window->GraphTab_Click();
    EXPECT_EQ(clears(), 0u);
    EXPECT_EQ(window->AxisSettings[0].NumPoints, 0);
    window->selectTab(TabGraph);
    EXPECT_GE(clears(), 1u);
    EXPECT_EQ(window->AxisSettings[0].NumPoints, 999);
    EXPECT_EQ(t.services().progress.events.filter("wait: Re-Generating Graph").size(), 1);
    EXPECT_FALSE(t.services().progress.pleaseWaitShown);
}

TEST_F(GraphWindowLogicTest, APaintAsksTheTrackMapToDrawTheCursorAgain)
{
    WindowRegistry &w = t.ctx().windows;
    FakeWindow map;
    w.registerWindow("frmTrackMap", &map);
    FakeWindow self;
    w.GraphWindows.take(3, &self);
    // Marks the cursor as drawn so the paint has one to hand back to the map.
    w.GraphWindows.slot(3).CursorShown = true;
    window->Graphbox_Paint();
    EXPECT_FALSE(w.GraphWindows.slot(3).CursorShown);
    EXPECT_EQ(map.redrawn, 1);
    // The map lives on this test's stack, so it is removed from the registry before it goes out of
    // scope.
    w.unregisterWindow("frmTrackMap", &map);
}

TEST_F(GraphWindowLogicTest, UnloadingFreesOnlyTheWindowsOwnSlot)
{
    WindowSlotList &list = t.ctx().windows.GraphWindows;
    FakeWindow self, other;
    // Slot 3 is held by another form, so unloading self must leave it taken.
    list.take(3, &other);
    window->Form_Unload(&self);
    EXPECT_FALSE(list.slot(3).Free);
    list.take(3, &self);
    window->Form_Unload(&self);
    EXPECT_TRUE(list.slot(3).Free);
    EXPECT_EQ(list.slot(3).Form, nullptr);
}
