#include "track/SectorsAndLaps.h"

#include "TrackRuns.h"
#include "core/Refresh.h"
#include "support/TestContext.h"
#include "track/TrackMapGpsModule.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace track;

namespace {

using Path = std::function<std::pair<double, double>(double metres)>;

// A run driven along a path (position by distance travelled) at the given
// speed in every row: time, speed, distance and position follow from it.
int32_t driveAlong(AppContext &ctx, const std::vector<float> &kph, const Path &path)
{
    const int32_t rows = int32_t(kph.size());
    const int32_t r = addRun(ctx, rows);
    const int32_t b = ctx.store.run(r).RunStart;
    double metres = 0;
    for (int32_t j = 0; j < rows; ++j) {
        const auto [x, y] = path(metres);
        col(ctx, ch::Time)[b + j] = float(j / 100.0);
        col(ctx, ch::SpeedKph)[b + j] = kph[size_t(j)];
        col(ctx, ch::DistanceKm)[b + j] = float(metres / 1000);
        col(ctx, ch::PositionX)[b + j] = float(x);
        col(ctx, ch::PositionY)[b + j] = float(y);
        metres += kph[size_t(j)] / 3.6 / 100;
    }
    return r;
}

Path north() { return [](double s) { return std::pair{5.0, 10.0 + s}; }; }

// Clockwise round a circle of radius 50 m centred on the origin, starting at
// its bottom heading west.
Path circle()
{
    return [](double s) {
        const double a = s / 50;
        return std::pair{-50 * std::sin(a), -50 * std::cos(a)};
    };
}

std::vector<float> steady(int32_t rows, float kph) { return std::vector<float>(size_t(rows), kph); }

const TrackMarker &marker(const AppContext &ctx, int slot) { return ctx.store.TrackMarkers[size_t(slot)]; }
float centreY(const TrackMarker &m) { return (m.Y1 + m.Y2) / 2; }

int32_t crossings(const AppContext &ctx, int slot, int32_t r)
{
    const auto &lists = marker(ctx, slot).Crossings.items;
    return size_t(r) < lists.size() ? lists[size_t(r)].Count : 0;
}

QStringList sectorDefs(const AppContext &ctx)
{
    QStringList out;
    for (int i = 90; i <= 100; ++i) {
        const MeasurementDef &d = ctx.store.MeasurementDefs[size_t(i)];
        if (!d.Kind.isEmpty() || !d.StartMarker.isEmpty() || !d.EndMarker.isEmpty())
            out << QStringLiteral("%1: %2 | %3 | %4 -> %5").arg(i).arg(d.Kind, d.Variable, d.StartMarker, d.EndMarker);
    }
    return out;
}

} // namespace

// The corner score is speed (km/h) times an estimate of the path's radius
// (m, at most 2000): v / tan(w) from the speed v (m/s) and the turn rate w
// (rad/s), 47.3 m for 20 m/s round 50 m. Rows at one time count as no turn.
TEST(CalculateCurvesInNodata, ScoresSpeedTimesRadius)
{
    TestContext t;
    AppContext &ctx = t.ctx();
    activateTrackChannels(ctx);
    const int32_t straight = driveAlong(ctx, steady(1000, 72), north());
    const int32_t round = driveAlong(ctx, steady(1000, 72), circle());
    const int32_t b = ctx.store.run(straight).RunStart;
    col(ctx, ch::Time)[b + 500] = col(ctx, ch::Time)[b + 499];
    const float *score = ctx.store.RunData.column(ctx.vars.noDataColumn());

    CalculateCurvesInNodata(ctx, straight);
    for (int32_t j : {100, 499, 500, 501, 900})
        EXPECT_FLOAT_EQ(score[b + j], 72 * 2000.0f) << j;
    EXPECT_EQ(score[ctx.store.run(round).RunStart + 500], 0) << "another run's rows are left alone";

    CalculateCurvesInNodata(ctx, round);
    const int32_t c = ctx.store.run(round).RunStart;
    for (int32_t j : {100, 500, 900})
        EXPECT_NEAR(score[c + j], 72 * 20 / std::tan(0.4), 5) << j;
}

