#include "MapRuns.h"
#include "common/drawing/PainterSurface.h"
#include "core/SlotColours.h"
#include "core/WindowRegistry.h"
#include "support/CursorWindowFakes.h"
#include "support/TestApplication.h"
#include "trackview/Animation.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace trackview;
using draw::DrawOp;

namespace {

class FakeDash : public ManagedWindow, public DashboardWindow {
public:
    std::vector<int32_t> rows;
    void closeWindow() override {}
    void setDashCaption(const QString &) override {}
    void setDashColour(uint32_t) override {}
    void setSlotIndex(int32_t) override {}
    void FindDialLimits() override {}
    void ReDrawDash() override {}
    void UpdateDash(int32_t row) override { rows.push_back(row); }
};

class AnimationFrame : public TrackMapFixture {
protected:
    CursorLog log;
    void twoSlots(const char *second = "2")
    {
        map->setRunsDisplayed("2");
        map->RunsDisplayed_LostFocus();
        map->setRunToDisplay(1, second);
    }
    int32_t &offset(int slot) { return ctx().windows.AnimationIndex[size_t(slot)]; }
    const RunRecord &run(int32_t r) { return ctx().store.run(r); }
    std::vector<DrawOp> circles() { return view.mapSurface.of(DrawOp::Kind::Circle); }
};

// The map as a picture: the window's view with an image of 10 twips a pixel.
class ImageMapView : public FakeMapView {
public:
    draw::ImageSurface image{1000, 800, 144, 144};
    draw::DrawSurface &map() override { return image; }
    void placeControls(const TrackMapLayout &layout) override
    {
        image.resize(int32_t(layout.Map.Width / 10), int32_t(layout.Map.Height / 10), 144, 144);
    }
};

class AnimationPicture : public ::testing::Test {
protected:
    TestContext t;
    ImageMapView view;
    std::unique_ptr<TrackMap> map;

    AppContext &ctx() { return t.ctx(); }
    void SetUp() override
    {
        ensureApplication();
        activateTrackChannels(ctx(), {ch::AccelLong});
        addPassesRun(ctx(), 2, "East and west"); // y = 0, x from -50 to 50 and back
        addCircleRun(ctx(), 1, "Circle");        // radius 50 round the origin
        map = std::make_unique<TrackMap>(ctx(), view);
        map->Form_Load();
        map->setRunsDisplayed("2");
        map->RunsDisplayed_LostFocus();
        map->setRunToDisplay(1, "2");
        map->View = {0.2f, 0, 0, 0}; // 0.2 m a twip: the tracks fill the middle
        map->ReDraw();
    }
    QImage picture() { return view.image.image().copy(); }
    // Pixel of a map point.
    QPoint pixelOf(int32_t row)
    {
        const float *x = col(t.ctx(), ch::PositionX), *y = col(t.ctx(), ch::PositionY);
        const MapTransform tr = map->transform();
        return {int(std::lround(tr.XPos2Screen(x[row], y[row]) / 10)), int(std::lround(tr.YPos2Screen(x[row], y[row]) / 10))};
    }
    // Every pixel where two pictures differ lies within `reach` pixels of
    // one of the points, and each point has some.
    static void expectChangesOnlyAround(const QImage &a, const QImage &b, std::vector<QPoint> points, int reach)
    {
        std::vector<int> near(points.size(), 0);
        int stray = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                if (a.pixel(x, y) == b.pixel(x, y))
                    continue;
                bool found = false;
                for (size_t i = 0; i < points.size(); ++i)
                    if (std::abs(x - points[i].x()) <= reach && std::abs(y - points[i].y()) <= reach) {
                        ++near[i];
                        found = true;
                    }
                stray += found ? 0 : 1;
            }
        EXPECT_EQ(stray, 0);
        for (int n : near)
            EXPECT_GT(n, 20);
    }
};

} // namespace

