// The map without GPS: the reference lap closed into a loop, runs laid onto
// it between beacon passes, the open path where nothing matches, and the
// beacon markers. Runs are the oval of TrackRuns.h.
#include "track/TrackMapNoGpsModule.h"

#include "TrackRuns.h"
#include "common/Numeric.h"
#include "processing/PipelineSteps.h"
#include "processing/ProcessDriver.h"
#include "support/TestContext.h"
#include "track/FindTrackMarkers.h"
#include "track/SectorsAndLaps.h"
#include "track/TrackHooks.h"
#include "track/TrackMapGpsModule.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr double kLap = 2 * OvalRun::kStraight + 2 * M_PI * OvalRun::kRadius;

struct NoGpsContext {
    explicit NoGpsContext(int beacons = 4) { activateNoGpsChannels(ctx, beacons); }
    void set(const char *key, float value) { SetConfig(ctx, ctx.paths.AnalysisCfgPath, key, value); }
    TestContext t{Family::TK7};
    AppContext &ctx = t.ctx();
};

// The reference lap starts at the second beacon of the oval (60 m), where the
// car heads along +Y, so the true track in the map's frame is the oval
// shifted by that point.
void trueMapPosition(const OvalRun &oval, double lapDistance, double &x, double &y)
{
    double x0 = 0, y0 = 0;
    oval.truePosition(60, x0, y0);
    oval.truePosition(std::fmod(lapDistance + kLap, kLap), x, y);
    x -= x0;
    y -= y0;
}

// The reference point at a lap distance measured from the reference start.
void referencePoint(const ReferenceLapRecord &ref, double along, float &x, float &y)
{
    const int32_t p = std::clamp(int32_t(std::lround(std::fmod(along + kLap, kLap) / 0.1)) + 1, 1, ref.PointCount);
    x = ref.X[size_t(p)];
    y = ref.Y[size_t(p)];
}

double nearestReferencePoint(const ReferenceLapRecord &ref, float x, float y)
{
    double best = 1e30;
    for (int32_t p = 1; p <= ref.PointCount; ++p)
        best = std::min(best, std::hypot(double(ref.X[size_t(p)]) - x, double(ref.Y[size_t(p)]) - y));
    return best;
}

} // namespace

TEST(NoGpsCalcCourse, StandsOnlyAtZeroAndStepsBackAtNegativeSpeed)
{
    const struct {
        float lat, speed;
        float x, y, heading;
    } cases[] = {
        {0.5f, 0, 0, 0, 0},                  // standing: nothing moves
        {0, 36, 0, 0.1f, 0},                 // 10 m/s: 0.1 m a row
        {0, -36, 0, -0.1f, 0},               // backwards along the heading
        {1, -36, -0.1f * std::sin(-0.00980665f), -0.1f * std::cos(-0.00980665f), -0.00980665f}, // the turn changes sign too
    };
    for (const auto &c : cases) {
        float x = 0, y = 0, h = 0;
        track::nogps::CalcCourse(c.lat, c.speed, x, y, h, 1.0f);
        EXPECT_NEAR(x, c.x, 1e-6) << c.speed;
        EXPECT_NEAR(y, c.y, 1e-6) << c.speed;
        EXPECT_NEAR(h, c.heading, 1e-6) << c.speed;
    }
    // Forwards it is the GPS map's step.
    float x1 = 1, y1 = 2, h1 = 0.3f, x2 = 1, y2 = 2, h2 = 0.3f;
    track::nogps::CalcCourse(0.7f, 55, x1, y1, h1, 1.1f);
    track::CalcCourse(0.7f, 55, x2, y2, h2, 1.1f);
    EXPECT_EQ(x1, x2);
    EXPECT_EQ(y1, y2);
    EXPECT_EQ(h1, h2);
}

