/*
 * Builds track maps from wheel speed and lateral acceleration when there is no GPS.
 * GenerateWSBReferenceLap picks the complete lap with the highest minimum wheel speed.
 * CloseTrackMap then bends that lap's dead reckoning into a closed loop in PositionX/PositionY,
 * and SetRefLap resamples the loop into ctx.store.ReferenceLap as points 0.1 m apart, with one
 * section length per beacon. OverlayWSBTrackMap places every row of a run on those reference
 * points by the distance between beacons, or reckons open sections where it cannot, and
 * AddBeaconTrackMarkers draws a marker across the reference path at each beacon. Both of these
 * read the stored reference lap and do nothing useful until SetRefLap has filled it.
 */
#include "track/TrackMapNoGpsModule.h"

#include "common/MathRoutines.h"
#include "common/NumberText.h"
#include "common/Numeric.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/Lookups.h"
#include "track/FindTrackMarkers.h"
#include "track/TrackMapGpsModule.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace track {

namespace {

constexpr float kPi = 3.141592654f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kTrial = 0.005f;       // g, the acceleration of each trial reckoning
constexpr float kClosed = 0.1f;        // m, how near its start a closed loop ends
// Upper bound on the loop-closing passes; the map is stored after them whether or not the ends
// have met.
constexpr int kMaxIterations = 50;
constexpr float kPointSpacing = 0.1f;  // m between reference points
// Half the length of a beacon marker, laid on each side of the beacon's reference point, so each
// marker spans 5 m.
constexpr float kMarkerHalfLength = 2.5f;

// Floats go through kv::configNumber for the debug log, ints are written as plain decimals.
QString num(float v) { return kv::configNumber(v); }
QString num(int32_t v) { return QString::number(v); }

// ctx.vars maps a channel to its column in the run data; the pointer is indexed by absolute matrix
// rows, as returned by runRowsInMatrix, not by rows within one run.
float *column(AppContext &ctx, int channel) { return ctx.store.RunData.column(ctx.vars.column(channel)); }

// Whether rows from..to lie in one run, in order.
bool rowsOfOneRun(const AppContext &ctx, int32_t fromRow, int32_t toRow)
{
    // fromRow's run is found by FindRunOfSample, so only toRow has to be checked against that
    // run's last row.
    int32_t first = 0, last = 0;
    return runRowsInMatrix(ctx, FindRunOfSample(ctx, fromRow), first, last) && fromRow <= toRow && toRow <= last;
}

// The reference distance (m) of beacon k of a lap, counted from 0 at the
// reference lap's start: the sum of the first k sections.
float beaconDistance(const ReferenceLapRecord &lap, int32_t k)
{
    // k of 0 gives 0, the lap's first beacon, and k equal to BeaconsPerLap gives the whole lap
    // length; .at throws for k past the stored sections.
    float sum = 0.0f;
    for (int32_t i = 0; i < k; ++i)
        sum += lap.SectionLengths.at(size_t(i));
    return sum;
}

// Whether the reference lap holds points and one section per beacon.
bool referenceUsable(const ReferenceLapRecord &lap)
{
    // X and Y are indexed from 1 to PointCount with slot 0 unused, hence their sizes must exceed
    // PointCount rather than equal it.
    return lap.BeaconsPerLap >= 2 && lap.SectionLengths.size() == size_t(lap.BeaconsPerLap) &&
           lap.PointCount >= 2 && lap.X.size() > size_t(lap.PointCount) && lap.Y.size() > size_t(lap.PointCount);
}

// The reckoning of one lap from (0, 0) with heading 0 over a private copy
// of its lateral accelerations.
class LapReckoning {
public:
    // Position and heading the reckoning reaches after the lap's last row.
    struct End {
        float x = 0, y = 0, heading = 0;
    };
    // Which rows a trial adds its acceleration to (subtracting it on the
    // others), by the heading reached before the row's step.
    enum class Band { EastHalf, SouthHalf };

    // The accelerations of rows from..to inclusive are copied, so corrections never touch the run
    // data; the speeds are read in place from row from onwards.
    LapReckoning(AppContext &ctx, int32_t from, int32_t to)
        : m_lat(column(ctx, ch::AccelLat) + from, column(ctx, ch::AccelLat) + to + 1),
          m_speed(column(ctx, ch::WheelSpeedKph) + from)
    {
    }

