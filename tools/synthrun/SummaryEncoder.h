#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace synth {

// The KM60 meter's side of its summary runs: the record it keeps of one
// timed test (quarter mile, time between speeds, time over distance), 128
// records of 8 bytes of which the host takes 1025 bytes, the last eight of
// them zero. Values go in as numbers in their meaning (seconds, g, speeds in
// mph or kph, distances in feet or metres, power in hp or kW, as the unit
// choices say); each is stored at its field's scale, rounded to the nearest
// whole step and kept within what its bytes hold.
namespace summary {

// The test kind, the record's first byte.
enum class TestKind : uint8_t { QuarterMile = 3, BetweenSpeeds = 5, OverDistance = 7 };

// The meter's unit choices (byte 32: bits 7, 6 and 5).
struct Units {
    bool powerInKw = false;
    bool speedInKph = false;
    bool distanceInKm = false; // measured distances in metres rather than feet
    uint8_t flags() const;
};

// One of the meter's vehicles as its set-up memory keeps it.
struct MeterVehicle {
    QByteArray name;             // Windows-1252; padded with spaces, or cut, to 16 characters
    double mass = 0;             // kg, whole
    double rollFactor = 0;       // 0 to 0.255, steps of 0.001
    double tiltFactor = 0;       // 0 to 0.255
    double cda = 0;              // m^2, steps of 0.01
    double rollingResistance = 0; // 0 to 0.255
    double smoothingFactor = 0;  // 0 to 0.255
};

// A distance stage of a quarter mile: g, time and speed at the stage's end.
struct StageResult {
    double g = 0, time = 0, speed = 0;
};
// A speed stage of a quarter mile (0-60 mph...): g, time and distance at
// the speed; all zero when the car did not reach it.
struct SpeedStageResult {
    double g = 0, time = 0, distance = 0;
};
// One 10 mph or 10 kph step of a time between speeds, measured from the
// moment the start speed was passed.
struct StepResult {
    double g = 0, time = 0, distance = 0, speed = 0, power = 0;
};

struct PeakValues {
    double power = 0, powerSpeed = 0, powerTime = 0, powerDistance = 0;
    double g = 0, gSpeed = 0, gTime = 0, gDistance = 0;
};

struct QuarterMile {
    double reactionTime = 0;
    StageResult rollOut, stage1, stage2, stage3, stage4;
    SpeedStageResult speedStage1, speedStage2;
};

struct BetweenSpeeds {
    double totalTime = 0, startSpeed = 0, endSpeed = 0;
    std::vector<StepResult> steps; // one per 10 units between the speeds
};

struct OverDistance {
    double targetDistance = 0; // feet, or metres in a metric record
    double finalSpeed = 0, timeTaken = 0, reactionTime = 0;
};

// A test's result as the meter keeps it; only the member of its kind is written.
struct SummaryResult {
    TestKind kind = TestKind::QuarterMile;
    MeterVehicle vehicle;
    Units units;
    QuarterMile quarterMile;
    BetweenSpeeds betweenSpeeds;
    OverDistance overDistance;
    PeakValues peaks;
};

// Bytes of a record as the host keeps it.
constexpr int kRecordBytes = 1025;
// Step blocks that fit before the zero tail with the peak block behind them.
constexpr int kMaxSteps = 59;

// The value a field keeps of v: v x scale rounded to a whole number and held
// to 0..max, divided by scale again.
double storedValue(double v, double scale, int max);

// The 1025 bytes of a result. Bytes of no field are zero; steps beyond
// kMaxSteps are left out.
QByteArray encodeSummaryRecord(const SummaryResult &r);

} // namespace summary
} // namespace synth