// Both ways round, with a lateral bias the reckoning must take out: the
// lap closes within 0.1 m, and the stored lap has the oval's length and
// beacon sections, a point every 0.1 m and the oval's shape.
TEST(GenerateWSBReferenceLap, ClosesALapIntoALoopOfTheBeaconDistances)
{
    for (bool clockwise : {true, false}) {
        SCOPED_TRACE(clockwise ? "clockwise" : "counter-clockwise");
        NoGpsContext n;
        AppContext &ctx = n.ctx;
        OvalOptions o;
        o.clockwise = clockwise;
        const OvalRun oval = addOvalRun(ctx, o);
        const double first = kLap - o.startAt;

        // The loop alone, over the lap from the second beacon of lap 1.
        const int32_t from = oval.rowAtRunDistance(ctx, first + kLap + 60);
        const int32_t to = oval.rowAtRunDistance(ctx, first + 2 * kLap + 60);
        track::CloseTrackMap(ctx, from, to);
        EXPECT_LE(std::fabs(col(ctx, ch::PositionX)[to]), 0.1f);
        EXPECT_LE(std::fabs(col(ctx, ch::PositionY)[to]), 0.1f);

        track::GenerateWSBReferenceLap(ctx, oval.run);
        const ReferenceLapRecord &ref = ctx.store.ReferenceLap;
        EXPECT_EQ(ref.Run, oval.run);
        EXPECT_NEAR(ref.Length, kLap, 0.5);
        EXPECT_EQ(ref.PointCount, int32_t(kv::Fix(ref.Length / 0.1 + 1)));
        ASSERT_EQ(ref.X.size(), size_t(ref.PointCount) + 1);
        const double sections[] = {150, 100, kLap - 310, 60};
        ASSERT_EQ(ref.SectionLengths.size(), 4u);
        for (size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(ref.SectionLengths[k], sections[k], 0.5) << k;
        // The first point is the lap's first row, one step (0.2 m) on from (0, 0).
        EXPECT_NEAR(ref.X[1], 0, 1e-3);
        EXPECT_NEAR(ref.Y[1], 0.2, 1e-3);
        EXPECT_LT(std::hypot(ref.X[size_t(ref.PointCount)] - ref.X[1], ref.Y[size_t(ref.PointCount)] - ref.Y[1]), 0.3);
        double worst = 0;
        for (int32_t p = 1; p <= ref.PointCount; p += 7) {
            double x = 0, y = 0;
            trueMapPosition(oval, 60 + (p - 1) * 0.1, x, y);
            worst = std::max(worst, std::hypot(ref.X[size_t(p)] - x, ref.Y[size_t(p)] - y));
        }
        EXPECT_LT(worst, 1.0) << "the loop should keep the oval's shape";

        // The run's own map is cleared afterwards.
        const RunRecord &run = ctx.store.run(oval.run);
        for (int32_t i = run.RunStart; i <= run.RunEnd; ++i)
            ASSERT_TRUE(col(ctx, ch::PositionX)[i] == 0 && col(ctx, ch::PositionY)[i] == 0) << i;
    }
}

// The lap driven fastest through its slowest point, the first of equals.
TEST(GenerateWSBReferenceLap, TakesTheLapWithTheHighestMinimumSpeed)
{
    const struct {
        std::vector<float> slowest; // per complete lap 1, 2; empty: steady speed
        int lap;
    } cases[] = {{{}, 1}, {{50, 60}, 2}, {{60, 60}, 1}, {{60, 50}, 1}};
    for (const auto &c : cases) {
        NoGpsContext n;
        AppContext &ctx = n.ctx;
        n.t.setDebug(true);
        OvalOptions o;
        const OvalRun oval = addOvalRun(ctx, o);
        const double first = kLap - o.startAt;
        for (size_t L = 0; L < c.slowest.size(); ++L) {
            const int32_t dip = oval.rowAtRunDistance(ctx, first + double(L + 1) * kLap + 200);
            for (int32_t i = dip; i < dip + 5; ++i)
                col(ctx, ch::WheelSpeedKph)[i] = c.slowest[L];
        }
        track::GenerateWSBReferenceLap(ctx, oval.run);
        EXPECT_TRUE(QString::fromLatin1(n.t.debugLog()).contains(QStringLiteral("Lap to be used as reference: %1").arg(c.lap)))
            << c.lap;
        EXPECT_GT(ctx.store.ReferenceLap.PointCount, 5000);
    }
}

// Without a complete lap (two laps: the run's last pass ends the only
// candidate), with fewer than 2 beacons a lap (a missing count reads 0), or
// with laps of no length, the reference lap stays as it was.
TEST(GenerateWSBReferenceLap, LeavesTheReferenceLapWithoutACompleteLapOfLength)
{
    enum Fault { TwoLaps, NoBeaconCount, OneBeacon, NoDistance };
    for (Fault fault : {TwoLaps, NoBeaconCount, OneBeacon, NoDistance}) {
        SCOPED_TRACE(int(fault));
        NoGpsContext n(fault == NoBeaconCount ? 0 : fault == OneBeacon ? 1 : 4);
        AppContext &ctx = n.ctx;
        OvalOptions o;
        if (fault == TwoLaps)
            o.laps = 2;
        const OvalRun oval = addOvalRun(ctx, o);
        if (fault == NoDistance) {
            const RunRecord &run = ctx.store.run(oval.run);
            std::fill(col(ctx, ch::DistanceKm) + run.RunStart, col(ctx, ch::DistanceKm) + run.RunEnd + 1, 0.0f);
        }
        ReferenceLapRecord &ref = ctx.store.ReferenceLap;
        ref.PointCount = 2;
        ref.X = {0, 5, 6};
        ref.Y = {0, 7, 8};
        ref.Length = 0.2f;
        ref.Run = oval.run;
        track::GenerateWSBReferenceLap(ctx, oval.run);
        EXPECT_EQ(ref.PointCount, 2);
        EXPECT_EQ(ref.X, (std::vector<float>{0, 5, 6}));
        EXPECT_EQ(ref.Length, 0.2f);
    }
}

// Standing at the lap's first beacon, two rows share one distance: the
// first point takes the first row's position (no division by nothing), and
// every point lies between the two rows around its distance.
TEST(SetRefLap, StandingStillKeepsThePointsBetweenTheirRows)
{
    NoGpsContext n(2);
    AppContext &ctx = n.ctx;
    const int32_t r = addRun(ctx, 12);
    const int32_t s = ctx.store.run(r).RunStart;
    const float metres[] = {0, 0.1f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
    for (int j = 0; j < 12; ++j) {
        col(ctx, ch::DistanceKm)[s + j] = metres[j] / 1000;
        col(ctx, ch::PositionX)[s + j] = float(j);
    }
    track::BeaconTable table;
    table.reset(3, 2);
    table.set(1, 1, s + 1);
    table.set(2, 0, s + 4);
    table.set(2, 1, s + 8);
    track::SetRefLap(ctx, 1, table, r);
    const ReferenceLapRecord &ref = ctx.store.ReferenceLap;
    ASSERT_GE(ref.PointCount, 6);
    EXPECT_EQ(ref.X[1], 1.0f);
    for (int32_t p = 2; p <= ref.PointCount; ++p)
        EXPECT_NEAR(ref.X[size_t(p)], float(p + 1), 1e-3) << p; // 0.1 m a row from row 3 on
    EXPECT_NEAR(ref.SectionLengths[0], 0.2, 1e-3);
    EXPECT_NEAR(ref.SectionLengths[1], 0.4, 1e-3);
}

namespace {

// A reference lap from the oval (run 1), then a second run to lay on it.
struct OverlayFixture {
    NoGpsContext n;
    AppContext &ctx = n.ctx;
    OvalRun reference;
    OverlayFixture()
    {
        reference = addOvalRun(ctx, OvalOptions{});
        track::GenerateWSBReferenceLap(ctx, reference.run);
        n.set("OverLayLaps", 1);
        n.set("AllDataOntoTrack", 1);
    }
    OvalRun lay(OvalOptions o)
    {
        const OvalRun oval = addOvalRun(ctx, o);
        track::OverlayWSBTrackMap(ctx, oval.run);
        return oval;
    }
    // Rows of the run whose map position is not the reference point at the
    // row's own lap distance. Within 0.6 m: each run's passes fall on its
    // rows (0.2 m and 0.25 m apart here), and points are 0.1 m apart.
    int misplaced(const OvalRun &oval, int32_t from, int32_t to) const
    {
        const int32_t base = ctx.store.run(oval.run).RunStart;
        int count = 0;
        for (int32_t i = from; i <= to; ++i) {
            float x = 0, y = 0;
            referencePoint(ctx.store.ReferenceLap, oval.lapDistanceAt(i - base) - 60, x, y);
            if (std::hypot(col(ctx, ch::PositionX)[i] - x, col(ctx, ch::PositionY)[i] - y) > 0.6)
                ++count;
        }
        return count;
    }
};

} // namespace

// Three laps, the stretch before the first pass laid backwards from it
// (wrapping from the lap's end) and every lap wrapping forwards: every row
// lies on the reference loop, at its own place on it.
TEST(OverlayWSBTrackMap, LaysEveryRowOnItsPlaceOfTheReferenceLoop)
{
    OverlayFixture f;
    ASSERT_GT(f.ctx.store.ReferenceLap.PointCount, 5000);
    OvalOptions o;
    o.laps = 3;
    o.startAt = 300;
    o.speedKph = 90;
    const OvalRun oval = f.lay(o);
    const RunRecord &run = f.ctx.store.run(oval.run);
    for (int32_t i = run.RunStart; i <= run.RunEnd; i += 3)
        ASSERT_LE(nearestReferencePoint(f.ctx.store.ReferenceLap, col(f.ctx, ch::PositionX)[i], col(f.ctx, ch::PositionY)[i]),
                  0.1)
            << i;
    EXPECT_EQ(f.misplaced(oval, run.RunStart, run.RunEnd), 0);
}

// A pass missed on a run whose distance reads 2 % long: the stretch over
// the missing pass is laid over two reference sections at one scale, so its
// rows still land where they belong.
TEST(OverlayWSBTrackMap, LaysAStretchOverAMissedPassAtOneScale)
{
    OverlayFixture f;
    OvalOptions o;
    o.laps = 3;
    o.startAt = 300;
    o.distanceScale = 1.02f;
    // The table's laps start at the reference lap's start, the beacon at
    // 60 m; the stretch before it is laid unscaled and is not looked at.
    const double start = (kLap - o.startAt) + 60;
    o.missed = {start + kLap + 150}; // the pass at 210 m a lap later
    const OvalRun oval = f.lay(o);
    const int32_t from = oval.rowAtRunDistance(f.ctx, start), to = oval.rowAtRunDistance(f.ctx, start + 2 * kLap);
    EXPECT_EQ(f.misplaced(oval, from, to), 0);
}

// A stretch whose distance does not fit the reference keeps its zeros; the
// next stretch is compared from the pass that ended it.
TEST(OverlayWSBTrackMap, LeavesAStretchOfTheWrongLengthAsItWas)
{
    OverlayFixture f;
    OvalOptions o;
    o.laps = 3;
    o.startAt = 300;
    const OvalRun oval = addOvalRun(f.ctx, o);
    // 100 m too many between the passes at 60 m and 210 m of the second lap.
    const double from = (kLap - o.startAt) + 60 + kLap, to = from + 150;
    const int32_t jump = oval.rowAtRunDistance(f.ctx, from + 70);
    const RunRecord &run = f.ctx.store.run(oval.run);
    for (int32_t i = jump; i <= run.RunEnd; ++i)
        col(f.ctx, ch::DistanceKm)[i] += 0.1f;
    track::OverlayWSBTrackMap(f.ctx, oval.run);

    const int32_t a = oval.rowAtRunDistance(f.ctx, from), b = oval.rowAtRunDistance(f.ctx, to);
    for (int32_t i = a + 1; i < b; ++i)
        ASSERT_TRUE(col(f.ctx, ch::PositionX)[i] == 0 && col(f.ctx, ch::PositionY)[i] == 0) << i;
    EXPECT_EQ(f.misplaced(oval, run.RunStart, a), 0);
    EXPECT_EQ(f.misplaced(oval, b, std::min(run.RunEnd, oval.rowAtRunDistance(f.ctx, to + 600))), 0);
}

// Without OverLayLaps (no option writes it), without a pass, without
// distance, or without a reference lap: one open path from (0, 0) heading
// along +Y. (The usual
// case: AllDataOntoTrack is not written either; with it a run without
// passes would be laid onto the reference lap from its start.)
TEST(OverlayWSBTrackMap, WithoutAMatchTheRunIsOneOpenPath)
{
    enum Case { NoOverlayOption, NoPasses, NoDistance, NoReferenceLap };
    for (Case c : {NoOverlayOption, NoPasses, NoDistance, NoReferenceLap}) {
        SCOPED_TRACE(int(c));
        OverlayFixture f;
        f.n.set("AllDataOntoTrack", 0);
        if (c == NoOverlayOption)
            f.n.set("OverLayLaps", 0);
        if (c == NoReferenceLap)
            f.ctx.store.ReferenceLap.PointCount = 0;
        OvalOptions o;
        o.laps = 3; // passes enough for laps
        o.startAt = 100; // along the second straight's start: no turn at first
        if (c == NoPasses)
            o.beacons.clear();
        const OvalRun oval = addOvalRun(f.ctx, o);
        const RunRecord &run = f.ctx.store.run(oval.run);
        if (c == NoDistance)
            std::fill(col(f.ctx, ch::DistanceKm) + run.RunStart, col(f.ctx, ch::DistanceKm) + run.RunEnd + 1, 0.0f);
        track::OverlayWSBTrackMap(f.ctx, oval.run);
        const float *x = col(f.ctx, ch::PositionX), *y = col(f.ctx, ch::PositionY);
        EXPECT_NEAR(x[run.RunStart], 0, 1e-3);
        EXPECT_NEAR(y[run.RunStart], 0.2, 1e-3);
        for (int32_t i = run.RunStart + 1; i <= run.RunEnd; ++i)
            ASSERT_NEAR(std::hypot(x[i] - x[i - 1], y[i] - y[i - 1]), 0.2, 1e-3) << i;
    }
}

// Reference points copied forwards and backwards, wrapping round the lap,
// and a stretch of no reference length left alone.
TEST(OverLayLapOnToReference, WrapsRoundTheLapBothWays)
{
    NoGpsContext n;
    AppContext &ctx = n.ctx;
    const int32_t r = addRun(ctx, 8);
    const int32_t s = ctx.store.run(r).RunStart;
    ReferenceLapRecord &ref = ctx.store.ReferenceLap;
    ref.PointCount = 10;
    ref.X.assign(11, 0);
    ref.Y.assign(11, 0);
    for (int p = 1; p <= 10; ++p)
        ref.X[size_t(p)] = float(p);
    for (int j = 0; j < 8; ++j)
        col(ctx, ch::DistanceKm)[s + j] = float(j * 0.0001); // 0.1 m a row

    const struct {
        int from, to;
        float offset, scale;
        std::vector<float> points; // X of rows s+0 .. s+4
    } cases[] = {
        {0, 4, 0.8f, 1, {9, 10, 1, 2, 3}},    // forwards over the lap's end
        {4, 0, 0.2f, 1, {8, 9, 10, 1, 2}},    // backwards over its start
        {0, 4, 0, 0.5f, {1, 3, 5, 7, 9}},     // twice the reference distance a row
        {0, 4, 0, 0, {-1, -1, -1, -1, -1}},   // no reference length: untouched
    };
    for (const auto &c : cases) {
        std::fill(col(ctx, ch::PositionX) + s, col(ctx, ch::PositionX) + s + 8, -1.0f);
        track::OverLayLapOnToReference(ctx, s + c.from, s + c.to, r, c.offset, c.scale);
        EXPECT_EQ(std::vector<float>(col(ctx, ch::PositionX) + s, col(ctx, ch::PositionX) + s + 5), c.points)
            << c.from << " " << c.offset << " " << c.scale;
    }
}

// Going backwards the open path retraces the path driven forwards.
TEST(TrackMapOpenSection, BackwardsRetracesThePath)
{
    NoGpsContext n;
    AppContext &ctx = n.ctx;
    OvalOptions o;
    o.biasG = 0;
    const OvalRun oval = addOvalRun(ctx, o);
    const double first = kLap - o.startAt;
    const int32_t a = oval.rowAtRunDistance(ctx, first), b = oval.rowAtRunDistance(ctx, first + kLap);
    float *x = col(ctx, ch::PositionX), *y = col(ctx, ch::PositionY);
    track::TrackMapOpenSection(ctx, a, b); // a whole lap: heading 0 again at b
    const std::vector<float> fx(x + a, x + b + 1), fy(y + a, y + b + 1);
    std::fill(x + a, x + b, 0.0f);
    std::fill(y + a, y + b, 0.0f);
    track::TrackMapOpenSection(ctx, b, a);
    // Each row lands where the forward path was one row earlier.
    double worst = 0;
    for (int32_t i = a + 1; i <= b; ++i)
        worst = std::max(worst, double(std::hypot(x[i] - fx[size_t(i - 1 - a)], y[i] - fy[size_t(i - 1 - a)])));
    EXPECT_LT(worst, 0.5);
    EXPECT_GT(std::hypot(fx[fx.size() / 2], fy[fy.size() / 2]), 50.0) << "the lap should have gone round the oval";
}

// A 5 m marker across the path at each beacon of the reference lap, named
// "Beacon #" and its number; processing the reference run again, even after
// the lap marker rule has taken the "#" from all but one, adds none.
TEST(AddBeaconTrackMarkers, LaysOneMarkerAcrossThePathAtEachBeaconOnce)
{
    OverlayFixture f;
    AppContext &ctx = f.ctx;
    ctx.store.TrackMarkers[1].Name = QStringLiteral("Pit in");
    track::AddBeaconTrackMarkers(ctx);
    const ReferenceLapRecord &ref = ctx.store.ReferenceLap;
    const double along[] = {0, 150, 250, kLap - 60}; // from the reference start
    for (int b = 1; b <= 4; ++b) {
        SCOPED_TRACE(b);
        const TrackMarker &m = ctx.store.TrackMarkers[size_t(b + 1)];
        EXPECT_EQ(m.Name, QStringLiteral("Beacon #%1").arg(b));
        EXPECT_NEAR(std::hypot(m.X2 - m.X1, m.Y2 - m.Y1), 5, 1e-3);
        float px = 0, py = 0;
        referencePoint(ref, along[b - 1], px, py);
        EXPECT_NEAR((m.X1 + m.X2) / 2, px, 0.15);
        EXPECT_NEAR((m.Y1 + m.Y2) / 2, py, 0.15);
        // Square to the direction of travel there.
        float qx = 0, qy = 0;
        referencePoint(ref, along[b - 1] + 1, qx, qy);
        EXPECT_NEAR(((m.X2 - m.X1) * (qx - px) + (m.Y2 - m.Y1) * (qy - py)) / 5, 0, 0.02);
    }
    track::CheckForLapMarker(ctx);
    EXPECT_EQ(ctx.store.TrackMarkers[3].Name, QStringLiteral("Beacon 2"));
    track::AddBeaconTrackMarkers(ctx);
    for (size_t slot = 6; slot <= 100; ++slot)
        EXPECT_TRUE(ctx.store.TrackMarkers[slot].Name.isEmpty()) << slot;
}

// Through the pipeline's steps with the track hooks installed, as mapping
// modes 1 and 2 call them for the reference run: its reference lap, its own
// rows laid onto it, and the beacon markers.
TEST(TrackHooks, PutTheMapWithoutGpsIntoThePipelineSteps)
{
    NoGpsContext n;
    AppContext &ctx = n.ctx;
    installTrackHooks(ctx);
    n.set("OverLayLaps", 1);
    const OvalRun oval = addOvalRun(ctx, OvalOptions{});
    ASSERT_EQ(ctx.store.ReferenceLap.Run, oval.run);
    ::GenerateWSBReferenceLap(ctx, oval.run);
    ::OverlayWSBTrackMap(ctx, oval.run);
    ::AddBeaconTrackMarkers(ctx);

    EXPECT_NEAR(ctx.store.ReferenceLap.Length, kLap, 0.5);
    const RunRecord &run = ctx.store.run(oval.run);
    int laid = 0;
    for (int32_t i = run.RunStart; i <= run.RunEnd; ++i)
        laid += nearestReferencePoint(ctx.store.ReferenceLap, col(ctx, ch::PositionX)[i], col(ctx, ch::PositionY)[i]) < 0.1;
    // All but the open stretches before the first filed pass (the beacon
    // after the reference start, 244 m in) and after the last (66 m).
    EXPECT_GT(laid, run.Length * 8 / 10);
    EXPECT_EQ(ctx.store.TrackMarkers[1].Name, QStringLiteral("Beacon #1"));
}

// Mapping mode 2 set in the test's own configuration: the derived-channel
// pipeline over the oval as its decoder leaves it (no distance yet) builds
// the reference lap from it and lays the run onto it.
TEST(TrackPipelineWithoutGps, ModeTwoMapsTheReferenceRunOntoItsReferenceLap)
{
    NoGpsContext n;
    AppContext &ctx = n.ctx;
    installProcessingHooks(ctx);
    installTrackHooks(ctx);
    n.set("MappingMode", 2);
    n.set("DistanceMode", 0); // from wheel speed
    n.set("OverLayLaps", 1);
    const OvalRun oval = addOvalRun(ctx, OvalOptions{});
    const RunRecord &run = ctx.store.run(oval.run);
    std::fill(col(ctx, ch::DistanceKm) + run.RunStart, col(ctx, ch::DistanceKm) + run.RunEnd + 1, 0.0f);
    ProcessDerivedVariables(ctx, oval.run);

    const ReferenceLapRecord &ref = ctx.store.ReferenceLap;
    EXPECT_NEAR(ref.Length, kLap, 1.0);
    int laid = 0;
    for (int32_t i = run.RunStart; i <= run.RunEnd; ++i)
        laid += nearestReferencePoint(ref, col(ctx, ch::PositionX)[i], col(ctx, ch::PositionY)[i]) < 0.1;
    EXPECT_GT(laid, run.Length * 8 / 10);
    EXPECT_EQ(ctx.store.TrackMarkers[1].Name, QStringLiteral("Beacon #1"));
}