// Without positions the heading comes from lateral acceleration; a vehicle
// standing still keeps its heading, and its score is 0.
TEST(CalculateCurvesInNodata, WithoutPositionsTurnsWithLateralAcceleration)
{
    TestContext t;
    AppContext &ctx = t.ctx();
    SetAvailableVars(ctx);
    for (int c : {ch::Time, ch::AccelLat, ch::SpeedKph})
        SetConfig(ctx, ctx.paths.AnalysisCfgPath, ctx.vars.entry(c).Name, -1);
    ClearCurrentRun(ctx, true);
    ASSERT_FALSE(ctx.vars.active(ch::PositionX));
    const int32_t r = addRun(ctx, 1000);
    const int32_t b = ctx.store.run(r).RunStart;
    for (int32_t j = 0; j < 1000; ++j) {
        col(ctx, ch::Time)[b + j] = float(j / 100.0);
        col(ctx, ch::SpeedKph)[b + j] = j < 300 ? 0.0f : 72.0f;
        // 20 m/s round 50 m: 8 m/s^2.
        col(ctx, ch::AccelLat)[b + j] = 8 / 9.80665f;
    }
    CalculateCurvesInNodata(ctx, r);
    const float *score = ctx.store.RunData.column(ctx.vars.noDataColumn());
    EXPECT_EQ(score[b + 100], 0);
    EXPECT_NEAR(score[b + 700], 72 * 20 / std::tan(0.4), 5);
}

// The radius estimate is |v / tan(w)|, capped at 2000 m, and a turn rate of
// 0.02 rad/s or less counts as straight. Gentle arcs at 108 km/h (30 m/s)
// turning at 0.019 and 0.021 rad/s lie either side of that rate, both below
// 2000 m; at 180 km/h 2200 m is beyond the cap. A lateral acceleration above
// v^2 / 3 is cut to it, a large negative one is taken whole.
TEST(CalculateCurvesInNodata, GentleArcsAndLargeAccelerations)
{
    const struct {
        float kph;
        double lateralG;
        double rate; // the turn rate the row gives, rad/s; 0: straight
    } cases[] = {
        {108, 30 * 0.019 / 9.80665, 0},
        {108, 30 * 0.021 / 9.80665, 0.021},
        {180, 50.0 * 50 / 2200 / 9.80665, 50.0 / 2200},
        {72, 60, 20.0 / 3},                 // cut to a 3 m radius
        {72, -60, 60 * 9.80665 / 20},        // not cut
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lateralG);
        TestContext t;
        AppContext &ctx = t.ctx();
        SetAvailableVars(ctx);
        for (int k : {ch::Time, ch::AccelLat, ch::SpeedKph})
            SetConfig(ctx, ctx.paths.AnalysisCfgPath, ctx.vars.entry(k).Name, -1);
        ClearCurrentRun(ctx, true);
        const int32_t r = addRun(ctx, 1000);
        const int32_t b = ctx.store.run(r).RunStart;
        for (int32_t j = 0; j < 1000; ++j) {
            col(ctx, ch::Time)[b + j] = float(j / 100.0);
            col(ctx, ch::SpeedKph)[b + j] = c.kph;
            col(ctx, ch::AccelLat)[b + j] = float(c.lateralG);
        }
        CalculateCurvesInNodata(ctx, r);
        const double v = c.kph / 3.6;
        const double radius = c.rate == 0 ? 2000 : std::min(2000.0, std::fabs(v / std::tan(c.rate)));
        EXPECT_NEAR(ctx.store.RunData.column(ctx.vars.noDataColumn())[b + 500], c.kph * radius, c.kph * radius * 0.01);
    }
}

