#include "runfiles/TrimRun.h"

#include "common/MathRoutines.h"
#include "common/NumberText.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"
#include "core/RunStore.h"
#include "runfiles/FileOpSupport.h"
#include "runfiles/StoreMoves.h"

#include <algorithm>
#include <cmath>

namespace {

QString num(int64_t v) { return QString::number(v); }

// The raw data a trim keeps: first..last (records or stream bytes; a stream
// run's closing 0 byte is not counted in them).
struct RawStretch {
    int64_t first = 0;
    int64_t last = -1;
    int64_t count() const { return last - first + 1; }
};

// TK40: each row is one record, or a GPS block and the sample after it, by
// the decoder's own window and block test over the run as it is.
RawStretch tk40Stretch(const AppContext &ctx, const RunRecord &run, int32_t firstKeep, int32_t lastKeep)
{
    const RawBytes &raw = ctx.store.RawData;
    const int64_t start = run.RawStart;
    const int64_t end = std::min<int64_t>(run.RawEnd, raw.upper());
    RawStretch kept{start, end};
    int64_t i = start;
    for (int32_t row = run.RunStart; i <= end && row <= lastKeep; ++row) {
        const int64_t step = tk40InGpsWindow(start, end, i) && tk40GpsBlockStartsAt(raw, i) ? 8 : 1;
        if (row == firstKeep)
            kept.first = i;
        if (row == lastKeep)
            kept.last = std::min(i + step - 1, end);
        i += step;
    }
    return kept;
}

// KM60: each record inside the run's window gives spr rows, a GPS block and
// the record after it too. The two records before the first kept row's and
// the four after the last one's are kept with them: the decoder reads no
// row from a run's first two and last four records.
RawStretch km60Stretch(const AppContext &ctx, const RunRecord &run, int32_t firstKeep, int32_t lastKeep)
{
    const RawBytes &raw = ctx.store.RawData;
    int spr = run.RawHeader[0];
    if (spr == 0 || spr > 20)
        spr = 1;
    const int64_t start = run.RawStart;
    const int64_t end = std::min<int64_t>(run.RawEnd, raw.upper());
    RawStretch kept{start, end};
    int64_t row = run.RunStart;
    for (int64_t i = start; i <= end;) {
        if (!(start + 1 < i && i < end - 3)) {
            ++i;
            continue;
        }
        const int64_t step = (raw.record(i - 1)[0] & 4) ? 4 : 1;
        if (row <= firstKeep && firstKeep < row + spr)
            kept.first = i - 2;
        if (row <= lastKeep && lastKeep < row + spr) {
            kept.last = std::min(i + step - 1 + 4, end);
            break;
        }
        row += spr;
        i += step;
    }
    return kept;
}

// TK7, KW60: the stream from the time stamp that starts the first kept row
// to the byte before the stamp of the row after the last. From the run's
// first byte (its identity) when the first row is kept, to its end when
// the last is.
RawStretch streamStretch(AppContext &ctx, int32_t r, int32_t firstRow, int32_t lastRow)
{
    const RunRecord &run = ctx.store.run(r);
    RawStretch kept{run.RawStart, int64_t(run.RawEnd) - 1};
    const auto position = ctx.hooks.streamSamplePosition;
    if (!position)
        return kept;
    if (firstRow > 0) {
        const int64_t p = position(ctx, r, firstRow);
        if (p > run.RawStart)
            kept.first = p;
    }
    if (lastRow < run.Length - 1) {
        const int64_t p = position(ctx, r, int64_t(lastRow) + 1);
        if (p > kept.first && p <= run.RawEnd)
            kept.last = p - 1;
    }
    return kept;
}

// The last row run r gets from the kept raw data, counted as a load counts
// it, before anything is moved: the run's record (and a stream run's byte
// after the kept stretch, which becomes its closing 0) stand as after the
// trim while the rows are counted, and are put back.
int32_t keptRunEnd(AppContext &ctx, int32_t r, const RawStretch &kept, bool stream)
{
    RunStore &s = ctx.store;
    RunRecord &run = s.run(r);
    struct Restore {
        RunRecord &run;
        const RunRecord before;
        uint8_t *closing;
        const uint8_t byte;
        ~Restore()
        {
            run = before;
            if (closing)
                *closing = byte;
        }
    } restore{run, run, stream ? &s.RawData.byte(kept.last + 1) : nullptr,
              stream ? s.RawData.byte(kept.last + 1) : uint8_t(0)};
    run.RawStart = static_cast<int32_t>(kept.first);
    run.RawEnd = static_cast<int32_t>(stream ? kept.last + 1 : kept.last);
    if (restore.closing)
        *restore.closing = 0;
    return runEndFromRaw(ctx, r);
}

bool trimRunData(AppContext &ctx, int32_t r, int32_t firstRow, int32_t lastRow)
{
    RunStore &s = ctx.store;
    if (r < 1 || r > s.NumRuns)
        return false;
    RunRecord &run = s.run(r);
    if (run.RunStart < 1 || firstRow < 0 || lastRow <= firstRow || lastRow > run.Length - 1)
        return false;
    const bool stream = s.RawData.layout() == RawLayout::Stream;
    PleaseWaitScope wait(ctx, QStringLiteral("Trimming Data"));

    const int32_t firstKeep = run.RunStart + firstRow;
    const int32_t lastKeep = run.RunStart + lastRow;
    RawStretch kept = stream                        ? streamStretch(ctx, r, firstRow, lastRow)
                      : ctx.flags.HardwareKM60 ? km60Stretch(ctx, run, firstKeep, lastKeep)
                                               : tk40Stretch(ctx, run, firstKeep, lastKeep);
    kept.first = std::max<int64_t>(kept.first, run.RawStart);
    kept.last = std::min<int64_t>(kept.last, stream ? int64_t(run.RawEnd) - 1 : run.RawEnd);
    if (kept.last < kept.first - 1)
        kept.last = kept.first - 1;
    const int64_t newRaw = kept.count() + (stream ? 1 : 0);
    const int32_t rawRemoved = static_cast<int32_t>(int64_t(run.RawEnd) - run.RawStart + 1 - newRaw);
    ctx.DebugLog(QStringLiteral("from run sample ") + num(kept.first) + QStringLiteral(" to ") + num(kept.last));
    ctx.DebugLog(num(rawRemoved) + QStringLiteral(" raw samples to be removed"));

    const int32_t newEnd = std::max(keptRunEnd(ctx, r, kept, stream), run.RunStart - 1);
    const int32_t oldEnd = run.RunEnd;
    const int32_t rowsRemoved = oldEnd - newEnd;
    ctx.DebugLog(num(rowsRemoved) + QStringLiteral(" run samples to be removed"));
    // Near a new end the kept records can give a few more rows than the
    // stretch had (a GPS block read as samples): the matrix grows first, so
    // that a refusal leaves everything as it was.
    SampleMatrix &m = s.RunData;
    if (rowsRemoved < 0 && !PreserveRunData(ctx, m.lastRow() - rowsRemoved))
        return false;

    // Raw data: the kept stretch to the run's start, then the later runs down.
    const int32_t rawStart = run.RawStart;
    moveRaw(s.RawData, kept.first, rawStart, kept.count());
    if (stream)
        s.RawData.byte(rawStart + kept.count()) = 0;
    if (r < s.NumRuns && rawRemoved > 0) {
        const int32_t from = s.run(r + 1).RawStart;
        moveRaw(s.RawData, from, from - rawRemoved, int64_t(s.run(s.NumRuns).RawEnd) - from + 1);
    }

    // Rows: the kept rows to the run's first row, rows past them zero, the
    // later runs by the difference (up before the kept rows move when the
    // run grew, down after them when it shrank).
    const int32_t keptRows = std::min(newEnd - run.RunStart + 1, lastKeep - firstKeep + 1);
    const int32_t tailFrom = oldEnd + 1;
    const int32_t tailRows = r < s.NumRuns ? s.run(s.NumRuns).RunEnd - tailFrom + 1 : 0;
    if (rowsRemoved < 0)
        moveRows(m, tailFrom, tailFrom - rowsRemoved, tailRows);
    moveRows(m, firstKeep, run.RunStart, keptRows);
    zeroRows(m, run.RunStart + keptRows, newEnd);
    if (rowsRemoved > 0)
        moveRows(m, tailFrom, tailFrom - rowsRemoved, tailRows);

    // Records: only the ranges change.
    run.RawEnd = static_cast<int32_t>(rawStart + newRaw - 1);
    run.RunEnd = newEnd;
    run.Length = run.RunEnd - run.RunStart + 1;
    for (int32_t k = r + 1; k <= s.NumRuns; ++k) {
        RunRecord &later = s.run(k);
        later.RunStart -= rowsRemoved;
        later.RunEnd -= rowsRemoved;
        later.RawStart -= rawRemoved;
        later.RawEnd -= rawRemoved;
    }
    for (HighlightedSection &h : s.HighlightedSections) {
        if (h.Run == r) {
            h = HighlightedSection{};
        } else if (h.Run > r) {
            h.FirstSample -= rowsRemoved;
            h.LastSample -= rowsRemoved;
        }
    }
    regrowCrossingLists(s);

    const RunRecord &last = s.run(s.NumRuns);
    PreserveRawData(ctx, last.RawEnd);
    PreserveRunData(ctx, last.RunEnd);
    return true;
}

} // namespace

