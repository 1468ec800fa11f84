/*
 * Tests the refresh that follows data changes, and the counting of track-marker crossings.
 * CheckInternalDataStillValid is checked for the order in which it refreshes registered windows
 * after the time-slip hook, for carrying on past a window that throws, and for rerunning once when
 * asked again while it runs. CheckAllTrackMarkers is fed paths built by circleRuns and twoRuns.
 * These switch positions on, clear the store, lay runs back to back from row 1 and size RunData
 * with PreserveRunData before the PositionX and PositionY columns are written. Results are read
 * from each marker's Crossings, indexed by run number, whose Samples list begins with 0 and then
 * holds the crossing rows.
 */
#include "core/Refresh.h"

#include "common/KvError.h"
#include "core/ConfigFiles.h"
#include "support/TestContext.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Logs its name on each refresh. The window named bad throws a KvError, so the caller's handling
// of a failing window can be checked.
class RecordingWindow : public ManagedWindow {
public:
    RecordingWindow(QStringList &log, QString name) : m_log(log), m_name(std::move(name)) {}
    void refresh() override
    {
        m_log << m_name;
        if (m_name == "bad")
            throw KvError(5, "broken");
    }
    void closeWindow() override {}

private:
    QStringList &m_log;
    QString m_name;
};

// A store whose runs drive round a circle of radius 50 m, 1000 rows a lap.
void circleRuns(TestContext &t, std::initializer_list<int> laps)
{
    AppContext &ctx = t.ctx();
    // Writing -1 to this key switches the position channels on; a later test writes 0 to switch
    // them off.
    SetConfig(ctx, ctx.paths.AnalysisCfgPath, "Position X [m]", -1);
    ClearCurrentRun(ctx, true);
    RunStore &s = ctx.store;
    // Rows start at 1, and each run takes l * 1000 rows directly after the previous one.
    int32_t row = 1;
    for (int l : laps) {
        RunRecord &r = s.run(++s.NumRuns);
        r.RunStart = row;
        r.RunEnd = row + l * 1000 - 1;
        r.Length = l * 1000;
        row = r.RunEnd + 1;
    }
    // ASSERT inside a void helper returns only from the helper, so the calling test goes on.
    ASSERT_TRUE(PreserveRunData(ctx, row - 1));
    float *x = s.RunData.column(ctx.vars.column(ch::PositionX));
    float *y = s.RunData.column(ctx.vars.column(ch::PositionY));
    for (int32_t i = 1; i < row; ++i) {
        // The angle is -π/2 at each multiple of 1000, which puts the path at (0, -50), so x
        // changes sign there once a lap.
        const double a = 2 * M_PI * (i % 1000) / 1000.0 - M_PI / 2; // starts at the bottom
        x[i] = float(50 * std::cos(a));
        y[i] = float(50 * std::sin(a));
    }
}

// Two runs of the given length with positions active and all zero.
void twoRuns(TestContext &t, int32_t length)
{
    AppContext &ctx = t.ctx();
    SetConfig(ctx, ctx.paths.AnalysisCfgPath, "Position X [m]", -1);
    ClearCurrentRun(ctx, true);
    RunStore &s = ctx.store;
    s.NumRuns = 2;
    // Designated initializers leave the record's other fields at their defaults.
    s.run(1) = {.RunStart = 1, .RunEnd = length, .Length = length};
    s.run(2) = {.RunStart = length + 1, .RunEnd = 2 * length, .Length = length};
    ASSERT_TRUE(PreserveRunData(ctx, 2 * length));
}

} // namespace

TEST(CheckInternalDataStillValid, RefreshesOpenWindowsInTheFixedOrder)
{
    TestContext t;
    QStringList log;
    RecordingWindow g1(log, "graph1"), g2(log, "graph2"), bar(log, "bar"), track(log, "track"), meas(log, "bad"),
        mini(log, "mini"), value(log, "value"), perf(log, "perf"), summ(log, "summary"), laps(log, "laps");
    WindowRegistry &w = t.ctx().windows;
    // firstFree hands back the next free slot, so graph1 is taken before graph2.
    w.GraphWindows.take(w.GraphWindows.firstFree(), &g1);
    w.GraphWindows.take(w.GraphWindows.firstFree(), &g2);
    w.BarChartWindows.take(w.BarChartWindows.firstFree(), &bar);
    // Registered in an order that differs from the expected log, so the test shows that the
    // refresh order comes from CheckInternalDataStillValid.
    for (auto [name, win] : {std::pair<const char *, ManagedWindow *>{"FrmLapAndSectorTimes", &laps},
                             {"frmValueTable", &value}, {"frmTrackMap", &track}, {"frmTrackMeasurements", &meas},
                             {"frmMiniMap", &mini}, {"frmPerformanceTable", &perf}, {"frmKm60SummaryData", &summ}})
        w.registerWindow(name, win);
    t.ctx().hooks.RecalcTimeSlip = [&](AppContext &) { log << "timeslip"; };
    CheckInternalDataStillValid(t.ctx());
    // bad throws after logging, yet the later windows still refresh, and no please-wait window is
    // left showing.
    EXPECT_EQ(log, (QStringList{"timeslip", "graph1", "graph2", "track", "bar", "bad", "mini", "value", "perf",
                                "summary", "laps"}));
    EXPECT_FALSE(t.services().progress.pleaseWaitShown);
}