// The lap marker goes across the fastest point of the straightest stretch,
// which on the simulated circuit lies on a straight; every lap driven past
// it crosses it once.
TEST(AutoAddLapMarker, LandsOnAStraightAndIsCrossedOncePerLap)
{
    synth::ScenarioOptions o;
    o.seed = 4;
    o.timedLaps = 3;
    o.gpsHz = 10;
    const synth::Scenario sc = synth::simulate(o);
    TestContext t(Family::TK7);
    AppContext &ctx = t.ctx();
    activateTrackChannels(ctx);
    const int32_t r = addScenarioRun(ctx, sc);
    TrackMapGps(ctx, r);
    AutoAddLapMarker(ctx, r, 10);

    const int slot = CheckForLapMarker(ctx);
    ASSERT_EQ(slot, 1);
    const TrackMarker &m = marker(ctx, slot);
    EXPECT_EQ(m.Name, "#Lap Marker ");
    // Where the true path passes the marker's centre: every lap, on a straight.
    const int32_t b = ctx.store.run(r).RunStart;
    const double cx = (m.X1 + m.X2) / 2, cy = (m.Y1 + m.Y2) / 2;
    auto away = [&](int32_t j) { return std::hypot(sc.x[j] - cx, sc.y[j] - cy); };
    std::vector<int32_t> passes;
    for (int32_t j = 1; j + 1 < sc.rows; ++j)
        if (away(j) < 3 && away(j) <= away(j - 1) && away(j) < away(j + 1))
            passes.push_back(j);
    ASSERT_GE(passes.size(), 4u) << "out lap, three timed laps";
    for (int32_t j : passes)
        EXPECT_LT(std::fabs(sc.accelLat[j]), 0.05) << "pass at row " << j << " is in a corner";
    const TrackMarkerCrossing &c = m.Crossings.items.at(size_t(r));
    ASSERT_EQ(c.Count, int32_t(passes.size()));
    for (size_t k = 0; k < passes.size(); ++k)
        EXPECT_NEAR(c.Samples.items[k + 1], b + passes[k], 2);
    // The scratch column holds the score until the pipeline clears it.
    EXPECT_GT(ctx.store.RunData.column(ctx.vars.noDataColumn())[b + passes[1]], 0);
}

TEST(AutoAddLapMarker, RefusesRunsShorterThan500Rows)
{
    for (int32_t rows : {499, 500}) {
        SCOPED_TRACE(rows);
        TestContext t;
        AppContext &ctx = t.ctx();
        activateTrackChannels(ctx);
        const int32_t r = driveAlong(ctx, steady(rows, 36), north());
        AutoAddLapMarker(ctx, r, 5);
        if (rows == 499) {
            EXPECT_EQ(t.prompts().texts(), QStringList{"The run is too short to add a lap marker to"});
            EXPECT_TRUE(marker(ctx, 1).Name.isEmpty());
            continue;
        }
        EXPECT_TRUE(t.prompts().texts().isEmpty());
        EXPECT_EQ(marker(ctx, 1).Name, "#Lap Marker ");
        // Every row scores the same; the first row searched wins.
        EXPECT_NEAR(centreY(marker(ctx, 1)), 10 + 0.1 * 100, 1e-3);
        EXPECT_EQ(crossings(ctx, 1, r), 1);
    }
}

// Where no row scores (speeds of 0), the marker goes to the first row
// searched in the run being marked.
TEST(AutoAddLapMarker, WithNoScoreMarksTheRunsOwnFirstSearchedRow)
{
    TestContext t;
    AppContext &ctx = t.ctx();
    activateTrackChannels(ctx);
    driveAlong(ctx, steady(800, 36), [](double s) { return std::pair{-100.0, 10.0 + s}; });
    const int32_t r = driveAlong(ctx, steady(800, 36), north());
    std::fill(col(ctx, ch::SpeedKph), col(ctx, ch::SpeedKph) + ctx.store.RunData.lastRow() + 1, 0.0f);
    AutoAddLapMarker(ctx, r, 5);
    const int32_t b = ctx.store.run(r).RunStart;
    EXPECT_NEAR(centreY(marker(ctx, 1)), col(ctx, ch::PositionY)[b + 100], 1e-3);
    EXPECT_EQ(crossings(ctx, 1, r), 1);
}

