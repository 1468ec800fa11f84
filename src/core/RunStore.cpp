/*
 * Sizes and checks the run store: the run table, the sample matrix (one row per sample, one column
 * per channel) and the raw device bytes. AllocateRunArray places a new run after the previous one,
 * counts its rows from the raw bytes through runEndFromRaw, and grows the matrix through
 * PreserveRunData, restoring the run's row bounds if that fails. Growth is checked against
 * available virtual memory before anything is resized. runTableLaidOut and storeFault check the
 * layout these keep: rows numbered from 1, raw indices from 0, and each run starting right after
 * the previous one. ClearCurrentRun resets the store, closing windows first when clearing
 * everything.
 */
#include "core/RunStore.h"

#include "common/KvError.h"
#include "common/Numeric.h"
#include "core/AppContext.h"
#include "core/ChannelTable.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"

namespace {

const QString kNoMemory = QStringLiteral(
    "There is not enough memory available to hold the run data, the operation has been abandoned");

// Seconds since midnight with two decimals, used to time the resizes in the debug log.
QString clockText(const AppContext &ctx) { return QString::number(ctx.clock().secondsSinceMidnight(), 'f', 2); }

// Refuses a size that the machine cannot hold before anything is touched,
// and warns of a large one.
bool memoryFor(const AppContext &ctx, int64_t bytesNeeded)
{
    // storeCanGrowBy has already shown the notice when it refuses.
    if (!storeCanGrowBy(ctx, bytesNeeded))
        return false;
    // CheckMemoryAvailable is called only for real growth; shrinking or keeping the same size
    // skips it.
    if (bytesNeeded > 0)
        CheckMemoryAvailable(ctx, bytesNeeded);
    return true;
}

} // namespace

bool storeCanGrowBy(const AppContext &ctx, int64_t bytesNeeded)
{
    // Zero or negative growth is always allowed; otherwise the growth must not exceed the
    // available virtual memory.
    if (bytesNeeded <= 0 || bytesNeeded <= ctx.system().memory().availableVirtual)
        return true;
    NormOkOnly(ctx, kNoMemory);
    return false;
}

RunRecord &RunStore::run(int32_t r)
{
    // The check is against RunInfo's size, so index 0 is accepted even though runs are numbered
    // from 1.
    if (r < 0 || r >= static_cast<int32_t>(RunInfo.size()))
        throw KvError(KvError::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return RunInfo[static_cast<size_t>(r)];
}

const RunRecord &RunStore::run(int32_t r) const
{
    if (r < 0 || r >= static_cast<int32_t>(RunInfo.size()))
        throw KvError(KvError::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return RunInfo[static_cast<size_t>(r)];
}

int32_t countRecordRows(const AppContext &ctx, const RunRecord &run)
{
    const RawBytes &raw = ctx.store.RawData;
    // The count starts at RunStart and is reduced by one at the end, so the result is the run's
    // last row, not a row count.
    int64_t c = run.RunStart;
    int64_t i = run.RawStart;
    const int64_t start = run.RawStart;
    const int64_t end = std::min<int64_t>(run.RawEnd, raw.upper());
    if (ctx.flags.HardwareKM60) {
        // KM60 samples per record are taken from RawHeader[0]; a value of 0 or over 20 is treated
        // as 1.
        int s = run.RawHeader[0];
        if (s == 0 || s > 20)
            s = 1;
        while (i <= end) {
            // Only records after start + 1 and before end - 3 add samples; the others just advance
            // i. Bit value 4 in the previous record's first byte makes i skip 4 records. For
            // example, with RunStart 1, RawStart 0, end 9, s = 2 and no bit set, i = 2..5 adds 8,
            // and c ends at 1 + 8 - 1 = 8.
            if (start + 1 < i && i < end - 3) {
                c += s;
                i += (raw.record(i - 1)[0] & 4) ? 4 : 1;
            } else {
                ++i;
            }
        }
        --c;
    } else {
        // TK40 counts one row per step. Where tk40InGpsWindow and tk40GpsBlockStartsAt both hold,
        // the 8 records from i count as one row. For example, with RunStart 1 and records 0..9 and
        // no block, c ends at 10.
        while (i <= end) {
            ++c;
            if (tk40InGpsWindow(start, end, i) && tk40GpsBlockStartsAt(raw, i))
                i += 8;
            else
                ++i;
        }
        --c;
    }
    // Clamped so the count fits the int32 row numbers.
    return static_cast<int32_t>(std::min<int64_t>(c, INT32_MAX));
}

int32_t runEndFromRaw(AppContext &ctx, int32_t r)
{
    const RunRecord &run = ctx.store.run(r);
    // The record layouts are counted here; the stream layouts rely on the streamLastSampleIndex
    // hook.
    if (ctx.flags.HardwareKM60 || ctx.flags.HardwareTK40)
        return countRecordRows(ctx, run);
    if (ctx.flags.HardwareTK7 || ctx.flags.HardwareKW60) {
        // A run of no stream bytes (only the 0 byte the loader adds) has no rows.
        if (run.RawEnd <= run.RawStart)
            return run.RunStart - 1;
        // Without the hook, last is 0, so the run ends on its first row.
        const int64_t last = ctx.hooks.streamLastSampleIndex ? ctx.hooks.streamLastSampleIndex(ctx, r) : 0;
        // Clamped to INT32_MAX - 1 so that RunEnd + 1, the next run's start, still fits in an
        // int32.
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t(run.RunStart) + last, 0, INT32_MAX - 1));
    }
    // With no hardware flag set, the run gets a single row.
    return run.RunStart;
}