    // The end of the reckoning, the same acceleration added to every row.
    End run(float added = 0.0f) const
    {
        // Each call starts again at the origin, so runs are independent of one another and of
        // earlier trials.
        End e;
        for (size_t i = 0; i < m_lat.size(); ++i)
            nogps::CalcCourse(m_lat[i] + added, m_speed[i], e.x, e.y, e.heading, 1.0f);
        return e;
    }
    // A trial: delta added on the rows in the band, subtracted elsewhere.
    End trial(Band band, float delta) const
    {
        End e;
        for (size_t i = 0; i < m_lat.size(); ++i) {
            // The band is judged on the heading before this row's step, so the first row, at
            // heading 0, lies in neither band and gets -delta for both trials.
            const float a = m_lat[i] + (inBand(band, e.heading) ? delta : -delta);
            nogps::CalcCourse(a, m_speed[i], e.x, e.y, e.heading, 1.0f);
        }
        return e;
    }
    // The two band corrections put into the copy by one reckoning.
    End apply(float p1, float p2)
    {
        End e;
        for (size_t i = 0; i < m_lat.size(); ++i) {
            // Unlike trial, the corrections stay in the copy, so every later run, add and store
            // includes them; each row's band is judged on the heading reckoned from the already
            // corrected rows.
            m_lat[i] += inBand(Band::EastHalf, e.heading) ? p1 : -p1;
            m_lat[i] += inBand(Band::SouthHalf, e.heading) ? p2 : -p2;
            nogps::CalcCourse(m_lat[i], m_speed[i], e.x, e.y, e.heading, 1.0f);
        }
        return e;
    }
    void add(float offset)
    {
        // A constant offset in g on every row; together with the heading sensitivity it turns the
        // lap's end heading.
        for (float &a : m_lat)
            a += offset;
    }
    // The reckoning stored row by row.
    void store(float *x, float *y) const
    {
        End e;
        for (size_t i = 0; i < m_lat.size(); ++i) {
            // x and y point at the lap's first row, so reckoned point i lands on row from + i.
            nogps::CalcCourse(m_lat[i], m_speed[i], e.x, e.y, e.heading, 1.0f);
            x[i] = e.x;
            y[i] = e.y;
        }
    }

private:
    // The bands are directions of travel: the heading is taken round into
    // 0..2 pi first, so that a lap turning the other way (its heading going
    // down to -2 pi) meets both bands as a clockwise lap does.
    static bool inBand(Band band, float heading)
    {
        const float h = wrapInto(heading, 0.0f, kTwoPi);
        switch (band) {
        case Band::EastHalf:
            // Heading is measured from +Y towards +X, so 0..pi is travel with x growing and
            // pi/2..3pi/2 travel with y falling; the ends of each range belong to neither band.
            return h > 0.0f && h < kPi;
        case Band::SouthHalf:
            break;
        }
        return h > kPi / 2.0f && h < 3.0f * kPi / 2.0f;
    }

    // Lateral accelerations in g, one per row of the lap; corrections from add and apply
    // accumulate here.
    std::vector<float> m_lat;
    const float *m_speed;
};

} // namespace

namespace nogps {

int16_t CalcCourse(float latAccel, float speed, float &x, float &y, float &heading, float distMultiplier)
{
    if (speed > 0.0f)
        return track::CalcCourse(latAccel, speed, x, y, heading, distMultiplier);
    // Zero or NaN speed leaves position and heading unchanged.
    if (speed == 0.0f || std::isnan(speed))
        return 0;
    // Backwards: v is negative, so the turn a / v and the step both change sign.
    const float v = speed / 3600.0f * 1000.0f;
    float a = latAccel * 9.80665f;
    // The cap v*v/3 is positive and only limits a from above. Example: -36 km/h gives v = -10 m/s
    // and a cap of 33.3 m/s²; 0.5 g (4.90 m/s²) turns the heading by 4.90 / -10 / 100 = -0.0049
    // rad and moves -0.1 m along it.
    const float limit = v * v / 3.0f;
    if (a > limit)
        a = limit;
    // Dividing by 100 makes each call one row of 0.01 s.
    heading = heading + a / v / 100.0f;
    const float s = v * distMultiplier / 100.0f;
    x = x + s * std::sin(heading);
    y = y + s * std::cos(heading);
    return 0;
}

} // namespace nogps

