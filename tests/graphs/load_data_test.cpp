#include "GraphFixture.h"
#include "graphs/GraphData.h"

#include <algorithm>

using namespace graphs;

namespace {

class LoadDataTest : public GraphFixture {
protected:
    GraphSettings s{t.ctx()};
    std::array<XYAxisSettings, kSeries> axes{};
    PlotData data;

    // Axes then points, as a regeneration does.
    void load()
    {
        for (int i = 0; i < kSeries; ++i)
            if (s.Series[i].ActivateYAxis)
                CalcMinMaxs(t.ctx(), s, i, axes[i]);
        LoadDataArray(t.ctx(), s, axes, data);
    }
    const std::vector<PlotPoint> &points(int i) const { return data.PlotPoints[i]; }
    static int breaks(const std::vector<PlotPoint> &p)
    {
        return static_cast<int>(std::count_if(p.begin(), p.end(), [](const PlotPoint &x) { return x.X == kBreakValue; }));
    }
};

} // namespace

// Run 1 has 1000 rows (1..1000); the store's last row is 1500.
TEST_F(LoadDataTest, EveryStepthRowUpToThePointsLimit)
{
    const struct {
        bool fastPlot;
        const char *maximum;
        int32_t limit, step, numPoints;
    } cases[] = {
        {true, "2000", 1500, 1, 999}, // above the store's last row: the last row
        {true, "1000", 1000, 1, 999}, // Length equal to the limit keeps every row
        {true, "999", 999, 2, 499},
        {true, "10", 50, 21, 47},     // below 50: 50; 1000 / 21 - 1 = 46.6 rounds to 47
        {false, "10", 1500, 1, 999},
    };
    plot(s, 0, name(ch::SpeedKph), name(ch::Time));
    for (const auto &c : cases) {
        s.FastPlot = c.fastPlot;
        s.MaximumPoints = c.maximum;
        EXPECT_EQ(pointsLimit(t.ctx(), s), c.limit) << c.maximum;
        load();
        ASSERT_EQ(points(0).size(), size_t(c.numPoints)) << c.maximum;
        EXPECT_EQ(axes[0].NumPoints, c.numPoints);
        // Row RunStart is not stored; point k is row RunStart + k * step.
        for (size_t k = 0; k < points(0).size(); ++k) {
            const int32_t row = 1 + static_cast<int32_t>(k + 1) * c.step;
            ASSERT_EQ(points(0)[k].Row, row) << c.maximum;
            ASSERT_EQ(points(0)[k].X, t.ctx().store.RunData.at(row, t.ctx().vars.column(ch::Time)));
        }
    }
}

TEST_F(LoadDataTest, TypedLimitsLeaveOutRowsAndMarkEachStretchWithABreak)
{
    // Speed rises from 3.2 to 47.9 over every 100 rows; above 30 it is left out.
    plot(s, 0, name(ch::SpeedKph), name(ch::Time));
    s.Series[0].AutoMaxY = true;
    s.Series[0].MaxYAxis = "30";
    load();
    const std::vector<PlotPoint> &p = points(0);
    // 60 passing rows a ramp (3.2 .. 29.9), below the limit 1500: one point
    // a row. Breaks: after row 1 (0 s fails the strict test against the X
    // axis from 0) and after each of the 9 high stretches followed by a
    // passing row.
    EXPECT_EQ(breaks(p), 10);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p[0].Row, 1);
    for (size_t k = 1; k < p.size(); ++k) {
        if (p[k].X != kBreakValue)
            continue;
        // A break follows the stored row that failed and carries the row
        // after the stretch left out.
        EXPECT_TRUE(p[k - 1].Y >= 30 || p[k - 1].X <= 0) << k;
        EXPECT_LT(t.ctx().store.RunData.at(p[k].Row - 1, t.ctx().vars.column(ch::SpeedKph)), 30.0f);
        EXPECT_NE(p[k].Row, p[k - 1].Row);
    }
    EXPECT_LE(p.size(), size_t(pointsLimit(t.ctx(), s)));
}

