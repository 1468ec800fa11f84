#include "processing/Accelerometers.h"

#include "common/MathRoutines.h"
#include "common/Numeric.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"
#include "processing/PipelineSteps.h"
#include "processing/StepSupport.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kG = 9.80665;
constexpr double kPi = 3.141592654;
// The bias is estimated over the first 300 s of a run.
constexpr int32_t kBiasRows = 30000;

double toRadians(double degrees) { return degrees / 360 * 2 * kPi; }
double toDegrees(double radians) { return radians * 360 / 2 / kPi; }

// A meter vehicle's roll or tilt factor takes that share off the reading
// (the meter keeps 0 to 0.255). One outside 0 to 1 would not reduce but
// enlarge the readings, up to values no channel holds, and is treated as
// not set, as 0 is.
float reductionFactor(float factor) { return factor >= 0 && factor <= 1 ? factor : 0; }

// How the logger's mounting and the vehicle's body motion are taken out of
// the two accelerations of a row.
class AccelCorrection {
public:
    AccelCorrection(const BuildFlags &flags, double latAngle, double longAngle, double reverse, float roll, float tilt)
        : m_km60(flags.HardwareKM60), m_negate(reverse == 1.0), m_roll(roll), m_tilt(tilt),
          m_cosLat(std::cos(latAngle)), m_sinLat(std::sin(latAngle)), m_cosLong(std::cos(longAngle)),
          m_sinLong(std::sin(longAngle))
    {
        // Body roll and pitch: a logger mounted back to front sees them the
        // other way round; a kart has no suspension to speak of.
        if (flags.VehicleKart) {
            m_lateral = 1, m_base = 1, m_coupling = 0;
        } else if (reverse == 0.0) {
            m_lateral = 1 - 0.5 * 0.1, m_base = 1 - 0.5 * 0.05, m_coupling = -0.2 + 0.5 * 0.2;
        } else {
            m_lateral = 1 + 0.5 * 0.1, m_base = 1 + 0.5 * 0.05, m_coupling = -0.2 - 0.5 * 0.2;
        }
    }

    void apply(float &lateral, float &longitudinal) const
    {
        double a = lateral * kG;
        a = m_cosLat != 0 ? a / m_cosLat - kG * m_sinLat : 0;
        a = m_km60 ? (1 - double(m_roll)) * a : m_lateral * a;
        lateral = static_cast<float>(a / kG);

        double b = longitudinal * kG;
        b = m_cosLong != 0 ? b / m_cosLong - kG * m_sinLong : 0;
        b = m_km60 ? (1 - double(m_tilt)) * b : m_base * b + std::fabs(lateral) * m_coupling * b;
        longitudinal = static_cast<float>(b / kG);

        if (m_negate) {
            lateral = -lateral;
            longitudinal = -longitudinal;
        }
    }

private:
    bool m_km60;
    bool m_negate;
    float m_roll, m_tilt;
    double m_cosLat, m_sinLat, m_cosLong, m_sinLong;
    double m_lateral = 1, m_base = 1, m_coupling = 0;
};

// The slowly varying bias of the longitudinal acceleration, followed by
// comparing the mean reading between two moving GPS speed samples with the
// acceleration the two samples imply.
class LongitudinalBias {
public:
    LongitudinalBias(const float *time, const float *speed, const float *longitudinal)
        : m_time(time), m_speed(speed), m_long(longitudinal)
    {
    }

    double bias() const { return m_bias; }

    // Row i, which the caller has found to hold a moving GPS sample; the mean
    // reading counts rows from the previous sample to i, both included, less
    // the given offset on each.
    void sample(int32_t i, double offset)
    {
        if (m_previous >= 0) {
            const int32_t p = m_previous;
            // Two samples at the same time give no acceleration; the last one stands.
            double perSecond = 0;
            if (divideInto(perSecond, (double(m_speed[i]) - m_speed[p]) * 1000 / 3600, double(m_time[i]) - m_time[p]))
                m_gps = perSecond / kG;
            double sum = 0;
            for (int32_t k = p; k <= i; ++k)
                sum += m_long[k] - offset;
            const double mean = sum / (i - p);
            if (std::fabs(m_gps) < 0.25 && std::fabs(mean) < 0.25)
                m_bias = 0.985 * m_bias + 0.015 * (mean - m_gps);
            m_bias = std::clamp(m_bias, -0.2, 0.2);
        }
        m_previous = i;
    }