// Two frames at one position leave one mark per slot: the second erases the
// first; a repaint starts afresh, and a moved slot leaves nothing behind.
TEST_F(AnimationPicture, FramesLeaveOneMarkPerSlot)
{
    const QImage clean = picture();
    ctx().windows.AnimationIndex[0] = 100;
    ctx().windows.AnimationIndex[1] = 250;
    map->UpdateRunAnimation();
    const QImage once = picture();
    const int32_t a = ctx().store.run(1).RunStart + 100, b = ctx().store.run(2).RunStart + 250;
    // Mark radius: a hundredth of the smaller side (80 twips), pen 5 pixels.
    expectChangesOnlyAround(clean, once, {pixelOf(a), pixelOf(b)}, 8 + 3);
    // A disc in the slot's colour where the map is white (off the path),
    // filled to its rim.
    const uint32_t red = KvColorIndex(ctx(), 1, false);
    const QRgb slotColour = qRgb(int(red & 0xFF), int(red >> 8 & 0xFF), int(red >> 16));
    const QPoint p = pixelOf(b);
    for (int dx : {3, 5, 7, 9})
        EXPECT_EQ(once.pixel(p.x() + dx, p.y()), slotColour) << dx;

    map->UpdateRunAnimation();
    EXPECT_EQ(picture(), once);

    ctx().windows.AnimationIndex[0] = 160;
    map->UpdateRunAnimation();
    const QImage moved = picture();
    map->ReDraw();
    EXPECT_EQ(picture(), clean);
    EXPECT_FALSE(map->VehicleMarksDrawn);
    map->UpdateRunAnimation();
    EXPECT_EQ(picture(), moved) << "no trace of the mark at row 100";
    EXPECT_TRUE(map->VehicleMarksDrawn);
}

// The pick cursor a graph places on the map, drawn twice, leaves the map as
// it was, byte for byte; so do the g-force vectors of two frames.
TEST_F(AnimationPicture, AFigureDrawnTwiceLeavesThePictureAsItWas)
{
    const QImage clean = picture();
    const int32_t row = ctx().store.run(2).RunStart + 333;
    map->UpDateGraphAni(row, 3);
    const QImage marked = picture();
    EXPECT_NE(marked, clean);
    // A radius of a fiftieth of the smaller side (160 twips), a pen of 1.
    expectChangesOnlyAround(clean, marked, {pixelOf(row)}, 16 + 1);
    map->UpDateGraphAni(row, 3);
    EXPECT_EQ(picture(), clean);

    map->options.ShowGVectors = true;
    std::fill_n(col(ctx(), ch::AccelLong) + 1, ctx().store.RunData.lastRow(), 0.5f);
    ctx().windows.AnimationIndex[0] = 50;
    map->UpdateRunAnimation();
    const QImage withVectors = picture();
    map->UpdateRunAnimation();
    EXPECT_EQ(picture(), withVectors);
    ctx().windows.AnimationIndex[0] = 120;
    map->UpdateRunAnimation();
    map->ReDraw();
    map->UpdateRunAnimation();
    const QImage fresh = picture();
    map->ReDraw();
    ctx().windows.AnimationIndex[0] = 50;
    map->UpdateRunAnimation();
    ctx().windows.AnimationIndex[0] = 120;
    map->UpdateRunAnimation();
    EXPECT_EQ(picture(), fresh) << "the vectors of the first frame are gone";
}

// With the Options screen shown a frame changes nothing at all.
TEST_F(AnimationFrame, AFrameBehindTheOptionsScreenDoesNothing)
{
    addCircleRun(ctx(), 1, "Lap");
    load();
    FakeCursorGraph graph(log);
    ctx().windows.GraphWindows.take(1, &graph);
    map->selectTab(TabOptions);
    offset(0) = 40;
    const size_t ops = view.mapSurface.ops.size();
    const int shows = view.playTimeShows;
    map->UpdateRunAnimation();
    EXPECT_EQ(view.mapSurface.ops.size(), ops);
    EXPECT_EQ(view.playTimeShows, shows);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(ctx().windows.LastAnimationIndex[0], 0);
    EXPECT_FALSE(ctx().windows.GraphWindows.slot(1).CursorShown);
    ctx().windows.GraphWindows.release(1);
}