TEST(CheckInternalDataStillValid, ARequestWhileRunningRunsOnceMoreAfter)
{
    TestContext t;
    int runs = 0;
    // The first run calls the check twice more from inside itself. Both requests collapse into a
    // single extra run, giving two runs in all.
    t.ctx().hooks.RecalcTimeSlip = [&](AppContext &ctx) {
        if (++runs == 1) {
            CheckInternalDataStillValid(ctx);
            CheckInternalDataStillValid(ctx);
        }
    };
    CheckInternalDataStillValid(t.ctx());
    EXPECT_EQ(runs, 2);
}

TEST(CheckAllTrackMarkers, CountsEachRunsCrossingsInRowOrder)
{
    TestContext t;
    // Run 1 has three laps over rows 1 to 3000, and run 2 has one lap over rows 3001 to 4000.
    circleRuns(t, {3, 1});
    RunStore &s = t.ctx().store;
    TrackMarker &start = s.TrackMarkers[1];
    start = TrackMarker{-1, -55, 1, -45, "Start #"};      // across the bottom of the circle
    TrackMarker &vertical = s.TrackMarkers[2];
    vertical = TrackMarker{50, -3, 50, 3, "Right"};        // vertical line at x = 50
    TrackMarker &missed = s.TrackMarkers[3];
    missed = TrackMarker{200, 0, 210, 0, "Nowhere"};
    CheckAllTrackMarkers(t.ctx());

    // Crossings holds an entry for each run plus index 0, hence 3 for two runs. Run 1's Samples
    // are 0 followed by its three crossing rows in increasing order.
    ASSERT_EQ(start.Crossings.items.size(), 3u);
    const TrackMarkerCrossing &run1 = start.Crossings.items[1];
    EXPECT_EQ(run1.Count, 3);
    ASSERT_EQ(run1.Samples.items.size(), 4u);
    EXPECT_EQ(run1.Samples.items[0], 0);
    EXPECT_LT(run1.Samples.items[1], run1.Samples.items[2]);
    EXPECT_LT(run1.Samples.items[2], run1.Samples.items[3]);
    EXPECT_EQ(start.Crossings.items[2].Count, 1);
    EXPECT_GE(start.Crossings.items[2].Samples.items[1], s.run(2).RunStart);

    // The path reaches x = 50 on the right of the circle once a lap, giving 3 for run 1.
    EXPECT_EQ(vertical.Crossings.items[1].Count, 3);
    EXPECT_TRUE(missed.Name.isEmpty()) << "a marker that crosses nothing is removed";
}

TEST(CheckAllTrackMarkers, NoSegmentJoinsTwoRunsAndTheSkipRestartsPerRun)
{
    TestContext t;
    AppContext &ctx = t.ctx();
    twoRuns(t, 100);
    RunStore &s = ctx.store;
    float *x = s.RunData.column(ctx.vars.column(ch::PositionX));
    float *y = s.RunData.column(ctx.vars.column(ch::PositionY));
    // Run 1 sits at x = -10, run 2 mostly at x = +1: the segment from run 1's
    // last row to run 2's first would cross x = 0, but joins two runs.
    for (int i = 1; i <= 100; ++i) { x[i] = -10; y[i] = float(i) * 0.01f; }
    // Run 2 crosses x = 0 at its start (row 101-102) and again 50 rows later.
    for (int i = 101; i <= 200; ++i) { x[i] = (i == 102 || i == 152) ? -1.0f : 1.0f; y[i] = 0.5f; }
    s.TrackMarkers[1] = TrackMarker{0, 0, 0, 1, "Line"};
    CheckAllTrackMarkers(ctx);
    const auto &c = s.TrackMarkers[1].Crossings.items;
    // Run 1 never reaches x = 0, so its list is only the leading 0.
    EXPECT_EQ(c[1].Count, 0);
    EXPECT_EQ(c[1].Samples.items, std::vector<int32_t>{0});
    // The sign change from row 100 to row 101 is not counted because those rows belong to
    // different runs. The counted change is recorded at 101, the first row of its segment, and the
    // changes after rows 102, 151 and 152 fall inside the 100 rows that are skipped.
    EXPECT_EQ(c[2].Count, 1) << "the second crossing lies within 100 rows of the first";
    EXPECT_EQ(c[2].Samples.items, (std::vector<int32_t>{0, 101}));
}