// A second automatic lap marker is named Lap Marker 1 and takes the lap
// over; the first stays as a plain marker, and no sectors are placed.
TEST(AutoAddLapMarker, ASecondOneTakesTheLapOverAndPlacesNoSectors)
{
    TestContext t;
    AppContext &ctx = t.ctx();
    activateTrackChannels(ctx);
    const int32_t r = driveAlong(ctx, steady(3000, 36), north());
    AutoAddLapMarker(ctx, r, 5);
    SetConfig(ctx, ctx.paths.AnalysisCfgPath, "AutoPlaceSectors", 1); // no sectors yet, but a lap marker
    AutoAddLapMarker(ctx, r, 5);
    EXPECT_EQ(marker(ctx, 1).Name.left(11), "Lap Marker ");
    EXPECT_EQ(marker(ctx, 2).Name, "#Lap Marker 1");
    EXPECT_TRUE(sectorDefs(ctx).isEmpty());
}

TEST(AutoAddLapMarker, TellsTheUserWhenEveryMarkerIsUsed)
{
    TestContext t;
    AppContext &ctx = t.ctx();
    activateTrackChannels(ctx);
    const int32_t r = driveAlong(ctx, steady(1000, 36), north());
    for (int i = 1; i <= 99; ++i)
        ctx.store.TrackMarkers[size_t(i)].Name = QStringLiteral("T%1").arg(i);
    AutoAddLapMarker(ctx, r, 5);
    EXPECT_EQ(t.prompts().texts(),
              QStringList{"The maximum number of track markers has been reached, no more can be added"});
    EXPECT_EQ(CheckForLapMarker(ctx), -1);
}

// A 10 km run without laps: "Start of Run" just before 0.5 km, "End of
// Run" just before 9.5 km, and for 4 sectors the boundaries are the best
// rows in 3/16..5/16, 7/16..9/16 and 11/16..13/16 of the stretch between.
// A burst of speed inside the middle window draws M2 to it; the other
// windows score evenly and give their first row.
TEST(AutoAddSectorMarkers, DividesARunWithoutLapsBetweenItsOwnEndMarkers)
{
    TestContext t;
    AppContext &ctx = t.ctx();
    activateTrackChannels(ctx);
    std::vector<float> kph = steady(100000, 36); // 10 m/s for 1000 s
    const int32_t burst = 55000;                 // at about 5.5 km: 0.5 + 9 * 8.5 / 16 = 5.28 km
    std::fill(kph.begin() + burst, kph.begin() + burst + 300, 40.0f);
    const int32_t r = driveAlong(ctx, kph, north());
    ctx.store.MeasurementDefs[97] = {"Sector 8", "Time [s]", "Old", "Older"};
    AutoAddSectorMarkers(ctx, r, 3, 5);

    // The path's y is 10 m plus the distance travelled.
    const RunRecord &run = ctx.store.run(r);
    const float total = col(ctx, ch::DistanceKm)[run.RunEnd] - col(ctx, ch::DistanceKm)[run.RunStart];
    auto yAtKm = [&](double km) { return 10 + km * 1000; };
    EXPECT_EQ(marker(ctx, 1).Name, "Start of Run");
    EXPECT_NEAR(centreY(marker(ctx, 1)), yAtKm(total * 0.05), 0.25);
    EXPECT_LT(centreY(marker(ctx, 1)), yAtKm(total * 0.05));
    EXPECT_EQ(marker(ctx, 2).Name, "End of Run");
    EXPECT_NEAR(centreY(marker(ctx, 2)), yAtKm(total * 0.95), 0.25);
    EXPECT_LT(centreY(marker(ctx, 2)), yAtKm(total * 0.95));
    const double seg = centreY(marker(ctx, 2)) - centreY(marker(ctx, 1));
    const double from = centreY(marker(ctx, 1));
    EXPECT_EQ(marker(ctx, 3).Name, "M1");
    EXPECT_NEAR(centreY(marker(ctx, 3)), from + seg * 3 / 16, 0.5);
    EXPECT_EQ(marker(ctx, 4).Name, "M2");
    const double m2 = centreY(marker(ctx, 4));
    EXPECT_GT(m2, col(ctx, ch::PositionY)[ctx.store.run(r).RunStart + burst]);
    EXPECT_LT(m2, col(ctx, ch::PositionY)[ctx.store.run(r).RunStart + burst + 300]);
    EXPECT_EQ(marker(ctx, 5).Name, "M3");
    EXPECT_NEAR(centreY(marker(ctx, 5)), from + seg * 11 / 16, 0.5);

    EXPECT_EQ(sectorDefs(ctx), (QStringList{"90: Sector 1 | Time [s] | Start of Run -> M1",
                                            "91: Sector 2 | Time [s] | M1 -> M2", "92: Sector 3 | Time [s] | M2 -> M3",
                                            "93: Sector 4 | Time [s] | M3 -> End of Run"}));
}