// Each frame moves every graph's cursors: the first only draws; later ones
// erase at the last row first; a repainted graph only gets the new cursor.
// Dashboards get each slot's row. Rows are held within the slot's run.
TEST_F(AnimationFrame, FramesMoveTheGraphCursorsAndDashboards)
{
    addCircleRun(ctx(), 1, "One");
    addPassesRun(ctx(), 1, "Two"); // 200 rows
    load();
    twoSlots();
    FakeCursorGraph graph(log);
    WindowRegistry &w = ctx().windows;
    w.GraphWindows.take(2, &graph);
    FakeDash dash;
    w.DashWindows[1].Open = true;
    w.DashWindows[1].Form = &dash;
    const int32_t s1 = run(1).RunStart, s2 = run(2).RunStart;

    offset(0) = 10;
    offset(1) = 20;
    map->UpdateRunAnimation();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"graph " + std::to_string(s1 + 10) + " 1 0 2",
                                                  "graph " + std::to_string(s2 + 20) + " 2 1 2"}));
    EXPECT_TRUE(w.GraphWindows.slot(2).CursorShown);
    EXPECT_EQ(dash.rows, std::vector<int32_t>{s2 + 20});

    log.lines.clear();
    offset(0) = 11;
    offset(1) = 500; // past the end of its 200 rows
    map->UpdateRunAnimation();
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "graph " + std::to_string(s1 + 10) + " 1 0 2", "graph " + std::to_string(s1 + 11) + " 1 0 2",
                             "graph " + std::to_string(s2 + 20) + " 2 1 2", "graph " + std::to_string(run(2).RunEnd) + " 2 1 2"}));
    EXPECT_EQ(dash.rows.back(), run(2).RunEnd);
    EXPECT_EQ(w.LastAnimationIndex[1], 500);
    // The mark of the slot past its end sits on the run's last row.
    const float *x = col(ctx(), ch::PositionX), *y = col(ctx(), ch::PositionY);
    const MapTransform tr = map->transform();
    EXPECT_FLOAT_EQ(map->VehicleMarkX[1], std::round(tr.XPos2Screen(x[run(2).RunEnd], y[run(2).RunEnd])));

    log.lines.clear();
    w.GraphWindows.slot(2).CursorShown = false; // the graph repainted itself
    map->UpdateRunAnimation();
    EXPECT_EQ(log.lines.size(), 2u);
    w.GraphWindows.release(2);
    w.DashWindows[1] = DashSlot{};
}

// Marks: filled discs of a hundredth of the smaller side, exclusive-or pen
// of width 5 in the slot's inverted colour; each frame erases the last ones.
TEST_F(AnimationFrame, MarksAreDiscsErasedWhereTheyWereDrawn)
{
    addCircleRun(ctx(), 1, "Lap");
    load();
    plainView();
    offset(0) = 250; // (50, 0): surface (5050, 4000)
    view.mapSurface.ops.clear();
    map->UpdateRunAnimation();
    ASSERT_EQ(circles().size(), 1u);
    const DrawOp first = circles()[0];
    EXPECT_FLOAT_EQ(first.x1, 5050);
    EXPECT_FLOAT_EQ(first.y1, 4000);
    EXPECT_FLOAT_EQ(first.x2, 80) << "a hundredth of 8000";
    EXPECT_EQ(first.drawMode, draw::DrawModeXorPen);
    EXPECT_EQ(first.drawWidth, 5);
    EXPECT_EQ(first.fillStyle, draw::FillSolid);
    EXPECT_EQ(first.colour, KvColorIndex(ctx(), 0, true));
    EXPECT_EQ(map->rows[0].PlayTime, "0.00");

    map->play.PlaySeconds[0] = 5;
    offset(0) = 500; // (0, 50)
    view.mapSurface.ops.clear();
    map->UpdateRunAnimation();
    ASSERT_EQ(circles().size(), 2u);
    EXPECT_FLOAT_EQ(circles()[0].x1, 5050) << "the last mark first";
    EXPECT_FLOAT_EQ(circles()[1].x1, 5000);
    EXPECT_FLOAT_EQ(circles()[1].y1, 3950);
    EXPECT_EQ(map->rows[0].PlayTime, "5.00");
}

