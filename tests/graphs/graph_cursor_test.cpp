#include "FakeGraphView.h"
#include "GraphFixture.h"
#include "common/drawing/PainterSurface.h"
#include "core/SlotColours.h"
#include "core/WindowRegistry.h"
#include "graphs/GraphCursor.h"
#include "graphs/GraphDrawing.h"
#include "support/CursorWindowFakes.h"
#include "support/TestApplication.h"

#include <algorithm>
#include <memory>
#include <string>

using namespace graphs;
using draw::DrawOp;

// QString in failure messages.
static void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

// ---------------------------------------------------------------------------
// The point searches

namespace {

std::vector<PlotPoint> pointsAt(std::initializer_list<float> xs)
{
    std::vector<PlotPoint> p;
    for (float x : xs)
        p.push_back({x, 0, 100 + int32_t(p.size())});
    return p;
}

// The point number (from 1) a search found, 0 for none.
int32_t number(SeriesPick pick) { return pick.found ? pick.index + 1 : 0; }

} // namespace

TEST(PointSearch, TheBracketSearchTakesTheLaterPointOfTheFirstPairAroundX)
{
    const auto rising = pointsAt({1, 2, 3, 4, 5});
    const auto falling = pointsAt({5, 4, 3, 2, 1});
    const struct {
        const std::vector<PlotPoint> *points;
        float x;
        int32_t point;
    } cases[] = {
        {&rising, 2.2f, 3}, // the later point of 2..3, though point 2 is nearer
        {&rising, 2, 2},    // the pair 1..2 already holds it
        {&rising, 1, 2},
        {&rising, 3.9f, 4},
        {&rising, 4.5f, 0}, // only the last pair: a series' last point is never picked
        {&rising, 4, 4},
        {&rising, 5, 0}, // bracketed by the last pair only
        {&rising, 0.5f, 0},
        {&falling, 3.5f, 3}, // either order
        {&falling, 6, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(number(bracketPoint(*c.points, 5, c.x)), c.point) << c.x;
    EXPECT_EQ(number(bracketPoint(rising, 3, 2.5f)), 0) << "the count limits the points";
    EXPECT_EQ(number(bracketPoint(rising, 2, 1.5f)), 0);
    EXPECT_EQ(number(bracketPoint({}, 0, 1)), 0);
}

TEST(PointSearch, TheNearestSearchMeasuresInFractionsOfTheAxes)
{
    std::vector<PlotPoint> p = {{0, 0, 1}, {1, 1, 2}, {2, 0, 3}, {3, 1, 4}};
    XYAxisSettings a;
    a.XMin = 0;
    a.XMax = 3;
    a.YMin = 0;
    a.YMax = 1;
    EXPECT_EQ(number(nearestPoint(p, 4, a, 1.5f, 0.5f)), 2) << "of two as near, the lower number";
    EXPECT_EQ(number(nearestPoint(p, 4, a, 2.9f, 0.9f)), 0) << "the last point is never picked";
    EXPECT_EQ(number(nearestPoint(p, 4, a, 0.1f, 0.1f)), 1);
    // A point 0.4 off in X is nearer than one 0.2 off in Y: Y spans 1, X 3.
    p = {{0, 0, 1}, {0.4f, 0.5f, 2}, {0.8f, 0.7f, 3}, {9, 9, 4}};
    EXPECT_EQ(number(nearestPoint(p, 4, a, 0.8f, 0.5f)), 2);
    // An axis without a span counts as 0.001 squared units: X then weighs most.
    a.XMax = a.XMin;
    EXPECT_EQ(number(nearestPoint(p, 4, a, 0.8f, 0.5f)), 3);
}

// ---------------------------------------------------------------------------
// The pick and its pass-on, the read-out and the playback cursor

namespace {

// Graph 1 over the fixture's store, with the track map, graph 2, the mini
// map and the value table open as fakes that log what they receive.
class GraphCursorTest : public GraphFixture {
protected:
    FakeGraphView view;
    std::unique_ptr<GraphXY> graph;
    std::unique_ptr<GraphCursor> cursor;
    std::vector<bool> persistent; // the plot's persistent image switched on or off
    CursorLog log;
    FakeCursorTrackMap trackMap{log, 3};
    FakeCursorGraph self{log, "self"}, other{log, "graph"};
    FakeMiniMap mini{log};
    FakeValueTable table{log};

    void SetUp() override
    {
        GraphFixture::SetUp();
        graph = std::make_unique<GraphXY>(t.ctx(), 1, view);
        cursor = std::make_unique<GraphCursor>(*graph, view, [this](bool on) { persistent.push_back(on); });
        WindowRegistry &w = t.ctx().windows;
        w.GraphWindows.take(1, &self);
        w.GraphWindows.take(2, &other);
        w.registerWindow("frmTrackMap", &trackMap);
        w.registerWindow("frmMiniMap", &mini);
        w.registerWindow("frmValueTable", &table);
    }
    void TearDown() override
    {
        WindowRegistry &w = t.ctx().windows;
        w.unregisterWindow("frmTrackMap", &trackMap);
        w.unregisterWindow("frmMiniMap", &mini);
        w.unregisterWindow("frmValueTable", &table);
    }

    // Series i on run `run` with its own points and axes 0..10 both ways.
    void series(int i, const char *run, std::vector<PlotPoint> points)
    {
        graph->settings.Series[size_t(i)].ActivateYAxis = true;
        graph->settings.Series[size_t(i)].AxisRun = run;
        XYAxisSettings &a = graph->AxisSettings[size_t(i)];
        a.XMin = a.YMin = 0;
        a.XMax = a.YMax = 10;
        a.ColourIndex = i;
        a.NumPoints = int32_t(points.size());
        graph->data.PlotPoints[size_t(i)] = std::move(points);
    }
    // Series 0: X = Y = 0, 1, ..., 9 on rows 1..10; series 2: X = 0, 0.5,
    // ..., 9.5 and Y = 0, 1, ..., 19 on rows 1001..1020.
    void twoSeries()
    {
        std::vector<PlotPoint> a, b;
        for (int k = 0; k < 10; ++k)
            a.push_back({float(k), float(k), 1 + k});
        for (int k = 0; k < 20; ++k)
            b.push_back({0.5f * float(k), float(k), 1001 + k});
        series(0, "1", a);
        series(2, "2", b);
    }
    PlotBox box() const { return plotBox(view.box, graph->settings, kScreenAxisWidth); }
    // The surface point at fractions of the plot.
    float xAt(float fx) const { return box().L + fx * box().width(); }
    float yAt(float fy) const { return box().top() + (1 - fy) * box().height(); }
    std::vector<DrawOp> prints() const { return view.box.of(DrawOp::Kind::Print); }
};

} // namespace

// Several X axes: each series passes its own point on, in the order track
// map, the other graphs, the value table; the mini map gets the last
// checked series. Every press first stops the track map's playback.
TEST_F(GraphCursorTest, WithSeveralXAxesEachSeriesPassesItsPointOn)
{
    twoSeries();
    graph->settings.MultipleXAxis = true;
    cursor->GraphBox_MouseDown(GraphLeftButton, 0, xAt(0.33f), yAt(0.5f));
    // X 3.3: series 0 picks point 5 (X 4, row 5), series 2 point 8 (X 3.5, row 1008).
    const std::vector<std::string> sent = {"map 5 0",         "graph 5 1 0 2",    "table 5 1 2 0",
                                           "map 1008 2",      "graph 1008 2 2 2", "table 1008 2 2 2",
                                           "mini 1008 2 2"};
    std::vector<std::string> pressed = {"stop 3"};
    pressed.insert(pressed.end(), sent.begin(), sent.end());
    EXPECT_EQ(log.lines, pressed);
    EXPECT_TRUE(cursor->PickActive);
    EXPECT_EQ(persistent, std::vector<bool>{false});
    // The labels show in the series' colours.
    ASSERT_EQ(prints().size(), 4u);
    EXPECT_EQ(prints()[0].text, "<4.000>");
    EXPECT_EQ(prints()[0].colour, KvColorIndex(t.ctx(), 0, false));
    EXPECT_EQ(prints()[3].colour, KvColorIndex(t.ctx(), 2, false));

    log.lines.clear();
    view.box.ops.clear();
    cursor->GraphBox_MouseUp(GraphLeftButton, 0, xAt(0.33f), yAt(0.5f));
    EXPECT_EQ(log.lines, sent) << "the release takes the same marks away";
    EXPECT_FALSE(cursor->PickActive);
    EXPECT_EQ(persistent, (std::vector<bool>{false, true}));
    for (const DrawOp &p : prints())
        EXPECT_EQ(p.colour, draw::kWhite);
}

// One X axis: the pick is passed on once, as series 0's, with the row of the
// point found for series 0 itself; the mini map gets the row of the point
// found for the last checked series.
TEST_F(GraphCursorTest, WithOneXAxisThePickIsPassedOnOnceAsTheFirstSeries)
{
    twoSeries();
    cursor->GraphBox_MouseDown(GraphLeftButton, 0, xAt(0.33f), yAt(0.5f));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"stop 3", "map 5 0", "graph 5 1 0 1", "table 5 1 1 0",
                                                   "mini 1008 2 2"}));
    log.lines.clear();
    // A move erases at the old point and picks at the new one.
    cursor->GraphBox_MouseMove(GraphLeftButton, 0, xAt(0.61f), yAt(0.5f));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"map 5 0", "graph 5 1 0 0", "table 5 1 1 0", "mini 1008 2 2",
                                                   "map 8 0", "graph 8 1 0 1", "table 8 1 1 0", "mini 1014 2 2"}));
}

