/*
 * Fills the run's distance channels from one of three sources chosen by the analysis key
 * DistanceMode, and converts wheel speed from km/h to mph. Distances are summed in metres as
 * doubles. DistanceChannels converts each row's total to the four units and skips inactive
 * channels.
 */
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "processing/PipelineSteps.h"
#include "processing/StepSupport.h"

#include <cmath>

namespace {

// Converts km/h to m/s: 36 km/h is 10 m/s.
constexpr double kKphToMps = 1000.0 / 3600.0;
constexpr double kMilesPerKm = 0.621371192;
constexpr double kFeetPerKm = 3280.839895;

// The four distance channels, written from metres.
struct DistanceChannels {
    Channel km, miles, metres, feet;

    explicit DistanceChannels(AppContext &ctx)
        : km(channel(ctx, ch::DistanceKm)), miles(channel(ctx, ch::DistanceMiles)),
          metres(channel(ctx, ch::DistanceM)), feet(channel(ctx, ch::DistanceFt))
    {
    }

    void write(int32_t row, double d)
    {
        if (metres.active)
            metres[row] = static_cast<float>(d);
        if (km.active)
            km[row] = static_cast<float>(d / 1000);
        if (miles.active)
            miles[row] = static_cast<float>(d / 1000 * kMilesPerKm);
        if (feet.active)
            feet[row] = static_cast<float>(d / 1000 * kFeetPerKm);
    }
};

// Path length of the positions that ignores jitter below 5 m: the distance
// grows by the small steps between rows, and is set back to the sum of the
// chords each time the car is more than 5 m from the last anchor.
class PathLength {
public:
    PathLength(const float *x, const float *y, int32_t first) : m_x(x), m_y(y), m_anchor(first) {}

    // Example: the anchor starts at the run's first row and the car moves 1 m a row. Steps take
    // the distance to 5 m, then the next row is 6 m out, so the distance becomes 0 + 6 and that
    // row is the new anchor. Steps summed while within 5 m are dropped at each reset and replaced
    // by the chord.
    double advance(int32_t i)
    {
        const double step = std::hypot(double(m_x[i]) - m_x[i - 1], double(m_y[i]) - m_y[i - 1]);
        const double chord = std::hypot(double(m_x[i]) - m_x[m_anchor], double(m_y[i]) - m_y[m_anchor]);
        if (chord > 5) {
            m_distance = m_atAnchor + chord;
            m_atAnchor = m_distance;
            m_anchor = i;
        } else {
            m_distance += step;
        }
        return m_distance;
    }

private:
    const float *m_x, *m_y;
    int32_t m_anchor;
    double m_atAnchor = 0;
    double m_distance = 0;
};

} // namespace

void CalculateWheelSpeedMph(AppContext &ctx, int32_t r)
{
    trapErrors(ctx, "CalculateWheelSpeedMph", [&] {
        const RunRows rows = runRows(ctx, r);
        Channel mph = channel(ctx, ch::WheelSpeedMph);
        const Channel kph = channel(ctx, ch::WheelSpeedKph);
        // Nothing is written when the mph channel is inactive. The km/h column is read as it
        // stands.
        if (!mph.active)
            return;
        for (int32_t i = rows.first; i <= rows.last; ++i)
            mph[i] = static_cast<float>(kph[i] * kMilesPerKm);
    });
}

void CalcDistances(AppContext &ctx, int32_t r)
{
    trapErrors(ctx, "CalcDistances", [&] {
        const RunRows rows = runRows(ctx, r);
        if (rows.empty())
            return;
        DistanceChannels out(ctx);
        // The first row is 0 in every mode. A mode other than exactly 0, 1 or 2 leaves the later
        // rows unwritten.
        out.write(rows.first, 0);

        const float mode = GetConfig(ctx, ctx.paths.AnalysisCfgPath, QStringLiteral("DistanceMode"));
        double d = 0;
        if (mode == 0.0f) { // wheel speed over the time between rows
            const Channel wheel = channel(ctx, ch::WheelSpeedKph), time = channel(ctx, ch::Time);
            for (int32_t i = rows.first + 1; i <= rows.last; ++i) {
                // Wheel km/h times the row's own time step: 36 km/h over 0.01 s adds 0.1 m.
                d += wheel[i] * kKphToMps * (double(time[i]) - time[i - 1]);
                out.write(i, d);
            }
        } else if (mode == 1.0f) { // GPS speed, rows taken as 10 ms apart
            const Channel speed = channel(ctx, ch::SpeedKph);
            for (int32_t i = rows.first + 1; i <= rows.last; ++i) {
                // The time stamps are not read here.
                d += speed[i] * kKphToMps * 0.01;
                out.write(i, d);
            }
        } else if (mode == 2.0f) { // GPS positions
            PathLength path(channel(ctx, ch::PositionX).col, channel(ctx, ch::PositionY).col, rows.first);
            for (int32_t i = rows.first + 1; i <= rows.last; ++i)
                out.write(i, path.advance(i));
        }
    });
}