// Checks that runs 1..numRuns tile both arrays in order. Run 1 starts at row 1 and raw index 0,
// and each later run starts one past the previous run's ends. RunEnd may be RunStart - 1 (an empty
// run, Length 0), but RawEnd may not be below RawStart. No run may pass lastRow or rawUpper.
// Example: rows 1..100 with raw 0..799, then rows 101..150 with raw 800..1199.
bool runTableLaidOut(const std::array<RunRecord, 12> &runs, int32_t numRuns, int64_t lastRow, int64_t rawUpper)
{
    if (numRuns < 0 || numRuns > kMaxRuns)
        return false;
    int64_t nextRow = 1;
    int64_t nextRaw = 0;
    for (int32_t r = 1; r <= numRuns; ++r) {
        const RunRecord &run = runs[static_cast<size_t>(r)];
        if (run.RunStart != nextRow || run.RawStart != nextRaw)
            return false;
        if (int64_t(run.RunEnd) < int64_t(run.RunStart) - 1 || run.RawEnd < run.RawStart)
            return false;
        if (int64_t(run.Length) != int64_t(run.RunEnd) - run.RunStart + 1)
            return false;
        if (run.RunEnd > lastRow || run.RawEnd > rawUpper)
            return false;
        nextRow = int64_t(run.RunEnd) + 1;
        nextRaw = int64_t(run.RawEnd) + 1;
    }
    return true;
}

// Returns a description of the first broken rule in the order checked, or an empty string when
// every check passes.
QString storeFault(const AppContext &ctx)
{
    const RunStore &s = ctx.store;
    if (s.NumRuns < 0 || s.NumRuns > kMaxRuns)
        return QStringLiteral("NumRuns is ") + QString::number(s.NumRuns);
    if (!runTableLaidOut(s.RunInfo, s.NumRuns, s.RunData.lastRow(), s.RawData.upper()))
        return QStringLiteral("the run table does not lie over the arrays");
    const RawLayout layout = ctx.flags.streamLayout() ? RawLayout::Stream : RawLayout::Records;
    if (s.RawData.layout() != layout)
        return QStringLiteral("the raw data is not in the build's layout");
    // The matrix's width is compared with NumVars only when runs exist.
    if (s.NumRuns > 0 && s.RunData.columns() != ctx.vars.NumVars)
        return QStringLiteral("the sample matrix has ") + QString::number(s.RunData.columns()) +
               QStringLiteral(" columns for ") + QString::number(ctx.vars.NumVars) + QStringLiteral(" channels");
    // Every fixed channel 0..ch::Count - 1 must map to a column inside the matrix, even when no
    // run is loaded.
    for (int i = 0; i < ch::Count; ++i) {
        const int32_t col = ctx.vars.entry(i).Column;
        if (col < 0 || col >= s.RunData.columns())
            return QStringLiteral("channel ") + QString::number(i) + QStringLiteral(" has no column");
    }
    if (!ctx.vars.columnsAssigned())
        return QStringLiteral("the channels' columns do not follow the column rule");
    if (s.SummaryRunList.empty())
        return QStringLiteral("the summary run list has no element 0");
    return {};
}

