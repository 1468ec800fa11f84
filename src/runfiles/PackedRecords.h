#pragma once

#include "common/BinaryIO.h"
#include "core/StoreTypes.h"

#include <concepts>
#include <cstdint>
#include <optional>
#include <type_traits>

// The records of the analysis file, packed: fields back to back in their
// declared order with no padding, texts counted, flags as i16, fixed arrays as
// their elements alone, growable arrays as an ArrayDescriptor and their
// elements (so records nest).
//
// Fields past the end of the data read as zero or empty, as BinaryReader does.
// Records that hold arrays come back empty (std::nullopt) when the file is
// damaged: a bad dimension count, a negative element count, a bound range
// beyond 32 bits, or more elements than the bytes left can hold (a wrong
// count, or a file cut short inside the array). The reader's position is
// meaningless after that, so the caller refuses the file.
namespace runfile {

// i16 dimension count d; for each dimension an i32 element count and an i32
// lower bound. d = 0 is an array without storage. Every array of the system
// has one dimension.
struct ArrayDescriptor {
    bool hasStorage = false;
    int32_t count = 0;
    int32_t lowerBound = 0;
};

void writeArrayDescriptor(BinaryWriter &w, const ArrayDescriptor &d);
// Reads a descriptor and checks that `count` elements of at least
// minElementSize bytes each (>= 1) remain, so the caller may allocate them.
// Nothing when the descriptor is damaged.
std::optional<ArrayDescriptor> readArrayDescriptor(BinaryReader &r, int64_t minElementSize);

template <class T>
ArrayDescriptor descriptorOf(const BoundedArray<T> &a)
{
    return {a.hasStorage, a.hasStorage ? static_cast<int32_t>(a.items.size()) : 0, a.lowerBound};
}

// Arrays of numbers (bytes, i32, f32, ...): the descriptor and the elements
// back to back, copied in bulk. Flags are i16 in files, so bool is excluded.
template <class T>
concept PackedNumber = std::is_arithmetic_v<T> && !std::same_as<T, bool>;

template <PackedNumber T>
void writeBoundedArray(BinaryWriter &w, const BoundedArray<T> &a)
{
    const ArrayDescriptor d = descriptorOf(a);
    writeArrayDescriptor(w, d);
    if (d.hasStorage)
        w.write(a.items.data(), int64_t(d.count) * int64_t(sizeof(T)));
}

template <PackedNumber T>
std::optional<BoundedArray<T>> readBoundedArray(BinaryReader &r)
{
    const auto d = readArrayDescriptor(r, sizeof(T));
    if (!d)
        return std::nullopt;
    BoundedArray<T> a{d->lowerBound, {}, d->hasStorage};
    a.items.resize(static_cast<size_t>(d->count));
    r.read(a.items.data(), int64_t(d->count) * int64_t(sizeof(T)));
    return a;
}

// Arrays of records: the descriptor, then writeElement(w, item) per element.
template <class T, class WriteElement>
void writeBoundedArray(BinaryWriter &w, const BoundedArray<T> &a, WriteElement writeElement)
{
    const ArrayDescriptor d = descriptorOf(a);
    writeArrayDescriptor(w, d);
    if (d.hasStorage)
        for (const T &item : a.items)
            writeElement(w, item);
}

// readElement(r) returns T, or std::optional<T> for records that can be damaged.
// minElementSize is the fewest bytes one element takes in a file (for a record
// with an array, that array written without storage).
template <class T, class ReadElement>
std::optional<BoundedArray<T>> readBoundedArray(BinaryReader &r, int64_t minElementSize,
                                                ReadElement readElement)
{
    const auto d = readArrayDescriptor(r, minElementSize);
    if (!d)
        return std::nullopt;
    BoundedArray<T> a{d->lowerBound, {}, d->hasStorage};
    a.items.reserve(static_cast<size_t>(d->count));
    for (int32_t i = 0; i < d->count; ++i) {
        auto item = readElement(r);
        if constexpr (std::is_same_v<decltype(item), std::optional<T>>) {
            if (!item)
                return std::nullopt;
            a.items.push_back(std::move(*item));
        } else {
            a.items.push_back(std::move(item));
        }
    }
    return a;
}

// Fewest bytes each record takes in a file: all texts empty, all arrays
// without storage.
constexpr int64_t kRunRecordMinSize = 50;
constexpr int64_t kVarTableEntryMinSize = 10;
constexpr int64_t kSummaryRunMinSize = 4;
constexpr int64_t kTrackMarkerMinSize = 20;
constexpr int64_t kTrackMarkerCrossingMinSize = 6;
constexpr int64_t kMeasurementDefMinSize = 8;
constexpr int64_t kHighlightedSectionSize = 14;

void writeRunRecord(BinaryWriter &w, const RunRecord &rec);
RunRecord readRunRecord(BinaryReader &r);

void writeVarTableEntry(BinaryWriter &w, const VarTableEntry &e);
VarTableEntry readVarTableEntry(BinaryReader &r);

void writeSummaryRun(BinaryWriter &w, const SummaryRun &run);
std::optional<SummaryRun> readSummaryRun(BinaryReader &r);

void writeTrackMarker(BinaryWriter &w, const TrackMarker &m);
std::optional<TrackMarker> readTrackMarker(BinaryReader &r);

void writeTrackMarkerCrossing(BinaryWriter &w, const TrackMarkerCrossing &c);
std::optional<TrackMarkerCrossing> readTrackMarkerCrossing(BinaryReader &r);

void writeMeasurementDef(BinaryWriter &w, const MeasurementDef &m);
MeasurementDef readMeasurementDef(BinaryReader &r);

void writeHighlightedSection(BinaryWriter &w, const HighlightedSection &s);
HighlightedSection readHighlightedSection(BinaryReader &r);

} // namespace runfile
