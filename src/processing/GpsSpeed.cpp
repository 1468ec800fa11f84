#include "processing/PipelineSteps.h"

#include "common/NumberText.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"

#include <algorithm>
#include <vector>

namespace {

// km/h gained in one 10 ms row at 1 g.
constexpr double kKphPerRowAtOneG = 9.80665 / 100 / 1000 * 3600;
constexpr float kNoSample = -1; // 0 is a real sample
constexpr double kMaxDrift = 10; // km/h a row

QString num(double v) { return kv::configNumber(v); }

} // namespace

// Between two GPS speed samples the speed is the integral of the
// longitudinal acceleration, bent so that it would meet the GPS speed a few
// samples ahead: that removes the accelerometer's drift without a jump at
// every fix. Rows are indices from the run's first; the row is the time.
void CalcSpeedGPS(AppContext &ctx, int32_t r)
{
    trapErrors(ctx, "CalcSpeedGPS", [&] {
        const RunRecord &run = ctx.store.run(r);
        SampleMatrix &m = ctx.store.RunData;
        if (run.RunStart < 0 || run.RunEnd < run.RunStart || run.RunEnd > m.lastRow())
            return;
        const bool log = ctx.logging();
        const int lookAhead = ctx.flags.HardwareTK40 ? 8 : 10;
        const int64_t end = int64_t(run.RunEnd) - run.RunStart;
        const float *a = m.column(ctx.vars.column(ch::AccelLong)) + run.RunStart;
        float *kph = m.column(ctx.vars.column(ch::SpeedKph)) + run.RunStart;
        const size_t rows = size_t(end) + 1;
        const ScratchColumns::Column v = ctx.scratch.take(rows);
        std::copy(kph, kph + rows, v.data());
        auto gain = [&](int64_t k) { return a[k] * kKphPerRowAtOneG; };

        int64_t cur = 0;
        while (cur < end) {
            int64_t next = cur + 1;
            while (next < end && v[size_t(next)] == kNoSample)
                ++next;
            if (log)
                ctx.DebugLog(QStringLiteral("next GPS speed sample found at ") + QString::number(run.RunStart + next) +
                             QStringLiteral(" of ") + num(v[size_t(next)]) + QStringLiteral(" kph"));
            if (next == end) {
                // After the last sample: accelerations alone.
                if (log)
                    ctx.DebugLog(QStringLiteral("Do the last section of data using accelerations only"));
                if (log)
                    ctx.DebugLog(QStringLiteral("from sample ") + QString::number(run.RunStart + cur) +
                                 QStringLiteral(" to ") + QString::number(run.RunEnd - 1));
                if (v[size_t(cur)] == kNoSample)
                    v[size_t(cur)] = 0;
                for (int64_t k = cur; k < end; ++k)
                    v[size_t(k + 1)] = static_cast<float>(v[size_t(k)] + gain(k));
                break;
            }

            // The look-ahead sample: lookAhead samples after next, or the
            // run's last sample.
            int64_t fut = next;
            for (int n = 0; n < lookAhead; ++n) {
                if (fut < end)
                    ++fut;
                while (v[size_t(fut)] == kNoSample && fut < end)
                    ++fut;
            }
            if (log)
                ctx.DebugLog(QStringLiteral("Future sample: ") + QString::number(run.RunStart + fut));
            if (fut == end) {
                while (v[size_t(fut)] == kNoSample && fut > 0)
                    --fut;
                if (log)
                    ctx.DebugLog(QStringLiteral("back tracked to sample: ") + QString::number(run.RunStart + fut));
            }

            if (cur == 0) {
                // Before the first sample: backwards from it, with each later
                // row's acceleration; a sample in the first row is replaced.
                if (log)
                    ctx.DebugLog(QStringLiteral("first sample period so work backwards using accelerations only"));
                for (int64_t k = next; k > cur; --k)
                    v[size_t(k - 1)] = static_cast<float>(v[size_t(k)] - gain(k));
                cur = next;
                continue;
            }

            if (log)
                ctx.DebugLog(QStringLiteral("Futuregpssample: ") + QString::number(run.RunStart + fut) +
                             QStringLiteral("      nextgpssample: ") + QString::number(run.RunStart + next));
            double s = v[size_t(cur)];
            for (int64_t k = cur; k <= fut; ++k)
                s += gain(k);
            double drift = (s - v[size_t(fut)]) / double(fut - cur);
            if (log)
                ctx.DebugLog(QStringLiteral("Correction Accel=") + num(drift));
            drift = std::clamp(drift, -kMaxDrift, kMaxDrift);
            bool negative = false;
            for (int64_t k = cur; k < next; ++k) {
                v[size_t(k + 1)] = static_cast<float>(v[size_t(k)] + gain(k) - drift);
                negative = negative || v[size_t(k + 1)] < 0;
            }
            if (negative) {
                // The correction would take the speed below zero: this
                // section goes uncorrected, clipped at zero.
                for (int64_t k = cur; k < next; ++k)
                    v[size_t(k + 1)] = std::max(0.0f, static_cast<float>(v[size_t(k)] + gain(k)));
            }
            cur = next;
        }

        if (log)
            ctx.DebugLog(QStringLiteral("Clip any negitive speeds"));
        for (size_t k = 0; k < rows; ++k)
            v[k] = std::max(v[k], 0.0f);
        if (ctx.vars.active(ch::SpeedMph)) {
            float *mph = m.column(ctx.vars.column(ch::SpeedMph)) + run.RunStart;
            for (size_t k = 0; k < rows; ++k)
                mph[k] = static_cast<float>(v[k] * 0.621371192);
        }
        if (ctx.vars.active(ch::SpeedKph))
            std::copy(v.data(), v.data() + rows, kph);
    });
}