void CloseTrackMap(AppContext &ctx, int32_t fromRow, int32_t toRow)
{
    trapErrors(ctx, "CloseTrackMap", [&] {
        // Rows outside one run, or given in reverse order, leave the map untouched.
        if (!rowsOfOneRun(ctx, fromRow, toRow))
            return;
        const bool log = ctx.logging();
        if (log) {
            ctx.DebugLog(QStringLiteral("generate a closed loop track from the wheel speed and inertial data"));
            ctx.DebugLog(QStringLiteral("generate a local copy of the lateral accelerations"));
            ctx.DebugLog(QStringLiteral("calcualate the sensitivity of adding a constant acceleration offset to generate a loop"));
        }
        LapReckoning lap(ctx, fromRow, toRow);
        using Band = LapReckoning::Band;

        // The uncorrected end heading chooses the direction: a lap that turned clockwise ends near
        // +2 pi, one that turned the other way near -2 pi, and only the sign is used to pick the
        // target.
        const float h0 = lap.run().heading;
        if (log)
            ctx.DebugLog(QStringLiteral("uncorrected heading is ") + num(h0));
        const float target = h0 <= 0.0f ? -kTwoPi : kTwoPi;
        if (log)
            ctx.DebugLog(target < 0 ? QStringLiteral("circuit is counter-clockwise") : QStringLiteral("circuit is clockwise"));

        LapReckoning::End end = lap.run(kTrial);
        // Sensitivity is the heading lost per g added, with the change clamped to ±pi. Example: h0
        // = 6.0 rad and trial end 6.03 rad give (6.0 - 6.03) / 0.005 = -6; the offset -(6.283 -
        // 6.0) / -6 = 0.047 g then raises the end heading by about 0.047 × 6 = 0.283 rad, to 2 pi.
        const float sensitivity = kv::Constrain(h0 - end.heading, -kPi, kPi) / kTrial;
        // A lap whose heading does not answer to the acceleration (no row
        // moves) cannot be turned: it is left uncorrected.
        const auto headingCorrection = [&](float heading) {
            return sensitivity != 0.0f ? -(target - heading) / sensitivity : 0.0f;
        };
        const float offset = headingCorrection(h0);
        if (log)
            ctx.DebugLog(QStringLiteral("the heading sensitivity is ") + num(sensitivity) +
                         QStringLiteral(" and hence the offset is ") + num(offset));
        lap.add(offset);

        // Stops once the end lies within 0.1 m of the start in both x and y, or after 50 passes;
        // the last reckoning is stored either way.
        for (int32_t count = 1; count <= kMaxIterations && !(std::fabs(end.x) <= kClosed && std::fabs(end.y) <= kClosed);
             ++count) {
            if (log)
                ctx.DebugLog(QStringLiteral("iteration #") + num(count));
            const LapReckoning::End e0 = lap.run();
            if (log)
                ctx.DebugLog(QStringLiteral("uncorrected x position is : ") + num(e0.x) + QStringLiteral("   y position is ") +
                             num(e0.y));
            const LapReckoning::End e1 = lap.trial(Band::EastHalf, kTrial);
            const LapReckoning::End e2 = lap.trial(Band::SouthHalf, kTrial);
            // Sensitivities are uncorrected minus trial, each per kTrial step of its band
            // correction; they are handed with e0 to kv::SimEquat, which yields p1 and p2 counted
            // in those steps.
            const float sx1 = e0.x - e1.x, sy1 = e0.y - e1.y, sx2 = e0.x - e2.x, sy2 = e0.y - e2.y;
            if (log) {
                ctx.DebugLog(QStringLiteral("X sensitivity, parameter 1 is ") + num(sx1));
                ctx.DebugLog(QStringLiteral("Y sensitivity, parameter 1 is ") + num(sy1));
                ctx.DebugLog(QStringLiteral("X sensitivity, parameter 2 is ") + num(sx2));
                ctx.DebugLog(QStringLiteral("Y sensitivity, parameter 2 is ") + num(sy2));
            }
            float p1 = 0, p2 = 0;
            kv::SimEquat(sx1, sx2, e0.x, sy1, sy2, e0.y, p1, p2);
            if (log) {
                ctx.DebugLog(QStringLiteral("Threoretical Parameter 1 is") + num(p1));
                ctx.DebugLog(QStringLiteral("Threoretical Parameter 2 is") + num(p2));
            }
            // Only 60% of each parameter is applied, clipped to ±5 steps, so one pass moves a band
            // by at most 5 × 0.005 = 0.025 g and the closure is approached over several passes.
            p1 = kv::FindClip(-5.0f, 0.6f * p1, 5.0f) * kTrial;
            p2 = kv::FindClip(-5.0f, 0.6f * p2, 5.0f) * kTrial;
            if (log) {
                ctx.DebugLog(QStringLiteral("Limited Parameter 1 is") + num(p1));
                ctx.DebugLog(QStringLiteral("Limited Parameter 2 is") + num(p2));
            }
            // The band corrections also change the end heading, so it is brought back to the
            // target with the first sensitivity before the end is measured again.
            const float h = lap.apply(p1, p2).heading;
            if (log)
                ctx.DebugLog(QStringLiteral("with parameters applied, new heading is ") + num(h));
            lap.add(headingCorrection(h));
            end = lap.run();
            if (log)
                ctx.DebugLog(QStringLiteral("With heading corrected the new X is ") + num(end.x) +
                             QStringLiteral(" and the new Y is ") + num(end.y));
        }
        if (log)
            ctx.DebugLog(QStringLiteral("__________________________completed loop closure___________________"));
        // Rows fromRow..toRow of PositionX and PositionY are overwritten with the corrected loop,
        // reckoned from (0, 0).
        lap.store(column(ctx, ch::PositionX) + fromRow, column(ctx, ch::PositionY) + fromRow);
    });
}

