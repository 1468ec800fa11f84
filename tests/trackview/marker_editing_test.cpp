#include "MapRuns.h"
#include "core/Refresh.h"

#include <gtest/gtest.h>

using namespace trackview;

namespace {

class MarkerEditing : public TrackMapFixture {
protected:
    // Loads the map over the runs in the store, at the plain view.
    void open()
    {
        load();
        plainView();
        answerMarkerDialogWith("Line");
    }
    QStringList notices() { return t.prompts().texts(); }
};

} // namespace

// A line across a straight driven three times in run 1 and twice in run 2
// gives each run its crossings in driving order; a run that never passes
// gets none. The line's ends are kept in track metres.
TEST_F(MarkerEditing, CrossingsPerRunInDrivingOrder)
{
    addPassesRun(ctx(), 3, "Three");
    addPassesRun(ctx(), 2, "Two");
    addPathRun(ctx(), 300, "Away", [](int32_t j, float &x, float &y) { x = 30 + j * 0.1f; y = 500; });
    open();
    drawMarker(0, -10, 0, 10);
    EXPECT_FALSE(map->AddMarkerMode);
    EXPECT_EQ(view.markerDialogs, 1);
    const TrackMarker &m = ctx().store.TrackMarkers[1];
    EXPECT_EQ(m.Name, "Line");
    // Run 1 rows 1..600: the crossings lie at rows 100, 301 and 500.
    EXPECT_EQ(crossings(1, 1), (std::vector<int32_t>{100, 301, 500}));
    EXPECT_EQ(crossings(1, 2), (std::vector<int32_t>{700, 901}));
    EXPECT_TRUE(crossings(1, 3).empty());
    EXPECT_FLOAT_EQ(m.X1, 0);
    EXPECT_FLOAT_EQ(m.Y1, -10);
    EXPECT_FLOAT_EQ(m.Y2, 10);
    EXPECT_TRUE(notices().isEmpty());

    // After zooming and turning the map the marker is drawn at the same place on the track.
    map->RotateCW_Click();
    map->ZoomIn_Click();
    const auto green = view.sinceClear();
    const MapTransform tr = map->transform();
    bool found = false;
    for (const draw::DrawOp &op : green)
        if (op.kind == draw::DrawOp::Kind::Circle && op.colour == 0x00FF00 &&
            std::abs(op.x1 - tr.XPos2Screen(0, 10)) < 0.01 && std::abs(op.y1 - tr.YPos2Screen(0, 10)) < 0.01)
            found = true;
    EXPECT_TRUE(found);
}

// Drawn with the exclusive-or pen, the rubber band before the mouse moves
// is a 200-twip horizontal line whose two discs coincide.
TEST_F(MarkerEditing, TheRubberBandIsTheMarkerFigureInExclusiveOr)
{
    addPassesRun(ctx(), 1, "One");
    open();
    map->AddNewNode_Click();
    view.mapSurface.ops.clear();
    map->Map_MouseDown(LeftButton, 0, 3000, 2000);
    ASSERT_EQ(view.mapSurface.ops.size(), 3u);
    const draw::DrawOp &line = view.mapSurface.ops[0];
    EXPECT_EQ(line.drawMode, draw::DrawModeXorPen);
    EXPECT_EQ(line.colour, 0x00FF00u);
    EXPECT_NEAR(line.x1, 3100, 1e-3);
    EXPECT_NEAR(line.x2, 2900, 1e-3);
    EXPECT_NEAR(line.y1, 2000, 1e-3);
    EXPECT_EQ(view.mapSurface.ops[1].fillStyle, draw::FillSolid);
    EXPECT_FLOAT_EQ(view.mapSurface.ops[2].x1, view.mapSurface.ops[1].x1);
}

