/*
 * Finds beacon passes in a run's samples and works out which lap and beacon each pass belongs to,
 * filling a BeaconTable of sample rows. findBeaconPasses finds the rising edges of the beacon
 * channel. ExtractValidMarkers scores each run of B consecutive sections as a lap, forwards and
 * backwards, and hands the best one's lengths to BuildBeaconTable. BuildBeaconTable then walks the
 * passes again, merging short sections and spanning long ones. Section lengths are compared within
 * TestLapDistance's bounds of 3% plus 20 m.
 */
#include "track/FindTrackMarkers.h"

#include "common/NumberText.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"

#include <limits>

namespace track {

namespace {

// Numbers for the debug log: floats go through the config formatter, integers are written plain.
QString num(float v) { return kv::configNumber(v); }
QString num(int32_t v) { return QString::number(v); }

const float *column(const AppContext &ctx, int channel)
{
    return ctx.store.RunData.column(ctx.vars.column(channel));
}

// Metres between two passes, in single precision.
float metresBetween(const float *distanceKm, int32_t from, int32_t to)
{
    return (distanceKm[to] - distanceKm[from]) * 1000.0f;
}

} // namespace

// first and last are written whenever r names a run, also when false is returned because the rows
// lie outside the matrix or run backwards.
bool runRowsInMatrix(const AppContext &ctx, int32_t r, int32_t &first, int32_t &last)
{
    const RunStore &s = ctx.store;
    if (r < 1 || r > s.NumRuns)
        return false;
    first = s.run(r).RunStart;
    last = s.run(r).RunEnd;
    return first >= 1 && first <= last && last <= s.RunData.lastRow();
}

// k past the lap's end carries into later laps: with 4 beacons per lap, lap 2 beacon 5 reads lap 3
// beacon 1. Out of range, a negative k and an unfilled entry all answer 0.
int32_t BeaconTable::row(int32_t lap, int32_t k) const
{
    if (BeaconsPerLap <= 0)
        return 0;
    lap += k / BeaconsPerLap;
    k %= BeaconsPerLap;
    if (lap < 0 || lap >= LapCount || k < 0)
        return 0;
    return Rows[size_t(lap) * size_t(BeaconsPerLap) + size_t(k)];
}

// Writes outside the table are ignored, so callers may step past the last lap without checking.
void BeaconTable::set(int32_t lap, int32_t k, int32_t sampleRow)
{
    if (lap < 0 || lap >= LapCount || k < 0 || k >= BeaconsPerLap)
        return;
    Rows[size_t(lap) * size_t(BeaconsPerLap) + size_t(k)] = sampleRow;
}

// Rows are stored lap by lap, BeaconsPerLap entries each, all 0 until set.
void BeaconTable::reset(int32_t laps, int32_t beacons)
{
    LapCount = laps;
    BeaconsPerLap = beacons;
    Rows.assign(size_t(laps) * size_t(beacons), 0);
}

// The window is strict on both sides: for a 1000 m reference, only lengths above 950 and below
// 1050 pass.
bool TestLapDistance(float refLength, float testLength)
{
    const float tolerance = 0.03f;
    return (1.0f - tolerance) * refLength - 20.0f < testLength && testLength < (1.0f + tolerance) * refLength + 20.0f;
}

std::vector<int32_t> findBeaconPasses(const AppContext &ctx, int32_t r, int32_t beaconsPerLap)
{
    std::vector<int32_t> passes;
    int32_t first = 0, last = 0;
    if (!runRowsInMatrix(ctx, r, first, last) || beaconsPerLap < 1)
        return passes;
    // A pass is a row where the channel becomes exactly 1 after a row that was not. The run's
    // first row cannot be one, and at most 500 laps' worth plus one pass are kept.
    const size_t most = size_t(beaconsPerLap) * 500 + 1;
    const float *beacon = column(ctx, ch::Beacon);
    for (int32_t i = first + 1; i <= last && passes.size() < most; ++i)
        if (beacon[i] == 1.0f && beacon[i - 1] != 1.0f)
            passes.push_back(i);
    return passes;
}

void ExtractValidMarkers(AppContext &ctx, int32_t r, BeaconTable &table, const std::vector<float> &refLengths,
                         bool useRef)
{
    // Emptying the table first means every early return or trapped error leaves no beacons.
    table.reset(0, 0);
    trapErrors(ctx, "ExtractValidMarkers", [&] {
        const int32_t B = ctx.store.ReferenceLap.BeaconsPerLap;
        const bool log = ctx.logging();
        if (log)
            ctx.DebugLog(QStringLiteral("search for valid markers"));
        if (B < 2 || (useRef && refLengths.size() != size_t(B)))
            return; // no lap to match against
        const std::vector<int32_t> passes = findBeaconPasses(ctx, r, B);
        if (log)
            for (int32_t row : passes)
                ctx.DebugLog(QStringLiteral("Marker Found at ") + num(row));
        // Every candidate start needs a lap of sections after it and one before.
        if (passes.size() < size_t(B) + 3)
            return;
        // N sections, numbered 1..N here, section i ending at pass i.
        const int32_t N = int32_t(passes.size()) - 1;
        if (log)
            ctx.DebugLog(QStringLiteral("Beacons Found = ") + num(N));

        // len[i]: section i, from pass i - 1 to pass i (len[0] unused).
        const float *d = column(ctx, ch::DistanceKm);
        std::vector<float> len(size_t(N) + 1, 0.0f);
        for (int32_t i = 1; i <= N; ++i) {
            len[size_t(i)] = metresBetween(d, passes[size_t(i - 1)], passes[size_t(i)]);
            if (log)
                ctx.DebugLog(QStringLiteral("Marker Found at ") + num(passes[size_t(i)]) +
                             QStringLiteral("   distance of ") + num(len[size_t(i)]));
        }
        if (log)
            ctx.DebugLog(QStringLiteral("Starting the search......"));
        // Without distance (the channel off, or standing still) no section
        // can be measured: every pass would match a lap of nothing.
        if (!(d[passes.back()] > d[passes.front()]))
            return;

        std::vector<float> R(size_t(B) + 1, 0.0f); // reference sections 1..B
        // Section numbers cycle 1..B: with B = 4, next(4) is 1 and previous(1) is 4.
        const auto next = [B](int32_t s) { return s % B + 1; };
        const auto previous = [B](int32_t s) { return ((s - 2) % B + B) % B + 1; };
        int32_t winner = 0;
        int32_t minError = std::numeric_limits<int32_t>::max();
        // Candidate c takes sections c..c+B-1 as one lap, or the given reference lengths. It then
        // scores how well the sections after and before fit that lap. A repaired mismatch costs 1,
        // an unrepaired one 10, and each section skipped while resyncing 5. The lowest total wins,
        // the first of equal ones. Since N >= B + 2, at least one candidate is tried.
        for (int32_t c = 1; c <= N - B - 1; ++c) {
            for (int32_t k = 1; k <= B; ++k) {
                R[size_t(k)] = useRef ? refLengths[size_t(k - 1)] : len[size_t(c + k - 1)];
                if (log)
                    ctx.DebugLog(QStringLiteral("Distance of section ") + num(k) + QStringLiteral(" = ") +
                                 num(R[size_t(k)]));
            }
            int32_t error = 0;

            if (log)
                ctx.DebugLog(QStringLiteral("Search forwards from ") + num(c + B));
            for (int32_t b = c + B, s = 1; b <= N;) {
                if (log)
                    ctx.DebugLog(QStringLiteral("Check Beacon ") + num(b));
                bool resync = false;
                // Neither within bounds nor too long means too short, so the pass ending it may be
                // spurious and the section is joined with the next. Too long means a pass may be
                // missed, so the reference section is joined with the next.
                if (TestLapDistance(R[size_t(s)], len[size_t(b)])) {
                    // a match
                } else if (len[size_t(b)] < 1.03f * R[size_t(s)] + 20.0f) {
                    // The pass came early: a spurious pass splits the section?
                    const float merged = b + 1 >= N ? len[size_t(b)] : len[size_t(b)] + len[size_t(b + 1)];
                    if (TestLapDistance(R[size_t(s)], merged)) {
                        ++b;
                        error += 1;
                        if (log)
                            ctx.DebugLog(QStringLiteral("skipping a beacon solves the problem"));
                    } else {
                        error += 10;
                        ++b;
                        if (log)
                            ctx.DebugLog(QStringLiteral("skipping a beacon doesn't help"));
                        resync = true;
                    }
                } else {
                    // The pass came late: a missed pass joins two sections?
                    const float merged = R[size_t(s)] + R[size_t(next(s))];
                    if (TestLapDistance(merged, len[size_t(b)])) {
                        ++s;
                        error += 1;
                        if (log)
                            ctx.DebugLog(QStringLiteral("skipping a section solves the problem"));
                    } else {
                        error += 10;
                        if (b < N)
                            ++b;
                        if (log)
                            ctx.DebugLog(QStringLiteral("skipping a section doesn't help"));
                        resync = true;
                    }
                }
                if (resync) {
                    // Resync steps through the reference sections until one matches this pass's
                    // section or the passes run out. Past section B it wraps to 1 and moves to the
                    // next pass.
                    while (!(b >= N || TestLapDistance(R[size_t(s)], len[size_t(b)]))) {
                        ++s;
                        error += 5;
                        if (log)
                            ctx.DebugLog(QStringLiteral("skip forward a section"));
                        if (s > B) {
                            s = 1;
                            ++b;
                            if (log)
                                ctx.DebugLog(QStringLiteral("skip forward a beacon"));
                        }
                    }
                }
                s = next(s);
                ++b;
                if (log)
                    ctx.DebugLog(QStringLiteral("Move on to beacon ") + num(b) + QStringLiteral(", section ") + num(s));
            }

            if (log)
                ctx.DebugLog(QStringLiteral("Search backwards from ") + num(c - 1));
            // The walk stops above section 1, so the run's first section never adds to the error.
            for (int32_t b = c - 1, s = B; b > 1;) {
                if (log)
                    ctx.DebugLog(QStringLiteral("Check Beacon ") + num(b));
                bool resync = false;
                if (TestLapDistance(R[size_t(s)], len[size_t(b)])) {
                    // a match
                } else if (len[size_t(b)] < 1.03f * R[size_t(s)] + 20.0f) {
                    const float merged = b < 2 ? len[size_t(b)] : len[size_t(b)] + len[size_t(b - 1)];
                    if (TestLapDistance(R[size_t(s)], merged)) {
                        --b;
                        error += 1;
                        if (log)
                            ctx.DebugLog(QStringLiteral("skipping a beacon solves the problem"));
                    } else {
                        error += 10;
                        --b;
                        if (log)
                            ctx.DebugLog(QStringLiteral("skipping a beacon doesn't help"));
                        resync = true;
                    }
                } else {
                    const float merged = R[size_t(s)] + R[size_t(previous(s))];
                    if (TestLapDistance(merged, len[size_t(b)])) {
                        --s;
                        error += 1;
                        if (log)
                            ctx.DebugLog(QStringLiteral("skipping a section solves the problem"));
                    } else {
                        error += 10;
                        --b;
                        if (log)
                            ctx.DebugLog(QStringLiteral("skipping a section doesn't help"));
                        resync = true;
                    }
                }
                if (resync) {
                    while (!(b < 2 || TestLapDistance(R[size_t(s)], len[size_t(b)]))) {
                        --s;
                        error += 5;
                        if (log)
                            ctx.DebugLog(QStringLiteral("skip forward a section"));
                        if (s < 1) {
                            s = B;
                            --b;
                            if (log)
                                ctx.DebugLog(QStringLiteral("skip forward a beacon"));
                        }
                    }
                }
                s = previous(s);
                --b;
                if (log)
                    ctx.DebugLog(QStringLiteral("Move on to beacon ") + num(b) + QStringLiteral(", section ") + num(s));
            }

            if (log)
                ctx.DebugLog(QStringLiteral("Starting from beacon ") + num(c) + QStringLiteral(", total error = ") +
                             num(error));
            if (error < minError) {
                minError = error;
                winner = c;
            }
        }
        if (log)
            ctx.DebugLog(QStringLiteral("Minimum Error= ") + num(minError) + QStringLiteral(", at ") + num(winner));

        // The winner's own B sections become the table's reference, even when supplied lengths
        // were used for scoring.
        std::vector<float> own(len.begin() + winner, len.begin() + winner + B);
        BuildBeaconTable(ctx, table, own, r);
    });
}

void BuildBeaconTable(AppContext &ctx, BeaconTable &table, const std::vector<float> &refSections, int32_t r)
{
    table.reset(0, 0);
    trapErrors(ctx, "BuildBeaconTable", [&] {
        const int32_t B = int32_t(refSections.size());
        if (B < 2)
            return;
        const bool log = ctx.logging();
        const std::vector<int32_t> passes = findBeaconPasses(ctx, r, B);
        if (passes.size() < 3)
            return;
        const int32_t N = int32_t(passes.size()) - 1;

        // Section j runs from pass start[j] to pass j + 1; joining a spurious
        // pass's section to the next one moves its start back.
        const float *d = column(ctx, ch::DistanceKm);
        // Sections are 0-based here, 0..N-1: section j runs from pass j to pass j + 1.
        std::vector<float> len(size_t(N), 0.0f);
        std::vector<int32_t> start(size_t(N), 0);
        for (int32_t j = 0; j < N; ++j) {
            len[size_t(j)] = metresBetween(d, passes[size_t(j)], passes[size_t(j + 1)]);
            start[size_t(j)] = passes[size_t(j)];
            if (log)
                ctx.DebugLog(QStringLiteral("Marker Found at ") + num(passes[size_t(j)]) +
                             QStringLiteral("   distance of ") + num(len[size_t(j)]));
        }
        // N + 1 laps leaves room because the lap index starts at the first matching section's
        // number and grows at most once per B sections placed.
        table.reset(N + 1, B);

        const auto ref = [&](int32_t k) { return refSections.at(size_t(k)); };
        int32_t s = 0;
        // The first section that matches reference section 0 opens the table. Its lap index is its
        // own section number, so earlier laps stay empty.
        while (s < N && !TestLapDistance(len[size_t(s)], ref(0)))
            ++s;
        if (s >= N)
            return;
        int32_t lap = s, k = 0;
        // Steps to the next beacon, rolling over into the next lap after beacon B - 1.
        const auto advance = [B](int32_t &lapIndex, int32_t &beacon) {
            if (++beacon == B) {
                beacon = 0;
                ++lapIndex;
            }
        };
        table.set(lap, k, start[size_t(s)]);
        ++s;
        advance(lap, k);

        // A too long section is matched over at most as many reference
        // sections as passes are counted, and never over a lap that does
        // not move on.
        float lapLength = 0.0f;
        for (float v : refSections)
            lapLength += v;

        while (s < N) {
            const float measured = len[size_t(s)];
            // A match records the section's start at the current lap and beacon, including a start
            // carried back from merged sections.
            if (TestLapDistance(measured, ref(k))) {
                table.set(lap, k, start[size_t(s)]);
                ++s;
                advance(lap, k);
                continue;
            }
            if (measured < 0.97f * ref(k) - 20.0f) {
                // Too short: the pass ending it is spurious.
                if (s + 1 < N) {
                    // The next section takes this one's length and start: 300 m then 700 m against
                    // a 1000 m reference becomes one 1000 m section from the first pass.
                    len[size_t(s + 1)] += measured;
                    start[size_t(s + 1)] = start[size_t(s)];
                }
                len[size_t(s)] = 0.0f;
                ++s;
                continue;
            }
            // Too long: passes were missed; the section spans reference
            // sections k..k2, as many as it takes for their sum to be no
            // longer too short for it. (Adding until the sum is too long,
            // the test below could never hold and a missed pass would
            // throw the laps out of step.)
            float sum = 0.0f;
            int32_t lap2 = lap, k2 = k;
            // A reference summing to 0 can never grow to cover the section, so it goes straight to
            // the lost search.
            bool spans = lapLength > 0.0f;
            // Example with references 400, 600, 500 and 1000 m measured at beacon 0. The sum 400
            // bounds to 432, which is below 1000, so 600 is added; 1000 bounds to 1050 and stops
            // the loop. The test then holds, so beacon 0 gets the start, beacon 1 stays 0 and the
            // walk goes on at beacon 2.
            for (int64_t added = 0; spans; ++added) {
                sum += ref(k2);
                if (1.03f * sum + 20.0f >= measured)
                    break;
                advance(lap2, k2);
                // The additions are capped at 500 laps' worth, which ends the walk when the
                // references are very short against the section.
                if (added >= int64_t(B) * 500)
                    spans = false;
            }
            if (spans && TestLapDistance(sum, measured)) {
                // The start goes to the first spanned beacon; the beacons of the missed passes
                // keep 0.
                table.set(lap, k, start[size_t(s)]);
                ++s;
                advance(lap2, k2);
                lap = lap2;
                k = k2;
                continue;
            }
            // Lost: look for the reference section that the measured one
            // matches, moving on a section each time the beacon index comes
            // round (at B - 1: the last reference section is not tried).
            while (!(s >= N || TestLapDistance(len[size_t(s)], ref(k)))) {
                if (++k >= B - 1) {
                    k = 0;
                    ++s;
                }
            }
        }
    });
}

} // namespace track
