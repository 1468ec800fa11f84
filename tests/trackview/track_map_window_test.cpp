#include "MapRuns.h"
#include "core/ConfigFiles.h"
#include "runfiles/ViewBlocks.h"

#include <gtest/gtest.h>

using namespace trackview;

namespace {

class TrackMapWindow : public TrackMapFixture {
protected:
    void threeRuns()
    {
        addCircleRun(ctx(), 2, "Alpha");
        addCircleRun(ctx(), 1, "Bravo", 80);
        addPassesRun(ctx(), 3, "Charlie");
    }
};

// A dashboard of a display slot as far as the track map reaches it.
class FakeDashboard : public ManagedWindow, public DashboardWindow {
public:
    FakeDashboard(AppContext &ctx, int32_t slot) : m_ctx(ctx), m_slot(slot) {}
    QString caption;
    int updates = 0;
    void closeWindow() override
    {
        DashSlot &d = m_ctx.windows.DashWindows[size_t(m_slot)];
        d.Open = false;
        closed = true;
    }
    bool closed = false;
    void setDashCaption(const QString &text) override { caption = text; }
    void setDashColour(uint32_t) override {}
    void setSlotIndex(int32_t) override {}
    void FindDialLimits() override {}
    void ReDrawDash() override {}
    void UpdateDash(int32_t) override { ++updates; }

private:
    AppContext &m_ctx;
    int32_t m_slot;
};

} // namespace

TEST_F(TrackMapWindow, LoadsOnRun1AndFitsTheWholeTrack)
{
    threeRuns();
    load();
    EXPECT_EQ(map->RunSlotCount, 1);
    EXPECT_EQ(map->rows[0].RunToDisplay, "1");
    EXPECT_EQ(map->rows[0].AniRunNameTxt, "Alpha");
    EXPECT_EQ(map->options.VarToAdd.text(), "Select Variable");
    EXPECT_EQ(map->options.MapColorVar.text(), "Select Variable");
    EXPECT_EQ(map->PlaybackPanelHeight, 710);
    EXPECT_EQ(view.rowsShown, 1);
    // Every run counts towards the fit: x and y from -80 to 80 (160 m, widened to 200).
    EXPECT_FLOAT_EQ(map->limits.TrackXMin, -100);
    EXPECT_FLOAT_EQ(map->limits.TrackYMax, 100);
    EXPECT_FLOAT_EQ(map->View.ViewScale, 200.0f / 8000);
    EXPECT_EQ(map->View.MapRotation, 0);
    EXPECT_TRUE(t.prompts().texts().isEmpty());
    EXPECT_FALSE(view.sinceClear().empty()) << "the map is drawn";

    // Without the position channels the user is told once, and the window opens all the same.
    TestContext bare;
    ClearCurrentRun(bare.ctx(), true);
    FakeMapView otherView;
    TrackMap other(bare.ctx(), otherView);
    other.Form_Load();
    EXPECT_EQ(bare.prompts().texts().size(), 1);
    EXPECT_TRUE(bare.prompts().texts().at(0).startsWith("Track maps have not been calculated for this run"));
    EXPECT_EQ(other.SelectedTab, TabMap);
    EXPECT_FLOAT_EQ(other.MaxAccel, 1.0f) << "no positive acceleration: 1";
}

// New runs change the fingerprint: the view is fitted again and each slot
// keeps showing its run by name, or run 1 when that run is gone.
TEST_F(TrackMapWindow, ChangedDataRefitsAndSlotsFollowTheirRunByName)
{
    threeRuns();
    load();
    map->setRunsDisplayed("2");
    map->ReGenerateAniControls();
    map->setRunToDisplay(0, "3");
    map->setRunToDisplay(1, "2");
    map->RotateCW_Click();
    map->ZoomIn_Click();

    // Run 1 goes: the runs are loaded again as Charlie, Bravo.
    activateTrackChannels(ctx(), {ch::AccelLong});
    addPassesRun(ctx(), 3, "Charlie");
    addCircleRun(ctx(), 1, "Delta", 80);
    map->ReDraw();
    EXPECT_EQ(map->rows[0].RunToDisplay, "1");
    EXPECT_EQ(map->rows[0].AniRunNameTxt, "Charlie");
    EXPECT_EQ(map->rows[1].RunToDisplay, "1") << "Bravo is gone";
    EXPECT_EQ(map->rows[1].AniRunNameTxt, "Charlie");
    EXPECT_EQ(map->View.MapRotation, 0);
    EXPECT_FLOAT_EQ(map->View.ViewScale, 200.0f / view.mapSurface.ScaleHeight);
}

