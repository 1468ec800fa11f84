#include "results/PerformanceGrid.h"

#include "common/KvError.h"
#include "common/MathRoutines.h"
#include "common/NumberText.h"
#include "core/AppContext.h"
#include "core/TableGrid.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace results {

namespace {

// A pair's best value until one is found (and what stays when none is).
constexpr float kNoValue = 1.0E20f;
// Standing starts and stops happen at or below this speed, in the grid's unit.
constexpr float kStandstill = 5;
const QString kNotAvailable = QStringLiteral("na");

// The speed of ladder index k (1 .. size - 1), whose row and column are k.
inline float ladderSpeed(int32_t k) { return float((k - 1) * 10); }

// The ladder indices whose speed lies between lo and hi (lo <= speed <= hi),
// within 1 .. top; empty when lo > hi or either is not a number.
struct IndexRange {
    int32_t from = 1, to = 0;
};

IndexRange speedsBetween(float lo, float hi, int32_t top)
{
    IndexRange r;
    if (!(lo <= hi))
        return r;
    // An estimate in double, then settled by the comparisons themselves.
    const double from = std::clamp(std::ceil(double(lo) / 10) + 1, 1.0, double(top) + 1);
    const double to = std::clamp(std::floor(double(hi) / 10) + 1, 0.0, double(top));
    r.from = int32_t(from);
    r.to = int32_t(to);
    while (r.from > 1 && ladderSpeed(r.from - 1) >= lo)
        --r.from;
    while (r.from <= top && ladderSpeed(r.from) < lo)
        ++r.from;
    while (r.to < top && ladderSpeed(r.to + 1) <= hi)
        ++r.to;
    while (r.to >= 1 && ladderSpeed(r.to) > hi)
        --r.to;
    return r;
}

struct Measured {
    kv::TableGrid *grid;
    const float *m;          // the measured channel's rows; null when they cannot be read
    bool noChannel = false;  // no channel to measure: every pair stays "na"
    std::vector<float> best; // size x size, row-major: [end][start]
};

void fillGrids(const AppContext &ctx, std::vector<Measured> &out, int32_t first, int32_t last,
               const PerfGridSettings &s)
{
    const SampleMatrix &data = ctx.store.RunData;
    const ChannelTable &vars = ctx.vars;
    const int32_t speedColumn = vars.column(s.mph ? ch::SpeedMph : ch::SpeedKph);
    const int32_t accelColumn = vars.column(ch::AccelLong);
    const auto readable = [&](int32_t column) {
        return first >= 0 && first <= last && data.contains(first, column) && data.contains(last, column);
    };
    bool allReadable = readable(speedColumn) && readable(accelColumn);
    for (Measured &g : out)
        allReadable = allReadable && (g.m != nullptr || g.noChannel);
    if (!allReadable)
        throw KvError(KvError::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    const float *v = data.column(speedColumn);
    const float *acc = data.column(accelColumn);
    const auto a = [acc](int32_t i) { return std::fabs(acc[i]); };

    float vmax = v[first];
    for (int32_t i = first + 1; i <= last; ++i)
        if (v[i] > vmax)
            vmax = v[i];
    const int32_t size = perfGridSize(vmax);
    const int32_t top = size - 1; // the highest ladder index
    const QString unit = s.mph ? QStringLiteral(" mph") : QStringLiteral(" kph");

    for (Measured &g : out) {
        kv::TableGrid &grid = *g.grid;
        grid.setRows(size);
        grid.setCols(size);
        grid.clear();
        for (int32_t c = 0; c < size; ++c)
            grid.setColWidth(c, kPerfColWidth);
        for (int32_t r = 0; r < size; ++r)
            grid.setRowHeight(r, kPerfRowHeight);
        for (int32_t k = 1; k < size; ++k) {
            const QString header = kv::intText((k - 1) * 10) + unit;
            grid.setText(k, 0, header);
            grid.setText(0, k, header);
        }
        g.best.assign(size_t(size) * size_t(size), kNoValue);
    }

    // Every start is paired with the first end at or after it. Walking the
    // window backwards keeps, for every end speed, the first row at or after
    // the present one where that end is met; each start row then finds its
    // ends at once instead of scanning forward for them. Rows first + 1 to
    // last - 1 can be starts and ends (each test reads the row before; a
    // condition met only at the last row does not count).
    std::vector<int32_t> nextUp(size_t(size), -1), nextDown(size_t(size), -1);
    int32_t nextStop = -1;
    const float t = s.trigger;
    const auto attempt = [&](int32_t start, int32_t end, int32_t row, int32_t col) {
        if (end < 0)
            return;
        const size_t cell = size_t(row) * size_t(size) + size_t(col);
        for (Measured &g : out) {
            if (g.noChannel)
                continue;
            const float d = g.m[end] - g.m[start];
            // Of equal values the earliest start's stands (it is met last).
            if (d <= g.best[cell])
                g.best[cell] = d;
        }
    };
    for (int32_t i = last - 1; i > first; --i) {
        const float before = v[i - 1], now = v[i];
        const IndexRange up = speedsBetween(before, now, top);   // crossed rising (or touched)
        const IndexRange down = speedsBetween(now, before, top); // crossed falling (or touched)
        for (int32_t k = up.from; k <= up.to; ++k)
            nextUp[size_t(k)] = i;
        for (int32_t k = down.from; k <= down.to; ++k)
            nextDown[size_t(k)] = i;
        const bool slow = now <= kStandstill;
        if (slow && a(i - 1) >= t && a(i) <= t)
            nextStop = i;

        // Standing start: start speed 0 (column 1) to every higher speed.
        if (slow && a(i - 1) <= t && a(i) >= t)
            for (int32_t r = 2; r <= top; ++r)
                attempt(i, nextUp[size_t(r)], r, 1);
        // Rising through a start speed above 0, to every higher speed.
        for (int32_t c = std::max(up.from, 2); c <= up.to; ++c)
            for (int32_t r = c + 1; r <= top; ++r)
                attempt(i, nextUp[size_t(r)], r, c);
        // Falling through a start speed, to every lower speed; to 0 means a stop.
        for (int32_t c = std::max(down.from, 2); c <= down.to; ++c) {
            attempt(i, nextStop, 1, c);
            for (int32_t r = 2; r < c; ++r)
                attempt(i, nextDown[size_t(r)], r, c);
        }
    }

    for (Measured &g : out) {
        kv::TableGrid &grid = *g.grid;
        for (int32_t r = 1; r < size; ++r) {
            for (int32_t c = 1; c < size; ++c) {
                if (r == c) {
                    grid.setText(r, c, QStringLiteral("=="));
                    continue;
                }
                const float best = g.best[size_t(r) * size_t(size) + size_t(c)];
                grid.setText(r, c, best < kNoValue ? kv::fixedNumber(best, 2, s.decimalPoint) : kNotAvailable);
                grid.setCellColors(r, c, kv::kCellWhite, r > c ? kAccelText : kBrakeText);
            }
        }
        if (!s.assembled)
            continue;

        // Every pair more than one step apart becomes a chain of one-step
        // values: the step into its end speed plus the pair one step short,
        // which is rebuilt before it is used.
        const auto sum = [&](int32_t r, int32_t c, int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
            QString one = grid.text(r1, c1), rest = grid.text(r2, c2);
            if (one == kNotAvailable || rest == kNotAvailable) {
                grid.setText(r, c, kNotAvailable);
                return;
            }
            const double total = kv::GetVal(one) + kv::GetVal(rest);
            QString text = kv::configNumber(total, 15);
            if (s.decimalPoint != QLatin1String("."))
                text.replace(QLatin1Char('.'), s.decimalPoint);
            grid.setText(r, c, text);
            grid.setCellColors(r, c, kv::kCellWhite, kAssembledText);
        };
        for (int32_t r = 3; r <= top; ++r)
            for (int32_t c = 1; c <= r - 2; ++c)
                sum(r, c, r, r - 1, r - 1, c);
        for (int32_t r = top; r >= 1; --r)
            for (int32_t c = r + 2; c <= top; ++c)
                sum(r, c, r, r + 1, r + 1, c);
    }
}

const float *measuredData(const AppContext &ctx, int32_t column, int32_t first, int32_t last)
{
    const SampleMatrix &data = ctx.store.RunData;
    if (first < 0 || !data.contains(first, column) || !data.contains(last, column))
        return nullptr;
    return data.column(column);
}

} // namespace

int32_t perfGridSize(float vmax)
{
    if (!(vmax >= 0))
        return 2;
    const double tens = std::floor(double(vmax) / 10);
    return int32_t(std::min(tens + 2, double(kMaxPerfGridSize)));
}

void GenPerfGrid(const AppContext &ctx, kv::TableGrid &grid, int32_t measuredColumn, int32_t first, int32_t last,
                 const PerfGridSettings &settings)
{
    std::vector<Measured> out{{&grid, measuredData(ctx, measuredColumn, first, last), false, {}}};
    fillGrids(ctx, out, first, last, settings);
}

void GenPerfGrids(const AppContext &ctx, kv::TableGrid &timeGrid, kv::TableGrid &distanceGrid,
                  int32_t distanceColumn, int32_t first, int32_t last, const PerfGridSettings &settings)
{
    const bool noDistance = distanceColumn == kNoDistanceChannel;
    std::vector<Measured> out{
        {&timeGrid, measuredData(ctx, ctx.vars.column(ch::Time), first, last), false, {}},
        {&distanceGrid, noDistance ? nullptr : measuredData(ctx, distanceColumn, first, last), noDistance, {}},
    };
    fillGrids(ctx, out, first, last, settings);
}

} // namespace results