// The g-force vectors: the longitudinal one along the direction of travel,
// the lateral one a quarter turn clockwise from it on the screen.
TEST(GForceVectors, PointAlongTheTravelOfTheLastTenRows)
{
    std::vector<float> x(100), y(100);
    const float pi = 3.14159265f;
    const struct {
        float dx, dy; // travel per row in map metres (y north)
        bool reverse;
        float rotation;
        float cx, cy; // screen direction expected
    } cases[] = {
        {1, 0, false, 0, 1, 0},   // east: right
        {-1, 0, false, 0, -1, 0}, // west: left
        {0, 1, false, 0, 0, -1},  // north: up
        {0, -1, false, 0, 0, 1},  // south: down
        {1, 1, false, 0, 0.7071f, -0.7071f},
        {1, 0, true, 0, -1, 0},
        {1, 0, false, pi / 2, 0, 1}, // the view turned a quarter clockwise
    };
    for (const auto &c : cases) {
        for (int i = 0; i < 100; ++i) {
            x[size_t(i)] = c.dx * float(i);
            y[size_t(i)] = c.dy * float(i);
        }
        const float a = travelAngle(x.data(), y.data(), 50, 0, c.reverse, c.rotation);
        EXPECT_NEAR(std::cos(a), c.cx, 1e-5) << c.dx << "," << c.dy;
        EXPECT_NEAR(std::sin(a), c.cy, 1e-5) << c.dx << "," << c.dy;
    }
    // Within the first 10 rows of the run the heading is 0: right, whatever the travel.
    for (int i = 0; i < 100; ++i)
        y[size_t(i)] = float(i);
    EXPECT_EQ(travelAngle(x.data(), y.data(), 10, 0, false, 0), 0);
    EXPECT_NEAR(travelAngle(x.data(), y.data(), 6, 0, true, 0), pi, 1e-6);

    // Ends: the mean of the 11 rows round the row, scale x 1000 per g.
    std::vector<float> lat(100, 0.5f), lon(100, 0.25f);
    lat[45] = 1.6f; // the mean of 40..50 is 0.6
    const GVectorEnds e = gVectorEnds(lat.data(), lon.data(), 45, 0, 99, 100, 200, 0, 2);
    EXPECT_FLOAT_EQ(e.LongX, 100 + 0.25f * 2000);
    EXPECT_FLOAT_EQ(e.LongY, 200);
    EXPECT_NEAR(e.LatX, 100, 1e-3);
    EXPECT_NEAR(e.LatY, 200 + 0.6f * 2000, 1e-2) << "to the right of travel";
    for (int32_t row : {0, 5, 94, 99}) {
        const GVectorEnds none = gVectorEnds(lat.data(), lon.data(), row, 0, 99, 100, 200, 0, 2);
        EXPECT_EQ(none.LongX, 100);
        EXPECT_EQ(none.LatY, 200) << row;
    }
    EXPECT_NE(gVectorEnds(lat.data(), lon.data(), 6, 0, 99, 100, 200, 0, 2).LongX, 100);
}

// A vector of MaxAccel is a fifth of the window's smaller inner side; the
// ends are kept for the next frame's erasing.
TEST_F(AnimationFrame, AVectorOfMaxAccelIsAFifthOfTheWindow)
{
    addPathRun(ctx(), 1000, "East", [](int32_t j, float &x, float &y) {
        x = j * 0.1f;
        y = 0;
    });
    std::fill_n(col(ctx(), ch::AccelLong) + 1, 1000, -2.0f); // braking: nothing positive
    load();
    EXPECT_FLOAT_EQ(map->MaxAccel, 1);
    map->options.ShowGVectors = true;
    offset(0) = 300;
    map->UpdateRunAnimation();
    const float fifth = std::min(view.width, view.height) / 5;
    EXPECT_FLOAT_EQ(map->GVectorScale, fifth / 1000);
    EXPECT_NEAR(map->LongVectorEndX[0] - map->VehicleMarkX[0], -2 * fifth, 0.5) << "braking points back";
    EXPECT_NEAR(map->LongVectorEndY[0], map->VehicleMarkY[0], 0.01);
    EXPECT_EQ(view.mapSurface.of(DrawOp::Kind::Line).size(), 2u);

    // Without the check box the next frame erases the vectors and draws none.
    map->options.ShowGVectors = false;
    view.mapSurface.ops.clear();
    map->UpdateRunAnimation();
    EXPECT_EQ(view.mapSurface.of(DrawOp::Kind::Line).size(), 2u) << "the last frame's vectors go";
    view.mapSurface.ops.clear();
    map->UpdateRunAnimation();
    EXPECT_TRUE(view.mapSurface.of(DrawOp::Kind::Line).empty());
}

