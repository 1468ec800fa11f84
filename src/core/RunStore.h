#pragma once

#include "core/RawBytes.h"
#include "core/SampleMatrix.h"
#include "core/StoreTypes.h"

#include <array>
#include <cstdint>
#include <vector>

class AppContext;

constexpr int32_t kMaxRuns = 10;

// Every run in memory: the run table, the raw bytes and the sample matrix,
// with the tables that live beside them (track markers, measurements,
// highlighted sections, summary runs, reference lap, GPS origins).
class RunStore {
public:
    std::array<RunRecord, 12> RunInfo{}; // runs 1..NumRuns; slot 0 is never a run
    int32_t NumRuns = 0;
    RawBytes RawData;
    SampleMatrix RunData;

    std::array<TrackMarker, 101> TrackMarkers{};         // 1..99 usable
    std::array<MeasurementDef, 101> MeasurementDefs{};   // 1..89 measurements, 90..100 sectors
    std::array<std::array<int32_t, 3>, 7> MeasurementSelections{};
    std::array<HighlightedSection, 6> HighlightedSections{};
    std::vector<SummaryRun> SummaryRunList{SummaryRun{}}; // element 0 is empty
    ReferenceLapRecord ReferenceLap;
    GpsOriginPoint GpsOrigin;
    GpsOriginPoint SavedGpsOrigin;
    int32_t DeviceSerialNumber = 0;
    // Moved on by the refresh hook, which runs after every change of the
    // rows: what a window derived from the rows is stale once it moves.
    uint64_t DataGeneration = 0;

    // Checked access to a run slot 0..11.
    RunRecord &run(int32_t r);
    const RunRecord &run(int32_t r) const;
};

// Reserves the rows of run r (the last run, its raw data in place) after the
// previous run's rows, and grows the sample matrix to end there. False when
// the rows cannot be had; the store is then left as it was.
bool AllocateRunArray(AppContext &ctx, int32_t r);
// Zeroes run r's rows in every column and marks its GPS speeds as missing (-1).
void WipeRunData(AppContext &ctx, int32_t r);
// all: empties the store and closes the analysis windows; otherwise keeps the
// runs' raw data and descriptions and empties only what processing rebuilds.
void ClearCurrentRun(AppContext &ctx, bool all);
// Whether the machine can give the store that many more bytes; when not, the
// notice that the operation has been abandoned.
bool storeCanGrowBy(const AppContext &ctx, int64_t bytesNeeded);
// Resizes the raw data to end at the given row or byte, keeping the contents.
bool PreserveRawData(AppContext &ctx, int32_t newUpper);
// Resizes the sample matrix to rows 0..lastRow and NumVars columns.
bool PreserveRunData(AppContext &ctx, int32_t lastRow);

// Whether runs 1..numRuns lie as the store keeps them: back to back in run
// order, run 1 from row 1 and raw index 0 and each further run right after
// the last row and raw index of the one before; Length = RunEnd - RunStart
// + 1 (a run may have no rows, never no raw data); everything within rows
// 0..lastRow and raw indices 0..rawUpper. Appending a run relies on it.
bool runTableLaidOut(const std::array<RunRecord, 12> &runs, int32_t numRuns, int64_t lastRow, int64_t rawUpper);

// What is wrong with the store, empty when nothing is: NumRuns 0..10, the run
// table laid out over the arrays, the raw data in the build's layout, every
// channel's column inside the sample matrix (which holds NumVars columns
// while runs are loaded) and as the column rule gives it. For tests and the
// fuzz targets.
QString storeFault(const AppContext &ctx);

// The rows that counting the records of a record-layout run gives (TK40 and
// KM60 counting rules), from RunStart. Exposed for the decoders' checks.
int32_t countRecordRows(const AppContext &ctx, const RunRecord &run);
// The last row of run r when its rows start at its RunStart, as a load
// reserves them from its raw data: the records counted as the decoders count
// them, or a stream run's pre-scan (hooks.streamLastSampleIndex). RunStart - 1
// for a run of no rows; RunStart when the build has no device family.
int32_t runEndFromRaw(AppContext &ctx, int32_t r);

// TK40 GPS text blocks, as the row count and the decoder both see them: a
// block can start only inside the run's window (more than 9 records after its
// first, more than 8 before its last), where byte 3 bit 0 is set on record
// i - 1 and clear on record i - 8. A block gives one row for its 8 records.
inline bool tk40InGpsWindow(int64_t start, int64_t end, int64_t i) { return start + 9 < i && i < end - 8; }
inline bool tk40GpsBlockStartsAt(const RawBytes &raw, int64_t i)
{
    return (raw.record(i - 1)[2] & 1) && !(raw.record(i - 8)[2] & 1);
}
