#pragma once

// What the derived-channel steps share: the run's rows checked against the
// sample matrix, channels bound to their columns, and guarded division.

#include "core/AppContext.h"

#include <cmath>
#include <cstdint>

// Rows first..last of one run; empty when the run has no rows that lie
// inside the sample matrix, and a step then leaves everything alone.
struct RunRows {
    int32_t first = 0;
    int32_t last = -1;

    bool empty() const { return last < first; }
    int32_t count() const { return last - first + 1; }
};

inline RunRows runRows(const AppContext &ctx, int32_t run)
{
    const RunStore &s = ctx.store;
    if (run < 1 || run > s.NumRuns)
        return {};
    const RunRecord &r = s.run(run);
    if (r.RunStart < 1 || r.RunEnd < r.RunStart || r.RunEnd > s.RunData.lastRow())
        return {};
    return {r.RunStart, r.RunEnd};
}

// A channel's column. An inactive channel reads and writes the shared
// no-data column, so a step writes only when `active` is set.
struct Channel {
    float *col = nullptr;
    bool active = false;

    float operator[](int32_t row) const { return col[row]; }
    float &operator[](int32_t row) { return col[row]; }
};

inline Channel channel(AppContext &ctx, int number)
{
    return {ctx.store.RunData.column(ctx.vars.column(number)), ctx.vars.active(number)};
}

// numerator / denominator into result. A division by zero, or one whose
// result is not a finite number, fails: result keeps the value it had (the
// step goes on with the last value that could be computed).
inline bool divideInto(double &result, double numerator, double denominator)
{
    if (denominator == 0.0)
        return false;
    const double q = numerator / denominator;
    if (!std::isfinite(q))
        return false;
    result = q;
    return true;
}