namespace {

// Laps of a circle of 50 m at 72 km/h (1570.8 rows a lap), clockwise from
// 0.2 rad before its bottom, where a lap marker "#Lap" (slot 1) lies across
// the path: the run crosses it `passes` times, first at row 50. The last
// lap is made 10 % shorter in "Distance [km]", and in it the speed (not the
// path) rises for 60 rows centred at 190 degrees into the lap; in every
// other whole lap it rises higher at 165 degrees.
constexpr double kLapRows = 2 * M_PI * 50 / 0.2;

int32_t circleLaps(AppContext &ctx, int passes)
{
    const int32_t rows = int32_t(50 + kLapRows * (passes - 1) + 200);
    const int32_t r = driveAlong(ctx, steady(rows, 72), [](double s) {
        const double a = s / 50 - 0.2;
        return std::pair{-50 * std::sin(a), -50 * std::cos(a)};
    });
    const int32_t b = ctx.store.run(r).RunStart;
    const int32_t lastLap = int32_t(50 + kLapRows * (passes - 2));
    float *d = col(ctx, ch::DistanceKm);
    for (int32_t j = lastLap + 1; j < rows; ++j)
        d[b + j] = d[b + j - 1] + 0.0002f * (j <= lastLap + kLapRows ? 0.9f : 1.0f);
    auto speedUp = [&](int32_t lapStart, double degrees, float kph) {
        const int32_t at = b + int32_t(lapStart + kLapRows * degrees / 360);
        std::fill(col(ctx, ch::SpeedKph) + at - 30, col(ctx, ch::SpeedKph) + at + 30, kph);
    };
    speedUp(lastLap, 190, 90);
    for (int lap = 0; lap < passes - 2; ++lap)
        speedUp(int32_t(50 + kLapRows * lap), 165, 120);
    ctx.store.TrackMarkers[1] = TrackMarker{0, -55, 0, -45, "#Lap"};
    CheckAllTrackMarkers(ctx);
    EXPECT_EQ(crossings(ctx, 1, r), passes);
    return r;
}

// Angle of a marker's centre round the circle, from the bottom, clockwise.
double angleOf(const TrackMarker &m)
{
    const double a = std::atan2(-(m.X1 + m.X2) / 2, -(m.Y1 + m.Y2) / 2);
    return a < 0 ? a + 2 * M_PI : a;
}

} // namespace

