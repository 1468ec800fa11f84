#pragma once

#include <cstdint>
#include <vector>

class RunStore;

// The reduced point list from which the map draws the runs' paths, and the
// fingerprint that tells when the positions have changed.
namespace trackview {

// Ends CompressedPoints, after the last run's last row.
constexpr int32_t kEndMark = 2000000000;

// Sum of Int(X) + Int(Y) over rows 1, 51, 101, ... and the last row number.
struct DataFingerprint {
    double Sum = 0;
    double Count = 0;

    bool operator==(const DataFingerprint &) const = default;
};
DataFingerprint dataFingerprint(const float *x, const float *y, int32_t lastRow);

// How far (metres) a chord's middle row may lie off the chord's midpoint
// before the chord ends: the track map's and the mini map's.
constexpr float kTrackMapChordTolerance = 0.5f;
constexpr float kMiniMapChordTolerance = 2.0f;

// CompressData: rows 1.. of the list are, run after run, the run's first
// row, then each row that ends the first chord from the previous stored row
// whose middle row lies `tolerance` metres or more from the chord's
// midpoint, and the run's last row; then kEndMark. Entry 0 is not used. A
// run's rows are taken only as far as they lie in the matrix (rows
// 1..lastRow).
void CompressData(const RunStore &store, const float *x, const float *y, std::vector<int32_t> &points,
                  float tolerance);

} // namespace trackview
