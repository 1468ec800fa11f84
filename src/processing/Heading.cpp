#include "common/MathRoutines.h"
#include "core/ErrorTrap.h"
#include "processing/PipelineSteps.h"
#include "processing/StepSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.141592654;
constexpr double kG = 9.80665;
constexpr double kRadiusLimit = 2000; // m, a straight

// The direction of travel between successive positions, as a compass
// bearing in radians (0 along +Y, pi/2 along +X), kept continuous from row to
// row instead of wrapping at a full turn. Repeated positions give pi/2.
// Without positions the heading is 0 throughout.
ScratchColumns::Column headings(AppContext &ctx, const RunRows &rows)
{
    ScratchColumns::Column h = ctx.scratch.take(static_cast<size_t>(rows.count()));
    const Channel x = channel(ctx, ch::PositionX), y = channel(ctx, ch::PositionY);
    if (!x.active) {
        std::fill(h.data(), h.data() + rows.count(), 0.0f);
        return h;
    }
    h[0] = 0.0f;
    // A step lies within -pi (the lower bound) and pi as held in single
    // precision (the upper). Whole turns are added at once: after many laps
    // the heading is far from the 0 to 2 pi that Atan2 gives.
    const float upper = static_cast<float>(kPi);
    const double turn = 2 * kPi;
    for (int32_t i = rows.first + 1; i <= rows.last; ++i) {
        const size_t k = static_cast<size_t>(i - rows.first);
        const float previous = h[k - 1];
        double angle = kv::Atan2(x[i] - x[i - 1], y[i] - y[i - 1]);
        const double step = angle - previous;
        if (step < -kPi)
            angle += turn * std::ceil((-kPi - step) / turn);
        else if (step > upper)
            angle -= turn * std::ceil((step - upper) / turn);
        float a = static_cast<float>(angle);
        // Single precision may leave it a hair outside.
        while (double(a) - previous < -kPi)
            a = static_cast<float>(a + turn);
        while (a - previous > upper)
            a = static_cast<float>(a - turn);
        h[k] = a;
    }
    return h;
}

} // namespace

void CalculateHeadingVariables(AppContext &ctx, int32_t r)
{
    trapErrors(ctx, "CalculateHeadingVariables", [&] {
        const RunRows rows = runRows(ctx, r);
        if (rows.empty())
            return;
        const ScratchColumns::Column h = headings(ctx, rows);
        for (int pass = 0; pass < 3; ++pass)
            kv::LinearFilterVar(h.data(), rows.count() - 1, 1.0f);

        const Channel speed = channel(ctx, ch::SpeedKph);
        Channel heading = channel(ctx, ch::Heading), change = channel(ctx, ch::HeadingChange),
                radius = channel(ctx, ch::CornerRadius), lean = channel(ctx, ch::LeanAngle);
        for (int32_t i = rows.first; i <= rows.last; ++i) {
            const size_t k = static_cast<size_t>(i - rows.first);
            const float rate = k == 0 ? 0.0f : (h[k] - h[k - 1]) * 100.0f; // rad/s
            const double v = speed[i] / 3600.0 * 1000.0;
            double r = kRadiusLimit;
            if (rate != 0)
                r = std::min(std::fabs(v / rate), kRadiusLimit);
            // The lean a two-wheeler needs: negative in a turn to the right
            // (a growing heading).
            const double l = r != 0 ? -std::atan(v * rate / kG) : 0.0;
            if (heading.active)
                heading[i] = static_cast<float>(h[k] * 180 / kPi);
            if (change.active)
                change[i] = static_cast<float>(rate * 180 / kPi);
            if (radius.active)
                radius[i] = static_cast<float>(r);
            if (lean.active)
                lean[i] = static_cast<float>(l * 180 / kPi);
        }
    });
}
