#pragma once

#include "core/StoreTypes.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// The KM60 meter's summary record (SummaryRun::Data): the result of one timed
// test (quarter mile, time between speeds, time over distance) as the meter
// sent it. The record has no length or check field; its size is the array's.
// Words are stored high byte first or low byte first field by field, often
// side by side, so every reader below names its own order. Nothing is read
// past the end: a byte beyond it reads as 0, and the views refuse a record
// shorter than its kind needs.
namespace results {

// TestKind, byte 0. A record of any other kind has no view.
constexpr int32_t kQuarterMile = 3;
constexpr int32_t kTimeBetweenSpeeds = 5;
constexpr int32_t kTimeOverDistance = 7;

// The bytes each view reads: 0 to 95 of a quarter mile, 0 to 63 of a time
// over distance, 0 to 63 + 16 × StepCount of a time between speeds.
constexpr int64_t kQuarterMileSize = 96;
constexpr int64_t kTimeOverDistanceSize = 64;
constexpr int64_t timeBetweenSpeedsSize(int32_t stepCount) { return 64 + 16 * int64_t(stepCount); }

class SummaryRecord {
public:
    SummaryRecord() = default;
    explicit SummaryRecord(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    // A run's record: Data from its index 0 on. Data read from an analysis
    // file may start at another index; without an index 0 the record is empty.
    static SummaryRecord of(const SummaryRun &run);

    int64_t size() const { return m_bytes.size(); }
    const QByteArray &bytes() const { return m_bytes; }

    // Byte k; 0 outside the record.
    uint8_t byte(int64_t k) const;
    // 256 × byte k + byte k + 1.
    uint32_t highFirst(int64_t k) const { return 256u * byte(k) + byte(k + 1); }
    // byte k + 256 × byte k + 1.
    uint32_t lowFirst(int64_t k) const { return byte(k) + 256u * byte(k + 1); }

private:
    QByteArray m_bytes;
};

// A stored integer divided by its scale in double precision, held as a single.
inline float scaled(uint32_t stored, double scale) { return float(double(stored) / scale); }

// Byte 0.
inline int32_t TestKind(const SummaryRecord &r) { return r.byte(0); }

// The vehicle's name as it is shown: the 16 characters of bytes 18 to 31 and
// then bytes 2 and 3 (Windows-1252), each control character as a blank,
// without the blanks at either end. Bytes past the end of a short record are
// left out.
QString CarName(const SummaryRecord &r);

// The vehicle set-up the meter used (header bytes 4 to 11), unitless.
struct VehicleSetup {
    float VehicleMass = 0;       // 4-5 high first, unscaled
    float RollFactor = 0;        // 6 / 1000
    float TiltFactor = 0;        // 7 / 1000
    float Cda = 0;               // 8-9 high first / 100
    float RollingResistance = 0; // 10 / 1000
    float SmoothingFactor = 0;   // 11 / 1000
};
VehicleSetup decodeVehicleSetup(const SummaryRecord &r);

// UnitFlags, byte 32: bit 7 power in kW (else hp), bit 6 speeds in kph and
// the metric quarter-mile stages (else mph), bit 5 measured distances in
// metres, shown in km (else feet). Bits 0 to 4 mean nothing.
struct RunUnits {
    bool PowerInKw = false;
    bool SpeedInKph = false;
    bool DistanceInKm = false;
};
RunUnits GetRunUnits(const SummaryRecord &r);

// A PeakBlock, all words high first. The distance of peak power is stored
// last in the block but comes fourth here.
struct PeakInformation {
    float PeakPower = 0;         // +1-2, hp or kW
    float PeakPowerSpeed = 0;    // +3-4 / 10
    float PeakPowerTime = 0;     // +5-6 / 100, s
    float PeakPowerDistance = 0; // +14-15, feet or metres
    float PeakG = 0;             // +7 / 100
    float PeakGSpeed = 0;        // +8-9 / 10
    float PeakGTime = 0;         // +10-11 / 100, s
    float PeakGDistance = 0;     // +12-13, feet or metres
};
// The PeakBlock starting at byte base (base itself is not read): 80 in a
// quarter mile, 48 in a time over distance, 48 + 16 × StepCount in a time
// between speeds. No unit conversion.
PeakInformation GetPeakInformation(const SummaryRecord &r, int64_t base);

// The value rounded down to a whole number; it does not rescale (the record
// already holds kW when PowerInKw is set).
float HpToKw(float value);
// Metres shown in km.
float FtToKm(float value);

// One block per 10 mph or kph between the two speeds: |end - start| / 10
// rounded half to even (50 to 75 gives 2, 52.0 to 79.9 gives 3).
int32_t StepCount(float startSpeed, float endSpeed);

// A quarter-mile distance stage: g, time (low first / 100), speed (high first / 10).
struct StageResult {
    float G = 0;
    float Time = 0;
    float Speed = 0;
};
// A standing-start speed stage: g, time (low first / 100), distance (high first).
struct SpeedStageResult {
    float G = 0;
    float Time = 0;
    float Distance = 0;
};

// TestKind 3, as stored (no unit conversion).
struct QuarterMile {
    StageResult RollOut;          // 35-39
    StageResult Stage1;           // 40-44: 60 ft / 18 m
    float ReactionTime = 0;       // 45-46 low first / 100
    StageResult Stage2;           // 49-53: 330 ft / 101 m
    StageResult Stage3;           // 54-58: 1/8 mile / 201 m
    StageResult Stage4;           // 59-63: 1/4 mile / 402 m
    SpeedStageResult SpeedStage1; // 65-69: 0-60 mph / 0-100 kph
    SpeedStageResult SpeedStage2; // 70-74: 0-100 mph / 0-160 kph
    PeakInformation Peaks;        // block at 80
};
QuarterMile decodeQuarterMile(const SummaryRecord &r);

// TestKind 7, as stored. Its reaction time is high first, unlike a quarter mile's.
struct TimeOverDistance {
    float TargetDistance = 0; // 33-34, feet or metres
    float FinalSpeed = 0;     // 35-36 / 10
    float TimeTaken = 0;      // 37-38 / 100
    float ReactionTime = 0;   // 39-40 / 100
    PeakInformation Peaks;    // block at 48
};
TimeOverDistance decodeTimeOverDistance(const SummaryRecord &r);

// One 10 mph or kph step of a time between speeds, measured from the moment
// StartSpeed was passed.
struct StepBlock {
    float G = 0;        // +1 / 100
    float Time = 0;     // +2-3 low first / 100
    float Distance = 0; // +4-5 high first, feet or metres
    float Speed = 0;    // +10-11 / 10, the speed the step ends at
    float Power = 0;    // +12-13, hp or kW
};

// TestKind 5, as stored.
struct TimeBetweenSpeeds {
    float TotalTime = 0;  // 34-35 low first / 100
    float StartSpeed = 0; // 40-41 / 10
    float EndSpeed = 0;   // 42-43 / 10
    int32_t StepCount = 0;
    std::vector<StepBlock> Steps; // blocks 1 to StepCount; block i at 32 + 16 × i
    PeakInformation Peaks;        // block at 48 + 16 × StepCount (48 without steps)
};
TimeBetweenSpeeds decodeTimeBetweenSpeeds(const SummaryRecord &r);

// The bytes the view of the record's kind reads; 0 for another kind.
int64_t requiredSize(const SummaryRecord &r);

// The run's label in the explorer's tree, numbers without units or fixed
// decimals: "12.34 @ 110.7" (Stage4 time and speed), "30 - 70 in 4.56"
// (start, end, total time), "1320 in 12.1" (TargetDistance as stored, time
// taken). Empty for another kind.
QString RunLabel(const SummaryRecord &r, const QString &decimalPoint);

} // namespace results