    void restart() { m_previous = -1; }

private:
    const float *m_time, *m_speed, *m_long;
    double m_bias = 0;
    double m_gps = 0; // g
    int32_t m_previous = -1;
};

} // namespace

void CorrectAccels(AppContext &ctx, int32_t row, double latAngle, double longAngle, double reverse, float rollFactor,
                   float tiltFactor)
{
    trapErrors(ctx, "CorrectAccels", [&] {
        SampleMatrix &m = ctx.store.RunData;
        float &lat = m.at(row, ctx.vars.column(ch::AccelLat));
        float &lon = m.at(row, ctx.vars.column(ch::AccelLong));
        AccelCorrection(ctx.flags, latAngle, longAngle, reverse, rollFactor, tiltFactor).apply(lat, lon);
    });
}

void AutoZeroAccelerometers(AppContext &ctx, int32_t r)
{
    trapErrors(ctx, "AutoZeroAccelerometers", [&] {
        ctx.DebugLog(QStringLiteral("Routine to autozero accelerometers"));
        const RunRows rows = runRows(ctx, r);
        if (rows.empty() || rows.first + 100 >= rows.last) {
            ctx.DebugLog(QStringLiteral("Run is too short to zero accelerometers"));
            return;
        }
        Channel lat = channel(ctx, ch::AccelLat), lon = channel(ctx, ch::AccelLong);
        auto meanOfFirst100 = [&](const Channel &c) {
            double sum = 0;
            for (int32_t i = rows.first; i < rows.first + 100; ++i)
                sum += c[i];
            return sum / 100;
        };
        const float latAngle = static_cast<float>(kv::InvSin(meanOfFirst100(lat)));
        ctx.DebugLog(QStringLiteral("Lateral Mount Angle = ") + QString::number(toDegrees(latAngle)));
        const float longAngle = static_cast<float>(kv::InvSin(meanOfFirst100(lon)));
        ctx.DebugLog(QStringLiteral("Longitudinal Mount Angle = ") + QString::number(toDegrees(longAngle)));
        if (std::fabs(toDegrees(latAngle)) > 10 || std::fabs(toDegrees(longAngle)) > 10)
            NormOkOnly(ctx, QStringLiteral("The logger is mounted at an angle greater than 10 degrees to the "
                                           "horizontal, measurements maybe inaccurate"));

        ctx.DebugLog(QStringLiteral("Correct all the accelerations for mounting angle"));
        const double cosLat = std::cos(latAngle), sinLat = std::sin(latAngle);
        const double cosLong = std::cos(longAngle), sinLong = std::sin(longAngle);
        for (int32_t i = rows.first; i <= rows.last; ++i) {
            lat[i] = static_cast<float>(lat[i] / cosLat - sinLat);
            lon[i] = static_cast<float>(lon[i] / cosLong - sinLong);
        }
    });
}

