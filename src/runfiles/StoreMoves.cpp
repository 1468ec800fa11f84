/*
 * Shifts stretches of raw data and sample rows within their own buffers with memmove, so a source
 * and target that overlap still copy correctly. Both ends of both stretches are checked against
 * the array first, and a failed check raises KvError.
 */
#include "runfiles/StoreMoves.h"

#include "common/KvError.h"
#include "core/RunStore.h"

#include <cstring>

namespace {

[[noreturn]] void outOfRange() { throw KvError(KvError::SubscriptOutOfRange, QStringLiteral("Subscript out of range")); }

} // namespace

void moveRaw(RawBytes &raw, int64_t from, int64_t to, int64_t count)
{
    if (count <= 0 || from == to)
        return;
    const int64_t unit = raw.layout() == RawLayout::Records ? 8 : 1;
    if (from < 0 || to < 0 || from + count - 1 > raw.upper() || to + count - 1 > raw.upper())
        outOfRange();
    // In the record layout, count 3 from 5 to 2 moves 24 bytes from byte 40 to byte 16.
    std::memmove(raw.data() + to * unit, raw.data() + from * unit, static_cast<size_t>(count * unit));
}

void moveRows(SampleMatrix &m, int32_t from, int32_t to, int32_t count)
{
    if (count <= 0 || from == to)
        return;
    if (from < 0 || to < 0 || int64_t(from) + count - 1 > m.lastRow() || int64_t(to) + count - 1 > m.lastRow())
        outOfRange();
    for (int32_t c = 0; c < m.columns(); ++c) {
        float *column = m.column(c);
        std::memmove(column + to, column + from, static_cast<size_t>(count) * sizeof(float));
    }
}

void zeroRows(SampleMatrix &m, int32_t first, int32_t last)
{
    for (int32_t c = 0; c < m.columns(); ++c)
        m.zeroRows(c, first, last);
}

void regrowCrossingLists(RunStore &s)
{
    for (TrackMarker &m : s.TrackMarkers) {
        m.Crossings.hasStorage = true;
        m.Crossings.lowerBound = 0;
        // NumRuns + 1 entries from 0, so a run number indexes its own entry directly.
        m.Crossings.items.assign(static_cast<size_t>(s.NumRuns) + 1, TrackMarkerCrossing{});
    }
}
