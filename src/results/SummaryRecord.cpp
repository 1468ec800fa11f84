/*
 * Decodes a KM60 summary record's bytes into the typed results that the views and the run tree
 * show. SummaryRecord::of takes the run's bounded byte array from index 0. Every decoder then
 * reads fixed offsets through byte, highFirst and lowFirst, which give 0 past the end, and divides
 * each field by its scale through scaled. TestKind picks the layout for requiredSize and RunLabel.
 * A time between speeds derives its step count, and with it the place of its peak block, from the
 * stored start and end speeds.
 */
#include "results/SummaryRecord.h"

#include "common/Cp1252.h"
#include "common/NumberText.h"
#include "common/Numeric.h"

#include <cmath>

namespace results {

SummaryRecord SummaryRecord::of(const SummaryRun &run)
{
    const BoundedArray<uint8_t> &data = run.Data;
    // Element i holds index lowerBound + i.
    const int64_t first = -int64_t(data.lowerBound);
    // An empty record reads 0 everywhere, so its TestKind matches no view.
    if (!data.hasStorage || first < 0 || first >= int64_t(data.items.size()))
        return SummaryRecord();
    return SummaryRecord(QByteArray(reinterpret_cast<const char *>(data.items.data()) + first,
                                    qsizetype(int64_t(data.items.size()) - first)));
}

uint8_t SummaryRecord::byte(int64_t k) const
{
    return k >= 0 && k < m_bytes.size() ? uint8_t(m_bytes[qsizetype(k)]) : 0;
}

namespace {

// A text of the record as it is shown: Windows-1252, each control character
// a blank (a damaged record's CR, LF, TAB or NUL would otherwise split a
// grid's row or cell, its clipboard text or a print), the blanks at either
// end taken off as padding. Every text read from a record goes through here.
QString recordText(const QByteArray &bytes)
{
    QString text = cp1252::decode(bytes);
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    // Control characters are blanks by now, so NUL padding is trimmed along with space padding;
    // other blanks such as a no-break space stay.
    qsizetype first = 0, last = text.size();
    while (first < last && text[first] == QLatin1Char(' '))
        ++first;
    while (last > first && text[last - 1] == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

} // namespace

QString CarName(const SummaryRecord &r)
{
    QByteArray name;
    // The size check leaves missing bytes out rather than adding the 0 that byte() returns for
    // them.
    for (int64_t k : {18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 2, 3})
        if (k < r.size())
            name += char(r.byte(k));
    return recordText(name);
}

VehicleSetup decodeVehicleSetup(const SummaryRecord &r)
{
    VehicleSetup v;
    v.VehicleMass = scaled(r.highFirst(4), 1);
    v.RollFactor = scaled(r.byte(6), 1000);
    v.TiltFactor = scaled(r.byte(7), 1000);
    v.Cda = scaled(r.highFirst(8), 100);
    v.RollingResistance = scaled(r.byte(10), 1000);
    v.SmoothingFactor = scaled(r.byte(11), 1000);
    return v;
}

RunUnits GetRunUnits(const SummaryRecord &r)
{
    const uint8_t flags = r.byte(32);
    // Example: flags 0xA0 give power in kW, speeds in mph and distances in km.
    return {(flags & 0x80) != 0, (flags & 0x40) != 0, (flags & 0x20) != 0};
}

PeakInformation GetPeakInformation(const SummaryRecord &r, int64_t base)
{
    PeakInformation p;
    // With base 80, peak power is bytes 81-82 and peak G is byte 87.
    p.PeakPower = scaled(r.highFirst(base + 1), 1);
    p.PeakPowerSpeed = scaled(r.highFirst(base + 3), 10);
    p.PeakPowerTime = scaled(r.highFirst(base + 5), 100);
    p.PeakG = scaled(r.byte(base + 7), 100);
    p.PeakGSpeed = scaled(r.highFirst(base + 8), 10);
    p.PeakGTime = scaled(r.highFirst(base + 10), 100);
    p.PeakGDistance = scaled(r.highFirst(base + 12), 1);
    p.PeakPowerDistance = scaled(r.highFirst(base + 14), 1);
    return p;
}

float HpToKw(float value) { return float(kv::Int(double(value) / 1)); }

float FtToKm(float value) { return float(double(value) / 1000); }

int32_t StepCount(float startSpeed, float endSpeed)
{
    // The direction does not matter: 70 to 30 gives 4, as 30 to 70 does. A gap of 25 gives 2.5,
    // rounded to 2; a gap of 35 gives 4.
    const float difference = std::fabs(endSpeed - startSpeed);
    return int32_t(kv::RoundHalfEven(double(difference) / 10));
}

namespace {

StageResult stageAt(const SummaryRecord &r, int64_t at)
{
    // A stage is five bytes (g, time, speed), so stages 2 to 4 at 49, 54 and 59 lie back to back.
    // The speed stage differs only in its unscaled last word.
    return {scaled(r.byte(at), 100), scaled(r.lowFirst(at + 1), 100), scaled(r.highFirst(at + 3), 10)};
}

SpeedStageResult speedStageAt(const SummaryRecord &r, int64_t at)
{
    return {scaled(r.byte(at), 100), scaled(r.lowFirst(at + 1), 100), scaled(r.highFirst(at + 3), 1)};
}

} // namespace

QuarterMile decodeQuarterMile(const SummaryRecord &r)
{
    QuarterMile q;
    // Bytes 47 and 48, between the reaction time and Stage2, are not read.
    q.RollOut = stageAt(r, 35);
    q.Stage1 = stageAt(r, 40);
    q.ReactionTime = scaled(r.lowFirst(45), 100);
    q.Stage2 = stageAt(r, 49);
    q.Stage3 = stageAt(r, 54);
    q.Stage4 = stageAt(r, 59);
    q.SpeedStage1 = speedStageAt(r, 65);
    q.SpeedStage2 = speedStageAt(r, 70);
    q.Peaks = GetPeakInformation(r, 80);
    return q;
}

TimeOverDistance decodeTimeOverDistance(const SummaryRecord &r)
{
    TimeOverDistance t;
    t.TargetDistance = scaled(r.highFirst(33), 1);
    t.FinalSpeed = scaled(r.highFirst(35), 10);
    t.TimeTaken = scaled(r.highFirst(37), 100);
    t.ReactionTime = scaled(r.highFirst(39), 100);
    t.Peaks = GetPeakInformation(r, 48);
    return t;
}

namespace {

float startSpeedOf(const SummaryRecord &r) { return scaled(r.highFirst(40), 10); }
float endSpeedOf(const SummaryRecord &r) { return scaled(r.highFirst(42), 10); }

} // namespace

TimeBetweenSpeeds decodeTimeBetweenSpeeds(const SummaryRecord &r)
{
    TimeBetweenSpeeds t;
    t.TotalTime = scaled(r.lowFirst(34), 100);
    t.StartSpeed = startSpeedOf(r);
    t.EndSpeed = endSpeedOf(r);
    t.StepCount = StepCount(t.StartSpeed, t.EndSpeed);
    t.Steps.resize(size_t(t.StepCount));
    for (int32_t i = 1; i <= t.StepCount; ++i) {
        // Block 1 starts at 48: g is at 49, time at 50-51, distance at 52-53, speed at 58-59 and
        // power at 60-61. Bytes +0, +6 to +9, +14 and +15 are not read.
        const int64_t at = 32 + 16 * int64_t(i);
        StepBlock &s = t.Steps[size_t(i - 1)];
        s.G = scaled(r.byte(at + 1), 100);
        s.Time = scaled(r.lowFirst(at + 2), 100);
        s.Distance = scaled(r.highFirst(at + 4), 1);
        s.Speed = scaled(r.highFirst(at + 10), 10);
        s.Power = scaled(r.highFirst(at + 12), 1);
    }
    // Sixteen bytes past the start of the last step block; with no steps
    // that rule still gives 48.
    t.Peaks = GetPeakInformation(r, 48 + 16 * int64_t(t.StepCount));
    return t;
}

int64_t requiredSize(const SummaryRecord &r)
{
    // The step count comes from the same stored speeds the decoder uses, so the size covers the
    // peak block: 30 to 70 gives 4 steps, a peak block at 112 and a size of 128.
    switch (TestKind(r)) {
    case kQuarterMile:
        return kQuarterMileSize;
    case kTimeBetweenSpeeds:
        return timeBetweenSpeedsSize(StepCount(startSpeedOf(r), endSpeedOf(r)));
    case kTimeOverDistance:
        return kTimeOverDistanceSize;
    default:
        return 0;
    }
}

QString RunLabel(const SummaryRecord &r, const QString &decimalPoint)
{
    auto number = [&](float v) { return kv::generalNumber(v, decimalPoint); };
    switch (TestKind(r)) {
    case kQuarterMile: {
        // Only Stage4 is read, at the offset decodeQuarterMile uses.
        const StageResult stage4 = stageAt(r, 59);
        return number(stage4.Time) + QStringLiteral(" @ ") + number(stage4.Speed);
    }
    case kTimeBetweenSpeeds:
        return number(startSpeedOf(r)) + QStringLiteral(" - ") + number(endSpeedOf(r)) + QStringLiteral(" in ") +
               number(scaled(r.lowFirst(34), 100));
    case kTimeOverDistance:
        // The distance as stored, even where the view shows it in km.
        return number(scaled(r.highFirst(33), 1)) + QStringLiteral(" in ") + number(scaled(r.highFirst(37), 100));
    default:
        return QString();
    }
}

} // namespace results
