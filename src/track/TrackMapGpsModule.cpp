#include "track/TrackMapGpsModule.h"

#include "common/MathRoutines.h"
#include "common/NumberText.h"
#include "common/Numeric.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"

#include <cmath>
#include <cstring>

namespace track {

namespace {

constexpr float kPi = 3.141592654f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kReckonFromKph = 30.0f;      // slower stretches are interpolated
constexpr float kHeadingTolerance = 0.017453292f; // one degree
constexpr float kDistanceTolerance = 0.5f;   // m
constexpr int kMaxIterations = 200;

// A row's speed in m/s as the step takes it, and the largest lateral
// acceleration it allows (no tighter turn than a 3 m radius; a negative
// acceleration has no bound). A speed that is not positive (including the
// -1 of a row without a GPS speed) never moves the path: kStill.
constexpr float kStill = -1.0f;
inline float metresPerSecond(float speed) { return speed > 0.0f ? speed / 3600.0f * 1000.0f : kStill; }
inline float turnLimit(float v) { return v * v / 3.0f; }

// The turn of one row (radians) and its move (metres).
inline float rowTurn(float latAccel, float v, float limit)
{
    float a = latAccel * 9.80665f; // m/s^2
    a = a > limit ? limit : a;
    return a / v / 100.0f;
}
inline float rowMove(float v, float multiplier) { return v * multiplier / 100.0f; }

// The step itself, inlined into the walk's loops.
//
// The heading's sine and cosine are the library's at every row. Rotating
// them from row to row through each turn (in double precision) was tried:
// rounded to single it differs from the library's single-precision sine in
// about one row in seventy by a unit in the last place, and the fit, which
// stops as soon as it is within its tolerances, turns such differences into
// a map up to a metre away after an hour; nor was it faster than the
// library's sincosf here. Working out the sines and cosines of a chord's
// headings four at a time in double precision, rounded to the library's
// bits (with the library itself where a value lies too near the midpoint
// between two singles, and checked over every single up to 8192), was
// slower still: 7 to 9 ns a row against 5 to 6 ns for the step's own loop,
// whose sincosf calls the processor overlaps with the sums.
inline void step(float latAccel, float speed, float &x, float &y, float &heading, float multiplier)
{
    const float v = metresPerSecond(speed);
    if (v == kStill)
        return;
    heading = heading + rowTurn(latAccel, v, turnLimit(v));
    const float s = rowMove(v, multiplier);
    x = x + s * std::sin(heading);
    y = y + s * std::cos(heading);
}

// rowTurn and rowMove of n rows (lateral accelerations plus the offset,
// speed terms, turn limits), several rows at a time: the same single
// operations on each row, in the widest registers the processor has.
template <typename Lanes, size_t kLanes>
[[gnu::always_inline]] inline void chordTermsIn(const float *lat, const float *v, const float *limit, float offset,
                                                float multiplier, float *turn, float *move, size_t n)
{
    static_assert(sizeof(Lanes) == kLanes * sizeof(float));
    size_t k = 0;
    for (; k + kLanes <= n; k += kLanes) {
        Lanes l, vk, lim;
        std::memcpy(&l, lat + k, sizeof l);
        std::memcpy(&vk, v + k, sizeof vk);
        std::memcpy(&lim, limit + k, sizeof lim);
        Lanes a = (l + offset) * 9.80665f;
        a = a > lim ? lim : a;
        const Lanes t = a / vk / 100.0f, mv = vk * multiplier / 100.0f;
        std::memcpy(turn + k, &t, sizeof t);
        std::memcpy(move + k, &mv, sizeof mv);
    }
    for (; k < n; ++k) {
        turn[k] = rowTurn(lat[k] + offset, v[k], limit[k]);
        move[k] = rowMove(v[k], multiplier);
    }
}

using FourLanes = float __attribute__((vector_size(16)));
using EightLanes = float __attribute__((vector_size(32)));

__attribute__((target("avx2"))) void chordTermsWide(const float *lat, const float *v, const float *limit, float offset,
                                                    float multiplier, float *turn, float *move, size_t n)
{
    chordTermsIn<EightLanes, 8>(lat, v, limit, offset, multiplier, turn, move, n);
}

void chordTerms(const float *lat, const float *v, const float *limit, float offset, float multiplier, float *turn,
                float *move, size_t n)
{
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide)
        chordTermsWide(lat, v, limit, offset, multiplier, turn, move, n);
    else
        chordTermsIn<FourLanes, 4>(lat, v, limit, offset, multiplier, turn, move, n);
}

// Bearing from (xa, ya) to (xb, yb), 0..2 pi from +Y towards +X.
inline float bearing(float xa, float ya, float xb, float yb) { return kv::Atan2(xb - xa, yb - ya); }

// The walk over one run, from fix to fix. A section starts at a fix (or at
// the run's start) and ends at the first fix a window length later; each
// step of the walk writes the section's rows and says where the next starts.
class GpsWalk {
public:
    GpsWalk(AppContext &ctx, const RunRecord &run)
        : m_ctx(ctx), m_start(run.RunStart), m_end(run.RunEnd), m_rows(size_t(m_end - m_start) + 1),
          m_speedTerms(ctx.scratch.take(m_rows)), m_limitTerms(ctx.scratch.take(m_rows)),
          m_turns(ctx.scratch.take(m_rows)), m_moves(ctx.scratch.take(m_rows))
    {
        const ChannelTable &v = ctx.vars;
        SampleMatrix &m = ctx.store.RunData;
        m_x = m.column(v.column(ch::PositionX));
        m_y = m.column(v.column(ch::PositionY));
        m_lat = m.column(v.column(ch::AccelLat));
        m_speed = m.column(v.column(ch::SpeedKph));
        if (v.active(ch::SatCount))
            m_sats = m.column(v.column(ch::SatCount));
        m_window = ctx.flags.HardwareTK40 ? 300 : 150;
        const QString &cfg = ctx.paths.AnalysisCfgPath;
        m_trustAccels = kv::RoundHalfEven(GetConfig(ctx, cfg, QStringLiteral("TrustAccels"))) != 0.0;
        m_rawOnly = GetConfig(ctx, cfg, QStringLiteral("UseRawGPSData")) == 1.0f;
        // What a row's step takes from its speed is the same at every
        // reckoning over it: worked out once.
        for (int32_t i = m_start; i <= m_end; ++i) {
            const float v = metresPerSecond(m_speed[i]);
            m_speedTerms[size_t(i - m_start)] = v;
            m_limitTerms[size_t(i - m_start)] = turnLimit(v);
        }
    }

