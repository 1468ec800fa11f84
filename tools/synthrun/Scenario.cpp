/*
 * Simulates a car driving a generated circuit at 100 samples a second and fills a Scenario with
 * truth, sensor readings, pulse counts, start-line passes, laps and GPS fixes. simulate draws the
 * track, the plan, the sensor noise and the GPS errors from separate seeded streams and sets a lap
 * count. It then steps position and speed every 10 ms, following a speed envelope that is rebuilt
 * at each new lap and caps speed for corners and braking. After the loop it derives the beacon
 * rows, the laps between line passes, and the GPS fixes on whole fractions of UTC seconds.
 */
#include "Scenario.h"

#include "GpsFrame.h"
#include "Rng.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace synth {

namespace {

constexpr double kG = 9.80665;
constexpr double kDt = 0.01;
constexpr double kAirDensity = 1.2;
constexpr double kGridStep = 0.5; // m, distance grid of the speed envelope
constexpr double kLookAhead = 400; // m, longer than any braking distance

// Pace multiplies grip, braking, traction and power: how hard the lap is driven.
constexpr double kOutLapPace = 0.72;
// Timed laps draw their pace from 0.955 to 1.0 instead.
constexpr double kInLapPace = 0.62;

// From v squared times curvature equals lateral acceleration, v = sqrt(grip * pace * g / |k|),
// capped at top speed. For k = 0.02 (a 50 m radius) at full pace this gives sqrt(1.25 * 9.80665 /
// 0.02), about 24.8 m/s. A near-straight returns top speed.
double cornerSpeed(const CarParameters &car, double curvature, double pace)
{
    const double k = std::fabs(curvature);
    if (k < 1e-9)
        return car.topSpeed;
    return std::min(car.topSpeed, std::sqrt(car.gripLatG * pace * kG / k));
}

double resistance(const CarParameters &car, double v)
{
    // Deceleration in m/s squared: aerodynamic drag force over mass, plus rolling resistance. At
    // 40 m/s with the default car this is 624 N / 1150 kg = 0.543, plus 0.147, about 0.69 m/s
    // squared.
    return (0.5 * kAirDensity * car.cdA * v * v) / car.massKg + car.rollingCoeff * kG;
}

double tractionLimit(const CarParameters &car, double v, double pace)
{
    // Speed is floored at 2 m/s so the power term stays finite from standstill. At 40 m/s and full
    // pace, power gives 160000 / (1150 * 40) = 3.48 m/s squared, below traction's 8.34, so power
    // limits.
    return std::min(car.tractionG * pace * kG, car.powerW * pace / (car.massKg * std::max(v, 2.0)));
}

// The highest speed at each point of a stretch of session distance that still
// lets the car take every corner ahead and, when asked, stop at the end.
struct Envelope {
    // Session distance of v[0]; the grid points that follow are kGridStep apart.
    double start = 0;
    std::vector<float> v;

    double at(double p) const
    {
        // Linear interpolation between grid points. With start 100, p = 101.25 gives f = 2.5, the
        // midpoint of v[2] and v[3]. Before the grid the first value is used, and at or past the
        // last point the last value.
        const double f = (p - start) / kGridStep;
        if (f <= 0)
            return v.front();
        const size_t i = size_t(f);
        if (i + 1 >= v.size())
            return v.back();
        const double w = f - double(i);
        return v[i] * (1 - w) + v[i + 1] * w;
    }
};

Envelope buildEnvelope(const Track &track, const CarParameters &car, double from, double to,
                       const std::function<double(double)> &paceAt, bool stopAtEnd)
{
    Envelope e;
    e.start = from;
    // Both ends are on the grid: a 10 m stretch has 21 points.
    const size_t n = size_t(std::ceil((to - from) / kGridStep)) + 1;
    e.v.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // The car is checked against the envelope a step ahead, between grid
        // points: take the tightest corner around each point.
        const double p = from + i * kGridStep;
        double v = car.topSpeed;
        for (double q : {p - kGridStep, p, p + kGridStep})
            v = std::min(v, cornerSpeed(car, track.curvatureAt(q), paceAt(p)));
        e.v[i] = float(v);
    }
    // A zero at the end makes the backward pass below shape a braking ramp down to the stop.
    if (stopAtEnd)
        e.v[n - 1] = 0;
    // Going backward, each point is held to the speed from which braking over one step still
    // reaches the next point's speed. With the next point at 20 m/s and b = 11.28 m/s squared, the
    // cap is sqrt(400 + 11.28), about 20.28 m/s.
    for (size_t i = n - 1; i-- > 0;) {
        const double p = from + i * kGridStep;
        const double b = car.brakeG * paceAt(p) * kG;
        const double reach = std::sqrt(double(e.v[i + 1]) * e.v[i + 1] + 2 * b * kGridStep);
        e.v[i] = float(std::min(double(e.v[i]), reach));
    }
    return e;
}