// With "Select Nearest Points On Graphs" each series passes its nearest
// point on, and the labels are printed in white.
TEST_F(GraphCursorTest, NearestPointsArePassedOnPerSeriesWithWhiteLabels)
{
    twoSeries();
    graph->settings.SelectMultiNearestChk = true;
    cursor->GraphBox_MouseDown(GraphLeftButton, 0, xAt(0.33f), yAt(0.33f));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"stop 3", "map 4 0", "graph 4 1 0 2", "table 4 1 2 0",
                                                   "map 1005 2", "graph 1005 2 2 2", "table 1005 2 2 2",
                                                   "mini 1005 2 2"}));
    ASSERT_FALSE(prints().empty());
    for (const DrawOp &p : prints())
        EXPECT_EQ(p.colour, draw::kWhite);
    // The mouse's mark: two circles about the pick point, white with the
    // exclusive-or pen; then one circle per series' point.
    const auto circles = view.box.of(DrawOp::Kind::Circle);
    ASSERT_EQ(circles.size(), 4u);
    EXPECT_EQ(circles[0].colour, draw::kWhite);
    EXPECT_EQ(circles[0].drawMode, draw::DrawModeXorPen);
    EXPECT_EQ(circles[2].colour, KvColorIndex(t.ctx(), 0, true));
}

