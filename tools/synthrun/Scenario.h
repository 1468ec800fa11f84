#pragma once

#include "Rows.h"
#include "Track.h"

#include <array>
#include <cstdint>
#include <vector>

namespace synth {

// A road car on a circuit. The numbers feed both the simulation and the
// vehicle options written beside the run files.
struct CarParameters {
    double massKg = 1150;
    double powerW = 160000;
    double cdA = 0.65;           // m^2
    double rollingCoeff = 0.015; // rolling resistance coefficient
    double gripLatG = 1.25;      // cornering limit at full pace
    double brakeG = 1.15;
    double tractionG = 0.85;
    double topSpeed = 75;              // m/s
    double rollingCircumference = 1.85; // m, driven wheel
    std::array<double, 6> gears{3.15, 2.05, 1.55, 1.25, 1.05, 0.9};
    double finalDrive = 3.7;
    double idleRpm = 950;
    double upshiftRpm = 7100;
    double downshiftRpm = 3300;
    double maxRpm = 7500;
    int enginePulsesPerRev = 2; // ignition pulses per engine revolution
    int wheelPulsesPerRev = 4;
};

struct ScenarioOptions {
    uint64_t seed = 1;
    double minutes = 0; // run length; 0: as long as the laps take
    int timedLaps = 0;  // with minutes 0: 0 draws 3 to 5 from the seed
    double originLat = 52.0, originLon = -1.5; // degrees, centre of the circuit
    int gpsHz = 0;                              // 5 to 10; 0 draws one from the seed
    double gpsDropoutSeconds = 0;               // length of a loss of GPS lock
    double gpsDropoutStart = -1;                // run seconds; -1: middle of the run
    double mountLongDeg = 2.0;                  // accelerometer mounting angles
    double mountLatDeg = -1.5;
    double utcStart = 10 * 3600 + 15 * 60 + 0.043; // UTC seconds of day at the first sample
    int gpsWeekDay = 3;                            // day of the GPS week of the run
    CarParameters vehicle;
};

// One GPS fix as the receiver reports it: its time pulse falls in sample `row`.
struct GpsFix {
    int32_t row = 0;
    double latitude = 0, longitude = 0; // degrees, noise included
    double speed = 0;                   // m/s, noise included
    int satellites = 0;
    double posAccuracy = 0;   // m
    double speedAccuracy = 0; // m/s
    bool lock = true;         // false during the dropout
    double utc = 0;           // seconds of day of the fix
    double timeOfWeekMs = 0;  // GPS time of week of the fix, ms
};

struct Lap {
    enum Kind { Out, Timed, In, Partial };
    Kind kind = Timed;
    double start = 0, end = 0; // run seconds; a lap starts and ends on the start line
};

const char *lapKindName(Lap::Kind k);

// The simulated run at 100 samples a second: what the vehicle did (truth)
// and what its sensors saw. Sample j is the 10 ms from j / 100 s.
struct Scenario {
    ScenarioOptions options;
    Track track;
    int gpsHz = 0;
    int32_t rows = 0;
    double dropoutStart = 0, dropoutEnd = 0; // run seconds; equal when there is none

    // Truth at the start of each sample.
    Rows<float> x, y;      // m east and north of the origin
    Rows<float> heading;   // degrees, compass
    Rows<float> speed;     // m/s
    Rows<float> accelLong; // g, vehicle frame, positive accelerating
    Rows<float> accelLat;  // g, positive turning right
    Rows<float> rpm;
    Rows<uint8_t> gear;
    Rows<float> throttle, brake; // 0 to 1
    Rows<uint8_t> lap;           // 0 out lap, 1.. timed, then the in lap
    Rows<float> distance;        // m travelled since the first sample
    Rows<float> curvature;       // 1/m of the path; positive turning clockwise

    // Sensors over each sample.
    Rows<float> sensorLong, sensorLat; // g, as the tilted accelerometer reads them
    Rows<uint8_t> beacon;              // 1 while the start-line beacon is seen
    // Pulses within the sample and where the last of them fell, as a
    // fraction (0, 1] of the sample.
    Rows<uint8_t> wheelPulses, enginePulses;
    Rows<float> wheelLastPulse, engineLastPulse;

    std::vector<GpsFix> fixes;
    std::vector<double> lineCrossings; // run seconds at each pass of the start line
    std::vector<Lap> laps;

    // Seconds at the start of a sample.
    static double timeOf(int32_t row) { return row * 0.01; }
    // Wheel and engine pulse frequencies at the start of a sample, Hz.
    double wheelHz(int32_t row) const;
    double engineHz(int32_t row) const;
};

Scenario simulate(const ScenarioOptions &options);

} // namespace synth
