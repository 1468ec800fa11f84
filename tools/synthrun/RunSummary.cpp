/*
 * Builds, from a simulated scenario, the vehicle options a decoder reads and the truth entries
 * that describe the run. carOptions makes an ordered key and value list whose keys depend on the
 * device family. carFileText writes that list as a car file, and addVehicleOptions records the
 * same pairs in the truth, so both are given the same list. addScenarioSummary adds the seed,
 * circuit, GPS rate and dropout, mounting angles, start time, line passes and laps to the truth.
 */
#include "RunSummary.h"

#include "Scenario.h"
#include "Truth.h"

#include <cmath>

namespace synth {

namespace {
// Seven significant digits in 'g' form, so 1150 is written "1150" and 0.015 is written "0.015".
QByteArray num(double v) { return QByteArray::number(v, 'g', 7); }
} // namespace

VehicleOptions carOptions(const Scenario &sc, Family family)
{
    const CarParameters &car = sc.options.vehicle;
    VehicleOptions o;
    if (family == Family::KM60) {
        // Meter vehicle 0, which a run that names no vehicle is processed
        // with, as the meter vehicle options dialog writes it: no roll or
        // tilt factor, since the scenario's readings are the car's own.
        o.push_back({"Car0Name", QByteArray("Synthetic car").leftJustified(16, ' ', true)});
        o.push_back({"Car0Mass", num(car.massKg)});
        o.push_back({"Car0Cda", num(car.cdA)});
        o.push_back({"Car0RollRes", num(car.rollingCoeff)});
        o.push_back({"Car0RollFactor", "0"});
        o.push_back({"Car0TiltFactor", "0"});
        o.push_back({"LongAccelOffset", num(sc.options.mountLongDeg)});
        o.push_back({"LatAccelOffset", num(sc.options.mountLatDeg)});
        o.push_back({"ReverseAccels", "0"});
        o.push_back({"AutoZeroAccelerometers", "0"});
    } else {
        // Seven ratio keys are always written. A gear the car does not have (the seventh, with six
        // gears) is written as 0.
        for (size_t g = 0; g < 7; ++g)
            o.push_back({"GearRatioVal" + QByteArray::number(int(g) + 1), num(g < car.gears.size() ? car.gears[g] : 0)});
        o.push_back({"FinalDriveRat", num(car.finalDrive)});
        if (family == Family::TK40)
            o.push_back({"WheelPulsesRev", num(car.wheelPulsesPerRev)});
        // The gear needs the circumference in every family, though only the
        // TK40's dialog shows it.
        o.push_back({"DrivenRollingCircVal", num(car.rollingCircumference)});
        if (family == Family::TK7) {
            // Frequency 1 carries the wheel pulses.
            o.push_back({"WheelSpeedFormula", "VAR_38/" + num(car.wheelPulsesPerRev) + "*" +
                                                  num(car.rollingCircumference) + "*3.6"});
        }
        o.push_back({"IgntionPulsesRev", num(car.enginePulsesPerRev)});
        o.push_back({"CdaVal", num(car.cdA)});
        o.push_back({"RollingVal", num(car.rollingCoeff)});
        o.push_back({"CarMass", num(car.massKg)});
        o.push_back({"AutoZeroAccelerometers", "0"});
        o.push_back({"LongAccelOffset", num(sc.options.mountLongDeg)});
        o.push_back({"LatAccelOffset", num(sc.options.mountLatDeg)});
        o.push_back({"ReverseAccels", "0"});
        o.push_back({"UseWheelForRpm", "0"});
    }
    // The constants a user channel's formula may name (CAR_1 to CAR_10).
    for (int i = 1; i <= 10; ++i)
        o.push_back({"Car Constant" + QByteArray::number(i), "0"});
    return o;
}

QByteArray carFileText(const VehicleOptions &options)
{
    QByteArray out;
    for (const auto &[key, value] : options)
        out += '"' + key + "\",\"" + value + "\"\r\n";
    return out;
}

void addVehicleOptions(Truth &t, const VehicleOptions &options)
{
    for (const auto &[key, value] : options)
        t.add("option", key + ',' + value);
}

void addScenarioSummary(Truth &t, const Scenario &sc)
{
    const ScenarioOptions &o = sc.options;
    t.add("seed", int64_t(o.seed));
    t.add("circuit_length_m", sc.track.length(), 2);
    t.add("circuit_origin_latitude", o.originLat, 7);
    t.add("circuit_origin_longitude", o.originLon, 7);
    t.add("gps_hz", int64_t(sc.gpsHz));
    // Both dropout times stay zero unless a dropout was asked for, so the keys appear only for a
    // run that has one.
    if (sc.dropoutEnd > sc.dropoutStart) {
        t.add("gps_dropout_start_s", sc.dropoutStart, 2);
        t.add("gps_dropout_end_s", sc.dropoutEnd, 2);
    }
    t.add("mount_long_deg", o.mountLongDeg, 3);
    t.add("mount_lat_deg", o.mountLatDeg, 3);
    t.add("utc_start_s", o.utcStart, 3);
    char buf[48];
    for (double c : sc.lineCrossings) {
        // The row is the sample holding the pass: a pass at 65.4321 s lies in row 6543.
        const int32_t row = int32_t(std::floor(c * 100));
        t.add("line_crossing", QByteArray(buf, int(formatFixed(buf, c, 3) - buf)) + ',' + QByteArray::number(row));
    }
    for (const Lap &l : sc.laps) {
        QByteArray v = lapKindName(l.kind);
        // The kind name is followed by start, end and duration, each formatted by formatFixed with
        // precision 3, for example "timed,65.432,152.118,86.686".
        for (double x : {l.start, l.end, l.end - l.start})
            v += ',' + QByteArray(buf, int(formatFixed(buf, x, 3) - buf));
        t.add("lap", v);
    }
}

} // namespace synth