    void walk();

private:
    bool holdsFix(int32_t i) const { return m_x[i] != 0.0f || m_y[i] != 0.0f; }
    bool logging() const { return m_ctx.logging(); }
    void log(const QString &text) const { m_ctx.DebugLog(text); }
    static QString num(float v) { return kv::configNumber(v); }
    static QString num(double v) { return kv::configNumber(v, 15); }
    static QString num(int32_t v) { return QString::number(v); }

    void reckonForwards(int32_t from);
    void reckonBackwards(int32_t s, int32_t e);
    int32_t interpolateToNextFix(int32_t s);
    int32_t fitSection(int32_t s, int32_t e);
    void lerp(int32_t s, int32_t e);
    void reckonChord(int32_t s, int32_t e, float offset, float multiplier, float &length, float &dir) const;

    AppContext &m_ctx;
    const int32_t m_start, m_end;
    const size_t m_rows;
    // Per row from m_start: metresPerSecond and turnLimit of its speed; the
    // turns and moves of the chord under way.
    ScratchColumns::Column m_speedTerms, m_limitTerms, m_turns, m_moves;
    float *m_x = nullptr, *m_y = nullptr, *m_sats = nullptr;
    const float *m_lat = nullptr, *m_speed = nullptr;
    int32_t m_window = 150;
    bool m_trustAccels = false;
    bool m_rawOnly = false;