bool TrimRunData(AppContext &ctx, int32_t r, int32_t firstRow, int32_t lastRow)
{
    bool trimmed = false;
    trapErrors(ctx, "TrimRunData", [&] { trimmed = trimRunData(ctx, r, firstRow, lastRow); });
    return trimmed;
}

int64_t trimTimeRow(const QString &text)
{
    QString t = text;
    const double rows = std::floor(kv::GetVal(t) * 100.0 + 1e-6);
    return static_cast<int64_t>(std::clamp(rows, -1e15, 1e15));
}

QString trimRefusal(int64_t startRow, int64_t endRow, int32_t length)
{
    if (endRow <= startRow)
        return QStringLiteral("The end time must be after start time");
    if (startRow < 0)
        return QStringLiteral("Times must be positive");
    if (endRow > int64_t(length) - 1)
        return QStringLiteral("End time is after the end of the run");
    return {};
}

void TrimRun::Form_Activate()
{
    trapErrors(m_ctx, "Form_Activate", [&] {
        Caption = QStringLiteral("Trim Run Number: ") + num(RunNumber);
        const QString point = kv::userDecimalPoint();
        StartTime = kv::fixedNumber(0.0, 2, point);
        EndTime = kv::fixedNumber(m_ctx.store.run(RunNumber).Length / 100.0 - 0.01, 2, point);
    });
}

bool TrimRun::OkBtn_Click()
{
    bool close = false;
    trapErrors(m_ctx, "OkBtn_Click", [&] {
        m_ctx.DebugLog(QStringLiteral("trimming Run"));
        const RunRecord &run = m_ctx.store.run(RunNumber);
        const int64_t first = trimTimeRow(StartTime);
        const int64_t last = trimTimeRow(EndTime);
        if (const QString refusal = trimRefusal(first, last, run.Length); !refusal.isEmpty()) {
            NormOkOnly(m_ctx, refusal);
            return;
        }
        m_ctx.DebugLog(QStringLiteral("trim requested from ") + StartTime + QStringLiteral(" to ") + EndTime);
        m_ctx.DebugLog(QStringLiteral("from run sample ") + num(run.RunStart + first) + QStringLiteral(" to ") +
                       num(run.RunStart + last));
        TrimRunData(m_ctx, RunNumber, static_cast<int32_t>(first), static_cast<int32_t>(last));
        close = true;
    });
    return close;
}
