/*
 * Runs the per-channel filters of the analysis configuration over one run's columns, in place. The
 * two ...Variables passes visit every active channel after "Time [s]" and read its keys, each
 * named prefix plus channel name. They call IntelligentRocFilter or LinearFilterVar only when the
 * keys allow it. Each routine runs inside trapErrors and returns early for a run with no rows or a
 * column outside the matrix.
 */
#include "processing/ChannelFilters.h"

#include "common/MathRoutines.h"
#include "common/Numeric.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"
#include "processing/PipelineSteps.h"
#include "processing/StepSupport.h"

#include <cmath>

namespace {

// The filter keys of a channel are the prefix and the channel's full name.
float filterKey(const AppContext &ctx, const char *prefix, const QString &name)
{
    return GetConfig(ctx, ctx.paths.AnalysisCfgPath, QLatin1String(prefix) + name);
}

// Calls body(channel number, name) for every active channel but "Time [s]".
template <class Body>
void forEachFilteredChannel(const AppContext &ctx, Body &&body)
{
    for (int c = ch::Time + 1; c < ch::Count; ++c)
        if (ctx.vars.active(c))
            body(c, ctx.vars.entry(c).Name);
}

bool columnExists(const AppContext &ctx, int32_t column)
{
    return column >= 0 && column < ctx.store.RunData.columns();
}

} // namespace

int32_t IntelligentRocFilter(AppContext &ctx, int32_t r, int32_t column, float rate, float minimum, float maximum)
{
    int32_t bridged = 0;
    trapErrors(ctx, "IntelligentRocFilter", [&] {
        const RunRows rows = runRows(ctx, r);
        if (rows.empty() || !columnExists(ctx, column))
            return;
        float *x = ctx.store.RunData.column(column);
        const float *t = channel(ctx, ch::Time).col;
        const int32_t last = rows.last;

        // A run of 100 rows or fewer starts at its last row, which leaves the scan below with
        // nothing to do.
        int32_t s = ctx.store.run(r).Length > 100 ? rows.first + 20 : last;
        // Values below minimum after the first 20 rows are stepped over and left as they are.
        while (x[s] < minimum && s < last - 2)
            ++s;
        int32_t j = s + 1;
        while (j < last - 1) {
            // The next row that is plausible against row j (or the last but one).
            auto plausible = [&](int32_t k) {
                // A row is plausible when it lies within rate per second of row j's value over the
                // time between them, and inside minimum to maximum. Row j itself is never tested.
                return std::fabs(x[k] - x[j]) <= rate * (t[k] - t[j]) && minimum <= x[k] && x[k] <= maximum;
            };
            int32_t k = j + 1;
            // The search stops at the last row but one, which serves as the end even when it is
            // not plausible.
            while (k < last - 1 && !plausible(k))
                ++k;
            if (k > j + 1) {
                // The line starts from the row before j as it stood before this stretch.
                const double slope = (double(x[k]) - x[j]) / (k - j);
                const double from = x[j - 1];
                // For example, x[j-1] = 10, x[j] = 12, x[k] = 16 and k = j + 2 give slope 2, so
                // rows j to k become 12, 14 and 16.
                for (int32_t m = j; m <= k; ++m)
                    x[m] = static_cast<float>(from + (m - j + 1) * slope);
                ++bridged;
            }
            // The scan goes on from k, judged against its rewritten value.
            j = k;
        }
    });
    return bridged;
}

void LinearFilterVar(AppContext &ctx, int32_t r, int32_t column, float width)
{
    trapErrors(ctx, "LinearFilterVar", [&] {
        const RunRows rows = runRows(ctx, r);
        if (rows.empty() || !columnExists(ctx, column))
            return;
        const float samples = width * 100.0f; // single precision, as the width is held
        // Checked before the conversion, so a negative, NaN or very large width returns without an
        // out-of-range conversion.
        if (!(samples >= 0.0f && samples < 2.0e9f))
            return;
        const int32_t n = kv::CLng(samples);
        // For example, 0.01 s gives a 1-row window, which is skipped.
        if (n < 2 || n > ctx.store.run(r).Length - 10)
            return;
        kv::movingAverage(ctx.store.RunData.column(column) + rows.first, rows.count() - 1, n);
    });
}

void SmartFilterVariables(AppContext &ctx, int32_t r)
{
    trapErrors(ctx, "SmartFilterVariables", [&] {
        forEachFilteredChannel(ctx, [&](int c, const QString &name) {
            const float rate = filterKey(ctx, "RateFilt_", name);
            // Written as not-greater, so a NaN rate skips the channel just as 0 or below does.
            if (!(rate > 0))
                return;
            const float minimum = filterKey(ctx, "MinPos_", name);
            const float maximum = filterKey(ctx, "MaxPos_", name);
            // An equal or reversed pair of limits leaves the channel unfiltered.
            if (maximum > minimum)
                IntelligentRocFilter(ctx, r, ctx.vars.column(c), rate, minimum, maximum);
        });
    });
}

void LinearFilterVariables(AppContext &ctx, int32_t r)
{
    trapErrors(ctx, "LinearFilterVariables", [&] {
        forEachFilteredChannel(ctx, [&](int c, const QString &name) {
            const float width = filterKey(ctx, "TimeFilt_", name);
            if (!(width > 0))
                return;
            DispProg(ctx, QStringLiteral("Linear Filter: ") + name);
            LinearFilterVar(ctx, r, ctx.vars.column(c), width);
        });
    });
}