// With two whole laps or more the sectors divide the lap that is shortest by
// distance and run from the lap marker round to it; with fewer the run is
// divided between its own end markers.
TEST(AutoAddSectorMarkers, FollowsTheShortestLap)
{
    for (int n : {5, 3, 2}) {
        SCOPED_TRACE(n);
        TestContext t;
        AppContext &ctx = t.ctx();
        activateTrackChannels(ctx);
        const int32_t r = circleLaps(ctx, n);
        AutoAddSectorMarkers(ctx, r, 3, 5);
        if (n == 2) {
            EXPECT_EQ(marker(ctx, 2).Name, "Start of Run");
            EXPECT_EQ(marker(ctx, 3).Name, "End of Run");
            EXPECT_EQ(sectorDefs(ctx).first(), "90: Sector 1 | Time [s] | Start of Run -> M1");
            EXPECT_EQ(sectorDefs(ctx).last(), "93: Sector 4 | Time [s] | M3 -> End of Run");
            continue;
        }
        EXPECT_EQ(marker(ctx, 2).Name, "M1");
        EXPECT_EQ(marker(ctx, 3).Name, "M2");
        EXPECT_EQ(marker(ctx, 4).Name, "M3");
        // M2's window is 7/16 to 9/16 of the lap: the speed-up at 190
        // degrees is the shortest lap's, the one at 165 the others'.
        EXPECT_NEAR(angleOf(marker(ctx, 3)) * 180 / M_PI, 190, 4);
        EXPECT_EQ(sectorDefs(ctx), (QStringList{"90: Sector 1 | Time [s] | #Lap -> M1",
                                                "91: Sector 2 | Time [s] | M1 -> M2",
                                                "92: Sector 3 | Time [s] | M2 -> M3",
                                                "93: Sector 4 | Time [s] | M3 -> #Lap"}));
    }
}

// Of two laps of one length the first is divided: with the distance made
// the same for both laps, M2 goes to the first lap's speed-up at 165 degrees.
TEST(AutoAddSectorMarkers, OfTwoShortestLapsTheFirstIsDivided)
{
    TestContext t;
    AppContext &ctx = t.ctx();
    activateTrackChannels(ctx);
    const int32_t r = circleLaps(ctx, 3);
    const RunRecord &run = ctx.store.run(r);
    const std::vector<int32_t> &c = marker(ctx, 1).Crossings.items[size_t(r)].Samples.items;
    float *d = col(ctx, ch::DistanceKm);
    for (int32_t i = run.RunStart; i <= run.RunEnd; ++i)
        d[i] = i <= c[2] ? float(i - c[1]) / float(c[2] - c[1]) : 1 + float(i - c[2]) / float(c[3] - c[2]);
    ASSERT_EQ(d[c[2]] - d[c[1]], d[c[3]] - d[c[2]]);
    AutoAddSectorMarkers(ctx, r, 3, 5);
    EXPECT_EQ(marker(ctx, 3).Name, "M2");
    EXPECT_NEAR(angleOf(marker(ctx, 3)) * 180 / M_PI, 165, 4);
}

// A second run adds a second set of markers (M11, M21, ...) and rewrites the
// definitions to use them; the first set stays. Fewer sectors empty the
// definitions after the last.
TEST(AutoAddSectorMarkers, ASecondRunAddsNewMarkersAndRewritesTheDefinitions)
{
    TestContext t;
    AppContext &ctx = t.ctx();
    activateTrackChannels(ctx);
    const int32_t r = circleLaps(ctx, 4);
    AutoAddSectorMarkers(ctx, r, 3, 5);
    AutoAddSectorMarkers(ctx, r, 1, 5);
    for (int slot = 2; slot <= 6; ++slot)
        EXPECT_EQ(marker(ctx, slot).Name, (QStringList{"M1", "M2", "M3", "M11", ""}[slot - 2])) << slot;
    EXPECT_EQ(sectorDefs(ctx),
              (QStringList{"90: Sector 1 | Time [s] | #Lap -> M11", "91: Sector 2 | Time [s] | M11 -> #Lap"}));
}