// The search counts a pass once, skips segments that join two runs, never
// counts a parallel line, finds crossings of a vertical line, and refuses a
// line crossing nothing or crossing 1000 times.
TEST_F(MarkerEditing, CrossingCases)
{
    struct Case {
        const char *what;
        std::function<void(AppContext &)> runs;
        float x1, y1, x2, y2;
        std::vector<std::vector<int32_t>> expected; // per run; empty: refused
        const char *notice;
    };
    const Case cases[] = {
        {"wavering across the line within 100 rows",
         [](AppContext &c) {
             addPathRun(c, 400, "Waver", [](int32_t j, float &x, float &y) {
                 x = (j >= 50 && j < 60 && j % 2 == 0) ? -1.0f : (j < 50 ? -1.0f : 1.0f);
                 y = 0;
             });
         },
         0, -5, 0, 5, {{51}}, nullptr},
        {"a line along a straight",
         [](AppContext &c) { addPathRun(c, 300, "Straight", [](int32_t j, float &x, float &y) { x = j * 0.5f; y = 3; }); },
         10, 3, 40, 3, {}, "A track marker must cross the track"},
        {"a vertical line",
         [](AppContext &c) { addPassesRun(c, 2, "Passes"); },
         20, -2, 20, 2, {{140, 261}}, nullptr},
        {"a line of no length",
         [](AppContext &c) { addPassesRun(c, 2, "Passes"); },
         7, 7, 7, 7, {}, "A track marker must cross the track"},
        {"the gap between two runs",
         [](AppContext &c) {
             addPathRun(c, 200, "West", [](int32_t j, float &x, float &y) { x = -5; y = j * 0.1f; });
             addPathRun(c, 200, "East", [](int32_t j, float &x, float &y) { x = 5; y = j * 0.1f; });
         },
         0, -5, 0, 30, {}, "A track marker must cross the track"},
        {"1000 crossings",
         [](AppContext &c) {
             addPathRun(c, 1000 * 102 + 10, "Zigzag", [](int32_t j, float &x, float &y) {
                 x = (j / 102) % 2 ? 1.0f : -1.0f;
                 y = 0;
             });
         },
         0, -1, 0, 1, {}, "Internal intersection count error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestContext fresh; // each case has a store of its own
        AppContext &ctx = fresh.ctx();
        activateTrackChannels(ctx);
        c.runs(ctx);
        FakeMapView v;
        TrackMap m(ctx, v);
        m.Form_Load();
        m.View = {1, 0, 0, 0};
        m.ReDraw();
        v.onMarkerDialog = [&] {
            ctx.store.TrackMarkers[1].Name = "M";
            m.NewMarkerText = "1";
        };
        m.AddNewNode_Click();
        m.Map_MouseDown(LeftButton, 0, sx(c.x1), sy(c.y1));
        m.Map_MouseUp(LeftButton, 0, sx(c.x2), sy(c.y2));
        if (c.notice) {
            EXPECT_EQ(fresh.prompts().texts(), QStringList{c.notice});
            EXPECT_EQ(v.markerDialogs, 0);
            EXPECT_TRUE(ctx.store.TrackMarkers[1].Name.isEmpty());
            EXPECT_EQ(ctx.store.DataGeneration, 0u) << "no refresh";
            continue;
        }
        ASSERT_EQ(ctx.store.TrackMarkers[1].Name, "M");
        for (size_t r = 0; r < c.expected.size(); ++r) {
            const auto &cr = ctx.store.TrackMarkers[1].Crossings.items.at(r + 1);
            EXPECT_EQ(std::vector<int32_t>(cr.Samples.items.begin() + 1, cr.Samples.items.end()), c.expected[r]);
        }
    }
}

// Cancel in the dialog stores nothing for the line, but the refresh hook
// still runs.
TEST_F(MarkerEditing, CancelStoresNothingButRefreshes)
{
    addPassesRun(ctx(), 2, "Passes");
    open();
    view.onMarkerDialog = [] {};
    const uint64_t generation = ctx().store.DataGeneration;
    drawMarker(0, -10, 0, 10);
    EXPECT_EQ(view.markerDialogs, 1);
    EXPECT_EQ(map->NewMarkerText, "-1");
    EXPECT_TRUE(ctx().store.TrackMarkers[1].Name.isEmpty());
    EXPECT_FALSE(ctx().store.TrackMarkers[1].Crossings.hasStorage);
    EXPECT_EQ(ctx().store.DataGeneration, generation + 1);
}

// Every marker with an end within 100 twips of the press is offered in turn;
// No to the first and Yes to the second removes only the second, its line
// and crossings kept, and delete mode ends.
TEST_F(MarkerEditing, DeleteWithNoThenYes)
{
    addPassesRun(ctx(), 2, "Passes");
    open();
    // 10 twips a metre: track point (x, y) at (5000 + 10 x, 4000 - 10 y).
    map->View = {0.1f, 0, 0, 0};
    map->ReDraw();
    RunStore &s = ctx().store;
    s.TrackMarkers[3] = TrackMarker{0, -10, 0, 10, "Near"};
    s.TrackMarkers[5] = TrackMarker{0.2f, -60, 0.2f, 10.5f, "Also near"};
    s.TrackMarkers[6] = TrackMarker{30, -10, 30, 10, "Far"};
    CheckAllTrackMarkers(ctx());
    const TrackMarker second = s.TrackMarkers[5];
    map->DeleteNode_Click();
    map->Map_MouseDown(LeftButton, 0, 100, 100);
    EXPECT_TRUE(map->DeleteMarkerMode) << "nothing in reach: the mode stays";
    EXPECT_TRUE(t.prompts().shown.isEmpty());

    // 50 twips below the upper ends of the first two, 300 from the third's.
    EXPECT_EQ(map->markersNear(5000, 3950), (std::vector<int32_t>{3, 5}));
    t.prompts().answers = {Answer::No, Answer::Yes};
    map->Map_MouseDown(LeftButton, 0, 5000, 3950);
    EXPECT_EQ(t.prompts().shown, (QStringList{"ask: Do you want to delete the track marker ?",
                                              "ask: Do you want to delete the track marker ?"}));
    EXPECT_EQ(s.TrackMarkers[3].Name, "Near");
    EXPECT_TRUE(s.TrackMarkers[5].Name.isEmpty());
    EXPECT_EQ(s.TrackMarkers[5].X2, second.X2);
    EXPECT_EQ(s.TrackMarkers[5].Crossings, second.Crossings);
    EXPECT_EQ(s.TrackMarkers[6].Name, "Far");
    EXPECT_FALSE(map->DeleteMarkerMode);
    EXPECT_EQ(view.pointer, MapPointer::Arrow);
}

// A right press stops playback and does nothing else; a right release ends
// a drag as the left would.
TEST_F(MarkerEditing, RightButtonStopsPlaybackAndEndsADrag)
{
    addPassesRun(ctx(), 2, "Passes");
    open();
    map->AddNewNode_Click();
    map->play.Playing[0] = true;
    map->Map_MouseDown(RightButton, 0, sx(0), sy(-10));
    EXPECT_FALSE(map->play.Playing[0]);
    EXPECT_FALSE(map->TimeBoundDragging);
    map->Map_MouseDown(LeftButton, 0, sx(0), sy(-10));
    map->Map_MouseMove(LeftButton | RightButton, 0, sx(40), sy(40));
    EXPECT_FLOAT_EQ(map->MouseX, sx(0)) << "a move with two buttons held does nothing";
    map->Map_MouseUp(RightButton, 0, sx(0), sy(10));
    EXPECT_FALSE(map->TimeBoundDragging);
    EXPECT_EQ(ctx().store.TrackMarkers[1].Name, "Line");

    // With no mode, a press picks, with the map drawing on the screen only
    // until the release; a double click presses again at the last position.
    map->Map_MouseDown(LeftButton, 0, 1234, 567);
    EXPECT_TRUE(map->PickDragging);
    EXPECT_FALSE(view.autoRedraw);
    map->Map_MouseUp(LeftButton, 0, 1234, 567);
    EXPECT_FALSE(map->PickDragging);
    EXPECT_TRUE(view.autoRedraw);
    map->Map_DblClick();
    EXPECT_TRUE(map->PickDragging);
    EXPECT_FLOAT_EQ(map->MouseX, 1234);
}