TEST_F(LoadDataTest, StepAndCapacityOfAFilteredLoad)
{
    // Engine Speed counts 0..999 over run 1: the condition keeps a known
    // number of rows. Row 1 (0 s) always fails: the X axis starts at 0 and
    // a row passes only strictly inside the axes.
    const struct {
        const char *low, *high, *maximum;
        size_t numPoints;
        int32_t firstRowAfterStart;
    } cases[] = {
        {"-1", "51", "50", 26, 0},   // 50 rows pass, as many as the limit: two to a point
        {"-1", "50", "50", 50, 0},   // 49 pass: one to a point, and the rest of the run fills the last
        {"10", "0", "2000", 1, 0},   // bounds the wrong way round: the run's first row alone
    };
    plot(s, 0, name(ch::SpeedKph), name(ch::Time));
    s.LimitVariables = true;
    s.Series[0].DisplayIf = true;
    s.Series[0].LimitVar.setOnly(name(ch::EngineSpeed));
    for (const auto &c : cases) {
        s.Series[0].LimitVarMin = c.low;
        s.Series[0].LimitVarMax = c.high;
        s.MaximumPoints = c.maximum;
        load();
        EXPECT_EQ(points(0).size(), c.numPoints) << c.low << ".." << c.high;
        EXPECT_LE(points(0).size(), size_t(pointsLimit(t.ctx(), s)));
        EXPECT_EQ(points(0)[0].Row, 1 + c.firstRowAfterStart);
    }
    // With the option off the condition's bounds do not apply, but the load
    // is still the filtered one: row 1 is stored and a break follows it.
    s.LimitVariables = false;
    s.MaximumPoints = "2000";
    load();
    EXPECT_EQ(points(0).size(), 998u);
    EXPECT_EQ(breaks(points(0)), 1);
    EXPECT_EQ(points(0)[1].X, kBreakValue);
}

TEST_F(LoadDataTest, SeriesHoldTheirOwnPointsAndMarkerCrossings)
{
    plot(s, 0, name(ch::SpeedKph), name(ch::Time), "1");
    plot(s, 3, name(ch::SpeedKph), name(ch::Time), "2");
    s.MultipleXAxis = true;
    // Marker 4 crossed by run 1 at rows 101 and 201, by run 2 at row 1201;
    // marker 2 has no name (a free slot).
    TrackMarker &m = t.ctx().store.TrackMarkers[4];
    m.Name = "Start";
    m.Crossings = {0, {{}, {2, {0, {0, 101, 201}, true}}, {1, {0, {0, 1201}, true}}}, true};
    t.ctx().store.TrackMarkers[2].Crossings = m.Crossings;
    load();
    EXPECT_EQ(points(0).size(), 999u);
    EXPECT_EQ(points(3).size(), 499u);
    EXPECT_TRUE(points(1).empty());
    EXPECT_EQ(axes[1].NumPoints, 0);
    ASSERT_EQ(data.MarkerData[0].size(), 3u);
    EXPECT_FLOAT_EQ(data.MarkerData[0][1].X, 2.0f); // row 201: 2 s
    EXPECT_EQ(data.MarkerData[0][2].X, kMarkerEnd);
    ASSERT_EQ(data.MarkerData[3].size(), 2u);
    EXPECT_FLOAT_EQ(data.MarkerData[3][0].X, 2.0f); // row 1201 of run 2
}

TEST_F(LoadDataTest, MoreThan25000CrossingsKeepTheFirstAndNoEndMark)
{
    plot(s, 0, name(ch::SpeedKph), name(ch::Time));
    TrackMarker &m = t.ctx().store.TrackMarkers[1];
    m.Name = "Busy";
    TrackMarkerCrossing c;
    c.Count = 30000;
    c.Samples.items.assign(30001, 5);
    m.Crossings = {0, {{}, c}, true};
    load();
    EXPECT_EQ(data.MarkerData[0].size(), size_t(kMaxMarkerPoints));
    EXPECT_LT(data.MarkerData[0].back().X, kMarkerEnd);
}
