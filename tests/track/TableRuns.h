#pragma once

// Runs for the table tests and the table benchmark: runs whose time channel
// counts seconds from each run's start and whose markers' crossing lists are
// written by hand, rows counted from each run's first row.

#include "TrackRuns.h"

#include <ostream>
#include <vector>

// QString in test failure messages.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

// Appends runs of the given lengths (rows) with their times filled in.
inline void addTimedRuns(AppContext &ctx, std::initializer_list<int32_t> lengths)
{
    for (int32_t rows : lengths) {
        const int32_t r = addRun(ctx, rows);
        const int32_t b = ctx.store.run(r).RunStart;
        float *t = col(ctx, ch::Time);
        for (int32_t j = 0; j < rows; ++j)
            t[b + j] = float(j) / 100.0f;
    }
}

// Names the slot and gives it one crossing list per run (rows counted from
// each run's first row), as the refresh hook leaves them.
inline void setCrossings(AppContext &ctx, int slot, const QString &name, const std::vector<std::vector<int32_t>> &perRun)
{
    TrackMarker &m = ctx.store.TrackMarkers[size_t(slot)];
    m.Name = name;
    m.Crossings.hasStorage = true;
    m.Crossings.items.assign(size_t(ctx.store.NumRuns) + 1, TrackMarkerCrossing{});
    for (size_t r = 1; r <= perRun.size() && r <= size_t(ctx.store.NumRuns); ++r) {
        TrackMarkerCrossing &c = m.Crossings.items[r];
        const int32_t b = ctx.store.run(int32_t(r)).RunStart;
        c.Count = int32_t(perRun[r - 1].size());
        c.Samples.items.assign(1, 0);
        for (int32_t row : perRun[r - 1])
            c.Samples.items.push_back(b + row);
    }
}
