/*
 * Builds a table of what the simulated car did at each row of an encoded run, so the derived
 * channels can be checked. Each row reads the scenario at the sample that row holds. The row count
 * and marks come from run.truth.
 */
#include "CarState.h"

#include "Scenario.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {
// The analysis program's radius of a straight.
constexpr double kStraightRadius = 2000;
} // namespace

Truth carState(const Scenario &sc, const EncodedRun &run)
{
    Truth t;
    const int cTime = t.addColumn("Time [s]", 2, 0, 0);
    const int cSpeed = t.addColumn("Speed [kph]", 3, 0, 0);
    const int cDistance = t.addColumn("Distance [m]", 2, 0, 0);
    const int cGear = t.addColumn("Gear [-]", 0, 0, 0);
    const int cHeading = t.addColumn("Heading [Deg]", 2, 0, 0);
    const int cRadius = t.addColumn("Corner Radius [m]", 1, 0, 0);
    const int cLong = t.addColumn("Accel Longitudinal [g]", 4, 0, 0);
    const int cLat = t.addColumn("Accel Lateral [g]", 4, 0, 0);
    t.setRows(run.truth.rows());
    t.copyMarks(run.truth);

    for (int32_t r = 0; r < t.rows(); ++r) {
        // With no rowSamples, each row is its own sample. Rows past the end of the map get -1 and
        // are skipped, along with samples outside the scenario, so their cells keep whatever
        // setRows gave them.
        const int64_t j = run.rowSamples.empty() ? r
                          : size_t(r) < run.rowSamples.size() ? run.rowSamples[size_t(r)]
                                                              : -1;
        if (j < 0 || j >= sc.rows)
            continue;
        const size_t s = size_t(j), row = size_t(r);
        // Samples are 1/100 s apart, so sample 250 reads 2.5 s.
        t.values(cTime)[row] = float(j / 100.0);
        t.values(cSpeed)[row] = float(sc.speed[s] * 3.6);
        t.values(cDistance)[row] = sc.distance[s];
        t.values(cGear)[row] = sc.gear[s];
        t.values(cHeading)[row] = sc.heading[s];
        const double k = std::fabs(sc.curvature[s]);
        // A curvature of 0.01 gives a radius of 100 m. A curvature of 0.0004 gives 0.8, which is
        // not above 1, so the cell reads 2000 m, as a straight does.
        t.values(cRadius)[row] = float(k * kStraightRadius > 1 ? 1 / k : kStraightRadius);
        t.values(cLong)[row] = sc.accelLong[s];
        t.values(cLat)[row] = sc.accelLat[s];
    }
    return t;
}

} // namespace synth