void SetRefLap(AppContext &ctx, int32_t lap, const BeaconTable &table, int32_t r)
{
    trapErrors(ctx, "SetRefLap", [&] {
        int32_t first = 0, last = 0;
        const int32_t B = table.BeaconsPerLap;
        // S is the lap's first beacon row and E the next lap's first beacon row, so the lap spans
        // S..E and the next lap's start must also lie in run r.
        const int32_t S = table.row(lap, 1), E = table.row(lap + 1, 1);
        if (B < 2 || !runRowsInMatrix(ctx, r, first, last) || S < first || E <= S || E > last)
            return;
        for (int32_t k = 2; k <= B; ++k)
            if (table.row(lap, k) < first || table.row(lap, k) > last)
                return; // not a complete lap of this run
        const float *d = column(ctx, ch::DistanceKm);
        const float *px = column(ctx, ch::PositionX), *py = column(ctx, ch::PositionY);

        // DistanceKm is in km, so lengths are turned into metres; a length that is zero, negative
        // or NaN returns before the stored lap is touched.
        const float length = (d[E] - d[S]) * 1000.0f;
        if (!(length > 0.0f)) {
            ctx.DebugLog(QStringLiteral("The reference lap has no length"));
            return;
        }
        // One point per 0.1 m plus the start. Example: 1000.05 m gives fix(10000.5 + 1) = 10001
        // points.
        const int32_t points = kv::CLng(kv::Fix(double(length) / 0.1 + 1.0));

        // Built on a copy that is moved back only at the end, so an early return leaves the stored
        // reference as it was; fields not set here keep their stored values.
        ReferenceLapRecord ref = ctx.store.ReferenceLap;
        ref.Run = r;
        ref.Length = length;
        ref.PointCount = points;
        ref.SectionLengths.assign(size_t(B), 0.0f);
        // Section k runs from beacon k to beacon k+1 and the last from beacon B to the next lap's
        // first beacon, so the sections add up to Length.
        for (int32_t k = 1; k <= B - 1; ++k)
            ref.SectionLengths[size_t(k - 1)] = (d[table.row(lap, k + 1)] - d[table.row(lap, k)]) * 1000.0f;
        ref.SectionLengths[size_t(B - 1)] = (d[E] - d[table.row(lap, B)]) * 1000.0f;

        // Points are stored from index 1; index 0 stays 0.
        ref.X.assign(size_t(points) + 1, 0.0f);
        ref.Y.assign(size_t(points) + 1, 0.0f);
        const RunRecord &run = ctx.store.run(r);
        DistanceWalk walk(d, run, S);
        for (int32_t p = 1; p <= points; ++p) {
            // Point p lies (p - 1) × 0.1 m past the lap start; the sum is worked in double so the
            // small steps survive being added to a km distance.
            const float D = static_cast<float>(double(d[S]) + (p - 1) * double(kPointSpacing) / 1000.0);
            // The search stops one or two rows short of the distance; the
            // point lies between the two rows around it, so that points are
            // 0.1 m apart along the path (from two rows short, every other
            // point would stop at the row before it).
            int32_t i = std::clamp(walk.find(D), first, last - 1);
            while (i + 1 < last && d[i + 1] < D)
                ++i;
            const float span = d[i + 1] - d[i];
            // Standing still the two rows are one place: the first of them.
            const float f = span != 0.0f ? kv::FindClip(0.0f, (D - d[i]) / span, 1.0f) : 0.0f;
            ref.X[size_t(p)] = (1.0f - f) * px[i] + f * px[i + 1];
            ref.Y[size_t(p)] = (1.0f - f) * py[i] + f * py[i + 1];
        }
        ctx.store.ReferenceLap = std::move(ref);
    });
}