// After a crossing the next 100 rows are passed over: a crossing exactly 100
// rows later is not counted, one 101 rows later is.
TEST(CheckAllTrackMarkers, SkipsExactlyTheHundredRowsAfterACrossing)
{
    TestContext t;
    AppContext &ctx = t.ctx();
    twoRuns(t, 300);
    RunStore &s = ctx.store;
    float *x = s.RunData.column(ctx.vars.column(ch::PositionX));
    float *y = s.RunData.column(ctx.vars.column(ch::PositionY));
    // The path changes side of x = 0 between rows i and i + 1 for each i listed.
    const std::vector<int> sides = {50, 150, 350, 451};
    for (int i = 1; i <= 600; ++i) {
        // x is -1 up to row 50, +1 for rows 51 to 150, -1 for rows 151 to 350, +1 for rows 351 to
        // 451, and -1 after that. So run 1 (rows 1 to 300) changes side after rows 50 and 150, and
        // run 2 after rows 350 and 451.
        const auto changes = std::count_if(sides.begin(), sides.end(), [i](int at) { return at < i; });
        x[i] = changes % 2 ? 1.0f : -1.0f;
        y[i] = 0.5f;
    }
    s.TrackMarkers[1] = TrackMarker{0, 0, 0, 1, "Line"};
    CheckAllTrackMarkers(ctx);
    const auto &c = s.TrackMarkers[1].Crossings.items;
    EXPECT_EQ(c[1].Samples.items, (std::vector<int32_t>{0, 50})) << "150 is exactly 100 rows after 50";
    EXPECT_EQ(c[2].Samples.items, (std::vector<int32_t>{0, 350, 451})) << "451 is 101 rows after 350";
}

TEST(CheckAllTrackMarkers, ParallelSegmentsCrossNothing)
{
    TestContext t;
    circleRuns(t, {1});
    RunStore &s = t.ctx().store;
    // A marker lying along a straight stretch of path.
    float *x = s.RunData.column(t.ctx().vars.column(ch::PositionX));
    float *y = s.RunData.column(t.ctx().vars.column(ch::PositionY));
    // Overwrites the circle with a straight path along y = 5, which runs along the marker instead
    // of across it.
    for (int i = 1; i <= 1000; ++i) { x[i] = float(i); y[i] = 5; }
    s.TrackMarkers[4] = TrackMarker{10, 5, 20, 5, "Along"};
    CheckAllTrackMarkers(t.ctx());
    EXPECT_TRUE(s.TrackMarkers[4].Name.isEmpty());
}

// With the positions switched off there is no path: every marker stays, with
// an empty crossing list for each run, whatever it crossed before.
TEST(CheckAllTrackMarkers, WithoutPositionsEveryMarkerStaysUncrossed)
{
    TestContext t;
    circleRuns(t, {2, 1});
    RunStore &s = t.ctx().store;
    s.TrackMarkers[1] = TrackMarker{-1, -55, 1, -45, "#Start"};
    CheckAllTrackMarkers(t.ctx());
    ASSERT_EQ(s.TrackMarkers[1].Crossings.items.at(1).Count, 2);
    s.TrackMarkers[5] = TrackMarker{200, 0, 210, 0, "Nowhere"};

    // Zeroing both keys and calling SetAvailableVars switches positions off. PreserveRunData then
    // reshapes RunData to the new channel set before the check.
    SetConfig(t.ctx(), t.ctx().paths.AnalysisCfgPath, "Position X [m]", 0);
    SetConfig(t.ctx(), t.ctx().paths.AnalysisCfgPath, "Position Y [m]", 0);
    SetAvailableVars(t.ctx());
    ASSERT_TRUE(PreserveRunData(t.ctx(), s.RunData.lastRow()));
    ASSERT_FALSE(t.ctx().vars.active(ch::PositionX));
    CheckAllTrackMarkers(t.ctx());
    EXPECT_EQ(s.TrackMarkers[1].Name, "#Start");
    EXPECT_EQ(s.TrackMarkers[5].Name, "Nowhere");
    // Each marker keeps its name, and every run's entry is reset to Count 0 and Samples {0}. This
    // includes marker 5, which was added after the last check.
    for (size_t m : {1, 5})
        for (size_t r : {1, 2}) {
            EXPECT_EQ(s.TrackMarkers[m].Crossings.items.at(r).Count, 0) << m << " run " << r;
            EXPECT_EQ(s.TrackMarkers[m].Crossings.items.at(r).Samples.items, std::vector<int32_t>{0});
        }
}
