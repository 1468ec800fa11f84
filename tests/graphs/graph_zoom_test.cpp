#include "FakeGraphView.h"
#include "GraphFixture.h"
#include "graphs/GraphCursor.h"
#include "graphs/GraphXY.h"

#include <QLocale>

#include <functional>
#include <memory>
#include <vector>

using namespace graphs;
using draw::DrawOp;

namespace {

// A window of the graph fixture with series 0 (speed against time on run 1)
// checked. The plot surface is 15000 x 9000 twips: with one checked series
// the plot runs from x = 650 to 14250 and from y = 450 down to 8500.
class GraphZoomTest : public GraphFixture {
protected:
    FakeGraphView view;
    std::unique_ptr<GraphXY> graph;
    std::unique_ptr<GraphCursor> cursor;
    std::vector<bool> pointers; // the cross pointer switched on and off

    void SetUp() override
    {
        GraphFixture::SetUp();
        graph = std::make_unique<GraphXY>(t.ctx(), 1, view);
        cursor = std::make_unique<GraphCursor>(*graph, view, [](bool) {});
        cursor->crossPointer = [this](bool cross) { pointers.push_back(cross); };
        plot(graph->settings, 0, name(ch::SpeedKph), name(ch::Time));
    }

    // Typed limits of series s, all four used, and the graph regenerated, so
    // its axes are exactly these.
    void typeLimits(int s, const QString &minX, const QString &maxX, const QString &minY, const QString &maxY)
    {
        SeriesSettings &x = graph->settings.Series[size_t(s)];
        x.MinXAxis = minX;
        x.MaxXAxis = maxX;
        x.MinYAxis = minY;
        x.MaxYAxis = maxY;
        x.AutoMinX = x.AutoMaxX = x.AutoMinY = x.AutoMaxY = true;
        graph->ReGenerateGraph();
    }
    struct Limits {
        QString minX, maxX, minY, maxY;
        bool operator==(const Limits &) const = default;
    };
    Limits limits(int s) const
    {
        const SeriesSettings &x = graph->settings.Series[size_t(s)];
        return {x.MinXAxis, x.MaxXAxis, x.MinYAxis, x.MaxYAxis};
    }
    bool allTicked(int s) const
    {
        const SeriesSettings &x = graph->settings.Series[size_t(s)];
        return x.AutoMinX && x.AutoMaxX && x.AutoMinY && x.AutoMaxY;
    }
    qsizetype regenerations() { return t.services().progress.events.filter("wait: Re-Generating Graph").size(); }

    // Surface points of plot fractions, with n checked series and one X axis.
    static float xAt(float fx, int n = 1) { return 650.0f * float(n) + fx * (14250 - 650.0f * float(n)); }
    static float yAt(float fy) { return 450 + (1 - fy) * 8050; }

    void drag(float x1, float y1, float x2, float y2)
    {
        cursor->ZoomBtn_Click(1);
        cursor->GraphBox_MouseDown(GraphLeftButton, 0, x1, y1);
        cursor->GraphBox_MouseMove(GraphLeftButton, 0, (x1 + x2) / 2, (y1 + y2) / 2);
        cursor->GraphBox_MouseUp(GraphLeftButton, 0, x2, y2);
    }
};

} // namespace