// Picking reads every loaded point, not the thinned drawing: among 100,000
// points across the plot the pair round the mouse is found.
TEST_F(GraphCursorTest, PickingUsesEveryLoadedPoint)
{
    std::vector<PlotPoint> dense;
    for (int k = 0; k < 100000; ++k)
        dense.push_back({float(k) * 0.0001f, 5, 1 + k});
    series(0, "1", dense);
    cursor->GraphBox_MouseDown(GraphLeftButton, 0, xAt(0.4321f), yAt(0.5f));
    ASSERT_EQ(log.lines.size(), 5u);
    const float xv = 10 * ((xAt(0.4321f) - box().L) / box().width());
    const auto at = std::lower_bound(dense.begin(), dense.end(), xv, [](const PlotPoint &p, float x) { return p.X < x; });
    EXPECT_EQ(log.lines[1], "map " + std::to_string(at->Row) + " 0");
}

TEST_F(GraphCursorTest, PressesByButtonAndKey)
{
    twoSeries();
    // A right press only stops the playback.
    cursor->GraphBox_MouseDown(2, 0, xAt(0.5f), yAt(0.5f));
    EXPECT_EQ(log.lines, std::vector<std::string>{"stop 3"});
    EXPECT_TRUE(view.box.ops.empty());
    EXPECT_TRUE(persistent.empty());

    // Ctrl alone: the read-out of the values under the mouse, no pass-on.
    log.lines.clear();
    cursor->GraphBox_MouseDown(GraphLeftButton, GraphCtrlKey, xAt(0.25f), yAt(0.75f));
    EXPECT_TRUE(cursor->ReadOutActive);
    EXPECT_FALSE(cursor->PickActive);
    EXPECT_EQ(log.lines, std::vector<std::string>{"stop 3"});
    ASSERT_EQ(prints().size(), 4u);
    EXPECT_EQ(prints()[0].text, "<2.500>");
    EXPECT_EQ(prints()[1].text, "<7.500>");
    EXPECT_EQ(view.box.of(DrawOp::Kind::Circle).at(0).drawMode, draw::DrawModeInvert);
    // A move on another tab changes nothing; the release ends the read-out.
    graph->window.SelectedTab = TabSetup;
    const size_t ops = view.box.ops.size();
    cursor->GraphBox_MouseMove(GraphLeftButton, 0, xAt(0.3f), yAt(0.3f));
    cursor->GraphBox_MouseUp(GraphLeftButton, 0, xAt(0.3f), yAt(0.3f));
    EXPECT_EQ(view.box.ops.size(), ops);
    EXPECT_TRUE(cursor->ReadOutActive);
    graph->window.SelectedTab = TabGraph;
    cursor->GraphBox_MouseUp(GraphLeftButton, 0, xAt(0.25f), yAt(0.75f));
    EXPECT_FALSE(cursor->ReadOutActive);
    EXPECT_EQ(persistent, (std::vector<bool>{false, true}));

    // Ctrl with Shift is not Ctrl alone: a pick. A press left of the plot
    // picks at its left edge.
    log.lines.clear();
    cursor->GraphBox_MouseDown(GraphLeftButton, 3, 0, yAt(0.5f));
    EXPECT_TRUE(cursor->PickActive);
    EXPECT_EQ(log.lines.at(1), "map 2 0") << "X 0 lies in the first pair";
}

