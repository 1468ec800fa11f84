#include "SummaryDrive.h"

#include "Rng.h"
#include "common/Cp1252.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace synth::summary {

namespace {

constexpr double kG = 9.80665;
constexpr double kAirDensity = 1.2;
constexpr double kStep = 0.001;        // s, integration step
constexpr double kLongest = 120;       // s, no test of the car takes longer
constexpr double kShiftTime = 0.25;    // s without drive while the gear changes
constexpr double kClutchTime = 0.3;    // s the clutch takes to bite fully at a launch
constexpr double kLaunchRpm = 4500;    // held by the slipping clutch in first gear
constexpr double kPeakPowerRpm = 6500; // where the engine gives its full power
constexpr double kKickDownRoom = 800;  // rpm below the up-shift a rolling start keeps
constexpr double kFoot = 0.3048;       // m
constexpr double kMile = 1609.344;     // m
constexpr double kHorsepower = 745.69987; // W
constexpr double kRollOut = 1 * kFoot;    // the meter's roll-out, in either set-up
constexpr double kNone = std::numeric_limits<double>::infinity();

// The car at one moment of a straight-line run: time, speed (m/s), distance
// (m), acceleration (m/s^2) and the power at the wheels (W), which is what the
// meter works out from its vehicle's mass, drag and rolling resistance.
struct Sample {
    double t = 0, v = 0, d = 0, a = 0, power = 0;
};

Sample lerp(const Sample &x, const Sample &y, double f)
{
    auto mix = [f](double p, double q) { return p + (q - p) * f; };
    return {mix(x.t, y.t), mix(x.v, y.v), mix(x.d, y.d), mix(x.a, y.a), mix(x.power, y.power)};
}

// Torque falls off straight from low revs, so power peaks at kPeakPowerRpm.
double enginePower(const CarParameters &car, double rpm)
{
    const double x = rpm / kPeakPowerRpm;
    return car.powerW * std::max(0.0, x * (2 - x));
}

double resistance(const CarParameters &car, double v)
{
    return 0.5 * kAirDensity * car.cdA * v * v + car.rollingCoeff * car.massKg * kG;
}

// Full throttle in a straight line from v0 (m/s; 0 is a launch from
// standstill) until the car has covered `distance` or reached `speed`.
std::vector<Sample> drive(const CarParameters &car, double grip, double v0, double distance, double speed)
{
    const int topGear = int(car.gears.size());
    auto rpmIn = [&](int gear, double v) {
        return v / car.rollingCircumference * 60 * car.finalDrive * car.gears[size_t(gear - 1)];
    };
    int gear = 1;
    while (gear < topGear && rpmIn(gear, v0) > car.upshiftRpm - kKickDownRoom)
        ++gear;
    const bool launch = v0 <= 0;
    std::vector<Sample> out;
    out.reserve(size_t(30 / kStep));
    Sample s;
    s.v = v0;
    double shiftLeft = 0;
    for (int64_t i = 1;; ++i) {
        if (shiftLeft <= 0 && gear < topGear && rpmIn(gear, s.v) >= car.upshiftRpm)
            shiftLeft = kShiftTime;
        double force = 0;
        if (shiftLeft > 0) {
            shiftLeft -= kStep;
            if (shiftLeft <= 0)
                ++gear;
        } else {
            const double rpm =
                std::min(car.maxRpm, gear == 1 ? std::max(rpmIn(1, s.v), kLaunchRpm) : rpmIn(gear, s.v));
            const double bite = launch ? std::min(1.0, 0.4 + 0.6 * s.t / kClutchTime) : 1.0;
            force = std::min(car.tractionG * grip * kG * car.massKg * bite, enginePower(car, rpm) / std::max(s.v, 0.5));
        }
        // Standing, the rolling resistance only holds the car back.
        const double held = s.v > 0 ? resistance(car, s.v) : std::min(force, resistance(car, 0));
        s.a = (force - held) / car.massKg;
        s.power = force * s.v;
        out.push_back(s);
        if (s.d >= distance || s.v >= speed || s.t >= kLongest)
            break;
        const double v1 = std::max(0.0, s.v + s.a * kStep);
        s.d += (s.v + v1) / 2 * kStep;
        s.v = v1;
        s.t = double(i) * kStep;
    }
    return out;
}

// The moment a run first reaches a distance or a speed, between the two
// samples around it; nothing when it never does (a car too slow for the
// test, which then takes the run's last moment).
std::optional<Sample> whenDistance(const std::vector<Sample> &run, double d)
{
    for (size_t i = 1; i < run.size(); ++i)
        if (run[i].d >= d)
            return lerp(run[i - 1], run[i], (d - run[i - 1].d) / (run[i].d - run[i - 1].d));
    return std::nullopt;
}

std::optional<Sample> whenSpeed(const std::vector<Sample> &run, double v)
{
    for (size_t i = 1; i < run.size(); ++i)
        if (run[i].v >= v)
            return lerp(run[i - 1], run[i], (v - run[i - 1].v) / (run[i].v - run[i - 1].v));
    return std::nullopt;
}

// The meter's set-up: its units, and the values it keeps at their resolution.
struct Meter {
    Units units;

