#include "core/Lookups.h"

#include "common/KvError.h"
#include "common/MathRoutines.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"

#include <algorithm>

int32_t FindRunOfSample(const AppContext &ctx, int32_t row)
{
    const RunStore &s = ctx.store;
    if (s.NumRuns < 1)
        return 0; // row 0 and the empty slots belong to no run
    int32_t r = 1;
    while (row > s.run(r).RunEnd && r < s.NumRuns)
        ++r;
    const RunRecord &run = s.run(r);
    return (run.RunStart <= row && row <= run.RunEnd) ? r : 0;
}

int32_t FindIndexFromDistance(const AppContext &ctx, float d, int32_t i, int32_t r)
{
    int32_t result = i;
    trapErrors(ctx, "FindIndexFromDistance", [&] {
        const RunRecord &run = ctx.store.run(r);
        const SampleMatrix &m = ctx.store.RunData;
        const int32_t col = ctx.vars.column(ch::DistanceKm);
        // Every row the search reads lies from the start row, or the run's
        // first row, up to the run's last.
        for (int32_t row : {i, run.RunStart, run.RunEnd})
            (void)m.at(row, col);
        result = indexFromDistance(m.column(col), run, d, i);
    });
    return result;
}

DistanceWalk::DistanceWalk(const float *D, const RunRecord &run, int32_t startRow)
    : m_D(D), m_run(run), m_start(startRow), m_reached(startRow)
{
    // A run too short for a stride of 2 is searched (the search answers
    // with the start row).
    m_rising = run.Length / 4 >= 2;
    for (int32_t k = std::max(run.RunStart, startRow) + 1; k <= run.RunEnd && m_rising; ++k)
        m_rising = D[k] >= D[k - 1];
}

// Where the distance never falls, the search's strides (powers of two down
// to 2) end on the last row of the even offsets from the start row whose
// distance is short of d, as long as its steps never meet the run's end.
// The walk keeps that row and moves it forward as d grows.
int32_t DistanceWalk::find(float d)
{
    const float *D = m_D;
    if (!m_rising || !(D[m_start] < d))
        return indexFromDistance(D, m_run, d, m_start);
    if (d < m_last)
        m_reached = m_start;
    m_last = d;
    while (m_reached + 2 <= m_run.RunEnd && D[m_reached + 2] < d)
        m_reached += 2;
    return m_reached;
}

// Strides of 32768, 16384, ... rows (none above a quarter of the run),
// stepping forward while the distance is short of d and stepping back one
// stride before the next, halved, stride.
int32_t indexFromDistance(const float *D, const RunRecord &run, float d, int32_t i)
{
    if (D[i] > d)
        i = run.RunStart;
    int32_t s = 32768;
    while (s > run.Length / 4 && s > 1)
        s /= 2;
    for (;;) {
        if (D[i] >= d || i + s >= run.RunEnd || s <= 1)
            return i;
        while (D[i] < d && i + s < run.RunEnd)
            i += s;
        i -= s;
        s = static_cast<int32_t>(s / 2.0 + 0.5);
    }
}

int32_t FindTrackMarkerIndex(const AppContext &ctx, const QString &name)
{
    const auto &markers = ctx.store.TrackMarkers;
    int32_t i = 1;
    while (markers[static_cast<size_t>(i)].Name != name && i < 100)
        ++i;
    return i != 100 ? i : 0;
}

int32_t FindRunIndex(const AppContext &ctx, const QString &runName)
{
    const RunStore &s = ctx.store;
    int32_t i = 1;
    while (i <= s.NumRuns && s.run(i).Name != runName)
        ++i;
    return (!runName.isEmpty() && i <= s.NumRuns) ? i : 1;
}

namespace {
// The rows first..last clamped into the matrix; false when nothing remains.
bool clampRows(const SampleMatrix &m, int32_t &first, int32_t &last)
{
    first = std::max(first, 0);
    last = std::min(last, m.lastRow());
    return first <= last;
}
} // namespace

void DeleteVariableData(AppContext &ctx, int32_t first, int32_t last, int32_t channel)
{
    trapErrors(ctx, "DeleteVariableData", [&] {
        if (!(ctx.vars.active(channel) || channel == ch::NoData))
            return;
        // Rows known to be zero as their memory came are not written again.
        ctx.store.RunData.zeroRows(ctx.vars.column(channel), first, last);
    });
}

void CopyVariableData(AppContext &ctx, int32_t first, int32_t last, int32_t source, int32_t destination)
{
    trapErrors(ctx, "CopyVariableData", [&] {
        if (!ctx.vars.active(source) || !ctx.vars.active(destination))
            return;
        SampleMatrix &m = ctx.store.RunData;
        if (!clampRows(m, first, last))
            return;
        const float *from = m.column(ctx.vars.column(source));
        float *to = m.column(ctx.vars.column(destination));
        std::copy(from + first, from + last + 1, to + first);
    });
}

namespace {
// The column's rows first..last, checked against the matrix.
const float *checkedRange(const SampleMatrix &m, int32_t first, int32_t last, int32_t column)
{
    if (!m.contains(first, column) || !m.contains(last, column))
        throw KvError(KvError::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return m.column(column);
}
} // namespace

float AvVar(const AppContext &ctx, int32_t &first, int32_t &last, int32_t column)
{
    float result = 0;
    trapErrors(ctx, "AvVar", [&] {
        first = std::max(first, 1);
        last = std::max(last, 1);
        if (last < first)
            return;
        result = kv::averageOfRange(checkedRange(ctx.store.RunData, first, last, column), first, last);
    });
    return result;
}

float FindPercentileOfData(const AppContext &ctx, int32_t first, int32_t last, int32_t column, float fraction)
{
    float result = 0;
    trapErrors(ctx, "FindPercentileOfData", [&] {
        const int32_t run = FindRunOfSample(ctx, first);
        if (run == 0 || FindRunOfSample(ctx, last) != run || last <= first)
            return;
        result = kv::percentileOfRange(checkedRange(ctx.store.RunData, first, last, column), first, last, fraction);
    });
    return result;
}
