#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "processing/PipelineSteps.h"
#include "processing/StepSupport.h"

#include <algorithm>
#include <array>
#include <cmath>

void CalcGearRatios(AppContext &ctx, int32_t r)
{
    trapErrors(ctx, "CalcGearRatios", [&] {
        const QString &car = ctx.paths.CarCfgPath;
        const float circumference = GetConfig(ctx, car, QStringLiteral("DrivenRollingCircVal"));
        const float finalDrive = GetConfig(ctx, car, QStringLiteral("FinalDriveRat"));
        // Overall ratios, engine to wheel, of gears 1 to 7; 0 = no such gear.
        std::array<float, 7> overall{};
        bool anyRatio = false;
        for (size_t n = 0; n < overall.size(); ++n) {
            overall[n] = GetConfig(ctx, car, QStringLiteral("GearRatioVal") + QString::number(n + 1)) * finalDrive;
            anyRatio = anyRatio || overall[n] != 0.0f;
        }
        const bool gpsSpeed = GetConfig(ctx, ctx.paths.AnalysisCfgPath, QStringLiteral("OnlyGpsData")) == -1.0f;

        Channel gear = channel(ctx, ch::Gear);
        const RunRows rows = runRows(ctx, r);
        if (!gear.active || rows.empty())
            return;
        std::fill(gear.col + rows.first, gear.col + rows.last + 1, 0.0f);

        // Without a wheel speed channel (the KW60, whose speed input is on
        // the wheel) the road speed is Speed [kph]: the wheel speed's column
        // would be the shared no-data column, holding whatever an inactive
        // channel last left there.
        const bool wheelSpeed = ctx.vars.active(ch::WheelSpeedKph);
        const Channel road = channel(ctx, gpsSpeed || !wheelSpeed ? ch::SpeedKph : ch::WheelSpeedKph);
        const Channel rpm = channel(ctx, ch::EngineSpeed);
        // A division that fails (no circumference, no final drive) leaves
        // the value of the last row where it succeeded.
        double wheelRpm = 0, measured = 0, gearbox = 0;
        for (int32_t i = rows.first; i <= rows.last; ++i) {
            const float v = road[i];
            if (!(v > 0.1f)) // standing, or as good as
                continue;
            double revsPerSecond = 0;
            if (divideInto(revsPerSecond, v * 1000.0 / 3600, circumference))
                wheelRpm = revsPerSecond * 60;
            divideInto(measured, rpm[i], wheelRpm);
            if (anyRatio) {
                // The nearest overall ratio; the lower gear wins a tie.
                double best = 1e20;
                int number = 0;
                for (size_t n = 0; n < overall.size(); ++n) {
                    const double distance = std::fabs(overall[n] - measured);
                    if (distance < best) {
                        best = distance;
                        number = int(n) + 1;
                    }
                }
                gear[i] = static_cast<float>(number);
            } else {
                // Without ratios the channel shows the gearbox ratio itself.
                divideInto(gearbox, measured, finalDrive);
                gear[i] = static_cast<float>(gearbox);
            }
        }
    });
}