void GenerateWSBReferenceLap(AppContext &ctx, int32_t r)
{
    trapErrors(ctx, "GenerateWSBReferenceLap", [&] {
        int32_t first = 0, last = 0;
        if (!runRowsInMatrix(ctx, r, first, last))
            return;
        BeaconTable table;
        // Markers are read without reference section lengths; a table row of 0 counts as a missing
        // beacon.
        ExtractValidMarkers(ctx, r, table, {}, false);
        const int32_t B = table.BeaconsPerLap;
        const float *wheel = column(ctx, ch::WheelSpeedKph);

        int32_t best = 0;
        float bestMinSpeed = -1e20f;
        // Only laps followed by another lap are candidates, because a lap ends at the next lap's
        // first beacon.
        for (int32_t L = 1; L <= table.lastLap() - 1; ++L) {
            bool complete = table.row(L + 1, 1) != 0;
            for (int32_t k = 1; k <= B && complete; ++k)
                complete = table.row(L, k) != 0;
            if (!complete) {
                ctx.DebugLog(QStringLiteral("markers missing on lap counter"));
                continue;
            }
            ctx.DebugLog(QStringLiteral("all markers present"));
            const int32_t from = table.row(L, 1), to = table.row(L + 1, 1);
            // The lap's slowest row over from..to inclusive; the lap with the highest such minimum
            // wins, and the strict comparison keeps the earliest of equal laps.
            float minSpeed = wheel[from];
            for (int32_t i = from + 1; i <= to; ++i)
                minSpeed = std::min(minSpeed, wheel[i]);
            ctx.DebugLog(QStringLiteral("Min speed= ") + num(minSpeed));
            if (minSpeed > bestMinSpeed) {
                bestMinSpeed = minSpeed;
                best = L;
                ctx.DebugLog(QStringLiteral("New maximum min speed found on lap ") + num(L));
            }
        }
        // With no complete lap nothing is closed or stored.
        if (best == 0)
            return;
        ctx.DebugLog(QStringLiteral("Lap to be used as reference: ") + num(best));
        ctx.DebugLog(QStringLiteral("close the track map to form a single comlete loop and copy it to the reference lap array"));
        // The order matters: CloseTrackMap writes the loop into PositionX/PositionY, SetRefLap
        // reads it from there, and only afterwards are those columns passed to DeleteVariableData
        // over the run.
        CloseTrackMap(ctx, table.row(best, 1), table.row(best + 1, 1));
        ctx.DebugLog(QStringLiteral("copy the reference lap into the ref lap"));
        SetRefLap(ctx, best, table, r);
        ctx.DebugLog(QStringLiteral("tidy up the vectors used"));
        DeleteVariableData(ctx, first, last, ch::PositionX);
        DeleteVariableData(ctx, first, last, ch::PositionY);
    });
}

