/*
 * Tests the track marker rules: lap marker detection with CheckForLapMarker, moving the lap marker
 * with SetLapMarker, choosing a slot and name with AllocateTrackMarker, and laying a marker line
 * with PlaceTrackMarkerAtSample. The helpers write marker names and the marker names in
 * measurement definitions from maps, and read them back as maps. A case can therefore compare the
 * whole marker set before and after one operation. Each case runs in a fresh TestContext, so no
 * slot carries over between cases.
 */
#include "track/SectorsAndLaps.h"

#include "TrackRuns.h"
#include "support/TestContext.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace track;

namespace {

using Names = std::map<int, QString>;                       // slot -> name
using Refs = std::map<int, std::pair<QString, QString>>;    // definition -> start, end marker

// Writes only the listed slots; every other slot keeps what a fresh context gives it.
void setNames(AppContext &ctx, const Names &names)
{
    for (const auto &[slot, name] : names)
        ctx.store.TrackMarkers[size_t(slot)].Name = name;
}

// Scans slots 0 to 100 inclusive and keeps only non-empty names. An expected map therefore lists
// just the named slots, in slot order, whatever order the code filled them in.
Names namesOf(const AppContext &ctx)
{
    Names n;
    for (int i = 0; i <= 100; ++i)
        if (!ctx.store.TrackMarkers[size_t(i)].Name.isEmpty())
            n[i] = ctx.store.TrackMarkers[size_t(i)].Name;
    return n;
}

// Overwrites both marker fields of each listed definition; unlisted definitions are left as they
// are.
void setRefs(AppContext &ctx, const Refs &refs)
{
    for (const auto &[i, r] : refs) {
        ctx.store.MeasurementDefs[size_t(i)].StartMarker = r.first;
        ctx.store.MeasurementDefs[size_t(i)].EndMarker = r.second;
    }
}

// A definition is kept if either marker is set. One whose markers were both cleared drops out of
// the map.
Refs refsOf(const AppContext &ctx)
{
    Refs r;
    for (int i = 0; i <= 100; ++i) {
        const MeasurementDef &d = ctx.store.MeasurementDefs[size_t(i)];
        if (!d.StartMarker.isEmpty() || !d.EndMarker.isEmpty())
            r[i] = {d.StartMarker, d.EndMarker};
    }
    return r;
}

// Names slots 1 to 99 as "T1" to "T99", leaving no empty slot in that range. The allocation case
// then expects false and slot 100.
Names fullSet()
{
    Names n;
    for (int i = 1; i <= 99; ++i)
        n[i] = QStringLiteral("T%1").arg(i);
    return n;
}

} // namespace