    double speed(double mps) const { return storedValue(units.speedInKph ? mps * 3.6 : mps * 3600 / kMile, 10, 0xFFFF); }
    double distance(double m) const { return storedValue(units.distanceInKm ? m : m / kFoot, 1, 0xFFFF); }
    double power(double w) const { return storedValue(units.powerInKw ? w / 1000 : w / kHorsepower, 1, 0xFFFF); }
    static double time(double s) { return storedValue(s, 100, 0xFFFF); }
    // Negative g (a gear change) is kept as 0.
    static double g(double mps2) { return storedValue(mps2 / kG, 100, 0xFF); }
    // A speed of the record's unit in m/s.
    double mps(double speed) const { return units.speedInKph ? speed / 3.6 : speed * kMile / 3600; }

    // Peaks of the samples from..to, time and distance counted from `zero`.
    PeakValues peaks(const std::vector<Sample> &run, const Sample &from, const Sample &to, const Sample &zero) const
    {
        Sample power = from, g = from;
        for (const Sample &s : run) {
            if (s.t < from.t || s.t > to.t)
                continue;
            if (s.power > power.power)
                power = s;
            if (s.a > g.a)
                g = s;
        }
        PeakValues p;
        p.power = this->power(power.power);
        p.powerSpeed = speed(power.v);
        p.powerTime = time(power.t - zero.t);
        p.powerDistance = distance(power.d - zero.d);
        p.g = Meter::g(g.a);
        p.gSpeed = speed(g.v);
        p.gTime = time(g.t - zero.t);
        p.gDistance = distance(g.d - zero.d);
        return p;
    }
};

struct Draws {
    double reactionTime, grip;
};

Draws draw(Rng &rng)
{
    Draws d;
    d.reactionTime = Meter::time(rng.uniform(0.38, 0.62));
    d.grip = rng.uniform(0.97, 1.03);
    return d;
}

SummaryResult quarterMile(const CarParameters &car, const Meter &m, const Draws &d)
{
    const bool metric = m.units.speedInKph;
    const double stages[] = {metric ? 18 : 60 * kFoot, metric ? 101 : 330 * kFoot, metric ? 201 : 660 * kFoot,
                             metric ? 402 : 1320 * kFoot};
    const std::vector<Sample> run = drive(car, d.grip, 0, stages[3], kNone);
    auto stage = [&](double at) {
        const Sample s = whenDistance(run, at).value_or(run.back());
        return StageResult{Meter::g(s.a), Meter::time(s.t), m.speed(s.v)};
    };
    // A test distance: whole feet, or whole metres in a metric record.
    auto speedStage = [&](double speed) {
        const std::optional<Sample> s = whenSpeed(run, m.mps(speed));
        return s ? SpeedStageResult{Meter::g(s->a), Meter::time(s->t), m.distance(s->d)} : SpeedStageResult{};
    };
    SummaryResult r;
    r.kind = TestKind::QuarterMile;
    QuarterMile &q = r.quarterMile;
    q.reactionTime = d.reactionTime;
    q.rollOut = stage(kRollOut);
    q.stage1 = stage(stages[0]);
    q.stage2 = stage(stages[1]);
    q.stage3 = stage(stages[2]);
    q.stage4 = stage(stages[3]);
    q.speedStage1 = speedStage(metric ? 100 : 60);
    q.speedStage2 = speedStage(metric ? 160 : 100);
    r.peaks = m.peaks(run, run.front(), run.back(), run.front());
    return r;
}

SummaryResult betweenSpeeds(const CarParameters &car, const Meter &m, const Draws &d, double cruise, double start,
                            double end)
{
    const std::vector<Sample> run = drive(car, d.grip, m.mps(cruise), kNone, m.mps(end));
    const Sample zero = whenSpeed(run, m.mps(start)).value_or(run.back());
    SummaryResult r;
    r.kind = TestKind::BetweenSpeeds;
    BetweenSpeeds &b = r.betweenSpeeds;
    b.startSpeed = start;
    b.endSpeed = end;
    // One block per 10 units, the last ending at the end speed.
    const int n = int(std::nearbyint(std::fabs(end - start) / 10));
    for (int k = 1; k <= n; ++k) {
        const double speed = k == n ? end : start + 10 * k;
        const Sample s = whenSpeed(run, m.mps(speed)).value_or(run.back());
        b.steps.push_back({Meter::g(s.a), Meter::time(s.t - zero.t), m.distance(s.d - zero.d), speed, m.power(s.power)});
    }
    const Sample last = whenSpeed(run, m.mps(end)).value_or(run.back());
    b.totalTime = Meter::time(last.t - zero.t);
    r.peaks = m.peaks(run, zero, last, zero);
    return r;
}

SummaryResult overDistance(const CarParameters &car, const Meter &m, const Draws &d, double target)
{
    const double metres = m.units.distanceInKm ? target : target * kFoot;
    const std::vector<Sample> run = drive(car, d.grip, 0, metres, kNone);
    const Sample s = whenDistance(run, metres).value_or(run.back());
    SummaryResult r;
    r.kind = TestKind::OverDistance;
    r.overDistance = {target, m.speed(s.v), Meter::time(s.t), d.reactionTime};
    r.peaks = m.peaks(run, run.front(), s, run.front());
    return r;
}

} // namespace

