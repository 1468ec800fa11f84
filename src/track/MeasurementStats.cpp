// The statistics of one channel over one stretch of a run: one per cell of
// the measurement table and per sector time.

#include "common/KvError.h"
#include "common/MathRoutines.h"
#include "core/AppContext.h"
#include "core/Lookups.h"
#include "track/RegenMeasurementsTable.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace track {

namespace {

// The single nearest 1E20.
constexpr float kBig = 1e20f;

// Sums the squared distances from the mean over the inclusive range first to last; the caller does
// the division.
float sumOfSquaredDeviations(const float *x, int32_t first, int32_t last, float mean)
{
    float q = 0;
    for (int32_t i = first; i <= last; ++i) {
        const float d = mean - x[i];
        q += d * d;
    }
    return q;
}

} // namespace

const QStringList &measurementKinds()
{
    static const QStringList kinds = {kValueOf,
                                      QStringLiteral("Change in"),
                                      QStringLiteral("Average of"),
                                      QStringLiteral("Maximum of"),
                                      QStringLiteral("Minimum of"),
                                      QStringLiteral("Std Dev of"),
                                      QStringLiteral("COV of"),
                                      QStringLiteral("95th percentile")};
    return kinds;
}

float CalcRunStat(const AppContext &ctx, int32_t startRow, int32_t endRow, const QString &kind, int32_t column)
{
    // n counts the steps between the rows, not the samples: rows 10 to 14 give n = 4 over five
    // samples. Equal rows return 0 before any bounds check.
    const int32_t n = endRow - startRow;
    if (n == 0)
        return 0;
    const SampleMatrix &m = ctx.store.RunData;
    // Both ends are checked, so every row in between lies in the column as well.
    if (!m.contains(startRow, column) || !m.contains(endRow, column))
        throw KvError(KvError::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    const float *x = m.column(column);

    if (kind == QLatin1String("Average of"))
        return kv::averageOfRange(x, startRow, endRow);
    if (kind == QLatin1String("Maximum of")) {
        // Starting at -1E20 lets the first sample above it replace it, and the same holds the
        // other way for the minimum.
        float best = -kBig;
        for (int32_t i = startRow; i <= endRow; ++i)
            if (x[i] > best)
                best = x[i];
        return best;
    }
    if (kind == QLatin1String("Minimum of")) {
        float best = kBig;
        for (int32_t i = startRow; i <= endRow; ++i)
            if (x[i] < best)
                best = x[i];
        return best;
    }
    const bool sd = kind == QLatin1String("Std Dev of");
    if (sd || kind == QLatin1String("COV of")) {
        const float mean = kv::averageOfRange(x, startRow, endRow);
        // The sum is divided by n, which is one less than the sample count: the values 1, 2, 3
        // give mean 2, sum 2, 2 / 2 = 1 and a deviation of 1.
        const float deviation =
            std::sqrt(sumOfSquaredDeviations(x, startRow, endRow, mean) / static_cast<float>(n));
        if (sd)
            return deviation;
        // A zero mean gives 1E20 instead of dividing by zero.
        return mean == 0.0f ? kBig : deviation / mean;
    }
    if (kind == QLatin1String("95th percentile"))
        return ::FindPercentileOfData(ctx, startRow, endRow, column, 0.95f);
    // Any kind not matched above, "Change in" among them, returns the last sample minus the first.
    return x[endRow] - x[startRow];
}

} // namespace track