// The rules of marker names and the lap marker, each case a marker set
// before and after one operation.
TEST(TrackMarkers, NamesAndTheLapMarker)
{
    // op performs the single operation and returns its result as text, so int, bool and void
    // operations compare with one EXPECT_EQ; void operations return an empty string.
    struct Case {
        const char *what;
        Names names;
        Refs refs;
        std::function<QString(AppContext &)> op; // what it returns, as text
        QString result;
        Names namesAfter;
        Refs refsAfter;
    };
    const Case cases[] = {
        {"no name holds a #", {{2, "A"}}, {}, [](AppContext &c) { return QString::number(CheckForLapMarker(c)); },
         "-1", {{2, "A"}}, {}},
        {"the lowest of two lap markers wins, the other loses its #",
         {{3, "#B"}, {7, "Pasted # name"}, {100, "Beacon #4"}}, {},
         [](AppContext &c) { return QString::number(CheckForLapMarker(c)); }, "3",
         {{3, "#B"}, {7, "Pasted  name"}, {100, "Beacon 4"}}, {}},
        {"beacon markers fall under the same rule", {{1, "Beacon #1"}, {2, "Beacon #2"}}, {},
         [](AppContext &c) { return QString::number(CheckForLapMarker(c)); }, "1",
         {{1, "Beacon #1"}, {2, "Beacon 2"}}, {}},
        {"making B the lap marker moves the # in the markers and the definitions",
         {{1, "#A"}, {2, "B"}, {3, "C"}},
         {{1, {"#A", "B"}}, {5, {"C", "#A"}}, {90, {"B", "C"}}, {100, {"#A", "B"}}},
         [](AppContext &c) { SetLapMarker(c, 2); return QString(); }, "",
         {{1, "A"}, {2, "#B"}, {3, "C"}},
         {{1, {"A", "#B"}}, {5, {"C", "A"}}, {90, {"#B", "C"}}, {100, {"A", "#B"}}}},
        {"the lap marker's # goes in front", {{4, "Start"}}, {}, [](AppContext &c) { SetLapMarker(c, 4); return QString(); },
         "", {{4, "#Start"}}, {}},
        {"a free slot changes nothing but the check", {{1, "#A"}, {2, "#B"}}, {{1, {"#A", "#B"}}},
         [](AppContext &c) { SetLapMarker(c, 3); return QString(); }, "", {{1, "#A"}, {2, "B"}}, {{1, {"#A", "#B"}}}},
        {"nor does slot 100", {{1, "A"}, {100, "Beacon 1"}}, {},
         [](AppContext &c) { SetLapMarker(c, 100); return QString(); }, "", {{1, "A"}, {100, "Beacon 1"}}, {}},
        {"a new name that is taken gets the first free number", {{1, "M1"}, {2, "#M11"}, {4, "X"}}, {},
         [](AppContext &c) {
             // Worked case: "M1" is taken by slot 1, and "M11" by slot 2 even with its #. The
             // expected name is therefore "M12", in the first empty slot, 3.
             int32_t slot = 0;
             QString name = "M1";
             const bool ok = AllocateTrackMarker(c, slot, name);
             return QStringLiteral("%1 %2 %3").arg(ok).arg(slot).arg(name);
         },
         "1 3 M12", {{1, "M1"}, {2, "#M11"}, {4, "X"}}, {}},
        {"a free name is taken as it is, trailing blank kept", {{1, "Lap Marker 1"}}, {},
         [](AppContext &c) {
             int32_t slot = 0;
             QString name = "Lap Marker ";
             AllocateTrackMarker(c, slot, name);
             return QStringLiteral("%1 [%2]").arg(slot).arg(name);
         },
         "2 [Lap Marker ]", {{1, "Lap Marker 1"}}, {}},
        {"every slot taken: false, slot 100, name unchanged", fullSet(), {},
         [](AppContext &c) {
             int32_t slot = 0;
             QString name = "M1";
             const bool ok = AllocateTrackMarker(c, slot, name);
             return QStringLiteral("%1 %2 %3").arg(ok).arg(slot).arg(name);
         },
         "0 100 M1", fullSet(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestContext t;
        AppContext &ctx = t.ctx();
        setNames(ctx, c.names);
        setRefs(ctx, c.refs);
        // The operation runs before names and references are read back, so the after-maps hold its
        // side effects.
        EXPECT_EQ(c.op(ctx), c.result);
        EXPECT_EQ(namesOf(ctx), c.namesAfter);
        EXPECT_EQ(refsOf(ctx), c.refsAfter);
    }
}

// The marker line is centred on the row's position, square to the direction
// of travel over the 10 rows before, (X1, Y1) on the right of the driver.
TEST(PlaceTrackMarkerAtSample, LaysTheLineAcrossTheDirectionOfTravel)
{
    // Positions are set only at rows 40 and 50; dx and dy are the offset from row 40 to row 50.
    const struct {
        const char *what;
        float dx, dy; // travel over the 10 rows before the sample
        float x1, y1, x2, y2;
    } cases[] = {
        {"north: the line runs east-west", 0, 1, 24, 50, 16, 50},
        {"east: north-south", 1, 0, 20, 46, 20, 54},
        {"south-west", -1, -1, 20 - 4 / std::sqrt(2.0f), 50 + 4 / std::sqrt(2.0f), 20 + 4 / std::sqrt(2.0f),
         50 - 4 / std::sqrt(2.0f)},
        // Standing still the bearing is pi/2, so the line lies along Y.
        {"standing still", 0, 0, 20, 46, 20, 54},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TestContext t;
        AppContext &ctx = t.ctx();
        activateTrackChannels(ctx);
        const int32_t r = addRun(ctx, 100);
        const int32_t b = ctx.store.run(r).RunStart;
        // North case traced: row 40 is at (20, 49) and row 50 at (20, 50), heading +Y. The
        // endpoints lie 4 from the centre, matching the fourth argument. X1 = 24 is east, the
        // driver's right, and X2 = 16.
        col(ctx, ch::PositionX)[b + 40] = 20 - c.dx;
        col(ctx, ch::PositionY)[b + 40] = 50 - c.dy;
        col(ctx, ch::PositionX)[b + 50] = 20;
        col(ctx, ch::PositionY)[b + 50] = 50;
        PlaceTrackMarkerAtSample(ctx, 7, b + 50, 4, "Turn 1");
        const TrackMarker &m = ctx.store.TrackMarkers[7];
        EXPECT_EQ(m.Name, "Turn 1");
        EXPECT_NEAR(m.X1, c.x1, 1e-5);
        EXPECT_NEAR(m.Y1, c.y1, 1e-5);
        EXPECT_NEAR(m.X2, c.x2, 1e-5);
        EXPECT_NEAR(m.Y2, c.y2, 1e-5);
    }
}

// Near a run's start the direction comes from the run's own first row, not
// from the end of the run before it (nor from before row 0).
TEST(PlaceTrackMarkerAtSample, NeverLooksBackIntoAnotherRun)
{
    // Two runs of 20 rows are added; b is the first row of the second run.
    TestContext t;
    AppContext &ctx = t.ctx();
    activateTrackChannels(ctx);
    addRun(ctx, 20);
    const int32_t b = ctx.store.run(addRun(ctx, 20)).RunStart;
    float *x = col(ctx, ch::PositionX), *y = col(ctx, ch::PositionY);
    x[b - 5] = 100; // the first run ends far to the east
    x[b] = x[b + 3] = 1;
    y[b] = 10;
    y[b + 3] = 13; // the second heads north
    // Row b+3 is only three rows into its run, so ten rows back would land in the first run. The
    // expected heading is north, from (1, 10) at b to (1, 13), so X1 = 1 + 2 = 3. Had row b-5, at
    // x = 100, been used, the heading would point mostly west.
    PlaceTrackMarkerAtSample(ctx, 1, b + 3, 2, "M1");
    const TrackMarker &m = ctx.store.TrackMarkers[1];
    EXPECT_NEAR(m.X1, 3, 1e-5);
    EXPECT_NEAR(m.Y1, 13, 1e-5);

    // Only the name is checked: the call must still write the marker when the ten-row look-back
    // would reach before row 0.
    PlaceTrackMarkerAtSample(ctx, 2, 1 + 3, 2, "M2"); // run 1's fourth row
    EXPECT_EQ(ctx.store.TrackMarkers[2].Name, "M2");
}