// Returns true only when the matrix was resized to the new run's end.
bool AllocateRunArray(AppContext &ctx, int32_t r)
{
    bool ok = false;
    trapErrors(ctx, "AllocateRunArray", [&] {
        RunStore &s = ctx.store;
        RunRecord &run = s.run(r);
        const RunRecord before = run;
        ctx.DebugLog(QStringLiteral("allocate run array for ") + QString::number(r));
        ShowPleaseWait(ctx, QStringLiteral("Scanning Raw Data..."));
        // When NumRuns is 1 the run starts at row 1, whatever r is; otherwise it starts one past
        // run r - 1's end. RawStart is not set here; it is used as the caller left it.
        run.RunStart = s.NumRuns == 1 ? 1 : s.run(r - 1).RunEnd + 1;
        ctx.DebugLog(QStringLiteral("run start=") + QString::number(run.RunStart));
        ctx.DebugLog(QStringLiteral("raw start=") + QString::number(run.RawStart));
        if (!ctx.flags.recordLayout() && !ctx.flags.streamLayout())
            NormOkOnly(ctx, QStringLiteral("No hardware defined!!"));
        const int32_t c = runEndFromRaw(ctx, r);
        HidePleaseWait(ctx);
        run.RunEnd = c;
        run.Length = run.RunEnd - run.RunStart + 1;
        ctx.DebugLog(QStringLiteral("New run end = ") + QString::number(c));
        ctx.DebugLog(QStringLiteral("new length = ") + QString::number(run.Length));
        ctx.DebugLog(QStringLiteral("resize the run data array using the preserve run data function. New End= ") +
                     QString::number(run.RunEnd));
        // On failure, the run's row bounds go back to their earlier values so the table still
        // matches the matrix, which did not change; the raw bounds are not touched.
        if (!PreserveRunData(ctx, run.RunEnd)) {
            run.RunStart = before.RunStart;
            run.RunEnd = before.RunEnd;
            run.Length = before.Length;
            return;
        }
        ok = true;
    });
    return ok;
}

bool PreserveRunData(AppContext &ctx, int32_t lastRow)
{
    bool ok = false;
    trapErrors(ctx, "PreserveRunData", [&] {
        SampleMatrix &m = ctx.store.RunData;
        const int32_t cols = ctx.vars.NumVars;
        // The growth in bytes from the matrix's present size; it is negative when shrinking, which
        // memoryFor lets through.
        const int64_t growth = SampleMatrix::bytesFor(lastRow, cols) - SampleMatrix::bytesFor(m.lastRow(), m.columns());
        if (!memoryFor(ctx, growth))
            return;
        ctx.DebugLog(QStringLiteral("Preserve Run Data "));
        ctx.DebugLog(QStringLiteral("Reformating Run Array to ") + QString::number(lastRow) + QStringLiteral(" by ") +
                     QString::number(cols - 1));
        ShowPleaseWait(ctx, QStringLiteral("Allocating Memory"));
        ctx.DebugLog(QStringLiteral("started @ Time: ") + clockText(ctx));
        // ok reflects whether the resize itself succeeded; the notice below covers the case where
        // it did not.
        ok = m.resize(lastRow, cols);
        ctx.DebugLog(QStringLiteral("finished @ Time: ") + clockText(ctx));
        HidePleaseWait(ctx);
        if (!ok)
            NormOkOnly(ctx, kNoMemory);
    });
    return ok;
}

bool PreserveRawData(AppContext &ctx, int32_t newUpper)
{
    bool ok = false;
    trapErrors(ctx, "PreserveRawData", [&] {
        RawBytes &raw = ctx.store.RawData;
        if (!ctx.flags.recordLayout() && !ctx.flags.streamLayout()) {
            NormOkOnly(ctx, QStringLiteral("No hardware defined"));
            return;
        }
        // A negative upper index is clamped to 0, in the same way as RawBytes::resize.
        if (newUpper < 0)
            newUpper = 0;
        const int64_t unit = raw.layout() == RawLayout::Records ? 8 : 1;
        // The growth is the change in upper index times the bytes per index. For example, in
        // record layout going from upper 99 to 149 gives 50 * 8 = 400 bytes.
        if (!memoryFor(ctx, (int64_t(newUpper) - raw.upper()) * unit))
            return;
        ShowPleaseWait(ctx, QStringLiteral("Allocating Raw Memory"));
        ctx.DebugLog(QStringLiteral("Preserve Raw Data"));
        ctx.DebugLog(QStringLiteral("Time: ") + clockText(ctx));
        ok = raw.resize(newUpper);
        ctx.DebugLog(QStringLiteral("Time: ") + clockText(ctx));
        HidePleaseWait(ctx);
        if (!ok)
            NormOkOnly(ctx, kNoMemory);
    });
    return ok;
}