std::vector<TimedRun> timedRuns(uint64_t seed, const CarParameters &car)
{
    Rng rng(seed, 11);
    struct SetUp {
        const char *units;
        Meter meter;
        QString name;
    };
    const SetUp setUps[] = {{"imperial", {{false, false, false}}, QStringLiteral("Hatchback 2.0 GT")},
                            {"metric", {{true, true, true}}, QStringLiteral(u"Coup\u00e9 \u2013 1.8 T")}};
    std::vector<TimedRun> runs;
    for (const char *kind : {"quarter_mile", "between_speeds", "over_distance"}) {
        for (const SetUp &u : setUps) {
            const bool metric = u.meter.units.speedInKph;
            const Draws d = draw(rng);
            SummaryResult r;
            if (kind[0] == 'q')
                r = quarterMile(car, u.meter, d);
            else if (kind[0] == 'b')
                r = metric ? betweenSpeeds(car, u.meter, d, 40, 50, 110) : betweenSpeeds(car, u.meter, d, 20, 30, 70);
            else
                r = overDistance(car, u.meter, d, 1000);
            r.units = u.meter.units;
            MeterVehicle &v = r.vehicle;
            v.name = cp1252::encode(u.name);
            v.mass = storedValue(car.massKg, 1, 0xFFFF);
            v.rollFactor = 0.012;
            v.tiltFactor = 0.008;
            v.cda = storedValue(car.cdA, 100, 0xFFFF);
            v.rollingResistance = storedValue(car.rollingCoeff, 1000, 0xFF);
            v.smoothingFactor = 0.05;
            runs.push_back({QByteArray(kind) + '_' + u.units, u.name, std::move(r)});
        }
    }
    return runs;
}

} // namespace synth::summary