// Rows that change without moving the fingerprint (a sum of whole metres
// over every 50th row) still rebuild the point list once the store says its
// rows changed; the view stays.
TEST_F(TrackMapWindow, ARefreshRebuildsThePointsWithoutRefitting)
{
    addPathRun(ctx(), 1000, "Straight", [](int32_t j, float &x, float &y) { x = j * 0.1f; y = 0; });
    load();
    const std::vector<int32_t> before = map->CompressedPoints;
    map->ZoomIn_Click();
    const MapView zoomed = map->View;
    float *y = col(ctx(), ch::PositionY);
    for (int32_t r = 400; r <= 600; ++r)
        if (r % 50 != 1)
            y[r] = 0.9f; // a step off the line, unseen by the fingerprint
    map->ReDraw();
    EXPECT_EQ(map->CompressedPoints, before) << "nothing told the window the rows changed";
    ++ctx().store.DataGeneration;
    map->ReDraw();
    EXPECT_NE(map->CompressedPoints, before);
    EXPECT_EQ(map->View, zoomed);
}

TEST_F(TrackMapWindow, RowsFollowTheNumberOfSlotsAndCloseTheDashboardsOfSlotsThatGo)
{
    threeRuns();
    load();
    map->setRunToDisplay(0, "2");
    map->setRunsDisplayed("4");
    EXPECT_FALSE(map->options.AutoPanEnabled);
    map->RunsDisplayed_LostFocus();
    EXPECT_EQ(map->RunSlotCount, 4);
    EXPECT_EQ(map->PlaybackPanelHeight, 4 * 255 + 455);
    EXPECT_EQ(view.rowsShown, 4);
    EXPECT_EQ(map->rows[0].RunToDisplay, "2") << "existing rows keep their run";
    EXPECT_EQ(map->rows[3].RunToDisplay, "1") << "a new slot starts at run 1";
    EXPECT_EQ(map->rows[3].AniRunNameTxt, "Alpha");
    // The map shrank to leave the rows their room.
    EXPECT_FLOAT_EQ(view.mapSurface.ScaleHeight, view.height - map->PlaybackPanelHeight - 630);

    FakeDashboard d2(ctx(), 2), d3(ctx(), 3), d1(ctx(), 1);
    ctx().windows.DashWindows[1] = DashSlot{true, &d1};
    ctx().windows.DashWindows[2] = DashSlot{true, &d2};
    ctx().windows.DashWindows[3] = DashSlot{true, &d3};
    map->setRunsDisplayed("2");
    map->SimAnisUpDown_LostFocus();
    EXPECT_EQ(map->RunSlotCount, 2);
    EXPECT_TRUE(d2.closed);
    EXPECT_TRUE(d3.closed);
    EXPECT_FALSE(d1.closed);
    EXPECT_EQ(view.rowsShown, 2);
    map->setRunsDisplayed("1");
    EXPECT_TRUE(map->options.AutoPanEnabled);
    for (size_t s : {1, 2, 3})
        ctx().windows.DashWindows[s] = DashSlot{};
}

// Stepping past the last run gives run 1 and below run 1 the last; a real
// change stops playback and redraws the map and the graphs, the same run
// only rewrites the name.
TEST_F(TrackMapWindow, StepsASlotsRunRoundTheRuns)
{
    threeRuns();
    load();
    map->RunUpDown_Change(0, 1);
    map->RunUpDown_Change(0, 1);
    EXPECT_EQ(map->rows[0].RunToDisplay, "3");
    map->play.Playing[0] = true;
    const int clears = view.clears(), graphs = view.graphRepaints;
    map->RunUpDown_Change(0, 1);
    EXPECT_EQ(map->rows[0].RunToDisplay, "1");
    EXPECT_EQ(map->rows[0].AniRunNameTxt, "Alpha");
    EXPECT_FALSE(map->play.Playing[0]);
    EXPECT_EQ(view.clears(), clears + 1);
    EXPECT_EQ(view.graphRepaints, graphs + 1);
    map->RunUpDown_Change(0, -1);
    EXPECT_EQ(map->rows[0].RunToDisplay, "3");

    const int before = view.clears();
    ctx().store.run(3).Name = "Renamed";
    map->RunToDisplay_Change(0);
    EXPECT_EQ(map->rows[0].AniRunNameTxt, "Renamed");
    EXPECT_EQ(view.clears(), before) << "the same run: nothing redrawn";
}

