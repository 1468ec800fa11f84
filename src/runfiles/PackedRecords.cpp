/*
 * Each analysis-file record is written field by field, and its reader takes the same fields back
 * in the same order, so a field changed in one must be changed in the other or every saved file
 * misreads. Records that hold arrays nest through the bounded-array templates. When a nested
 * descriptor is damaged, their readers return nothing, and that failure passes up to the caller,
 * which refuses the file. Descriptors are checked against the bytes left before any element is
 * allocated.
 */
#include "runfiles/PackedRecords.h"

#include "common/Cp1252.h"

#include <limits>

namespace runfile {

void writeArrayDescriptor(BinaryWriter &w, const ArrayDescriptor &d)
{
    // An array without storage takes just this i16 0, two bytes, which is what the minimum record
    // sizes count for each array.
    if (!d.hasStorage) {
        w.i16(0);
        return;
    }
    w.i16(1);
    w.i32(d.count);
    w.i32(d.lowerBound);
}

std::optional<ArrayDescriptor> readArrayDescriptor(BinaryReader &r, int64_t minElementSize)
{
    const int16_t dims = r.i16();
    if (dims == 0)
        return ArrayDescriptor{};
    if (dims != 1)
        return std::nullopt;
    ArrayDescriptor d;
    d.hasStorage = true;
    d.count = r.i32();
    d.lowerBound = r.i32();
    // The upper bound lowerBound + count - 1 must be an i32 like every index.
    const int64_t upper = int64_t(d.lowerBound) + d.count - 1;
    // The upper bound is summed in 64 bits so it cannot wrap. For example, lowerBound 2147483000
    // with count 1000 gives 2147483999, past INT32_MAX, and is refused.
    if (d.count < 0 || upper > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    // An element size below 1 is raised to 1, so that a huge count is still checked against the
    // bytes left.
    if (!r.fits(d.count, minElementSize < 1 ? 1 : minElementSize))
        return std::nullopt;
    return d;
}

void writeRunRecord(BinaryWriter &w, const RunRecord &rec)
{
    w.text(rec.Name);
    w.i32(rec.RunStart);
    w.i32(rec.RunEnd);
    w.i32(rec.RawStart);
    w.i32(rec.RawEnd);
    w.i32(rec.Length);
    w.text(rec.Reserved);
    w.text(rec.CarFile);
    w.text(rec.Notes);
    w.text(rec.UserComments);
    // The raw header goes out as its 8 bytes alone, with no count or descriptor, and is read back
    // the same way below.
    w.write(rec.RawHeader.data(), 8);
    w.f32(rec.AmbientPressure);
    w.f32(rec.AmbientTemperature);
    w.f32(rec.AmbientHumidity);
}

RunRecord readRunRecord(BinaryReader &r)
{
    RunRecord rec;
    rec.Name = r.text();
    rec.RunStart = r.i32();
    rec.RunEnd = r.i32();
    rec.RawStart = r.i32();
    rec.RawEnd = r.i32();
    rec.Length = r.i32();
    rec.Reserved = r.text();
    rec.CarFile = r.text();
    rec.Notes = r.text();
    rec.UserComments = r.text();
    r.read(rec.RawHeader.data(), 8);
    rec.AmbientPressure = r.f32();
    rec.AmbientTemperature = r.f32();
    rec.AmbientHumidity = r.f32();
    return rec;
}

void writeVarTableEntry(BinaryWriter &w, const VarTableEntry &e)
{
    w.text(e.Name);
    w.flag(e.Active);
    w.i32(e.Column);
    w.flag(e.Available);
}

VarTableEntry readVarTableEntry(BinaryReader &r)
{
    VarTableEntry e;
    e.Name = r.text();
    e.Active = r.flag();
    e.Column = r.i32();
    e.Available = r.flag();
    return e;
}

// The notes are the user's free text: one the 8-bit set cannot hold goes
// in UTF-8, as the configuration files' texts do, so it comes back whole.
void writeSummaryRun(BinaryWriter &w, const SummaryRun &run)
{
    w.countedBytes(cp1252::encodeText(run.Name));
    writeBoundedArray(w, run.Data);
}

std::optional<SummaryRun> readSummaryRun(BinaryReader &r)
{
    SummaryRun run;
    run.Name = cp1252::decodeText(r.countedBytes());
    auto data = readBoundedArray<uint8_t>(r);
    if (!data)
        return std::nullopt;
    run.Data = std::move(*data);
    return run;
}

void writeTrackMarker(BinaryWriter &w, const TrackMarker &m)
{
    w.f32(m.X1);
    w.f32(m.Y1);
    w.f32(m.X2);
    w.f32(m.Y2);
    w.text(m.Name);
    // Each crossing takes at least 6 bytes: its i32 Count and an i16 descriptor without storage.
    // That is the kTrackMarkerCrossingMinSize the reader passes.
    writeBoundedArray(w, m.Crossings, writeTrackMarkerCrossing);
}

std::optional<TrackMarker> readTrackMarker(BinaryReader &r)
{
    TrackMarker m;
    m.X1 = r.f32();
    m.Y1 = r.f32();
    m.X2 = r.f32();
    m.Y2 = r.f32();
    m.Name = r.text();
    auto crossings = readBoundedArray<TrackMarkerCrossing>(r, kTrackMarkerCrossingMinSize,
                                                           readTrackMarkerCrossing);
    // A damaged crossing fails the whole marker, not just that crossing.
    if (!crossings)
        return std::nullopt;
    m.Crossings = std::move(*crossings);
    return m;
}

void writeTrackMarkerCrossing(BinaryWriter &w, const TrackMarkerCrossing &c)
{
    w.i32(c.Count);
    writeBoundedArray(w, c.Samples);
}

std::optional<TrackMarkerCrossing> readTrackMarkerCrossing(BinaryReader &r)
{
    TrackMarkerCrossing c;
    c.Count = r.i32();
    auto samples = readBoundedArray<int32_t>(r);
    if (!samples)
        return std::nullopt;
    c.Samples = std::move(*samples);
    return c;
}

void writeMeasurementDef(BinaryWriter &w, const MeasurementDef &m)
{
    w.text(m.Kind);
    w.text(m.Variable);
    w.text(m.StartMarker);
    w.text(m.EndMarker);
}

MeasurementDef readMeasurementDef(BinaryReader &r)
{
    MeasurementDef m;
    m.Kind = r.text();
    m.Variable = r.text();
    m.StartMarker = r.text();
    m.EndMarker = r.text();
    return m;
}

void writeHighlightedSection(BinaryWriter &w, const HighlightedSection &s)
{
    w.flag(s.Active);
    w.i32(s.Run);
    w.i32(s.FirstSample);
    // A flag as i16 plus three i32 makes 2 + 4 + 4 + 4 = 14 bytes, which is
    // kHighlightedSectionSize.
    w.i32(s.LastSample);
}

HighlightedSection readHighlightedSection(BinaryReader &r)
{
    HighlightedSection s;
    s.Active = r.flag();
    s.Run = r.i32();
    s.FirstSample = r.i32();
    s.LastSample = r.i32();
    return s;
}

} // namespace runfile