// The playback cursor's gates: the Graph tab, "Show Playback Cursor", the
// series' run, and the axis ends (included with one X axis, excluded with
// several, where the display condition's bounds are excluded too).
TEST_F(GraphCursorTest, ThePlaybackCursorIsDrawnOnlyWhereItsGatesLetIt)
{
    GraphSettings &s = graph->settings;
    plot(s, 0, name(ch::SpeedKph), name(ch::EngineSpeed), "1"); // Engine Speed = row - 1 on run 1
    XYAxisSettings &a = graph->AxisSettings[0];
    a.XMin = 100;
    a.XMax = 200;
    a.YMin = 0;
    a.YMax = 50;
    const auto drawn = [&](int32_t sample, int32_t run = 1) {
        view.box.ops.clear();
        cursor->UpDateGraphAni(sample, run, 4, CursorOnly);
        return !view.box.ops.empty();
    };
    const struct {
        bool multiple;
        int32_t sample;
        bool shown;
    } cases[] = {
        {false, 101, true}, {false, 201, true}, {false, 150, true}, {false, 202, false}, {false, 100, false},
        {true, 101, false}, {true, 201, false}, {true, 150, true},
    };
    for (const auto &c : cases) {
        s.MultipleXAxis = c.multiple;
        EXPECT_EQ(drawn(c.sample), c.shown) << c.multiple << " " << c.sample;
    }
    s.MultipleXAxis = false;
    view.box.ops.clear();
    cursor->UpDateGraphAni(150, 1, 4, CursorOnly);
    ASSERT_EQ(view.box.ops.size(), 1u) << "one line across the plot";
    EXPECT_EQ(view.box.ops[0].colour, KvColorIndex(t.ctx(), 4, true));
    EXPECT_EQ(view.box.ops[0].drawMode, draw::DrawModeXorPen);
    EXPECT_FALSE(drawn(150, 2)) << "another run";
    EXPECT_FALSE(drawn(99999)) << "a row outside the matrix";
    EXPECT_FALSE(drawn(0));

    s.RealTimeUpdate = false;
    EXPECT_FALSE(drawn(150));
    s.RealTimeUpdate = true;
    graph->window.SelectedTab = TabSetup;
    EXPECT_FALSE(drawn(150));
    graph->window.SelectedTab = TabGraph;

    // The display condition, with several X axes: Gear is 5 throughout run 1.
    s.MultipleXAxis = true;
    s.LimitVariables = true;
    s.Series[0].DisplayIf = true;
    s.Series[0].LimitVar.setOnly(name(ch::Gear));
    const struct {
        const char *lo, *hi;
        bool shown;
    } limits[] = {{"4.9", "5.1", true}, {"5", "5.1", false}, {"4.9", "5", false}, {"4,9", "5,1", true}};
    for (const auto &l : limits) {
        s.Series[0].LimitVarMin = l.lo;
        s.Series[0].LimitVarMax = l.hi;
        EXPECT_EQ(drawn(150), l.shown) << l.lo << " " << l.hi;
    }
    s.LimitVariables = false;
    EXPECT_TRUE(drawn(101 + 1));

    // One X axis looks at the first series alone, checked or not.
    s.MultipleXAxis = false;
    s.Series[0].AxisRun = "2";
    plot(s, 1, name(ch::SpeedKph), name(ch::EngineSpeed), "1");
    graph->AxisSettings[1] = a;
    EXPECT_FALSE(drawn(150, 1));
    s.Series[0].ActivateYAxis = false;
    s.Series[0].AxisRun = "1";
    EXPECT_TRUE(drawn(150, 1));
}