void TrackMapOpenSection(AppContext &ctx, int32_t fromRow, int32_t toRow)
{
    trapErrors(ctx, "TrackMapOpenSection", [&] {
        // Both ends in one run: the path never runs on into another.
        if (!rowsOfOneRun(ctx, std::min(fromRow, toRow), std::max(fromRow, toRow)))
            return;
        // Going backwards the speed is negated, so nogps::CalcCourse takes its reverse branch and
        // the path runs from fromRow towards earlier rows.
        const int32_t dir = fromRow <= toRow ? 1 : -1;
        float *x = column(ctx, ch::PositionX), *y = column(ctx, ch::PositionY);
        const float *lat = column(ctx, ch::AccelLat), *wheel = column(ctx, ch::WheelSpeedKph);
        // The path starts at fromRow's existing position with heading 0, and the first step is
        // taken on fromRow itself, so fromRow's own position moves by one step too.
        float px = x[fromRow], py = y[fromRow], h = 0.0f;
        for (int32_t i = fromRow;; i += dir) {
            nogps::CalcCourse(lat[i], float(dir) * wheel[i], px, py, h, 1.0f);
            x[i] = px;
            y[i] = py;
            if (i == toRow)
                break;
        }
    });
}

void OverLayLapOnToReference(AppContext &ctx, int32_t fromRow, int32_t toRow, int32_t r, float offset, float scale)
{
    trapErrors(ctx, "OverLayLapOnToReference", [&] {
        const ReferenceLapRecord &ref = ctx.store.ReferenceLap;
        const int32_t n = ref.PointCount;
        int32_t first = 0, last = 0;
        // A stretch driven over no reference length is not laid anywhere.
        if (n < 1 || ref.X.size() <= size_t(n) || ref.Y.size() <= size_t(n) || !(scale != 0.0f) ||
            !runRowsInMatrix(ctx, r, first, last) || std::min(fromRow, toRow) < first || std::max(fromRow, toRow) > last)
            return;
        const int32_t dir = fromRow <= toRow ? 1 : -1;
        const float *d = column(ctx, ch::DistanceKm);
        float *x = column(ctx, ch::PositionX), *y = column(ctx, ch::PositionY);
        const float d0 = d[fromRow];
        for (int32_t i = fromRow;; i += dir) {
            // Reference metres: the distance driven since fromRow divided by scale, plus offset;
            // going backwards it is negative.
            const float along = (d[i] - d0) / scale * 1000.0f + offset;
            // kv::CLng turns metres into a 1-based point index at 0.1 m per point.
            int32_t p = kv::CLng(double(along) / 0.1 + 1.0);
            if (dir < 0)
                p = n + p - 1;
            // Wraps any index, negative included, into 1..n. Example: n = 10000 and p = 10003 give
            // ((10002 % 10000) + 10000) % 10000 + 1 = 3.
            p = int32_t(((int64_t(p) - 1) % n + n) % n) + 1;
            x[i] = ref.X[size_t(p)];
            y[i] = ref.Y[size_t(p)];
            if (i == toRow)
                break;
        }
    });
}