// Zoom out moves each end out by a fifth of the span, a pan moves both ends
// by a tenth of it; the other axis keeps its limits.
TEST_F(GraphZoomTest, ZoomOutAndPanWriteTheNewLimits)
{
    const struct {
        std::function<void()> press;
        Limits after;
    } cases[] = {
        {[this] { cursor->ZoomBtn_Click(2); }, {"8", "22", "-1", "6"}},
        {[this] { graph->PanBtn_Click(0); }, {"9", "19", "0", "5"}},
        {[this] { graph->PanBtn_Click(1); }, {"10", "20", "0.5", "5.5"}},
        {[this] { graph->PanBtn_Click(2); }, {"10", "20", "-0.5", "4.5"}},
        {[this] { graph->PanBtn_Click(3); }, {"11", "21", "0", "5"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.after.minX.toStdString() + " " + c.after.minY.toStdString());
        graph->ClearZoomLevels();
        typeLimits(0, "10", "20", "0", "5");
        const qsizetype before = regenerations();
        c.press();
        EXPECT_EQ(limits(0), c.after);
        EXPECT_TRUE(allTicked(0));
        EXPECT_EQ(regenerations(), before + 1);
        EXPECT_EQ(graph->zoom.ZoomHead, 1) << "the view left is saved";
        EXPECT_EQ(graph->AxisSettings[0].XMin, numberIn(c.after.minX));
        EXPECT_EQ(graph->AxisSettings[0].YMax, numberIn(c.after.maxY));
    }

    // An unknown pan saves the view and does nothing else.
    typeLimits(0, "10", "20", "0", "5");
    const qsizetype before = regenerations();
    graph->PanBtn_Click(4);
    EXPECT_EQ(graph->zoom.ZoomHead, 2);
    EXPECT_EQ(limits(0), (Limits{"10", "20", "0", "5"}));
    EXPECT_EQ(regenerations(), before);

    // Reset: every limit from the data again.
    cursor->ZoomBtn_Click(3);
    EXPECT_EQ(limits(0), Limits{});
    EXPECT_FALSE(graph->settings.Series[0].AutoMinX || graph->settings.Series[0].AutoMaxY);
    EXPECT_EQ(graph->zoom.ZoomHead, 3);
    EXPECT_EQ(graph->AxisSettings[0].YMin, -6) << "speed from 3.2 to 47.9";
    EXPECT_EQ(graph->AxisSettings[0].YMax, 54);
}

// The history keeps the last 20 views of the ring of 21: however many
// saves came in a row (the ring's ends wrapping once or more), 20 steps
// back give the newest 20, newest first; a step back on an empty history
// only regenerates.
TEST_F(GraphZoomTest, StepsBackThroughTheLastTwentyViews)
{
    qsizetype before = 0;
    for (const int saves : {21, 30, 40, 62}) {
        SCOPED_TRACE(std::to_string(saves) + " saves");
        graph->ClearZoomLevels();
        for (int i = 1; i <= saves; ++i) {
            for (XYAxisSettings &a : graph->AxisSettings) {
                a.XMin = float(i);
                a.XMax = float(i + 100);
                a.YMin = float(-i);
                a.YMax = float(i + 50);
            }
            graph->RecordZoomLevels();
        }
        for (int j = 1; j <= 20; ++j) {
            graph->GoBackZoomLevel();
            const int i = saves + 1 - j;
            ASSERT_EQ(limits(3), (Limits{QString::number(i), QString::number(i + 100), QString::number(-i),
                                         QString::number(i + 50)}))
                << "step " << j;
            EXPECT_TRUE(allTicked(3));
        }
        before = regenerations();
        graph->GoBackZoomLevel();
        EXPECT_EQ(limits(3).minX, QString::number(saves - 19));
        EXPECT_EQ(regenerations(), before + 1);
    }

    GraphXY fresh(t.ctx(), 2, view);
    fresh.GoBackZoomLevel();
    EXPECT_EQ(fresh.settings.Series[0].MinXAxis, "");
    EXPECT_FALSE(fresh.settings.Series[0].AutoMinX);
    EXPECT_EQ(regenerations(), before + 2);

    // Back to the Graph tab drops the history.
    graph->RecordZoomLevels();
    graph->selectTab(TabGraph);
    EXPECT_EQ(graph->zoom.ZoomHead, graph->zoom.ZoomTail);
}

// A dragged rectangle zooms to the same limits whichever corner it starts
// from, and beyond the axes where it reaches into the margins; the view it
// leaves can be stepped back to.
TEST_F(GraphZoomTest, DragZoomToTheRectangle)
{
    const float left = xAt(0.25f), right = xAt(0.75f), low = yAt(0.25f), high = yAt(0.75f);
    const struct {
        float x1, y1, x2, y2;
    } drags[] = {{left, high, right, low}, {right, low, left, high}, {left, low, right, high}, {right, high, left, low}};
    for (const auto &d : drags) {
        graph->ClearZoomLevels();
        typeLimits(0, "0", "100", "0", "50");
        pointers.clear();
        view.box.ops.clear();
        drag(d.x1, d.y1, d.x2, d.y2);
        EXPECT_EQ(limits(0), (Limits{"25", "75", "12.5", "37.5"}));
        EXPECT_TRUE(allTicked(0));
        EXPECT_FALSE(cursor->DragZoomArmed);
        EXPECT_EQ(pointers, std::vector<bool>({true, false}));
        // The band: drawn at the press, moved once, gone at the release.
        size_t inverted = 0;
        for (const DrawOp &op : view.box.ops)
            inverted += op.drawMode == draw::DrawModeInvert && op.kind == DrawOp::Kind::Box;
        EXPECT_EQ(inverted, 4u);
    }
    graph->GoBackZoomLevel();
    EXPECT_EQ(limits(0), (Limits{"0", "100", "0", "50"}));

    // Into the left margin: below the axis' present start.
    typeLimits(0, "0", "100", "0", "50");
    drag(0, high, right, low);
    EXPECT_NEAR(numberIn(limits(0).minX), -650.0 / 13600 * 100, 1e-4);
    EXPECT_EQ(limits(0).maxX, "75");
}

// With one X axis every series takes the X limits of the first checked
// series, whatever its own axis was.
TEST_F(GraphZoomTest, OneXAxisTakesTheFirstCheckedSeriesLimits)
{
    GraphSettings &s = graph->settings;
    s.Series[0].ActivateYAxis = false;
    plot(s, 1, name(ch::SpeedKph), name(ch::Time));
    plot(s, 2, name(ch::SpeedKph), name(ch::Time));
    graph->AxisSettings[1] = {QString(), QString(), 0, 100, 11, 0, 50, 11, 1, 0};
    graph->AxisSettings[2] = {QString(), QString(), 0, 1000, 11, 0, 10, 11, 2, 0};
    graph->AutoSetMinsMaxs(xAt(0.25f, 2), yAt(0.75f), xAt(0.75f, 2), yAt(0.25f));
    for (int i = 0; i < kSeries; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(limits(i).minX, "25");
        EXPECT_EQ(limits(i).maxX, "75");
        EXPECT_TRUE(s.Series[size_t(i)].AutoMinX && s.Series[size_t(i)].AutoMaxX);
    }
    EXPECT_EQ(limits(1).minY, "12.5");
    EXPECT_EQ(limits(2).maxY, "7.5");
    EXPECT_EQ(limits(0).minY, "") << "an unchecked series keeps its Y limits";
    EXPECT_FALSE(s.Series[0].AutoMinY);
}

// A click (or a rectangle without height or width) in drag-zoom mode ends
// the mode and saves the view, but changes no limit and no tick and leaves
// the graph as drawn.
TEST_F(GraphZoomTest, AClickChangesNothing)
{
    plot(graph->settings, 1, name(ch::Gear), name(ch::Time));
    typeLimits(0, "0", "100", "0", "50");
    const auto settings = graph->settings.Series;
    const float x = xAt(0.5f, 2), y = yAt(0.5f);
    for (const auto &[x2, y2] : {std::pair{x, y}, std::pair{x + 3000, y}, std::pair{x, y + 2000}}) {
        const qsizetype before = regenerations();
        const int32_t head = graph->zoom.ZoomHead;
        drag(x, y, x2, y2);
        EXPECT_FALSE(cursor->DragZoomArmed);
        EXPECT_EQ(graph->settings.Series, settings);
        EXPECT_EQ(regenerations(), before);
        EXPECT_EQ(graph->zoom.ZoomHead, head + 1);
    }
}

// Limits are written plainly and read back as they were, in either
// decimal separator.
TEST(LimitText, PlainDecimalsInTheUsersSeparator)
{
    const struct {
        double value;
        bool single;
        QString text;
    } cases[] = {
        {1E-12, true, "0.000000000001"},
        {1E+12, true, "1000000000000"},
        {-1E-12, false, "-0.000000000001"},
        {1E+12, false, "1000000000000"},
        {-2.5, true, "-2.5"},
        {0.1f, true, "0.1"},
        {0.1 + 0.2, false, "0.3"},
        {1.0 / 3, false, "0.333333333333333"},
        {0, true, "0"},
    };
    for (const auto &c : cases) {
        const QString text = c.single ? limitText(float(c.value)) : limitText(c.value);
        EXPECT_EQ(text, c.text);
        if (c.single)
            EXPECT_EQ(float(numberIn(text)), float(c.value)) << text.toStdString();
        else
            EXPECT_NEAR(numberIn(text), c.value, std::abs(c.value) * 1e-14) << text.toStdString();
    }
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString comma = limitText(-2.5f);
    QLocale::setDefault(before);
    EXPECT_EQ(comma, "-2,5");
    EXPECT_EQ(numberIn(comma), -2.5);
}