TEST_F(TrackMapWindow, TheOptionsTabStopsPlaybackAndTheMapIsNotDrawnUnderIt)
{
    threeRuns();
    load();
    map->setRunsDisplayed("2");
    map->ReGenerateAniControls();
    map->play.Playing[0] = map->play.Playing[1] = true;
    map->play.PlaySpeed[1] = 4;
    map->selectTab(TabOptions);
    EXPECT_TRUE(map->OptionsScreenVisible);
    EXPECT_FALSE(map->play.Playing[0] || map->play.Playing[1]);
    EXPECT_FLOAT_EQ(map->play.PlaySpeed[1], 1);
    const size_t ops = view.mapSurface.ops.size();
    map->ReDraw();
    EXPECT_EQ(view.mapSurface.ops.size(), ops);
    map->selectTab(TabMap);
    EXPECT_FALSE(map->OptionsScreenVisible);
    EXPECT_FALSE(map->play.Playing[0]) << "the map tab does not restart playback";
    EXPECT_GT(view.mapSurface.ops.size(), ops);
}

TEST_F(TrackMapWindow, EscapeLeavesTheModesAndRedraws)
{
    threeRuns();
    load();
    map->AddNewNode_Click();
    EXPECT_TRUE(map->AddMarkerMode);
    EXPECT_EQ(view.pointer, MapPointer::Cross);
    const int clears = view.clears();
    map->Form_KeyPress('a');
    EXPECT_TRUE(map->AddMarkerMode);
    EXPECT_EQ(view.clears(), clears);
    map->Form_KeyPress(27);
    EXPECT_FALSE(map->AddMarkerMode);
    EXPECT_EQ(view.pointer, MapPointer::Arrow);
    EXPECT_EQ(view.clears(), clears + 1);

    // Zoom-to-window ends the marker modes; pressed again it disarms.
    map->DeleteNode_Click();
    map->ZoomWindow_Click();
    EXPECT_FALSE(map->DeleteMarkerMode);
    EXPECT_EQ(view.pointer, MapPointer::Cross);
    map->ZoomWindow_Click();
    EXPECT_FALSE(map->ZoomWindowMode);
    EXPECT_EQ(view.pointer, MapPointer::Arrow);
}

TEST_F(TrackMapWindow, ChannelListsRefillWithTheActiveChannels)
{
    threeRuns();
    load();
    map->VarToAdd_dropdown();
    EXPECT_EQ(map->options.VarToAdd.selected, -1) << "\"Select Variable\" is no channel";
    EXPECT_FALSE(map->options.VarToAdd.entries.contains("Select Variable"));
    const QString speed = ctx().vars.entry(ch::SpeedKph).Name;
    map->options.VarToAdd.selected = int32_t(map->options.VarToAdd.entries.indexOf(speed));
    map->VarToAdd_dropdown();
    EXPECT_EQ(map->options.VarToAdd.text(), speed);
    map->MapColorVar_dropdown();
    EXPECT_EQ(map->options.MapColorVar.entries.back(), "No Color Coding");
    map->options.MapColorVar.selected = int32_t(map->options.MapColorVar.entries.size()) - 1;
    map->MapColorVar_dropdown();
    EXPECT_EQ(map->options.MapColorVar.text(), "No Color Coding");
    int active = 0;
    for (int c = 1; c <= ch::NoData; ++c)
        active += ctx().vars.active(c) ? 1 : 0;
    EXPECT_EQ(map->options.MapColorVar.entries.size(), active + 1);
}