    float m_heading = 0;       // carried from section to section
    bool m_firstSection = true;
    double m_fitFigure = 0;    // reported in the log only
};

void GpsWalk::walk()
{
    if (m_rawOnly && logging())
        log(QStringLiteral("only use raw GPS data"));
    m_x[m_start] = 0.0f;
    m_y[m_start] = 0.0f;
    int32_t cur = m_start;
    while (cur < m_end) {
        const int32_t s = cur;
        if (cur == m_start) {
            while (cur < m_end && !holdsFix(cur))
                ++cur;
            if (logging())
                log(QStringLiteral("start of run data, start sample=") + num(s) + QStringLiteral(", EndSample=") +
                    num(cur));
        } else if (cur + m_window > m_end) {
            cur = m_end;
        } else {
            cur += m_window;
            while (!holdsFix(cur) && cur < m_end)
                ++cur;
            if (logging())
                log(QStringLiteral("regular section, start sample=") + num(s) + QStringLiteral(", EndSample=") +
                    num(cur));
        }

        int32_t e = cur;
        if (cur == m_end) {
            int32_t lastFix = m_end;
            while (!holdsFix(lastFix) && lastFix > m_start)
                --lastFix;
            if (s >= lastFix) {
                e = m_end;
                if (logging())
                    log(QStringLiteral("End of data reached"));
            } else {
                e = lastFix;
                if (logging())
                    log(QStringLiteral("nearing end of the data, start sample = ") + num(s) +
                        QStringLiteral(" , end sample = ") + num(e));
            }
        }

        float minSpeed = m_speed[s];
        for (int32_t i = s + 1; i <= e; ++i)
            minSpeed = std::min(minSpeed, m_speed[i]);

        if (e == m_end && !m_rawOnly) {
            reckonForwards(s);
            break;
        }
        if (s == m_start && !m_rawOnly) {
            reckonBackwards(s, e);
            cur = e;
            continue;
        }
        if (minSpeed >= kReckonFromKph && !m_firstSection && !m_rawOnly) {
            cur = fitSection(s, e);
        } else {
            m_firstSection = false;
            cur = interpolateToNextFix(s);
        }
    }
    if (logging())
        log(QStringLiteral("error:") + num(m_fitFigure));
}

// After the last fix: on from row s with the carried heading.
void GpsWalk::reckonForwards(int32_t s)
{
    for (int32_t i = s + 1; i <= m_end; ++i) {
        float x = m_x[i - 1], y = m_y[i - 1];
        step(m_lat[i], m_speed[i], x, y, m_heading, 1.0f);
        m_x[i] = x;
        m_y[i] = y;
    }
}

// Before the first fix (row e): back from it, heading away from the fix after it.
void GpsWalk::reckonBackwards(int32_t s, int32_t e)
{
    if (logging())
        log(QStringLiteral("mapping very first section"));
    int32_t n = e + 1;
    while (n < m_end && !holdsFix(n))
        ++n;
    if (logging())
        log(QStringLiteral("sample after the next found at ") + num(n));
    if (n == m_end)
        return; // no second fix to head from; the rows before the first stay
    m_heading = bearing(m_x[n], m_y[n], m_x[e], m_y[e]);
    if (logging())
        log(QStringLiteral("Heading to end on is ") + num(m_heading));
    for (int32_t i = e - 1; i >= s; --i) {
        float x = m_x[i + 1], y = m_y[i + 1];
        step(-m_lat[i], m_speed[i], x, y, m_heading, 1.0f);
        m_x[i] = x;
        m_y[i] = y;
    }
}

void GpsWalk::lerp(int32_t s, int32_t e)
{
    const float xs = m_x[s], ys = m_y[s], dx = m_x[e] - xs, dy = m_y[e] - ys;
    const float span = static_cast<float>(e - s);
    for (int32_t i = s; i <= e; ++i) {
        const float f = static_cast<float>(i - s) / span;
        m_x[i] = xs + dx * f;
        m_y[i] = ys + dy * f;
    }
}

// Slow stretches, the first ordinary section and every section of a raw-data
// map: straight lines between fixes, the first and last fix held at the ends.
int32_t GpsWalk::interpolateToNextFix(int32_t s)
{
    int32_t e = s + 1;
    while (e < m_end && !holdsFix(e))
        ++e;
    if (e < m_end && s > m_start) {
        lerp(s, e);
    } else if (e < m_end) {
        for (int32_t i = s; i <= e; ++i) {
            m_x[i] = m_x[e];
            m_y[i] = m_y[e];
        }
    } else {
        for (int32_t i = s; i <= m_end; ++i) {
            m_x[i] = m_x[s];
            m_y[i] = m_y[s];
        }
    }
    m_heading = wrapInto(bearing(m_x[s], m_y[s], m_x[e], m_y[e]), 0.0f, kTwoPi);
    return e;
}

// The chord of the path reckoned from row s's position and the carried
// heading over rows s + 1..e.
void GpsWalk::reckonChord(int32_t s, int32_t e, float offset, float multiplier, float &length, float &dir) const
{
    // The turns and moves first, row by row independent of each other, so
    // that several go through each division at once; then the walk through
    // them, the same sums the step makes.
    const size_t first = size_t(s + 1 - m_start), n = size_t(e - s);
    const float *v = m_speedTerms.data() + first, *limit = m_limitTerms.data() + first, *lat = m_lat + s + 1;
    float *turn = m_turns.data(), *move = m_moves.data();
    chordTerms(lat, v, limit, offset, multiplier, turn, move, n);
    size_t k = 0;
    const float xs = m_x[s], ys = m_y[s];
    float x = xs, y = ys, h = m_heading;
    for (k = 0; k < n; ++k) {
        if (v[k] == kStill)
            continue;
        h = h + turn[k];
        x = x + move[k] * std::sin(h);
        y = y + move[k] * std::cos(h);
    }
    const float dx = x - xs, dy = y - ys;
    length = std::sqrt(dx * dx + dy * dy);
    dir = kv::Atan2(dx, dy);
}

// Dead reckoning from fix s towards fix e: an acceleration offset and a
// distance multiplier are fitted (damped Newton steps on the chord's bearing
// and length) until the reckoned chord meets the GPS chord; the path is then
// kept up to the next fix after s, where the next section starts.
//
// Row s already holds the path and the carried heading already holds row s's
// turn (the section before ended there), so both the fit and the path start
// with row s + 1. Stepping row s again would count its turn twice at every
// fix: in a corner the path would turn about one row too far per fix, and
// the fit, which stops within a degree, would leave that drift in the map.
int32_t GpsWalk::fitSection(int32_t s, int32_t e)
{
    const float gpsLength = std::sqrt((m_x[e] - m_x[s]) * (m_x[e] - m_x[s]) + (m_y[e] - m_y[s]) * (m_y[e] - m_y[s]));
    const float gpsDir = bearing(m_x[s], m_y[s], m_x[e], m_y[e]);

    float offset = 0.0f, multiplier = 1.0f;
    float length = 0, dir = 0;
    reckonChord(s, e, offset, multiplier, length, dir);
    float dirError = wrapInto(dir - gpsDir, -kPi, kPi);
    float lengthError = length - gpsLength;
    float sensDir = 1.0f, sensLength = 1.0f;
    for (int count = 0; count < kMaxIterations &&
                        ((std::fabs(lengthError) > kDistanceTolerance && sensLength != 0.0f) ||
                         (std::fabs(dirError) > kHeadingTolerance && sensDir != 0.0f));
         ++count) {
        const float length0 = length, dir0 = dir;
        float trialLength = 0, trialDir = 0;
        reckonChord(s, e, offset + 0.0001f, multiplier * 1.05f, trialLength, trialDir);
        const float offset0 = offset, multiplier0 = multiplier;
        sensDir = wrapInto(dir0 - trialDir, -kPi, kPi);
        if (sensDir != 0.0f)
            offset = offset + 0.4f * wrapInto(dir0 - gpsDir, -kPi, kPi) * 0.0001f / sensDir;
        sensLength = length0 - trialLength;
        if (sensLength != 0.0f)
            multiplier = multiplier + 0.35f * (length0 - gpsLength) * 0.05f / sensLength;
        // A step that changes neither would be taken again and again, to the
        // last iteration, with the same result.
        if (offset == offset0 && multiplier == multiplier0)
            break;
        reckonChord(s, e, offset, multiplier, length, dir);
        dirError = wrapInto(dir - gpsDir, -kPi, kPi);
        lengthError = length - gpsLength;
    }

    int32_t next = s + 1;
    while (next < m_end - 1 && !holdsFix(next))
        ++next;

    if (std::fabs(offset) <= 0.5f && multiplier >= 0.25f && multiplier <= 4.0f) {
        float h = m_heading;
        const double weight = std::fabs(offset);
        for (int32_t i = s + 1; i <= next; ++i) {
            float x = m_x[i - 1], y = m_y[i - 1];
            step(offset + m_lat[i], m_speed[i], x, y, h, multiplier);
            const double dx = x - m_x[i - 1], dy = y - m_y[i - 1];
            m_fitFigure += (dx * dx + dy * dy) * weight;
            m_x[i] = x;
            m_y[i] = y;
        }
        m_heading = wrapInto(h, 0.0f, kTwoPi);
        return next;
    }

    if (m_trustAccels && next - s < 1500 && s > m_start + 500 && next < m_end - 500) {
        // The fixes around the failed window are not believed: wipe them and
        // come back from a little earlier, so the next window reaches past them.
        for (int32_t i = s - 74; i <= next + 150; ++i) {
            m_x[i] = 0.0f;
            m_y[i] = 0.0f;
            if (m_sats)
                m_sats[i] = 0.0f;
        }
        if (logging()) {
            log(num(s) + QStringLiteral(" to ") + num(next) + QStringLiteral(" removed"));
            log(QStringLiteral("The required lat accel to correlate was ") + num(offset) +
                QStringLiteral(" and the distance multiplier was ") + num(multiplier));
        }
        const int32_t back = s - 75;
        m_heading = bearing(m_x[back - 10], m_y[back - 10], m_x[back], m_y[back]);
        if (logging())
            log(QStringLiteral("Back tracked to sample ") + num(back) + QStringLiteral(" and re-initialised the heading to ") +
                num(m_heading));
        return back;
    }

    lerp(s, next);
    m_heading = bearing(m_x[s], m_y[s], m_x[next], m_y[next]);
    if (logging())
        log(QStringLiteral("The required corrections were too large, so simply interpoloate between points"));
    return next;
}

} // namespace

float wrapInto(float value, float low, float high)
{
    if (!(low < high))
        return low;
    if (value >= low && value <= high)
        return value;
    const double span = static_cast<double>(high) - low;
    double r = std::fmod(static_cast<double>(value) - low, span);
    if (r < 0)
        r += span;
    return static_cast<float>(low + r);
}

int16_t CalcCourse(float latAccel, float speed, float &x, float &y, float &heading, float distMultiplier)
{
    step(latAccel, speed, x, y, heading, distMultiplier);
    return 0;
}

void TrackMapGps(AppContext &ctx, int32_t r)
{
    trapErrors(ctx, "TrackMapGps", [&] {
        const RunStore &s = ctx.store;
        const RunRecord &run = s.run(r);
        if (r < 1 || r > s.NumRuns || run.RunStart < 0 || run.RunEnd < run.RunStart ||
            run.RunEnd > s.RunData.lastRow()) {
            ctx.DebugLog(QStringLiteral("Run ") + QString::number(r) + QStringLiteral(" has no rows to map"));
            return;
        }
        GpsWalk(ctx, run).walk();
    });
}

} // namespace track