void WipeRunData(AppContext &ctx, int32_t r)
{
    trapErrors(ctx, "WipeRunData", [&] {
        RunStore &s = ctx.store;
        const RunRecord &run = s.run(r);
        ctx.DebugLog(QStringLiteral("wipe all the rundata from run: ") + QString::number(r));
        SampleMatrix &m = s.RunData;
        // The rows are clamped to the matrix, so a run that is empty or lies beyond the matrix
        // leaves everything unchanged.
        const int32_t first = std::max(run.RunStart, 0);
        const int32_t last = std::min(run.RunEnd, m.lastRow());
        if (last < first)
            return;
        // The rows of a run just reserved are zero as the memory came; they
        // are left untouched until processing writes them.
        for (int32_t c = 0; c < m.columns(); ++c)
            m.zeroRows(c, first, last);
        ctx.DebugLog(QStringLiteral("Reset the GPS speed vectors"));
        // After the zeroing, both GPS speed columns are set to -1.0 over the run's rows; a channel
        // whose column is outside the matrix is skipped.
        for (int channel : {ch::SpeedKph, ch::SpeedMph}) {
            const int32_t col = ctx.vars.column(channel);
            if (col >= 0 && col < m.columns())
                std::fill(m.column(col) + first, m.column(col) + last + 1, -1.0f);
        }
    });
}

// With all set, every window listed is closed and the store is emptied, including NumRuns and the
// raw bytes. Without it, only the run bounds, the GPS origins, the reference lap and the matrix
// are reset.
void ClearCurrentRun(AppContext &ctx, bool all)
{
    trapErrors(ctx, "ClearCurrentRun", [&] {
        RunStore &s = ctx.store;
        WindowRegistry &w = ctx.windows;
        ctx.DebugLog(QStringLiteral("Clearing all run data"));
        SetAvailableVars(ctx);

        if (all) {
            // Each open window in a slot list is closed, with the event loop run after each close,
            // and then the list itself is reset.
            for (WindowSlotList *list : {&w.BarChartWindows, &w.GraphWindows, &w.SummaryTextWindows}) {
                for (ManagedWindow *win : list->inUse()) {
                    skipErrors([&] { win->closeWindow(); });
                    ctx.events().yield();
                }
                list->reset();
            }
            // Every display slot's dashboard, not only those of loaded runs.
            for (DashSlot &d : w.DashWindows) {
                if (d.Open && d.Form) {
                    ManagedWindow *dash = d.Form;
                    skipErrors([&] { dash->closeWindow(); });
                    ctx.events().yield();
                }
                d = DashSlot{};
            }
            // Closing windows never stops the clear.
            for (const char *name : {"frmCarOptions", "frmPleaseWait", "frmCommSetup", "frmConfirmErase",
                                     "frmVirtualDash", "frmDownloadControl", "frmSetUpLogger", "frmTrimRun",
                                     "frmTrackMeasurements", "frmAddMeasurement", "frmPopUpMenu", "frmTrackMap",
                                     "frmPerformanceTable", "frmKm60SummaryData"}) {
                skipErrors([&] { w.closeIfLoaded(QString::fromLatin1(name)); });
            }
            skipErrors([&] { ctx.progress().hidePleaseWait(); });

            w.AnimationIndex.fill(0);
            w.LastAnimationIndex.fill(0);
            s.SummaryRunList.assign(1, SummaryRun{});
            ctx.DebugLog(QStringLiteral("resetting TrackMarkerData"));
            s.TrackMarkers.fill(TrackMarker{});
            for (auto &row : s.MeasurementSelections)
                row.fill(0);
            s.MeasurementDefs.fill(MeasurementDef{});
            s.HighlightedSections.fill(HighlightedSection{});
            // The raw bytes are reset to the build's layout, which is the layout storeFault checks
            // for.
            s.RawData.reset(ctx.flags.streamLayout() ? RawLayout::Stream : RawLayout::Records);
            s.RunInfo.fill(RunRecord{});
            s.NumRuns = 0;
        }

        // This runs on both paths; without all, the row bounds are zeroed while NumRuns and the
        // raw bounds are kept.
        for (RunRecord &run : s.RunInfo) {
            run.RunStart = 0;
            run.RunEnd = 0;
            run.Length = 0;
        }
        s.GpsOrigin = GpsOriginPoint{};
        s.SavedGpsOrigin = GpsOriginPoint{};
        s.ReferenceLap = ReferenceLapRecord{};
        // The reference lap is cleared first and then given its beacon count, read from the
        // NumOfBeacons key of the analysis configuration file.
        s.ReferenceLap.BeaconsPerLap =
            static_cast<int32_t>(kv::Int(GetConfig(ctx, ctx.paths.AnalysisCfgPath, QStringLiteral("NumOfBeacons"))));
        s.RunData.reset(1, 202);
    });
}