// A resize scales the view by the map's size before and after its own
// layout at once: the fitted track is fitted to the new size, and to the
// old one again on the way back.
TEST_F(TrackMapWindow, AResizeKeepsTheFittedTrackFitted)
{
    threeRuns();
    load();
    const float scale = map->View.ViewScale;
    const trackview::TrackLimits &l = map->limits;
    const float w0 = view.mapSurface.ScaleWidth;
    view.width += 9000;
    view.height += 1000;
    map->Form_Resize();
    const float w1 = view.mapSurface.ScaleWidth, h1 = view.mapSurface.ScaleHeight;
    EXPECT_FLOAT_EQ(w1, w0 + 9000);
    EXPECT_FLOAT_EQ(map->View.ViewScale,
                    std::max((l.TrackXMax - l.TrackXMin) / w1, (l.TrackYMax - l.TrackYMin) / h1));
    map->Form_Resize();
    EXPECT_FLOAT_EQ(map->View.ViewScale,
                    std::max((l.TrackXMax - l.TrackXMin) / w1, (l.TrackYMax - l.TrackYMin) / h1))
        << "a resize to the same size changes nothing";
    view.width -= 9000;
    view.height -= 1000;
    map->Form_Resize();
    EXPECT_FLOAT_EQ(map->View.ViewScale, scale);
}

TEST_F(TrackMapWindow, ZoomBoxDraggedWithTheMouse)
{
    threeRuns();
    load();
    plainView();
    map->ZoomWindow_Click();
    map->play.Playing[0] = true;
    map->Map_MouseDown(LeftButton, 0, 4000, 3000);
    EXPECT_FALSE(map->play.Playing[0]) << "a press stops playback";
    map->Map_MouseMove(LeftButton, 0, 5000, 3500);
    map->Map_MouseMove(LeftButton, 0, 6000, 4000);
    // Each move erases the box and draws it again, with the exclusive-or pen.
    const auto boxes = view.mapSurface.of(draw::DrawOp::Kind::Box);
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[0].drawMode, draw::DrawModeXorPen);
    EXPECT_EQ(boxes[0].colour, 0x0000FFu);
    EXPECT_FLOAT_EQ(boxes[1].x2, boxes[0].x2) << "the second draws the first again";
    map->Map_MouseUp(LeftButton, 0, 6000, 4000);
    EXPECT_FALSE(map->ZoomWindowMode);
    EXPECT_EQ(view.pointer, MapPointer::Arrow);
    // The box 2000 x 1000 twips about (5000, 3500): its width is 0.2 of the
    // map's, its height 0.125 of the map's.
    EXPECT_FLOAT_EQ(map->View.ViewScale, 0.2f);
    EXPECT_FLOAT_EQ(map->View.MapCentreX, 0);
    EXPECT_FLOAT_EQ(map->View.MapCentreY, 500);
}

TEST_F(TrackMapWindow, ScrollBarsMoveTheCentreOnlyWhenTheirEventsAct)
{
    threeRuns();
    load();
    plainView();
    EXPECT_TRUE(map->ScrollEventsEnabled);
    map->HScroll_Change(12);
    EXPECT_FLOAT_EQ(map->View.MapCentreX, 120);
    EXPECT_EQ(map->HScrollValue, 12);
    map->VScroll_Change(-3);
    EXPECT_FLOAT_EQ(map->View.MapCentreY, 30);
    map->ScrollEventsEnabled = false;
    map->HScroll_Change(50);
    EXPECT_FLOAT_EQ(map->View.MapCentreX, 120);
}

// What an analysis file keeps comes back as it was.
TEST_F(TrackMapWindow, ViewStateRoundTrips)
{
    threeRuns();
    load();
    map->setRunsDisplayed("3");
    map->ReGenerateAniControls();
    map->setRunToDisplay(1, "3");
    map->options.ShowVariable = true;
    map->options.NumOfTicks = "12";
    map->options.VarToAdd.setOnly(ctx().vars.entry(ch::SpeedKph).Name);
    map->options.MapColorVar.setOnly("No Color Coding");
    map->options.DashVar[2].setOnly(ctx().vars.entry(ch::Time).Name);
    map->RotateCCW_Click();
    map->ZoomIn_Click();
    runfile::TrackMapViewState saved;
    map->viewState(saved);
    EXPECT_EQ(saved.RunSlotCount, 3);
    EXPECT_EQ(saved.RunToDisplay[1], "3");

    FakeMapView otherView;
    TrackMap other(ctx(), otherView);
    other.Form_Load();
    other.applyViewState(saved);
    runfile::TrackMapViewState again;
    other.viewState(again);
    EXPECT_EQ(again, saved);
    EXPECT_EQ(other.rows[1].AniRunNameTxt, "Charlie");
    EXPECT_EQ(otherView.rowsShown, 3);
}