// Auto-pan follows slot 0 while it plays: a vehicle beyond 80 % of the width
// moves the view by half the width and repaints the map.
TEST_F(AnimationFrame, AutoPanMovesTheViewByHalfWhenSlot0LeavesTheMiddle)
{
    addPathRun(ctx(), 5000, "Straight", [](int32_t j, float &x, float &y) {
        x = float(j);
        y = 0;
    });
    load();
    plainView(); // x metres at surface 5000 + x
    map->options.AutoPan = true;
    const struct {
        int32_t offset;
        bool playing;
        float centreX;
    } cases[] = {
        {3500, false, 0},    // 85 % but not playing
        {3000, true, 0},     // exactly on 80 %
        {3500, true, 5000},  // 85 %: half the width of 10000 twips at 1 m a twip
    };
    for (const auto &c : cases) {
        map->View.MapCentreX = 0;
        map->ReDraw();
        map->play.Playing[0] = c.playing;
        offset(0) = c.offset;
        const int before = view.clears();
        map->UpdateRunAnimation();
        EXPECT_FLOAT_EQ(map->View.MapCentreX, c.centreX) << c.offset;
        EXPECT_EQ(view.clears() - before, c.centreX != 0 ? 1 : 0);
        EXPECT_TRUE(map->VehicleMarksDrawn);
    }
    EXPECT_FLOAT_EQ(map->VehicleMarkX[0], 3500) << "drawn where the moved view puts it";

    // The same place of slot 1 moves nothing.
    map->setRunsDisplayed("2");
    map->RunsDisplayed_LostFocus();
    map->options.AutoPan = true;
    map->View.MapCentreX = 0;
    map->ReDraw();
    offset(0) = 100;
    offset(1) = 3500;
    map->UpdateRunAnimation();
    EXPECT_FLOAT_EQ(map->View.MapCentreX, 0);
}

TEST(NearestRow, EveryTenthRowFromTheStartEarliestOfEquals)
{
    std::vector<float> x(200, 1000), y(200, 0);
    x[60] = 10;  // row start + 10
    x[70] = -10; // start + 20: as near
    x[65] = 0;   // nearest of all, but not examined
    EXPECT_EQ(nearestRow(x.data(), y.data(), 50, 199, 0, 0), 60);
    EXPECT_EQ(nearestRow(x.data(), y.data(), 55, 199, 0, 0), 65) << "counted from the run's start";
    EXPECT_EQ(nearestRow(x.data(), y.data(), 5, 4, 0, 0), -1) << "no rows";
}

// A pick on the map: the nearest row of every slot to the graphs, the value
// table's column of each slot, and the last slot's row to the mini map; the
// release sends the same again, which takes them away, but for the mini map,
// whose mark of the pick stays.
TEST_F(AnimationFrame, APickSendsEachSlotsNearestRow)
{
    addCircleRun(ctx(), 1, "One");
    addCircleRun(ctx(), 1, "Two", 80);
    addPassesRun(ctx(), 1, "Three");
    load();
    map->setRunsDisplayed("3");
    map->RunsDisplayed_LostFocus();
    map->setRunToDisplay(1, "2");
    map->setRunToDisplay(2, "3");
    plainView();
    FakeCursorGraph graph(log);
    FakeMiniMap mini(log);
    FakeValueTable table(log);
    WindowRegistry &w = ctx().windows;
    w.GraphWindows.take(1, &graph);
    w.registerWindow("frmMiniMap", &mini);
    w.registerWindow("frmValueTable", &table);

    // At track point (50, 0): row 250 of both circles, and row 190 of the
    // pass (x = 45.25; row 199 is nearer, but only every tenth is examined).
    view.mapSurface.ops.clear();
    const float px = map->XPos2Screen(50, 0), py = map->YPos2Screen(50, 0);
    map->Map_MouseDown(LeftButton, 0, px, py);
    EXPECT_FALSE(view.autoRedraw) << "the figures go to the screen only";
    const int32_t r1 = run(1).RunStart + 250, r2 = run(2).RunStart + 250, r3 = run(3).RunStart + 190;
    const auto s = [](int32_t v) { return std::to_string(v); };
    const std::vector<std::string> sent = {
        "graph " + s(r1) + " 1 0 2", "table " + s(r1) + " 1 3 0", "graph " + s(r2) + " 2 1 2",
        "table " + s(r2) + " 2 3 1", "graph " + s(r3) + " 3 2 2", "mini pick " + s(r3) + " 3 2",
        "table " + s(r3) + " 3 3 2"};
    EXPECT_EQ(log.lines, sent);
    const auto targets = view.mapSurface.of(DrawOp::Kind::Circle);
    ASSERT_EQ(targets.size(), 2u + 3u) << "the target's two circles and one per slot";
    EXPECT_EQ(targets[0].colour, draw::kWhite);
    EXPECT_EQ(targets[0].drawMode, draw::DrawModeXorPen);

    log.lines.clear();
    map->Map_MouseUp(LeftButton, 0, px, py);
    std::vector<std::string> takenAway = sent;
    takenAway.erase(takenAway.begin() + 5);
    EXPECT_EQ(log.lines, takenAway);
    EXPECT_TRUE(view.autoRedraw);

    w.GraphWindows.release(1);
    w.unregisterWindow("frmMiniMap", &mini);
    w.unregisterWindow("frmValueTable", &table);
}