void ProcessAccels(AppContext &ctx, int32_t r)
{
    trapErrors(ctx, "ProcessAccels", [&] {
        const QString &car = ctx.paths.CarCfgPath;
        RunRecord &run = ctx.store.run(r);
        float roll = 0, tilt = 0;
        if (ctx.flags.HardwareKM60) {
            // A run without a meter vehicle is processed with vehicle 0,
            // which the power step records in the run: the first processing
            // then takes the same factors as every later one.
            const QString vehicle = QStringLiteral("Car") + (run.CarFile.isEmpty() ? QStringLiteral("0") : run.CarFile);
            roll = reductionFactor(GetConfig(ctx, car, vehicle + QStringLiteral("RollFactor")));
            tilt = reductionFactor(GetConfig(ctx, car, vehicle + QStringLiteral("TiltFactor")));
        }
        const double reverse = kv::RoundHalfEven(GetConfig(ctx, car, QStringLiteral("ReverseAccels")));
        const float autoZero = GetConfig(ctx, car, QStringLiteral("AutoZeroAccelerometers"));
        double latAngle = 0, longAngle = 0;
        if (autoZero == 0.0f) {
            latAngle = toRadians(GetConfig(ctx, car, QStringLiteral("LatAccelOffset")));
            longAngle = toRadians(GetConfig(ctx, car, QStringLiteral("LongAccelOffset")));
        }

        const RunRows rows = runRows(ctx, r);
        if (rows.empty())
            return;
        Channel lat = channel(ctx, ch::AccelLat), lon = channel(ctx, ch::AccelLong);
        if (lat.active) {
            if (autoZero == 1.0f) {
                run.Notes += QStringLiteral(" Accelerometers were auto-zeroed at the beginning of the run.");
                AutoZeroAccelerometers(ctx, r);
            }
            const AccelCorrection correction(ctx.flags, latAngle, longAngle, reverse, roll, tilt);
            for (int32_t i = rows.first; i <= rows.last; ++i)
                correction.apply(lat[i], lon[i]);
        }

        // The total takes the longitudinal value before its bias is removed.
        Channel total = channel(ctx, ch::AccelTotal);
        if (total.active)
            for (int32_t i = rows.first; i <= rows.last; ++i)
                total[i] = std::sqrt(lon[i] * lon[i] + lat[i] * lat[i]);

        // Estimate the bias over the first 300 s, then take it out of every
        // row but the first, still following it as the run goes on.
        const float *time = channel(ctx, ch::Time).col;
        const float *speed = channel(ctx, ch::SpeedKph).col;
        LongitudinalBias bias(time, speed, lon.col);
        for (int32_t i = rows.first + 1; i <= std::min(rows.last, rows.first + kBiasRows); ++i)
            if (speed[i] > 0)
                bias.sample(i, bias.bias());
        bias.restart();
        for (int32_t i = rows.first + 1; i <= rows.last; ++i) {
            lon[i] = static_cast<float>(lon[i] - bias.bias());
            if (speed[i] > 0)
                bias.sample(i, 0);
        }
    });
}

void CalculateAccelAngles(AppContext &ctx, float &latAngle, float &longAngle)
{
    trapErrors(ctx, "CalculateAccelAngles", [&] {
        const RunStore &s = ctx.store;
        if (s.NumRuns < 1 || s.run(1).Length < 100 || s.RunData.lastRow() < 100) {
            NormOkOnly(ctx, QStringLiteral("To calculate offset, the first run must contain at least 100 data samples"));
            return;
        }
        const QString &car = ctx.paths.CarCfgPath;
        if (GetConfig(ctx, car, QStringLiteral("LongAccelOffset")) != 0.0f ||
            GetConfig(ctx, car, QStringLiteral("LatAccelOffset")) != 0.0f) {
            NormOkOnly(ctx, QStringLiteral("To calculate offset, the first run must have been processed with no "
                                           "manual offsets"));
            return;
        }
        const Channel lat = channel(ctx, ch::AccelLat), lon = channel(ctx, ch::AccelLong);
        double latSum = 0, longSum = 0, magnitude = 0;
        for (int32_t i = 1; i <= 100; ++i) {
            latSum += lat[i];
            longSum += lon[i];
            magnitude += std::fabs(lat[i]) + std::fabs(lon[i]);
        }
        if (magnitude == 0) {
            NormOkOnly(ctx, QStringLiteral("To calculate offset, the first run must contain a valid processed data"));
            return;
        }
        longAngle = static_cast<float>(toDegrees(kv::InvSin(longSum / 100)));
        latAngle = static_cast<float>(toDegrees(kv::InvSin(latSum / 100)));
        // Only a tilt one way warns, as the program always has.
        if (latAngle > 10 || longAngle > 10)
            NormOkOnly(ctx, QStringLiteral("Warning! The device is mounted at an angle greater than 10°"));
    });
}
