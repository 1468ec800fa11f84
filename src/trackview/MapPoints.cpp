/*
 * Builds two things from the position columns. The first is a cheap fingerprint sampled every 50th
 * row. The second is the reduced list of row numbers from which paths are drawn. CompressData
 * walks each run greedily: from the last stored row it lengthens a chord one row at a time until
 * the chord's middle row strays far enough, then stores the chord's end and starts again there.
 */
#include "trackview/MapPoints.h"

#include "common/Numeric.h"
#include "core/RunStore.h"

#include <algorithm>
#include <cmath>

namespace trackview {

DataFingerprint dataFingerprint(const float *x, const float *y, int32_t lastRow)
{
    DataFingerprint f;
    // Count is the row count itself, so adding or removing rows changes the fingerprint even when
    // the sampled sums match.
    for (int32_t r = 1; r <= lastRow; r += 50)
        f.Sum += std::floor(static_cast<double>(x[r])) + std::floor(static_cast<double>(y[r]));
    f.Count = lastRow;
    return f;
}

void CompressData(const RunStore &store, const float *x, const float *y, std::vector<int32_t> &points,
                  float tolerance)
{
    // Squared distances are compared, so no square root is needed.
    const float limit = tolerance * tolerance;
    const int32_t lastRow = store.RunData.lastRow();
    points.clear();
    points.reserve(static_cast<size_t>(std::max(lastRow, 2)) + 2);
    // Placeholder so the first stored row sits at index 1.
    points.push_back(0);
    for (int32_t r = 1; r <= store.NumRuns; ++r) {
        const RunRecord &run = store.run(r);
        const int32_t first = std::max(run.RunStart, 1);
        const int32_t end = std::min(run.RunEnd, lastRow);
        // A run lying wholly outside the matrix adds nothing, not even its first row.
        if (first > end)
            continue;
        int32_t i = first;
        points.push_back(i);
        while (i < end) {
            int32_t step = 1;
            // Squared distances: the chord is stored once its middle row lies
            // the tolerance or more off the chord's midpoint.
            float dev2 = 0;
            while (dev2 < limit && i + step < end) {
                ++step;
                const float mx = (x[i] + x[i + step]) / 2, my = (y[i] + y[i + step]) / 2;
                // Example: with step 3, m is i + 1; with step 4, m is i + 2.
                const int32_t m = i + step / 2; // Int(i + step / 2)
                const float dx = x[m] - mx, dy = y[m] - my;
                dev2 = dx * dx + dy * dy;
            }
            // The loop also stops when step reaches the run's end, so the run's last row is always
            // stored.
            i = i + step < end ? i + step : end;
            points.push_back(i);
        }
    }
    points.push_back(kEndMark);
}

} // namespace trackview
