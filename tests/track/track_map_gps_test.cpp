#include "track/TrackMapGpsModule.h"

#include "TrackRuns.h"
#include "support/TestContext.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using track::CalcCourse;
using track::TrackMapGps;

namespace {

synth::Scenario scenario(uint64_t seed, double dropoutSeconds = 0, double dropoutStart = -1)
{
    synth::ScenarioOptions o;
    o.seed = seed;
    o.timedLaps = 2;
    o.gpsHz = 10;
    o.gpsDropoutSeconds = dropoutSeconds;
    o.gpsDropoutStart = dropoutStart;
    return synth::simulate(o);
}

// Scenario rows from the start of the first timed lap to the end of the last.
void timedLapRows(const synth::Scenario &sc, int32_t &first, int32_t &last)
{
    first = int32_t(std::lround(sc.laps[1].start * 100));
    last = int32_t(std::lround(sc.laps[sc.laps.size() - 2].end * 100));
}

// A hand-made run heading north along x = 5 m at a steady speed, 0.1 m a row
// at 36 km/h, from y = 10 m at its first row. Rows listed in `fixes` hold
// their true position; every other row holds none.
struct NorthRun {
    int32_t r = 0, start = 0;
    float step = 0.1f;
    float trueY(int32_t j) const { return 10.0f + step * float(j); }
};

NorthRun northRun(AppContext &ctx, int32_t rows, float kph, const std::vector<int32_t> &fixes)
{
    NorthRun n;
    n.r = addRun(ctx, rows);
    n.start = ctx.store.run(n.r).RunStart;
    n.step = kph / 3.6f / 100.0f;
    for (int32_t j = 0; j < rows; ++j)
        col(ctx, ch::SpeedKph)[n.start + j] = kph;
    for (int32_t j : fixes) {
        col(ctx, ch::PositionX)[n.start + j] = 5.0f;
        col(ctx, ch::PositionY)[n.start + j] = n.trueY(j);
    }
    return n;
}

std::vector<int32_t> every(int32_t from, int32_t to, int32_t step)
{
    std::vector<int32_t> v;
    for (int32_t j = from; j <= to; j += step)
        v.push_back(j);
    return v;
}

float X(AppContext &ctx, int32_t row) { return col(ctx, ch::PositionX)[row]; }
float Y(AppContext &ctx, int32_t row) { return col(ctx, ch::PositionY)[row]; }

} // namespace

// One step of 0.01 s: the heading turns by a / v / 100 (a in m/s^2, v in
// m/s, the turn capped at a 3 m radius for positive accelerations only),
// then the point moves v * multiplier / 100 along the new heading.
TEST(CalcCourse, StepsOneRowAlongTheTurnedHeading)
{
    const struct {
        const char *what;
        float lat, kph, heading, multiplier;
        float dx, dy, turned; // expected changes
    } cases[] = {
        {"straight north at 36 km/h", 0, 36, 0, 1, 0, 0.1f, 0},
        {"east, distance doubled", 0, 36, float(M_PI / 2), 2, 0.2f, 0, 0},
        {"standing still moves nothing", 1, 0, 0, 1, 0, 0, 0},
        {"no GPS speed (-1) moves nothing", 1, -1, 0, 1, 0, 0, 0},
        // 1 g at 10 m/s turns 9.80665 / 10 / 100 rad clockwise.
        {"right turn", 1, 36, 0, 1, 0.1f * std::sin(0.00980665f), 0.1f * std::cos(0.00980665f), 0.00980665f},
        // 10 g at 10 m/s is beyond a 3 m radius: cut to v^2 / 3.
        {"cut to a 3 m radius", 10, 36, 0, 1, 0.1f * std::sin(100.0f / 3 / 10 / 100), 0.1f * std::cos(100.0f / 3 / 10 / 100),
         100.0f / 3 / 10 / 100},
        {"left turns are never cut", -10, 36, 0, 1, 0.1f * std::sin(-0.0980665f), 0.1f * std::cos(-0.0980665f), -0.0980665f},
    };
    for (const auto &c : cases) {
        float x = 3, y = 4, h = c.heading;
        EXPECT_EQ(CalcCourse(c.lat, c.kph, x, y, h, c.multiplier), 0);
        EXPECT_NEAR(x - 3, c.dx, 1e-6) << c.what;
        EXPECT_NEAR(y - 4, c.dy, 1e-6) << c.what;
        EXPECT_NEAR(h - c.heading, c.turned, 1e-6) << c.what;
    }
}