// The markers a run of the routine needs are counted before anything
// changes: with too few free slots nothing is placed or rewritten and the
// user is told the marker set is full.
TEST(AutoAddSectorMarkers, WithTooFewFreeSlotsChangesNothing)
{
    const struct {
        int crossings; // 4: a lap to divide; 2: the run between its own end markers
        int boundaries;
        int freeSlots;
        bool placed;
    } cases[] = {
        {4, 3, 2, false}, {4, 3, 3, true}, {2, 3, 4, false}, {2, 3, 5, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.crossings << " crossings, " << c.freeSlots << " free");
        TestContext t;
        AppContext &ctx = t.ctx();
        activateTrackChannels(ctx);
        const int32_t r = circleLaps(ctx, c.crossings);
        // Markers that the path crosses, so the refresh keeps them.
        for (int slot = 2; slot <= 99 - c.freeSlots; ++slot)
            ctx.store.TrackMarkers[size_t(slot)] = TrackMarker{0, 45, 0, 55, QStringLiteral("T%1").arg(slot)};
        ctx.store.MeasurementDefs[90] = {"Old 1", "Time [s]", "#Lap", "T2"};
        const auto before = ctx.store.TrackMarkers;
        AutoAddSectorMarkers(ctx, r, c.boundaries, 5);
        if (c.placed) {
            EXPECT_TRUE(t.prompts().texts().isEmpty());
            EXPECT_EQ(sectorDefs(ctx).size(), c.boundaries + 1);
            continue;
        }
        EXPECT_EQ(t.prompts().texts(),
                  QStringList{"The maximum number of track markers has been reached, no more can be added"});
        EXPECT_TRUE(ctx.store.TrackMarkers == before);
        EXPECT_EQ(sectorDefs(ctx), QStringList{"90: Old 1 | Time [s] | #Lap -> T2"});
    }
}

TEST(AutoAddSectorMarkers, RunsShorterThan500RowsAreLeftAlone)
{
    TestContext t;
    AppContext &ctx = t.ctx();
    activateTrackChannels(ctx);
    const int32_t r = driveAlong(ctx, steady(499, 36), north());
    AutoAddSectorMarkers(ctx, r, 3, 5);
    EXPECT_TRUE(marker(ctx, 1).Name.isEmpty());
    EXPECT_TRUE(sectorDefs(ctx).isEmpty());
    EXPECT_TRUE(t.prompts().texts().isEmpty());
}

// Setting the first lap marker while AutoPlaceSectors is 1 and no sector
// exists places NumOfAutoSectorsTxt sectors on run 1 with markers of
// MarkerLengthTxt; with a lap marker already there, or a sector defined, it
// does not.
TEST(SetLapMarker, PlacesTheAutomaticSectorsForTheFirstLapMarkerOnly)
{
    const struct {
        const char *what;
        bool lapBefore;
        bool sectorBefore;
        bool placed;
    } cases[] = {
        {"first lap marker", false, false, true},
        {"a lap marker existed", true, false, false},
        {"a sector existed", false, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TestContext t;
        AppContext &ctx = t.ctx();
        activateTrackChannels(ctx);
        const QString &cfg = ctx.paths.AnalysisCfgPath;
        SetConfig(ctx, cfg, "AutoPlaceSectors", 1);
        SetConfig(ctx, cfg, "NumOfAutoSectorsTxt", 3);
        SetConfig(ctx, cfg, "MarkerLengthTxt", 30);
        circleLaps(ctx, 4);
        ctx.store.TrackMarkers[1].Name = "Lap";
        if (c.lapBefore)
            ctx.store.TrackMarkers[2] = TrackMarker{0, 45, 0, 55, "#Top"};
        if (c.sectorBefore)
            ctx.store.MeasurementDefs[90].Kind = "Mine";
        CheckAllTrackMarkers(ctx);
        SetLapMarker(ctx, 1);
        EXPECT_EQ(marker(ctx, 1).Name, "#Lap");
        const TrackMarker &m1 = marker(ctx, c.lapBefore ? 3 : 2);
        EXPECT_EQ(m1.Name == "M1", c.placed);
        if (c.placed) {
            EXPECT_NEAR(std::hypot(m1.X2 - m1.X1, m1.Y2 - m1.Y1), 30, 1e-3);
            EXPECT_EQ(sectorDefs(ctx).size(), 3);
        }
    }
}
