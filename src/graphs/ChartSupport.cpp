/*
 * Implements the helpers that the XY graph and the bar chart share. They read drop-down lists and
 * typed numbers, refill channel lists from the active channels in the AppContext's channel table,
 * and turn run numbers and channel names into row ranges and columns of the run store's sample
 * matrix.
 */
#include "graphs/ChartSupport.h"

#include "common/MathRoutines.h"
#include "common/Numeric.h"
#include "core/AppContext.h"

#include <algorithm>

namespace graphs {

QString ListControl::text() const
{
    // Any out-of-range index, -1 included, gives "", so a list that was refilled or emptied can
    // never be read past its end.
    return selected >= 0 && selected < entries.size() ? entries[selected] : QString();
}

void ListControl::setOnly(const QString &text)
{
    entries = QStringList{text};
    selected = 0;
}

double numberIn(const QString &text)
{
    // kv::GetVal is handed a copy, so the caller's text is not passed to it.
    QString copy = text;
    return kv::GetVal(copy);
}

int32_t fillChannelList(const AppContext &ctx, ListControl &list, const QString &keep)
{
    list.entries.clear();
    list.selected = -1;
    // Only the first entry that matches keep is returned. A later active channel with the same
    // name is still listed but is not selected.
    int32_t kept = -1;
    const ChannelTable &vars = ctx.vars;
    // Channel 0 is never offered. The scan covers 1 to ch::Count - 1.
    for (int c = 1; c < ch::Count; ++c) {
        const VarTableEntry &e = vars.entry(c);
        if (!e.Active)
            continue;
        if (e.Name == keep && kept < 0)
            kept = static_cast<int32_t>(list.entries.size());
        list.entries << e.Name;
    }
    return kept;
}

QString runNameOf(const AppContext &ctx, const QString &axisRun)
{
    // Rounding is half to even ("2.5" gives 2, "3.5" gives 4). The bounds test is made on the
    // double, before the cast, so a negative or huge number gives "" and does not overflow.
    const double run = kv::RoundHalfEven(numberIn(axisRun));
    const RunStore &store = ctx.store;
    return run >= 0 && run < static_cast<double>(store.RunInfo.size()) ? store.run(static_cast<int32_t>(run)).Name
                                                                        : QString();
}

Rows rowsOf(const AppContext &ctx, int32_t run)
{
    // A run of 0 or below, or past NumRuns, gives the default Rows{0, -1}, which is empty.
    if (run < 1 || run > ctx.store.NumRuns)
        return {};
    const RunRecord &r = ctx.store.run(run);
    // The run's rows are clamped to 1 and to the matrix's last row. For example, RunStart 0 and
    // RunEnd 500 with lastRow 400 give rows 1 to 400.
    return {std::max(r.RunStart, 1), std::min(r.RunEnd, ctx.store.RunData.lastRow())};
}

std::pair<float, float> extremes(const float *column, Rows rows)
{
    // With empty rows the loop never runs and the result is (1E20, -1E20), with lo above hi.
    float lo = 1E20f, hi = -1E20f;
    for (int32_t r = rows.first; r <= rows.last; ++r) {
        const float v = column[r];
        if (v < lo)
            lo = v;
        if (v > hi)
            hi = v;
    }
    return {lo, hi};
}

const float *columnOf(const AppContext &ctx, const QString &name)
{
    return ctx.store.RunData.column(ctx.vars.FindVarIndex(name));
}

} // namespace graphs