// Reckoning before the first fix, the interpolated first section, the fits
// and reckoning after the last fix all put a car driving straight at 36 km/h
// on its true line, every row; in debug mode the walk logs its sections.
TEST(TrackMapGps, StraightRunMapsOntoItsLineEveryRow)
{
    TestContext t(Family::TK7);
    AppContext &ctx = t.ctx();
    activateTrackChannels(ctx);
    t.setDebug(true);
    const NorthRun n = northRun(ctx, 1200, 36, every(150, 1000, 10));
    TrackMapGps(ctx, n.r);
    for (int32_t j = 0; j < 1200; ++j) {
        ASSERT_NEAR(X(ctx, n.start + j), 5.0f, 0.002) << "row " << j;
        ASSERT_NEAR(Y(ctx, n.start + j), n.trueY(j), 0.01) << "row " << j;
    }
    const QStringList log = QString::fromLatin1(t.debugLog()).split("\r\n");
    const QStringList walk = log.mid(log.indexOf("start of run data, start sample=1, EndSample=151"));
    EXPECT_EQ(walk.mid(0, 6), (QStringList{"start of run data, start sample=1, EndSample=151",
                                           "mapping very first section", "sample after the next found at 161",
                                           "Heading to end on is 3.141593",
                                           "regular section, start sample=151, EndSample=301",
                                           "regular section, start sample=161, EndSample=311"}));
    EXPECT_TRUE(walk.contains("nearing end of the data, start sample = 991 , end sample = 1001"));
    EXPECT_TRUE(walk.contains("End of data reached"));
    EXPECT_TRUE(walk.contains("error:0"));
}

