/*
 * Packs a SummaryResult into the record the host keeps. A zeroed 1025-byte buffer takes the kind
 * byte, the vehicle's name and factors, and the unit flags. It then takes only the fields of the
 * result's own kind at fixed offsets, ending with the peak block. Every number passes through
 * count, which scales, rounds and clamps it, and RecordWriter lays the count out as one byte or a
 * two-byte word in either order. storedValue uses the same count, so a value already passed
 * through it is stored as that same whole number.
 */
#include "SummaryEncoder.h"

#include <algorithm>
#include <cmath>

namespace synth::summary {

namespace {

constexpr int kNameLength = 16;
constexpr int kNameHead = 18; // characters 1 to 14
constexpr int kNameTail = 2;  // characters 15 and 16
constexpr int kUnitFlags = 32;

// Scales, rounds to the nearest whole number and clamps to 0..max. For example, 12.346 s at scale
// 100 gives 1235, a negative g gives 0, and anything over 655.35 at scale 100 with a 0xFFFF limit
// gives 65535.
long count(double v, double scale, int max)
{
    return std::clamp(std::lround(v * scale), 0L, long(max));
}

// Fields are written into a record of fixed size; every offset used is
// inside it by the layout.
class RecordWriter {
public:
    explicit RecordWriter(QByteArray &bytes) : m_bytes(bytes) {}

    void byte(int at, double v, double scale) { put(at, count(v, scale, 0xFF)); }
    void highFirst(int at, double v, double scale)
    {
        // With n at most 0xFFFF, n >> 8 fits one byte: 0x04D2 goes out as 04 then D2, while
        // lowFirst writes D2 then 04.
        const long n = count(v, scale, 0xFFFF);
        put(at, n >> 8);
        put(at + 1, n & 0xFF);
    }
    void lowFirst(int at, double v, double scale)
    {
        const long n = count(v, scale, 0xFFFF);
        put(at, n & 0xFF);
        put(at + 1, n >> 8);
    }

    // +0 g, +1-2 time low first, +3-4 speed high first.
    void stage(int at, const StageResult &s)
    {
        byte(at, s.g, 100);
        lowFirst(at + 1, s.time, 100);
        highFirst(at + 3, s.speed, 10);
    }
    // +0 g, +1-2 time low first, +3-4 whole distance high first.
    void speedStage(int at, const SpeedStageResult &s)
    {
        byte(at, s.g, 100);
        lowFirst(at + 1, s.time, 100);
        highFirst(at + 3, s.distance, 1);
    }
    // A 16-byte step block; its first byte is not used.
    void step(int at, const StepResult &s)
    {
        byte(at + 1, s.g, 100);
        lowFirst(at + 2, s.time, 100);
        highFirst(at + 4, s.distance, 1);
        highFirst(at + 10, s.speed, 10);
        highFirst(at + 12, s.power, 1);
    }
    // The 16-byte peak block, every word high first; its first byte is not
    // used, and the distance of peak power comes last.
    void peaks(int at, const PeakValues &p)
    {
        highFirst(at + 1, p.power, 1);
        highFirst(at + 3, p.powerSpeed, 10);
        highFirst(at + 5, p.powerTime, 100);
        byte(at + 7, p.g, 100);
        highFirst(at + 8, p.gSpeed, 10);
        highFirst(at + 10, p.gTime, 100);
        highFirst(at + 12, p.gDistance, 1);
        highFirst(at + 14, p.powerDistance, 1);
    }

    void vehicle(const MeterVehicle &v)
    {
        // Cut or padded to exactly 16 characters, so both indexings below stay in range.
        // "Hatchback 2.0 GT" puts its first 14 characters at bytes 18 to 31 and "GT" at bytes 2
        // and 3.
        QByteArray name = v.name.left(kNameLength);
        name.append(kNameLength - name.size(), ' ');
        for (int i = 0; i < kNameLength - 2; ++i)
            m_bytes[kNameHead + i] = name[i];
        m_bytes[kNameTail] = name[kNameLength - 2];
        m_bytes[kNameTail + 1] = name[kNameLength - 1];
        highFirst(4, v.mass, 1);
        byte(6, v.rollFactor, 1000);
        byte(7, v.tiltFactor, 1000);
        highFirst(8, v.cda, 100);
        byte(10, v.rollingResistance, 1000);
        byte(11, v.smoothingFactor, 1000);
    }

private:
    // Keeps only the low 8 bits of v; the callers pass counts already limited to one byte or split
    // from a 16-bit word.
    void put(int at, long v) { m_bytes[at] = char(uint8_t(v)); }

    QByteArray &m_bytes;
};

} // namespace

uint8_t Units::flags() const
{
    // All three metric choices together give 0xE0; all imperial choices give 0.
    return uint8_t((powerInKw ? 0x80 : 0) | (speedInKph ? 0x40 : 0) | (distanceInKm ? 0x20 : 0));
}

double storedValue(double v, double scale, int max)
{
    return double(count(v, scale, max)) / scale;
}

QByteArray encodeSummaryRecord(const SummaryResult &r)
{
    // Zero-filled first, so bytes that no field writes, including the unused first byte of each
    // block, stay zero.
    QByteArray bytes(kRecordBytes, '\0');
    RecordWriter w(bytes);
    bytes[0] = char(r.kind);
    w.vehicle(r.vehicle);
    bytes[kUnitFlags] = char(r.units.flags());
    switch (r.kind) {
    case TestKind::QuarterMile: {
        const QuarterMile &q = r.quarterMile;
        w.stage(35, q.rollOut);
        w.stage(40, q.stage1);
        w.lowFirst(45, q.reactionTime, 100);
        w.stage(49, q.stage2);
        w.stage(54, q.stage3);
        w.stage(59, q.stage4);
        w.speedStage(65, q.speedStage1);
        w.speedStage(70, q.speedStage2);
        w.peaks(80, r.peaks);
        break;
    }
    case TestKind::BetweenSpeeds: {
        const BetweenSpeeds &b = r.betweenSpeeds;
        w.lowFirst(34, b.totalTime, 100);
        w.highFirst(40, b.startSpeed, 10);
        w.highFirst(42, b.endSpeed, 10);
        // Six steps (50 to 110 kph) fill blocks at 48 to 128, and the peaks land at 144. With no
        // steps the peaks sit at 48, as in a time over distance.
        const int n = std::min(int(b.steps.size()), kMaxSteps);
        // Block i (from 1) starts at 32 + 16 i; the peaks follow the last.
        for (int i = 1; i <= n; ++i)
            w.step(32 + 16 * i, b.steps[size_t(i - 1)]);
        w.peaks(48 + 16 * n, r.peaks);
        break;
    }
    case TestKind::OverDistance: {
        const OverDistance &o = r.overDistance;
        w.highFirst(33, o.targetDistance, 1);
        w.highFirst(35, o.finalSpeed, 10);
        w.highFirst(37, o.timeTaken, 100);
        w.highFirst(39, o.reactionTime, 100);
        w.peaks(48, r.peaks);
        break;
    }
    }
    return bytes;
}

} // namespace synth::summary
