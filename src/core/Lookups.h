#pragma once

#include <QString>
#include <cstdint>

class AppContext;
struct RunRecord;

// Translations between runs, rows, distances, marker names and channels.
// Rows are absolute rows of the sample matrix; channels are channel numbers.

// The run whose rows contain the row, 0 when none.
int32_t FindRunOfSample(const AppContext &ctx, int32_t row);
// A row of run r at which "Distance [km]" has just not yet reached the
// distance (a few rows before the first row that reaches it).
int32_t FindIndexFromDistance(const AppContext &ctx, float distance, int32_t startRow, int32_t r);
// The same search over a distance column already found, for loops that
// search many times and have checked that startRow and the run's rows lie
// in the column.
int32_t indexFromDistance(const float *distanceKm, const RunRecord &run, float distance, int32_t startRow);
// FindIndexFromDistance from one start row, for distances that mostly grow
// from one call to the next (the samples of a pass), wherever the run's
// distance never falls: the row the search gives, one or two rows before
// the first that reaches the distance, found by walking forward from the
// last one. Near the run's end, where the search's first stride meets the
// end and it answers with the start row however far the distance lies, the
// walk still gives the row just short of the distance. Where the distance
// falls it is the search.
class DistanceWalk {
public:
    DistanceWalk(const float *distanceKm, const RunRecord &run, int32_t startRow);
    int32_t find(float distance);

private:
    const float *m_D;
    const RunRecord &m_run;
    int32_t m_start;
    bool m_rising = false;  // the distance never falls from the start row on
    int32_t m_reached;      // the row the walk has reached
    float m_last = -1e30f;  // the distance of the last call
};
// The marker slot 1..99 of that name ("" finds the lowest free slot), 0 when none.
int32_t FindTrackMarkerIndex(const AppContext &ctx, const QString &name);
// The run of that name, 1 when the name is empty or no run has it.
int32_t FindRunIndex(const AppContext &ctx, const QString &runName);
// Sets the rows of the channel to 0 when it is active or is channel 201.
void DeleteVariableData(AppContext &ctx, int32_t firstRow, int32_t lastRow, int32_t channel);
// Copies the rows of one channel into another when both are active.
void CopyVariableData(AppContext &ctx, int32_t firstRow, int32_t lastRow, int32_t source, int32_t destination);

// The mean of rows first..last of a sample matrix column, summed in single
// precision. A row below 1 is raised to 1, in the caller's variables too; an
// empty range gives 0. Rows or a column outside the matrix give 0 (the
// failure goes through the procedure's error trap).
float AvVar(const AppContext &ctx, int32_t &firstRow, int32_t &lastRow, int32_t column);
// The value at Int(n * fraction) of the sorted rows first..last of a sample
// matrix column, n = last - first and fraction clipped to 0..1. 0 unless both
// rows belong to one run and last > first.
float FindPercentileOfData(const AppContext &ctx, int32_t firstRow, int32_t lastRow, int32_t column, float fraction);