void OverlayWSBTrackMap(AppContext &ctx, int32_t r)
{
    trapErrors(ctx, "OverlayWSBTrackMap", [&] {
        int32_t first = 0, last = 0;
        if (!runRowsInMatrix(ctx, r, first, last))
            return;
        const ReferenceLapRecord &ref = ctx.store.ReferenceLap;
        BeaconTable table;
        // Markers are now read against the reference section lengths.
        ExtractValidMarkers(ctx, r, table, ref.SectionLengths, true);

        const QString &cfg = ctx.paths.AnalysisCfgPath;
        // Without OverLayLaps set to 1, a reference of more than 10 points and a usable reference,
        // the whole run is reckoned as one open section.
        if (!(GetConfig(ctx, cfg, QStringLiteral("OverLayLaps")) == 1.0f && ref.PointCount > 10) ||
            !referenceUsable(ref)) {
            TrackMapOpenSection(ctx, first, last);
            return;
        }
        const bool allData = GetConfig(ctx, cfg, QStringLiteral("AllDataOntoTrack")) == 1.0f;
        const int32_t B = ref.BeaconsPerLap;
        const float *d = column(ctx, ch::DistanceKm);

        ctx.DebugLog(QStringLiteral("map the main section of the data"));
        // P is the row of the last beacon found (the run's first row before any), beaconAtP its
        // number in the lap, and A the reference length summed since then, one section per beacon
        // slot passed, so a missing beacon's section stays in the sum.
        int32_t P = first, beaconAtP = 0;
        float A = 0.0f;
        for (int32_t L = 1; L <= table.lastLap(); ++L) {
            for (int32_t k = 1; k <= B; ++k) {
                A += ref.SectionLengths[size_t(k - 1)];
                const int32_t b = table.row(L, k);
                if (b == 0)
                    continue;
                // At the first beacon found, the rows before it are laid backwards from it to the
                // run's first row: on the reference with offset beaconDistance(ref, k) when
                // AllDataOntoTrack is 1, otherwise by reckoning.
                if (P == first) {
                    ctx.DebugLog(QStringLiteral("map the first section"));
                    if (allData)
                        OverLayLapOnToReference(ctx, b, first, r, beaconDistance(ref, k), 1.0f);
                    else
                        TrackMapOpenSection(ctx, b, first);
                } else {
                    // The measured metres over the reference length A is the scale, so a stretch
                    // driven longer or shorter than the reference is fitted onto it;
                    // TestLapDistance decides whether the two lengths agree closely enough.
                    const float measured = (d[b] - d[P]) * 1000.0f;
                    // A stretch over no reference length is left as it is.
                    if (A != 0.0f && TestLapDistance(measured, A)) {
                        OverLayLapOnToReference(ctx, P, b, r, beaconDistance(ref, k) - A, measured / A);
                    } else {
                        ctx.DebugLog(QStringLiteral("Sections different lengths  ") + num(P) + QStringLiteral("  ") +
                                     num(b));
                    }
                }
                // Reset at every found beacon, so A covers only the stretch that starts there.
                A = 0.0f;
                P = b;
                beaconAtP = k;
            }
        }
        ctx.DebugLog(QStringLiteral("map the final section"));
        // Rows after the last found beacon run to the run's end, with offset 0 when that beacon
        // was the lap's last; if no beacon was found, P is still the first row and this covers the
        // whole run.
        if (allData)
            OverLayLapOnToReference(ctx, P, last, r, beaconAtP == B ? 0.0f : beaconDistance(ref, beaconAtP), 1.0f);
        else
            TrackMapOpenSection(ctx, P, last);
    });
}

void AddBeaconTrackMarkers(AppContext &ctx)
{
    trapErrors(ctx, "AddBeaconTrackMarkers", [&] {
        const ReferenceLapRecord &ref = ctx.store.ReferenceLap;
        if (!referenceUsable(ref))
            return;
        auto &markers = ctx.store.TrackMarkers;
        const auto withoutLapMark = [](QString name) { return name.remove(QLatin1Char('#')); };
        for (int32_t b = 1; b <= ref.BeaconsPerLap; ++b) {
            // Beacon b lies at the sum of the first b - 1 sections; p is clamped so that p + 1
            // exists for the direction of the path.
            int32_t p = kv::CLng(double(beaconDistance(ref, b - 1)) / 0.1 + 1.0);
            p = std::clamp(p, 1, ref.PointCount - 1);
            const float px = ref.X[size_t(p)], py = ref.Y[size_t(p)];
            // The direction of the path at the beacon, taken from the step to the next point.
            const float h = kv::Atan2(ref.X[size_t(p + 1)] - px, ref.Y[size_t(p + 1)] - py);

            // Slot 0 is unused; the search takes the first slot from 1 that is empty or named
            // exactly Beacon, and ends at 100 if there is none.
            int32_t slot = 1;
            while (slot < 100 && !markers[size_t(slot)].Name.isEmpty() &&
                   markers[size_t(slot)].Name != QLatin1String("Beacon"))
                ++slot;
            TrackMarker &m = markers[size_t(slot)];
            if (!m.Name.isEmpty())
                continue; // no free slot
            const QString name = QStringLiteral("Beacon #") + QString::number(b);
            // Processing the reference run again finds its beacons named already.
            const QString bare = withoutLapMark(name);
            if (std::any_of(markers.begin() + 1, markers.end(),
                            [&](const TrackMarker &other) { return withoutLapMark(other.Name) == bare; }))
                continue;
            m.Name = name;
            // The offset (cos h, -sin h) is at right angles to (sin h, cos h), the direction of
            // heading h as the reckoning uses it, so the 5 m marker crosses the path centred on
            // the beacon's point.
            m.X1 = px + kMarkerHalfLength * std::cos(h);
            m.Y1 = py - kMarkerHalfLength * std::sin(h);
            m.X2 = px - kMarkerHalfLength * std::cos(h);
            m.Y2 = py + kMarkerHalfLength * std::sin(h);
        }
    });
}

} // namespace track