TEST_F(GraphCursorTest, ModesOtherThanCursorOnlyPrintTheValues)
{
    GraphSettings &s = graph->settings;
    plot(s, 0, name(ch::SpeedKph), name(ch::EngineSpeed), "1");
    graph->AxisSettings[0] = XYAxisSettings{};
    graph->AxisSettings[0].XMax = 1000;
    graph->AxisSettings[0].YMax = 50;
    for (int32_t mode : {CursorOnly, CursorWithLabels, CursorEraseLabels}) {
        view.box.ops.clear();
        cursor->UpDateGraphAni(151, 1, 0, mode);
        const auto p = prints();
        if (mode == CursorOnly) {
            EXPECT_TRUE(p.empty());
            continue;
        }
        ASSERT_EQ(p.size(), 2u);
        EXPECT_EQ(p[0].text, "<150.0>");
        EXPECT_EQ(p[0].colour, mode == CursorWithLabels ? KvColorIndex(t.ctx(), 0, false) : draw::kWhite);
    }
}

// The cursor drawn twice leaves the plot's picture as it was, byte for byte.
TEST(GraphCursorPicture, TheCursorDrawnTwiceLeavesThePictureAsItWas)
{
    ensureApplication();
    struct ImageView : GraphXYView {
        draw::ImageSurface image{1000, 600, 96, 96};
        draw::DrawSurface &graphBox() override { return image; }
        void placeGraphBox(const GraphBoxPlace &, float) override {}
        void showState() override {}
    } view;
    TestContext t;
    emptyStoreWithChannels(t.ctx(), {ch::Time, ch::SpeedKph});
    RunRecord &r = t.ctx().store.run(1);
    r.RunStart = 1;
    r.RunEnd = r.Length = 500;
    t.ctx().store.NumRuns = 1;
    ASSERT_TRUE(PreserveRunData(t.ctx(), 500));
    float *time = t.ctx().store.RunData.column(t.ctx().vars.column(ch::Time));
    float *speed = t.ctx().store.RunData.column(t.ctx().vars.column(ch::SpeedKph));
    for (int32_t k = 1; k <= 500; ++k) {
        time[k] = 0.01f * float(k - 1);
        speed[k] = float(k % 50);
    }
    GraphXY graph(t.ctx(), 1, view);
    graph.settings.Series[0].SelYAxis.setOnly(t.ctx().vars.entry(ch::SpeedKph).Name);
    graph.settings.setActivateYAxis(0, true);
    graph.ReGenerateGraph();
    GraphCursor cursor(graph, view, [](bool) {});
    const QImage before = view.image.image().copy();
    for (bool multiple : {false, true}) {
        graph.settings.MultipleXAxis = multiple;
        cursor.UpDateGraphAni(333, 1, 2, CursorOnly);
        EXPECT_NE(view.image.image(), before) << multiple;
        cursor.UpDateGraphAni(333, 1, 2, CursorOnly);
        EXPECT_EQ(view.image.image(), before) << multiple;
    }
}
