#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"
#include "processing/PipelineSteps.h"
#include "processing/StepSupport.h"

#include <cmath>

namespace {

constexpr double kG = 9.80665;
constexpr double kPi = 3.141592654;
constexpr double kAirGasConstant = 287.05; // J/(kg K), dry air
constexpr double kZeroCelsius = 273.15;
constexpr double kNmPerLbfFt = 0.3048 * 9.80665 * 0.45359;

// Reference conditions of the power correction standards.
struct Standard {
    double kPa, celsius;
    bool efficiency; // an assumed mechanical efficiency of 0.85 applies
};

Standard standardFor(float key)
{
    if (key == 1.0f)
        return {99, 25, true}; // SAE
    if (key == 2.0f)
        return {99, 25, false}; // ECE
    if (key == 3.0f)
        return {101.3, 20, false}; // DIN
    return {103.3, 15.5, true};    // STP
}

struct VehicleConstants {
    float rolling = 0, dragArea = 0, mass = 0;
};

// The vehicle's constants; a KM60 reads those of its meter vehicle, meter
// vehicle 0 when the run names none.
VehicleConstants vehicleConstants(AppContext &ctx, RunRecord &run)
{
    const QString &car = ctx.paths.CarCfgPath;
    if (!ctx.flags.HardwareKM60)
        return {GetConfig(ctx, car, QStringLiteral("RollingVal")), GetConfig(ctx, car, QStringLiteral("CdaVal")),
                GetConfig(ctx, car, QStringLiteral("CarMass"))};
    if (run.CarFile.isEmpty())
        run.CarFile = QStringLiteral("0");
    const QString vehicle = QStringLiteral("Car") + run.CarFile;
    return {GetConfig(ctx, car, vehicle + QStringLiteral("RollRes")), GetConfig(ctx, car, vehicle + QStringLiteral("Cda")),
            GetConfig(ctx, car, vehicle + QStringLiteral("Mass"))};
}

// The notice for the first constant outside its range, or an empty text.
QString rangeNotice(const VehicleConstants &c)
{
    if (c.rolling < 0 || c.rolling > 0.3f)
        return QStringLiteral("The specified rolling resistance is outside the allowable range");
    if (c.dragArea < 0 || c.dragArea > 7)
        return QStringLiteral("The specified aerodynamic drag is outside the allowable range");
    if (c.mass < 1 || c.mass > 65535)
        return QStringLiteral("The specified vehicle mass is outside the allowable range");
    return {};
}

QString number(double v) { return QString::number(v, 'g', 8); }

} // namespace

void CalcPower(AppContext &ctx, int32_t r)
{
    trapErrors(ctx, "CalcPower", [&] {
        ctx.DebugLog(QStringLiteral("Start calculating power and torque"));
        if (!ctx.vars.active(ch::SpeedKph) || !ctx.vars.active(ch::AccelLong))
            return;
        const QString &analysis = ctx.paths.AnalysisCfgPath;
        const int speedChannel =
            GetConfig(ctx, analysis, QStringLiteral("PowerSpeedSource")) == 0.0f ? ch::WheelSpeedKph : ch::SpeedKph;

        RunRecord &run = ctx.store.run(r);
        if (run.AmbientTemperature == 0)
            run.AmbientTemperature = 30;
        if (run.AmbientPressure == 0)
            run.AmbientPressure = 101;
        const double celsius = run.AmbientTemperature;
        const double kelvin = celsius + kZeroCelsius;
        const double pressure = run.AmbientPressure * 1000.0; // Pa

        const VehicleConstants vehicle = vehicleConstants(ctx, run);
        ctx.DebugLog(QStringLiteral("Rolling resistance = ") + number(vehicle.rolling) + QStringLiteral(", CdA = ") +
                     number(vehicle.dragArea) + QStringLiteral(", mass = ") + number(vehicle.mass));
        const QString refused = rangeNotice(vehicle);
        if (!refused.isEmpty()) {
            NormOkOnly(ctx, refused);
            return;
        }

        // Dry-air density of the ambient air: the vapour pressure of the
        // Tetens formula is in hPa, and hPa times percent is Pa.
        const double saturation = 6.11 * std::pow(10.0, 7.5 * celsius / (celsius + 237.3));
        const double vapour = saturation * run.AmbientHumidity;
        const double dryPressure = pressure - vapour;
        // Guarded divisions: conditions no air has (0 K, no dry air) leave
        // the factor and densities at 0, and so the power.
        double dryDensity = 0, density = 0, correction = 0;
        divideInto(dryDensity, dryPressure, kAirGasConstant * kelvin);
        const Standard standard = standardFor(GetConfig(ctx, analysis, QStringLiteral("HPCorrection")));
        const double referenceDensity =
            standard.kPa * 1000 / ((standard.celsius + kZeroCelsius) * kAirGasConstant);
        if (divideInto(correction, referenceDensity, dryDensity) && standard.efficiency)
            correction /= 0.85;
        // The drag term takes the whole ambient pressure.
        divideInto(density, pressure, kAirGasConstant * kelvin);
        ctx.DebugLog(QStringLiteral("Saturation vapour pressure = ") + number(saturation) +
                     QStringLiteral(" hPa, dry air pressure = ") + number(dryPressure) +
                     QStringLiteral(" Pa, dry air density = ") + number(dryDensity) +
                     QStringLiteral(", air density = ") + number(density));
        const double horsepower =
            GetConfig(ctx, analysis, QStringLiteral("PowerUnit")) == 1.0f ? 735.499 : 745.7; // W

        const RunRows rows = runRows(ctx, r);
        const Channel speed = channel(ctx, speedChannel), accel = channel(ctx, ch::AccelLong),
                      rpm = channel(ctx, ch::EngineSpeed);
        Channel hp = channel(ctx, ch::PowerHp), kw = channel(ctx, ch::PowerKw), lbfFt = channel(ctx, ch::TorqueLbf),
                nm = channel(ctx, ch::TorqueNm);
        const double m = vehicle.mass, rolling = vehicle.rolling, dragArea = vehicle.dragArea;
        for (int32_t i = rows.first; i <= rows.last; ++i) {
            const double v = speed[i] * 1000.0 / 3600.0;
            const double a = accel[i] * kG;
            const double omega = rpm[i] / 60.0 * 2 * kPi;
            double power = (rolling * m * v + density * 0.5 * dragArea * v * v * v + m * v * a) * correction;
            if (power < 0)
                power = 0;
            // Below about 286 rpm the engine speed is no measure of torque.
            const double torque = omega > 30 ? power / omega : 0;
            if (kw.active)
                kw[i] = static_cast<float>(power / 1000);
            if (nm.active)
                nm[i] = static_cast<float>(torque);
            if (hp.active)
                hp[i] = static_cast<float>(power / horsepower);
            if (lbfFt.active)
                lbfFt[i] = static_cast<float>(torque / kNmPerLbfFt);
        }
    });
}
