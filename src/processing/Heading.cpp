#include "common/MathRoutines.h"
#include "core/ErrorTrap.h"
#include "processing/PipelineSteps.h"
#include "processing/StepSupport.h"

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
std::vector<float> headings(AppContext &ctx, const RunRows &rows)
{
    std::vector<float> h(static_cast<size_t>(rows.count()), 0.0f);
    const Channel x = channel(ctx, ch::PositionX), y = channel(ctx, ch::PositionY);
    if (!x.active)
        return h;
    // The upper bound of a step is pi as held in single precision.
    const float upper = static_cast<float>(kPi);
    for (int32_t i = rows.first + 1; i <= rows.last; ++i) {
        const size_t k = static_cast<size_t>(i - rows.first);
        float angle = kv::Atan2(x[i] - x[i - 1], y[i] - y[i - 1]);
        const float previous = h[k - 1];
        while (double(angle) - previous < -kPi)
            angle = static_cast<float>(angle + 2 * kPi);
        while (angle - previous > upper)
            angle = static_cast<float>(angle - 2 * kPi);
        h[k] = angle;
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
        std::vector<float> h = headings(ctx, rows);
        for (int pass = 0; pass < 3; ++pass)
            kv::LinearFilterVar(h, 1.0f);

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