// Rough time of one flying lap at a pace, to plan how many laps fit a run.
double flyingLapTime(const Track &track, const CarParameters &car, double pace)
{
    const double len = track.length();
    // Two laps are planned so that the timed second lap starts already at speed and brakes for the
    // corners after its end. Only distance from len on is timed.
    const Envelope e = buildEnvelope(track, car, 0, 2 * len, [pace](double) { return pace; }, false);
    double v = e.at(0), t = 0;
    for (double p = 0; p < 2 * len; p += kGridStep) {
        const double a = tractionLimit(car, v, pace) - resistance(car, v);
        // The speed one step on is the lower of what the net acceleration allows over the step
        // (floored at zero) and the envelope there.
        const double next = std::min(std::sqrt(std::max(0.0, v * v + 2 * a * kGridStep)), e.at(p + kGridStep));
        if (p >= len)
            t += kGridStep / std::max(0.5, (v + next) / 2);
        v = next;
    }
    return t;
}

// Phases are counted in pulses, and a pulse falls at each whole number passed. From 3.7 to 5.2,
// pulses fall at 4 and 5, so count is 2, and the last one falls at (5 - 3.7) / 1.5 = 0.867 of the
// sample.
void countPulses(double phaseFrom, double phaseTo, uint8_t &count, float &last)
{
    const double a = std::floor(phaseFrom), b = std::floor(phaseTo);
    const double n = b - a;
    if (n <= 0 || phaseTo <= phaseFrom) {
        count = 0;
        last = 0;
        return;
    }
    // A device counter of two bits: more than three pulses do not fit.
    count = uint8_t(std::min(3.0, n));
    last = float(std::clamp((b - phaseFrom) / (phaseTo - phaseFrom), 1e-6, 1.0));
}

} // namespace

const char *lapKindName(Lap::Kind k)
{
    switch (k) {
    case Lap::Out: return "out";
    case Lap::Timed: return "timed";
    case Lap::In: return "in";
    case Lap::Partial: return "partial";
    }
    return "";
}

double Scenario::wheelHz(int32_t row) const
{
    // Revolutions per second times pulses per revolution: 37 m/s / 1.85 * 4 = 80 Hz.
    return speed[row] / options.vehicle.rollingCircumference * options.vehicle.wheelPulsesPerRev;
}

double Scenario::engineHz(int32_t row) const
{
    // At 6000 rpm with two pulses per revolution this is 200 Hz.
    return rpm[row] / 60.0 * options.vehicle.enginePulsesPerRev;
}

