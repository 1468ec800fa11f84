/*
 * The function sizes a square grid from the run's highest speed and labels both header lines in
 * 10-unit steps. For each end row and start column it scans rows F to L for a start crossing, then
 * forward for an end crossing, and keeps the smallest difference in m. Pairs with S equal to E get
 * "==", and pairs where no attempt completes get "na". When settings.assembled is set, the cells
 * two or more steps from the diagonal are then overwritten with sums of neighbouring cells.
 */
#pragma once

// The performance grid by brute force: for every pair of ladder speeds,
// every start in the window tried in turn, each scanning forward for its
// end, at a cost of the square of the window's rows. Slow but plain, and
// kept apart from the program's one backward pass so that tests can hold
// one against the other.

#include "common/MathRoutines.h"
#include "common/NumberText.h"
#include "core/TableGrid.h"
#include "results/PerformanceGrid.h"

#include <algorithm>
#include <cmath>

// Every attempt scans forward from its own start.
inline void bruteForceGrid(const float *v, const float *acc, const float *m, int32_t F, int32_t L, const results::PerfGridSettings &s,
                 kv::TableGrid &grid)
{
    float vmax = v[F];
    for (int32_t i = F + 1; i <= L; ++i)
        if (v[i] > vmax)
            vmax = v[i];
    // For example, vmax = 57 gives floor(5.7) + 2 = 7 rows, covering the header and speeds 0 to
    // 50. The count is capped at 102, and a negative vmax leaves only the header and the 0 speed.
    const int32_t R = vmax >= 0 ? int32_t(std::min(std::floor(double(vmax) / 10) + 2, 102.0)) : 2;
    grid.setRows(R);
    grid.setCols(R);
    grid.clear();
    const QString unit = s.mph ? " mph" : " kph";
    for (int32_t k = 1; k < R; ++k) {
        grid.setText(k, 0, QString::number((k - 1) * 10) + unit);
        grid.setText(0, k, QString::number((k - 1) * 10) + unit);
    }
    const float T = s.trigger;
    const auto a = [acc](int32_t i) { return std::fabs(acc[i]); };
    for (int32_t E = 0; E <= (R - 2) * 10; E += 10) {
        for (int32_t S = 0; S <= (R - 2) * 10; S += 10) {
            const int32_t r = E / 10 + 1, c = S / 10 + 1;
            if (S == E) {
                grid.setText(r, c, "==");
                continue;
            }
            float best = 1.0E20f;
            // Each new attempt resumes one row after the previous start, so overlapping attempts
            // are all tried.
            int32_t next = F + 1, i = F;
            while (i < L) {
                i = next;
                for (; i < L; ++i) {
                    // A start from 0 is a launch: speed at most 5 while |acceleration| rises
                    // through the trigger. Any other start is the speed crossing S, upward when S
                    // < E and downward otherwise.
                    const bool start = S < E ? (S == 0 ? v[i] <= 5 && a(i - 1) <= T && a(i) >= T
                                                       : v[i - 1] <= S && v[i] >= S)
                                             : v[i - 1] >= S && v[i] <= S;
                    if (start)
                        break;
                }
                next = i + 1;
                if (i >= L)
                    break;
                const float startValue = m[i];
                for (; i < L; ++i) {
                    const bool end = S < E ? v[i - 1] <= E && v[i] >= E
                                           : (E == 0 ? v[i] <= 5 && a(i - 1) >= T && a(i) <= T
                                                     : v[i - 1] >= E && v[i] <= E);
                    if (end)
                        break;
                }
                // If no end is found, a later start cannot find one either, so the search stops.
                if (i >= L)
                    break;
                const float d = m[i] - startValue;
                if (d < best)
                    best = d;
            }
            grid.setText(r, c, best < 1.0E20f ? kv::fixedNumber(best, 2, s.decimalPoint) : "na");
            // The text colour tells rising pairs (S < E) from falling ones.
            grid.setCellColors(r, c, kv::kCellWhite, S < E ? 0x0000FF : 0xFF0000);
        }
    }
    if (!s.assembled)
        return;
    const auto sum = [&](int32_t r, int32_t c, int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
        QString x = grid.text(r1, c1), y = grid.text(r2, c2);
        if (x == "na" || y == "na") {
            grid.setText(r, c, "na");
            return;
        }
        grid.setText(r, c, kv::configNumber(kv::GetVal(x) + kv::GetVal(y), 15).replace(".", s.decimalPoint));
        grid.setCellColors(r, c, kv::kCellWhite, 0x00FFFF);
    };
    // Below the diagonal, for example, (3,1) becomes (3,2) + (2,1). Rows ascend, so (r-1,c)
    // already holds its sum when it is read.
    for (int32_t r = 3; r <= R - 1; ++r)
        for (int32_t c = 1; c <= r - 2; ++c)
            sum(r, c, r, r - 1, r - 1, c);
    // Above the diagonal, for example, (1,3) becomes (1,2) + (2,3). Rows descend, so (r+1,c) is
    // finished first.
    for (int32_t r = R - 1; r >= 1; --r)
        for (int32_t c = r + 2; c <= R - 1; ++c)
            sum(r, c, r, r + 1, r + 1, c);
}