TEST(TrackMapGps, EdgeCases)
{
    const struct {
        const char *what;
        std::vector<int32_t> fixes; // on the north line; row 0 is never one
        bool rawOnly;
        bool stopAfterLastFix;
        // Expected position of each row j of 600, or nothing to check.
        std::function<void(AppContext &, const NorthRun &)> check;
    } cases[] = {
        {"no fix: forwards from the origin, heading north", {}, false, false,
         [](AppContext &ctx, const NorthRun &n) {
             for (int32_t j = 0; j < 600; ++j) {
                 ASSERT_FLOAT_EQ(X(ctx, n.start + j), 0) << j;
                 ASSERT_NEAR(Y(ctx, n.start + j), n.step * float(j), 1e-3) << j;
             }
         }},
        {"no fix, raw GPS data: the origin everywhere", {}, true, false,
         [](AppContext &ctx, const NorthRun &n) {
             for (int32_t j = 0; j < 600; ++j)
                 ASSERT_TRUE(X(ctx, n.start + j) == 0 && Y(ctx, n.start + j) == 0) << j;
         }},
        {"raw GPS data: first and last fix held, straight lines between", every(100, 500, 100), true, false,
         [](AppContext &ctx, const NorthRun &n) {
             for (int32_t j = 0; j < 600; ++j) {
                 const float want = n.trueY(std::clamp(j, 100, 500));
                 ASSERT_FLOAT_EQ(X(ctx, n.start + j), 5) << j;
                 ASSERT_NEAR(Y(ctx, n.start + j), want, 1e-4) << j;
             }
         }},
        {"a vehicle standing after its last fix stays on it", every(100, 400, 10), false, true,
         [](AppContext &ctx, const NorthRun &n) {
             for (int32_t j = 400; j < 600; ++j)
                 ASSERT_NEAR(Y(ctx, n.start + j), n.trueY(400), 0.01) << j;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TestContext t(Family::TK7);
        AppContext &ctx = t.ctx();
        activateTrackChannels(ctx);
        SetConfig(ctx, ctx.paths.AnalysisCfgPath, "UseRawGPSData", c.rawOnly ? 1 : 0);
        const NorthRun n = northRun(ctx, 600, 36, c.fixes);
        if (c.stopAfterLastFix)
            std::fill(col(ctx, ch::SpeedKph) + n.start + 401, col(ctx, ch::SpeedKph) + n.start + 600, 0.0f);
        TrackMapGps(ctx, n.r);
        c.check(ctx, n);
    }
}

// A fix lying exactly on the origin cannot be told from a row without one:
// with raw GPS data the rows before the first real fix take that fix.
TEST(TrackMapGps, AFixOnTheOriginCountsAsNone)
{
    TestContext t(Family::TK7);
    AppContext &ctx = t.ctx();
    activateTrackChannels(ctx);
    SetConfig(ctx, ctx.paths.AnalysisCfgPath, "UseRawGPSData", 1);
    const int32_t r = addRun(ctx, 400);
    const int32_t b = ctx.store.run(r).RunStart;
    std::fill(col(ctx, ch::SpeedKph) + b, col(ctx, ch::SpeedKph) + b + 400, 36.0f);
    col(ctx, ch::PositionY)[b + 200] = 10; // (0, 0) at row 100, (0, 10) at row 200
    col(ctx, ch::PositionY)[b + 300] = 20;
    TrackMapGps(ctx, r);
    for (int32_t j : {0, 100, 150})
        EXPECT_EQ(Y(ctx, b + j), 10.0f) << j;
}

// Fixes round a circle of 30 m radius, 10 a second, at 50 km/h with the
// matching lateral acceleration, except a stretch at 20 km/h: the sections
// whose window holds a slow row are straight lines between fixes, the
// others follow the arc.
TEST(TrackMapGps, AStretchBelowThirtyKphIsInterpolated)
{
    TestContext t(Family::TK7);
    AppContext &ctx = t.ctx();
    activateTrackChannels(ctx);
    const int32_t rows = 2000;
    const int32_t r = addRun(ctx, rows);
    const int32_t b = ctx.store.run(r).RunStart;
    const double radius = 30;
    double along = 0;
    std::vector<double> px(rows), py(rows);
    for (int32_t j = 0; j < rows; ++j) {
        const float kph = j >= 900 && j < 1000 ? 20.0f : 50.0f;
        const double v = kph / 3.6;
        col(ctx, ch::SpeedKph)[b + j] = kph;
        col(ctx, ch::AccelLat)[b + j] = float(v * v / radius / 9.80665);
        // Clockwise from the west point, heading north: x = -R cos(a), y = R sin(a).
        const double a = along / radius;
        px[size_t(j)] = -radius * std::cos(a) + 200;
        py[size_t(j)] = radius * std::sin(a) + 200;
        along += v / 100;
    }
    for (int32_t j = 100; j < rows - 100; j += 10) {
        col(ctx, ch::PositionX)[b + j] = float(px[size_t(j)]);
        col(ctx, ch::PositionY)[b + j] = float(py[size_t(j)]);
    }
    TrackMapGps(ctx, r);

    auto offChord = [&](int32_t j) {
        // Distance of row j from the chord of the fixes around it.
        const int32_t a = j / 10 * 10, c = a + 10;
        const double f = (j - a) / 10.0;
        return std::hypot(X(ctx, b + j) - (px[size_t(a)] + f * (px[size_t(c)] - px[size_t(a)])),
                          Y(ctx, b + j) - (py[size_t(a)] + f * (py[size_t(c)] - py[size_t(a)])));
    };
    auto offArc = [&](int32_t j) { return std::hypot(X(ctx, b + j) - px[size_t(j)], Y(ctx, b + j) - py[size_t(j)]); };
    for (int32_t j = 900; j < 1000; ++j)
        ASSERT_LT(offChord(j), 1e-3) << "slow row " << j;
    // Well before the slow stretch the path is reckoned along the arc, which
    // bulges out of the chords between fixes.
    double bulge = 0;
    for (int32_t j = 400; j < 600; ++j) {
        ASSERT_LT(offArc(j), 0.5) << "fast row " << j;
        bulge = std::max(bulge, offChord(j));
    }
    EXPECT_GT(bulge, 0.005);
}

// With ten fixes a second the map follows the simulated car through the
// timed laps within a metre, in every family's build but the TK40's. TK40
// builds fit over a 3 s window instead of 1.5 s, and a fit is accepted once
// its chord lies within a degree of the fixes' chord: over the 80 m or so of
// a 3 s window at speed that leaves up to 1.5 m of sideways offset standing
// on a straight (1.1 m on seed 2's braking straight; 0.47 m with 1.5 s).
TEST(TrackMapGps, FollowsTheSimulatedCarAtTenFixesASecond)
{
    for (uint64_t seed : {1, 2, 3}) {
        const synth::Scenario sc = scenario(seed);
        int32_t first = 0, last = 0;
        timedLapRows(sc, first, last);
        for (Family family : {Family::TK40, Family::TK7, Family::KW60, Family::KM60}) {
            TestContext t(family);
            AppContext &ctx = t.ctx();
            activateTrackChannels(ctx);
            const int32_t r = addScenarioRun(ctx, sc);
            TrackMapGps(ctx, r);
            const double miss = worstMiss(ctx, r, sc, first, last);
            const double limit = family == Family::TK40 ? 1.5 : 1.0;
            EXPECT_LT(miss, limit) << "seed " << seed << ", family " << int(family);
        }
    }
}

// Five seconds without GPS from just before a corner: the reckoned path
// bridges the gap within 5 m, where straight lines between the fixes around
// the gap cut the corner.
TEST(TrackMapGps, BridgesAFiveSecondDropoutInACorner)
{
    // The sharpest point of the first timed lap.
    const synth::Scenario plain = scenario(2);
    int32_t first = 0, last = 0;
    timedLapRows(plain, first, last);
    int32_t apex = first;
    for (int32_t j = first; j < int32_t(plain.laps[1].end * 100); ++j)
        if (std::fabs(plain.accelLat[j]) > std::fabs(plain.accelLat[apex]))
            apex = j;
    const double from = apex / 100.0 - 2.5;
    const synth::Scenario sc = scenario(2, 5.0, from);
    const int32_t gapFirst = int32_t(from * 100), gapLast = gapFirst + 500;

    double reckoned = 0, straight = 0;
    for (bool rawOnly : {false, true}) {
        TestContext t(Family::TK7);
        AppContext &ctx = t.ctx();
        activateTrackChannels(ctx);
        SetConfig(ctx, ctx.paths.AnalysisCfgPath, "UseRawGPSData", rawOnly ? 1 : 0);
        const int32_t r = addScenarioRun(ctx, sc);
        TrackMapGps(ctx, r);
        (rawOnly ? straight : reckoned) = worstMiss(ctx, r, sc, gapFirst, gapLast);
    }
    std::printf("5 s dropout from %.2f s: reckoned path misses by %.2f m at most, straight line by %.2f m\n", from,
                reckoned, straight);
    EXPECT_LT(reckoned, 5.0);
    EXPECT_GT(straight, reckoned);
}

// A lateral acceleration sensor that reads a 3 g turn for a second on a
// straight: no fit within the limits can follow the fixes across it. Without
// TrustAccels the stretch is interpolated; with it the fixes around the
// window are discarded (and their satellite counts zeroed) and the walk
// comes back from 75 rows earlier. Either way every row ends up mapped.
TEST(TrackMapGps, AFailedFitInterpolatesOrWithTrustAccelsDiscardsTheFixes)
{
    for (bool trust : {false, true}) {
        SCOPED_TRACE(trust ? "TrustAccels" : "default");
        TestContext t(Family::TK40); // the build that has satellite counts
        t.setDebug(true);
        AppContext &ctx = t.ctx();
        activateTrackChannels(ctx, {ch::SatCount});
        SetConfig(ctx, ctx.paths.AnalysisCfgPath, "TrustAccels", trust ? 1 : 0);
        const NorthRun n = northRun(ctx, 4000, 72, every(100, 3900, 10));
        std::fill(col(ctx, ch::AccelLat) + n.start + 2000, col(ctx, ch::AccelLat) + n.start + 2100, 3.0f);
        std::fill(col(ctx, ch::SatCount) + n.start, col(ctx, ch::SatCount) + n.start + 4000, 8.0f);
        TrackMapGps(ctx, n.r);

        const QByteArray log = t.debugLog();
        if (!trust) {
            EXPECT_TRUE(log.contains("The required corrections were too large, so simply interpoloate between points"));
        }
        EXPECT_EQ(log.contains(" removed"), trust);
        EXPECT_EQ(log.contains("Back tracked to sample "), trust);
        int zeroSats = 0;
        for (int32_t j = 0; j < 4000; ++j) {
            ASSERT_FALSE(X(ctx, n.start + j) == 0 && Y(ctx, n.start + j) == 0) << "row " << j;
            zeroSats += col(ctx, ch::SatCount)[n.start + j] == 0;
        }
        EXPECT_EQ(zeroSats > 0, trust);
    }
}

namespace {

// A run round a circle of radius r, driven clockwise from its west point
// heading north at a steady speed with the matching lateral acceleration
// (or none); fixes at the given rows. The true positions are returned.
struct ArcRun {
    int32_t r = 0, b = 0;
    std::vector<double> x, y;
    double offArc(AppContext &ctx, int32_t j) const
    {
        return std::hypot(X(ctx, b + j) - x[size_t(j)], Y(ctx, b + j) - y[size_t(j)]);
    }
};

ArcRun arcRun(AppContext &ctx, int32_t rows, float kph, double radius, const std::vector<int32_t> &fixes,
              bool sensed = true)
{
    ArcRun a;
    a.r = addRun(ctx, rows);
    a.b = ctx.store.run(a.r).RunStart;
    const double v = kph / 3.6;
    for (int32_t j = 0; j < rows; ++j) {
        col(ctx, ch::SpeedKph)[a.b + j] = kph;
        col(ctx, ch::AccelLat)[a.b + j] = sensed ? float(v * v / radius / 9.80665) : 0.0f;
        const double angle = v / 100 * j / radius;
        a.x.push_back(-radius * std::cos(angle) + 200);
        a.y.push_back(radius * std::sin(angle) + 200);
    }
    for (int32_t j : fixes) {
        col(ctx, ch::PositionX)[a.b + j] = float(a.x[size_t(j)]);
        col(ctx, ch::PositionY)[a.b + j] = float(a.y[size_t(j)]);
    }
    return a;
}

} // namespace

// Before the first fix the path is reckoned backwards from it, turning the
// other way, so on an arc it stays on the arc (a pass turning the wrong way
// would leave it by metres within a second).
TEST(TrackMapGps, TheBackwardPassBeforeTheFirstFixStaysOnTheArc)
{
    TestContext t(Family::TK7);
    AppContext &ctx = t.ctx();
    activateTrackChannels(ctx);
    const ArcRun a = arcRun(ctx, 1200, 50, 60, every(300, 1100, 10));
    TrackMapGps(ctx, a.r);
    double worst = 0;
    for (int32_t j = 0; j <= 300; ++j)
        worst = std::max(worst, a.offArc(ctx, j));
    EXPECT_LT(worst, 0.5);
    EXPECT_GT(a.offArc(ctx, 0), 0) << "reckoned, not held on the first fix";
}

// The first ordinary section is interpolated and ends on its fix; the fitted
// section after it starts stepping at the row after that fix (the carried
// heading already holds the fix row's turn), so the fix row keeps its
// position exactly.
TEST(TrackMapGps, AFittedSectionKeepsItsFirstRow)
{
    TestContext t(Family::TK7);
    AppContext &ctx = t.ctx();
    activateTrackChannels(ctx);
    const NorthRun n = northRun(ctx, 1200, 36, every(150, 1000, 10));
    col(ctx, ch::PositionX)[n.start + 160] = 5.3f; // the fix the fits start from, off the line
    TrackMapGps(ctx, n.r);
    EXPECT_EQ(X(ctx, n.start + 160), 5.3f);
    EXPECT_EQ(Y(ctx, n.start + 160), n.trueY(160));
}

// The look-ahead window: 300 rows in a TK40 build, 150 in the others.
TEST(TrackMapGps, TheWindowIs300RowsInTk40Builds)
{
    for (Family family : {Family::TK40, Family::TK7, Family::KW60, Family::KM60}) {
        TestContext t(family);
        AppContext &ctx = t.ctx();
        activateTrackChannels(ctx);
        t.setDebug(true);
        const NorthRun n = northRun(ctx, 1200, 36, every(150, 1000, 10));
        TrackMapGps(ctx, n.r);
        const QString line = QStringLiteral("regular section, start sample=151, EndSample=%1")
                                 .arg(family == Family::TK40 ? 451 : 301);
        EXPECT_TRUE(QString::fromLatin1(t.debugLog()).split("\r\n").contains(line)) << int(family);
    }
}

// Reckoning needs 30 km/h throughout the window: exactly 30 reckons along
// the arc, just below it draws straight lines between the fixes.
TEST(TrackMapGps, ThirtyKphExactlyIsReckoned)
{
    for (float kph : {30.0f, 29.99f}) {
        TestContext t(Family::TK7);
        AppContext &ctx = t.ctx();
        activateTrackChannels(ctx);
        const ArcRun a = arcRun(ctx, 2400, kph, 30, every(100, 2300, 50));
        TrackMapGps(ctx, a.r);
        double worstArc = 0, bulge = 0;
        for (int32_t j = 1000; j < 1500; ++j) {
            worstArc = std::max(worstArc, a.offArc(ctx, j));
            const int32_t f = j / 50 * 50;
            const double w = (j - f) / 50.0;
            bulge = std::max(bulge, std::hypot(X(ctx, a.b + j) - (X(ctx, a.b + f) + w * (X(ctx, a.b + f + 50) - X(ctx, a.b + f))),
                                               Y(ctx, a.b + j) - (Y(ctx, a.b + f) + w * (Y(ctx, a.b + f + 50) - Y(ctx, a.b + f)))));
        }
        if (kph == 30.0f) {
            EXPECT_GT(bulge, 0.02) << "reckoned round the arc";
        } else {
            EXPECT_LT(bulge, 1e-3) << "straight between the fixes";
        }
    }
}

// Sections starting between rows `from` and `to` whose fit was refused and
// interpolated instead, from the walk's debug log.
int refusedFits(const QByteArray &debugLog, int from, int to)
{
    const QStringList lines = QString::fromLatin1(debugLog).split("\r\n");
    const QString section = QStringLiteral("regular section, start sample=");
    int refused = 0, start = -1;
    for (const QString &line : lines) {
        if (line.startsWith(section))
            start = line.mid(section.size()).section(',', 0, 0).toInt();
        else if (line.startsWith("The required corrections were too large") && start >= from && start <= to)
            ++refused;
    }
    return refused;
}

// A fit is accepted with an acceleration offset of at most 0.5 g and a
// distance multiplier from 0.25 to 4; beyond them the section is
// interpolated. Fixes that lie further apart than the speed covers ask for
// a multiplier, fixes on an arc without any lateral acceleration for an
// offset; the fit meets them within its tolerances (about 0.05 g either way
// at 72 km/h, with the heading each section carries in).
TEST(TrackMapGps, FitsAreAcceptedWithinTheirBounds)
{
    const struct {
        const char *what;
        float multiplier; // the fixes' spacing over the speed's
        double radius;    // 0: a straight
        bool accepted;
    } cases[] = {
        {"multiplier 3.8", 3.8f, 0, true},  {"multiplier 4.2", 4.2f, 0, false},
        {"multiplier 0.3", 0.3f, 0, true},  {"multiplier 0.2", 0.2f, 0, false},
        {"offset 0.35 g", 1, 20.0 * 20 / (0.35 * 9.80665), true},
        {"offset 0.65 g", 1, 20.0 * 20 / (0.65 * 9.80665), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TestContext t(Family::TK7);
        AppContext &ctx = t.ctx();
        activateTrackChannels(ctx);
        t.setDebug(true);
        if (c.radius > 0) {
            const ArcRun a = arcRun(ctx, 1200, 72, c.radius, every(100, 1100, 10), false);
            TrackMapGps(ctx, a.r);
        } else {
            const NorthRun n = northRun(ctx, 1200, 72, {});
            for (int32_t j : every(100, 1100, 10)) {
                col(ctx, ch::PositionX)[n.start + j] = 5;
                col(ctx, ch::PositionY)[n.start + j] = 10 + c.multiplier * 0.2f * float(j);
            }
            TrackMapGps(ctx, n.r);
        }
        const int refused = refusedFits(t.debugLog(), 300, 900);
        if (c.accepted)
            EXPECT_EQ(refused, 0);
        else
            EXPECT_GT(refused, 30) << "of 61 sections";
    }
}

// With TrustAccels a failed fit discards the fixes around it only when its
// section starts more than 500 rows into the run, its next fix lies more
// than 500 rows before the run's end, and less than 1500 rows separate the
// two. The fixes after a gap lie five times further on than the speed
// covers, which no multiplier up to 4 follows, so the one section whose
// window spans the gap fails.
TEST(TrackMapGps, TrustAccelsDiscardsOnlyAwayFromTheEndsAndOverShortGaps)
{
    const struct {
        int32_t gapFrom, gapTo; // the fixes on either side of the gap
        bool discarded;
    } cases[] = {
        {700, 1500, true}, {500, 1500, false},   // 500 rows after the start is not more than 500
        {700, 2190, true}, {700, 2200, false},   // 1490 and 1500 rows between the fixes
        {2500, 3489, true}, {2500, 3499, false}, // 510 and 500 rows before the end (row 3999)
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.gapFrom) + " to " + std::to_string(c.gapTo));
        TestContext t(Family::TK7);
        AppContext &ctx = t.ctx();
        activateTrackChannels(ctx);
        SetConfig(ctx, ctx.paths.AnalysisCfgPath, "TrustAccels", 1);
        t.setDebug(true);
        // Fixes 200 rows apart, so only the window starting at the gap's
        // first fix spans the gap.
        std::vector<int32_t> fixes = every(100, c.gapFrom, 200);
        for (int32_t j = c.gapTo; j < 3900; j += 200)
            fixes.push_back(j);
        const NorthRun n = northRun(ctx, 4000, 72, fixes);
        const float jump = 4 * 0.2f * float(c.gapTo - c.gapFrom);
        for (int32_t j = c.gapTo; j < 3900; j += 200)
            col(ctx, ch::PositionY)[n.start + j] += jump;
        TrackMapGps(ctx, n.r);
        const QByteArray log = t.debugLog();
        EXPECT_EQ(log.contains(" removed"), c.discarded);
        if (!c.discarded)
            EXPECT_TRUE(log.contains("The required corrections were too large"));
    }
}
