/*
 * Removes one run from the store. The later runs' raw data and sample rows are moved down over the
 * removed run's, their records shift one place down with their offsets reduced, and both arrays
 * are shortened. The highlighted sections are then cleared or renumbered, and the crossing lists
 * are regrown. Both layout entry points run the same deleteRun under trapErrors with their own
 * name; DeleteRun chooses one by the layout flags and does nothing when neither is set.
 */
#include "runfiles/DeleteRun.h"

#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"
#include "core/RunStore.h"
#include "runfiles/FileOpSupport.h"
#include "runfiles/StoreMoves.h"

#include <algorithm>

namespace {

QString num(int64_t v) { return QString::number(v); }

void logRuns(const AppContext &ctx, int32_t upTo)
{
    const RunStore &s = ctx.store;
    for (int32_t k = 1; k <= upTo && k < int32_t(s.RunInfo.size()); ++k) {
        const RunRecord &run = s.run(k);
        ctx.DebugLog(QStringLiteral("Run Number ") + num(k) + QStringLiteral("   *******************************"));
        ctx.DebugLog(QStringLiteral("Run Name ") + run.Name);
        ctx.DebugLog(QStringLiteral("Run Length ") + num(run.Length));
        ctx.DebugLog(QStringLiteral("Run Start ") + num(run.RunStart));
        ctx.DebugLog(QStringLiteral("Run End ") + num(run.RunEnd));
        ctx.DebugLog(QStringLiteral("Run Raw Start ") + num(run.RawStart));
        ctx.DebugLog(QStringLiteral("Run Raw End ") + num(run.RawEnd));
    }
}

// The rows a run holds: none while its rows are not reserved (RunStart 0).
int32_t rowsOf(const RunRecord &run) { return run.RunStart >= 1 ? std::max(run.RunEnd - run.RunStart + 1, 0) : 0; }

void deleteRun(AppContext &ctx, int32_t n)
{
    RunStore &s = ctx.store;
    if (n < 1 || n > s.NumRuns)
        return;
    const bool logging = ctx.logging();
    ctx.DebugLog(QStringLiteral("Preparing to delete run ") + num(n) +
                 QStringLiteral("---------------------------------------------------------------"));
    PleaseWaitScope wait(ctx, QStringLiteral("Delete Run") + num(n));

    // A copy, since the record at n is overwritten by the shift below.
    const RunRecord gone = s.run(n);
    // RawStart 500 and RawEnd 799 give rawCount 300.
    const int32_t rawCount = gone.RawEnd - gone.RawStart + 1;
    const int32_t rowCount = rowsOf(gone);
    if (logging) {
        logRuns(ctx, s.NumRuns);
        ctx.DebugLog(QStringLiteral("raw data goes from ") + num(gone.RawStart) + QStringLiteral(" to ") +
                     num(gone.RawEnd));
        ctx.DebugLog(QStringLiteral("Deleting ") + num(rawCount) + QStringLiteral(" Raw samples"));
        ctx.DebugLog(QStringLiteral("run data goes from ") + num(gone.RunStart) + QStringLiteral(" to ") +
                     num(gone.RunEnd));
        ctx.DebugLog(QStringLiteral("Deleting ") + num(rowCount) + QStringLiteral(" Run samples"));
    }

    if (n < s.NumRuns) {
        const RunRecord &next = s.run(n + 1);
        const RunRecord &last = s.run(s.NumRuns);
        ctx.DebugLog(QStringLiteral("Moving Raw Samples from ") + num(next.RawStart) + QStringLiteral(" to ") +
                     num(last.RawEnd) + QStringLiteral(" by ") + num(rawCount));
        // Everything from the next run's raw start to the last run's raw end moves down by
        // rawCount; with the next run at 800 and the last ending at 1499, 700 entries move from
        // 800 to 500.
        moveRaw(s.RawData, next.RawStart, int64_t(next.RawStart) - rawCount, int64_t(last.RawEnd) - next.RawStart + 1);
        ctx.DebugLog(QStringLiteral("Moving Run Samples from ") + num(next.RunStart) + QStringLiteral(" to ") +
                     num(last.RunEnd) + QStringLiteral(" by ") + num(rowCount));
        // Rows move only when the removed run held rows and the next run has reserved rows.
        if (rowCount > 0 && next.RunStart >= 1)
            moveRows(s.RunData, next.RunStart, next.RunStart - rowCount, last.RunEnd - next.RunStart + 1);
        ctx.DebugLog(QStringLiteral("shuffle runinfo array up"));
        for (int32_t k = n; k < s.NumRuns; ++k) {
            RunRecord moved = s.run(k + 1);
            // A run whose rows are not reserved keeps RunStart 0.
            if (moved.RunStart >= 1) {
                moved.RunStart -= rowCount;
                moved.RunEnd -= rowCount;
            }
            moved.RawStart -= rawCount;
            moved.RawEnd -= rawCount;
            // A length mismatch is only logged; the record is still stored.
            if (moved.Length != moved.RunEnd - moved.RunStart + 1)
                ctx.DebugLog(QStringLiteral("length mismatch"));
            s.run(k) = moved;
        }
    }

    // The new sizes come from the arrays as they are, never cutting into a
    // run that stays.
    const int32_t remaining = s.NumRuns - 1;
    const int64_t rawUpper = s.RawData.upper() - rawCount;
    ctx.DebugLog(QStringLiteral("shorten raw array to ") + num(rawUpper) + QStringLiteral(" samples"));
    // With the raw upper bound at 1499 and rawCount 300 the array shrinks to 1199, or to the last
    // remaining run's RawEnd if that is higher.
    const int64_t keepRaw = remaining > 0 ? int64_t(s.run(remaining).RawEnd) : 0;
    PreserveRawData(ctx, static_cast<int32_t>(std::max(rawUpper, keepRaw)));
    const int64_t lastRow = int64_t(s.RunData.lastRow()) - rowCount;
    ctx.DebugLog(QStringLiteral("shorten run array to ") + num(lastRow) + QStringLiteral(" samples"));
    const int64_t keepRows = remaining > 0 ? int64_t(s.run(remaining).RunEnd) : 0;
    PreserveRunData(ctx, static_cast<int32_t>(std::max(lastRow, keepRows)));

    ctx.DebugLog(QStringLiteral("delete empty runinfo bits"));
    // Clears the records from the old count upward, which includes the last record, now also
    // copied one place down.
    for (int32_t k = s.NumRuns; k < int32_t(s.RunInfo.size()); ++k)
        s.run(k) = RunRecord{};
    s.NumRuns = remaining;
    ctx.DebugLog(QStringLiteral("The Run Count Has Been Reduced To ") + num(s.NumRuns));
    if (logging)
        logRuns(ctx, s.NumRuns + 1);

    // Sections on the removed run are cleared; later ones drop one run and move back by rowCount,
    // so run 3 rows 1200..1300 become run 2 rows 900..1000 after 300 rows are removed.
    for (HighlightedSection &h : s.HighlightedSections) {
        if (h.Run == n) {
            h = HighlightedSection{};
        } else if (h.Run > n) {
            --h.Run;
            h.FirstSample -= rowCount;
            h.LastSample -= rowCount;
        }
    }
    regrowCrossingLists(s);
}

} // namespace

void DeleteRunTK40(AppContext &ctx, int32_t n)
{
    trapErrors(ctx, "DeleteRunTK40", [&] { deleteRun(ctx, n); });
}

void DeleteRunTK7(AppContext &ctx, int32_t n)
{
    trapErrors(ctx, "DeleteRunTK7", [&] { deleteRun(ctx, n); });
}

void DeleteRun(AppContext &ctx, int32_t n)
{
    // If both flags are set, the record layout is chosen.
    if (ctx.flags.recordLayout())
        DeleteRunTK40(ctx, n);
    else if (ctx.flags.streamLayout())
        DeleteRunTK7(ctx, n);
}