Scenario simulate(const ScenarioOptions &o)
{
    Scenario sc;
    sc.options = o;
    const CarParameters &car = o.vehicle;
    Rng trackRng(o.seed, 1), plan(o.seed, 2), noise(o.seed, 3), gpsRng(o.seed, 4);
    sc.track = Track::generate(trackRng);
    const Track &track = sc.track;
    const double L = track.length();
    // The plan stream is drawn here only when no rate is given. That draw comes before the
    // pre-roll draw, so setting gpsHz changes the pre-roll for the same seed.
    sc.gpsHz = o.gpsHz > 0 ? std::clamp(o.gpsHz, 1, 10) : plan.range(5, 10);

    // The car waits just past the start line, drives an out lap, the timed
    // laps and an in lap, and stops on the straight before the line.
    const double startP = track.segments().front().length / 2;
    const double stopBack = track.segments().back().length / 2;
    const double preRoll = 4.0 + plan.uniform(0, 2);
    int timedLaps = 0;
    int32_t fixedRows = 0;
    if (o.minutes > 0) {
        // The timed laps that fit are estimated from the run length minus the pre-roll, the out
        // and in laps and an 8 s margin, divided by a flying lap with 1% slack. For 10 minutes
        // with a 5 s pre-roll, 90 s out, 100 s in and a 70 s flying lap: 397 / 70.7 gives 5 laps.
        fixedRows = int32_t(std::lround(o.minutes * 6000));
        const double flying = flyingLapTime(track, car, 0.98);
        const double outLap = flyingLapTime(track, car, kOutLapPace) + 3;
        const double inLap = flyingLapTime(track, car, kInLapPace) + 3;
        const double room = o.minutes * 60 - preRoll - outLap - inLap - 8;
        timedLaps = std::max(0, int(std::floor(room / (flying * 1.01))));
    } else {
        timedLaps = o.timedLaps > 0 ? o.timedLaps : plan.range(3, 5);
    }
    // Lap indices run 0 for the out lap, 1 to timedLaps for the timed laps, then the in lap. The
    // stop lies stopBack short of the line that ends the in lap.
    const int inLapIndex = timedLaps + 1;
    const double stopP = (inLapIndex + 1) * L - stopBack;
    std::vector<double> pace(inLapIndex + 1);
    pace[0] = kOutLapPace;
    for (int k = 1; k <= timedLaps; ++k)
        pace[k] = 0.955 + 0.045 * plan.uniform();
    pace[inLapIndex] = kInLapPace;
    // Session distance picks its lap's pace, and the clamp covers distance past the in lap.
    auto paceAt = [&](double p) { return pace[std::clamp(int(p / L), 0, inLapIndex)]; };

    const double mountLong = o.mountLongDeg * M_PI / 180, mountLat = o.mountLatDeg * M_PI / 180;
    const int32_t preRows = int32_t(preRoll * 100);
    // Without a fixed length, capacity is guessed as the pre-roll plus 10 s plus 90 s per lap.
    const int32_t reserve = fixedRows > 0 ? fixedRows : int32_t((preRoll + 10 + (inLapIndex + 1) * 90) * 100);
    auto reserveAll = [reserve](auto &...v) { (v.reserve(reserve), ...); };
    reserveAll(sc.x, sc.y, sc.heading, sc.speed, sc.accelLong, sc.accelLat, sc.rpm, sc.gear, sc.throttle, sc.brake,
               sc.lap, sc.distance, sc.curvature, sc.sensorLong, sc.sensorLat, sc.wheelPulses, sc.enginePulses,
               sc.wheelLastPulse, sc.engineLastPulse);

    double p = startP, v = 0, enginePhase = 0;
    int gear = 1;
    bool stopped = false;
    double stopTime = -1;
    int envelopeLap = -1;
    Envelope env;
    int32_t postRows = 0;
    for (int32_t j = 0;; ++j) {
        // A fixed-length run ends at its row count wherever the car is. Otherwise the run goes on
        // for 500 rows (5 s) after the stop.
        if (fixedRows > 0 ? j >= fixedRows : (stopped && ++postRows > 500))
            break;
        const int lapNow = std::clamp(int(p / L), 0, inLapIndex);
        if (lapNow != envelopeLap && !stopped) {
            // Plan through the end of this lap and far enough into the next
            // to brake for its corners, or to the stop.
            envelopeLap = lapNow;
            // The last timed lap and the in lap plan right through to the stop point, so the
            // envelope ends at zero speed there.
            const bool stopInside = lapNow + 1 >= inLapIndex;
            const double to = stopInside ? stopP : (lapNow + 1) * L + std::min(L, kLookAhead);
            env = buildEnvelope(track, car, std::min(p, to), to, paceAt, stopInside);
        }
        const TrackPose pose = track.at(p);
        const double pc = paceAt(p);

        double next = v;
        // Speed stays zero through the pre-roll and after the stop.
        if (j >= preRows && !stopped) {
            const double a = tractionLimit(car, v, pc) - resistance(car, v);
            // Follow the envelope, braking no harder than the car can.
            const double hardest = v - car.brakeG * pc * kG * kDt;
            // The envelope is read one step ahead, at the point the car will reach. The hardest
            // term keeps deceleration within brakeG even where the envelope falls faster.
            next = std::max({0.0, hardest, std::min(v + a * kDt, double(env.at(p + v * kDt)))});
            // The stop counts only on the in lap, within 3 m of the stop point. stopTime is the
            // end of this sample.
            if (lapNow == inLapIndex && next < 0.05 && p > stopP - 3) {
                next = 0;
                stopped = true;
                stopTime = (j + 1) * kDt;
            }
        }
        const double accel = (next - v) / kDt;
        // The position advances by the mean of the old and new speed.
        const double pNext = p + (v + next) / 2 * kDt;

        // Gear and engine speed at the start of the sample.
        const double wheelRps = v / car.rollingCircumference;
        auto rpmIn = [&](int g) { return wheelRps * 60 * car.finalDrive * car.gears[g - 1]; };
        // At most one gear change per sample. A downshift also needs the lower gear to sit at
        // least 600 rpm under the upshift point, so it does not shift straight back. For example,
        // 3000 rpm in third becomes 3968 rpm in second, so the car downshifts.
        if (rpmIn(gear) > car.upshiftRpm && gear < int(car.gears.size()))
            ++gear;
        else if (gear > 1 && rpmIn(gear) < car.downshiftRpm && rpmIn(gear - 1) < car.upshiftRpm - 600)
            --gear;
        const double drive = tractionLimit(car, v, pc);
        // The net force needed is acceleration plus resistance. When it is positive it is a share
        // of the available drive (throttle); when negative, a share of full braking. Each is
        // clamped to 0 to 1, so at most one is nonzero.
        const double throttle = std::clamp((accel + resistance(car, v)) / drive, 0.0, 1.0);
        const double brake = std::clamp(-(accel + resistance(car, v)) / (car.brakeG * kG), 0.0, 1.0);
        double rpm = std::max(rpmIn(gear), car.idleRpm);
        if (gear == 1 && !stopped && j >= preRows)
            rpm = std::max(rpm, car.idleRpm + 2200 * throttle); // clutch slip at launch
        rpm = std::min(rpm, car.maxRpm);

        // Lateral acceleration in g is v squared times curvature over g, positive for right turns
        // because curvature is positive clockwise.
        const double lat = v * v * pose.curvature / kG;
        sc.x.push_back(float(pose.x));
        sc.y.push_back(float(pose.y));
        // fmod keeps the sign, so -90 degrees becomes 270.
        double hdg = std::fmod(pose.heading * 180 / M_PI, 360.0);
        sc.heading.push_back(float(hdg < 0 ? hdg + 360 : hdg));
        sc.speed.push_back(float(v));
        sc.accelLong.push_back(float(accel / kG));
        sc.accelLat.push_back(float(lat));
        sc.rpm.push_back(float(rpm));
        sc.gear.push_back(uint8_t(gear));
        sc.throttle.push_back(float(throttle));
        sc.brake.push_back(float(brake));
        sc.lap.push_back(uint8_t(lapNow));
        sc.distance.push_back(float(p - startP));
        sc.curvature.push_back(float(pose.curvature));
        // A tilted accelerometer reads part of gravity along its axes.
        sc.sensorLong.push_back(
            float(accel / kG * std::cos(mountLong) + std::sin(mountLong) + 0.006 * noise.normal()));
        sc.sensorLat.push_back(float(lat * std::cos(mountLat) + std::sin(mountLat) + 0.006 * noise.normal()));

        const double wheelScale = car.wheelPulsesPerRev / car.rollingCircumference;
        uint8_t count;
        float last;
        // The wheel phase is distance in pulses, at 4 / 1.85 = 2.16 pulses per metre with the
        // default car.
        countPulses(p * wheelScale, pNext * wheelScale, count, last);
        sc.wheelPulses.push_back(count);
        sc.wheelLastPulse.push_back(last);
        // The engine phase carries over from sample to sample, so the fractional pulses add up.
        const double phaseNext = enginePhase + rpm / 60 * car.enginePulsesPerRev * kDt;
        countPulses(enginePhase, phaseNext, count, last);
        sc.enginePulses.push_back(count);
        sc.engineLastPulse.push_back(last);
        enginePhase = phaseNext;

        // Start line passes.
        const double lapsBefore = std::floor(p / L), lapsAfter = std::floor(pNext / L);
        // A pass is detected when the lap count of the distance rises within the sample. Its time
        // is interpolated linearly: if the line lies a quarter of the way from p to pNext in
        // sample 6543, the pass is at 65.4325 s.
        if (lapsAfter > lapsBefore && lapsAfter >= 1)
            sc.lineCrossings.push_back(j * kDt + (lapsAfter * L - p) / (pNext - p) * kDt);

        p = pNext;
        v = next;
    }
    sc.rows = int32_t(sc.x.size());

    // The beacon sees the car for 30 ms from the moment it crosses the line.
    sc.beacon.assign(sc.rows, 0);
    for (double c : sc.lineCrossings) {
        const int32_t r = int32_t(std::floor(c * 100));
        // Three rows from the pass row, cut off at the end of the run.
        for (int32_t k = r; k < std::min(sc.rows, r + 3); ++k)
            sc.beacon[k] = 1;
    }

    // Laps between the line passes.
    const double runEnd = sc.rows * kDt;
    double from = 0;
    for (size_t i = 0; i < sc.lineCrossings.size(); ++i) {
        // The first pass ends the out lap and every later pass ends a timed lap. The closing lap
        // is the in lap only if the car stopped; otherwise it is partial up to the end of the run.
        sc.laps.push_back({i == 0 ? Lap::Out : Lap::Timed, from, sc.lineCrossings[i]});
        from = sc.lineCrossings[i];
    }
    if (stopTime > 0)
        sc.laps.push_back({Lap::In, from, stopTime});
    else
        sc.laps.push_back({Lap::Partial, from, runEnd});

    // GPS fixes on whole fractions of UTC seconds, with a dropout.
    if (o.gpsDropoutSeconds > 0) {
        // With no start given, the dropout begins halfway through the run.
        sc.dropoutStart = o.gpsDropoutStart >= 0 ? o.gpsDropoutStart : runEnd / 2;
        sc.dropoutEnd = sc.dropoutStart + o.gpsDropoutSeconds;
    }
    const double period = 1.0 / sc.gpsHz;
    sc.fixes.reserve(size_t(sc.rows / 100.0 * sc.gpsHz) + 2);
    int sats = 8;
    double nextSatChange = 5;
    // The first epoch is the first multiple of the period at or after utcStart. At 10 Hz and
    // 36900.043 s this is 36900.1, which falls in row floor(5.7) = 5. The 1e-7 keeps an epoch that
    // lies exactly on a row boundary from rounding down a row.
    for (double e = std::ceil(o.utcStart * sc.gpsHz) / sc.gpsHz;; e += period) {
        const int32_t row = int32_t(std::floor((e - o.utcStart) * 100 + 1e-7));
        if (row >= sc.rows)
            break;
        const double t = row * kDt;
        // The satellite count wanders by one within 7 to 9, with a change every 3 to 12 s.
        if (t >= nextSatChange) {
            sats = std::clamp(sats + gpsRng.range(-1, 1), 7, 9);
            nextSatChange = t + gpsRng.uniform(3, 12);
        }
        GpsFix f;
        f.row = row;
        f.utc = e;
        // At day 3 and epoch 36900.1 this is (259200 + 36900.1 + 18) s = 296118100 ms.
        f.timeOfWeekMs = std::round((o.gpsWeekDay * 86400.0 + e + 18) * 1000); // GPS runs 18 s ahead of UTC
        f.lock = !(t >= sc.dropoutStart && t < sc.dropoutEnd);
        const double ex = 0.25 * gpsRng.normal(), ey = 0.25 * gpsRng.normal();
        const double es = 0.05 * gpsRng.normal();
        // Positions get noise with a 0.25 m standard deviation on each axis. At standstill the
        // speed noise is made positive, so the reported speed is never negative.
        metresToDegrees(o.originLat, o.originLon, sc.x[row] + ex, sc.y[row] + ey, f.latitude, f.longitude);
        f.speed = std::max(0.0, sc.speed[row] + (sc.speed[row] > 0 ? es : std::fabs(es)));
        // During the dropout the fix reports 2 satellites and accuracies of 650 m and 7.5 m/s.
        f.satellites = f.lock ? sats : 2;
        f.posAccuracy = f.lock ? gpsRng.uniform(1.2, 2.5) : 650.0;
        f.speedAccuracy = f.lock ? gpsRng.uniform(0.3, 0.6) : 7.5;
        sc.fixes.push_back(f);
    }
    return sc;
}

} // namespace synth
