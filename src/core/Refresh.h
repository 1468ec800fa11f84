#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

class AppContext;
struct TrackMarker;

// The refresh hook: after anything changes the run store, recounts every
// track marker's crossings, recomputes the time slip and asks every open
// result window to rebuild itself, always in the same order. A request that
// arrives while it runs is remembered and run once more afterwards.
void CheckInternalDataStillValid(AppContext &ctx);
// Rewrites the crossing lists of all named markers; a marker that crosses
// nothing loses its name. While Position X or Position Y is switched off
// there is no path: every marker is kept, with empty crossing lists.
void CheckAllTrackMarkers(AppContext &ctx);

// A marker line across the track in map metres, and whether a path segment
// crosses it: the segment's and the line's ranges must overlap on both axes
// and the lines' intersection must lie within both (every range widened by
// 0.0001 m). A segment parallel to the line, even lying on it, never crosses.
class MarkerLine {
public:
    MarkerLine(double x1, double y1, double x2, double y2);
    explicit MarkerLine(const TrackMarker &m);
    bool crossedBy(double xa, double ya, double xb, double yb) const;

private:
    double X1, Y1, X2, Y2;
    double a1, b1; // slope (1E9 for a vertical line) and intercept
    double minX, maxX, minY, maxY;
};

// Appends to rows, in order, every row i from first (at least 1) to end - 1
// whose segment to row i + 1 crosses the line, passing over the 100 segments
// after each crossing so that a pass through the line counts once. x and y
// are the position columns and must hold rows up to end. Stops once rows
// holds limit entries.
void FindMarkerCrossings(const MarkerLine &line, const float *x, const float *y, int32_t first, int32_t end,
                         std::vector<int32_t> &rows, size_t limit = std::numeric_limits<size_t>::max());
// The crossings of each run 1..NumRuns (entry 0 empty), each run scanned from
// its first row to its last on its own, so no segment joins two runs. Stops
// once limit crossings are found over all runs.
std::vector<std::vector<int32_t>> RunCrossings(const AppContext &ctx, const MarkerLine &line,
                                               size_t limit = std::numeric_limits<size_t>::max());
// Writes the lists of RunCrossings into the marker: Count and Samples 0..Count
// (entry 0 empty) for each run.
void StoreMarkerCrossings(TrackMarker &marker, const std::vector<std::vector<int32_t>> &found);
