/*
 * Keeps the Setup and Options controls of an XY graph window and runs the chain of handling that a
 * change to them sets off. The select... members, the X auto boxes, the run box and the two
 * options run their handler only when the value really changes, or when the user re-picks a list
 * entry; every other setter goes through setPlain and runs nothing. Most X-row handlers end in
 * MultipleXAxis_Click, which, with one shared X axis, copies series 0's X row onto series 1 to 4
 * through those same setters, so a change to series 0 spreads to the rest. toViewState and
 * applyViewState move the settings to and from a stored view without running any handler.
 */
#include "graphs/GraphSettings.h"

#include "common/MathRoutines.h"
#include "common/Numeric.h"
#include "core/AppContext.h"
#include "runfiles/ViewBlocks.h"

namespace graphs {

namespace {

bool validSeries(int i) { return i >= 0 && i < kSeries; }

} // namespace

int32_t seriesRun(const AppContext &ctx, const QString &axisRun)
{
    // Worked example with 3 runs: "2.5" rounds to 2, and "3.5" rounds to 4, which is then held to
    // 3; "0" or "-2" gives 1. With no run in memory, the lower clamp gives 1 and the upper clamp
    // then gives 0.
    double run = kv::RoundHalfEven(numberIn(axisRun));
    if (run < 1)
        run = 1;
    if (run > ctx.store.NumRuns)
        run = ctx.store.NumRuns;
    return static_cast<int32_t>(run);
}

// --- control changes

template <class T>
void GraphSettings::setPlain(int i, T SeriesSettings::*control, const T &value)
{
    // Writes through the member pointer only, so no handler runs, whatever the old value was; an
    // index outside 0 to kSeries - 1 is ignored.
    if (validSeries(i))
        Series[i].*control = value;
}

void GraphSettings::selectYAxis(int i, int32_t entry, bool user)
{
    if (!validSeries(i))
        return;
    ListControl &list = Series[i].SelYAxis;
    // A call from code that re-selects the same entry runs nothing; a real change or a user's pick
    // runs SelYAxis_Click.
    const bool changed = list.selected != entry;
    list.selected = entry;
    if (changed || user)
        SelYAxis_Click(i);
}

void GraphSettings::selectXAxis(int i, int32_t entry, bool user)
{
    if (!validSeries(i))
        return;
    ListControl &list = Series[i].SelXAxis;
    // MultipleXAxis_Click sets selected to -1 on series 1 to 4 before calling here, so entry 0
    // always counts as a change there; SelXAxis_click acts only for series 0.
    const bool changed = list.selected != entry;
    list.selected = entry;
    if (changed || user)
        SelXAxis_click(i);
}

void GraphSettings::selectLimitVar(int i, int32_t entry)
{
    // No handler: the condition channel changes nothing else.
    if (validSeries(i))
        Series[i].LimitVar.selected = entry;
}

void GraphSettings::setActivateYAxis(int i, bool on) { setPlain(i, &SeriesSettings::ActivateYAxis, on); }

void GraphSettings::setAutoMinY(int i, bool on) { setPlain(i, &SeriesSettings::AutoMinY, on); }

void GraphSettings::setAutoMaxY(int i, bool on) { setPlain(i, &SeriesSettings::AutoMaxY, on); }

void GraphSettings::setAutoMinX(int i, bool on)
{
    // An equal value returns early without the handler. This is what stops MultipleXAxis_Click,
    // which calls here for series 1 to 4, from re-entering itself without end.
    if (!validSeries(i) || Series[i].AutoMinX == on)
        return;
    Series[i].AutoMinX = on;
    AutoMinX_Click(i);
}

void GraphSettings::setAutoMaxX(int i, bool on)
{
    if (!validSeries(i) || Series[i].AutoMaxX == on)
        return;
    Series[i].AutoMaxX = on;
    AutoMaxX_Click(i);
}

void GraphSettings::setMinYAxis(int i, const QString &text) { setPlain(i, &SeriesSettings::MinYAxis, text); }

void GraphSettings::setMaxYAxis(int i, const QString &text) { setPlain(i, &SeriesSettings::MaxYAxis, text); }

void GraphSettings::setMinXAxis(int i, const QString &text) { setPlain(i, &SeriesSettings::MinXAxis, text); }

void GraphSettings::setMaxXAxis(int i, const QString &text) { setPlain(i, &SeriesSettings::MaxXAxis, text); }

void GraphSettings::setAxisRun(int i, const QString &text)
{
    // Only a changed text runs AxisRun_Change, which may call back here to wrap the number.
    if (!validSeries(i) || Series[i].AxisRun == text)
        return;
    Series[i].AxisRun = text;
    AxisRun_Change(i);
}

void GraphSettings::setAxisTitle(int i, const QString &text) { setPlain(i, &SeriesSettings::AxisTitle, text); }

void GraphSettings::setZeroBaseXAxis(int i, bool on) { setPlain(i, &SeriesSettings::ZeroBaseXAxis, on); }

void GraphSettings::setDisplayIf(int i, bool on) { setPlain(i, &SeriesSettings::DisplayIf, on); }

void GraphSettings::setLimitVarMin(int i, const QString &text) { setPlain(i, &SeriesSettings::LimitVarMin, text); }

void GraphSettings::setLimitVarMax(int i, const QString &text) { setPlain(i, &SeriesSettings::LimitVarMax, text); }

void GraphSettings::setMultipleXAxis(bool on)
{
    // Each option's handler runs only when the option flips.
    if (MultipleXAxis == on)
        return;
    MultipleXAxis = on;
    MultipleXAxis_Click();
}

void GraphSettings::setLimitVariables(bool on)
{
    if (LimitVariables == on)
        return;
    LimitVariables = on;
    LimitVariables_Click();
}

// --- handlers

void GraphSettings::MultipleXAxis_Click()
{
    // The frame over rows 2 to 5 and the X controls' state follow the option.
    if (MultipleXAxis)
        return;
    // Each copy runs the copied control's own handling, which may come back
    // here; the nesting ends because equal values do not change again.
    for (int j = 1; j < kSeries; ++j) {
        // The copied list holds only series 0's current choice, as entry 0.
        Series[j].SelXAxis.entries.clear();
        Series[j].SelXAxis.selected = -1;
        Series[j].SelXAxis.entries << Series[0].SelXAxis.text();
        selectXAxis(j, 0);
        setAutoMinX(j, Series[0].AutoMinX);
        setMinXAxis(j, Series[0].MinXAxis);
        setAutoMaxX(j, Series[0].AutoMaxX);
        setMaxXAxis(j, Series[0].MaxXAxis);
        // This runs AxisRun_Change for series j, which wraps the run and sets j's run name; since
        // j is not 0, it does not call back into this copy.
        setAxisRun(j, Series[0].AxisRun);
        setAxisTitle(j, Series[0].AxisTitle);
        setZeroBaseXAxis(j, Series[0].ZeroBaseXAxis);
    }
}

void GraphSettings::AxisRun_Change(int i)
{
    if (!validSeries(i))
        return;
    const int32_t numRuns = m_ctx.store.NumRuns;
    // numberIn is compared unrounded. Example with 3 runs: "4" is past the last run and becomes
    // "1", and "0" is below 1 and becomes "3". Each setAxisRun re-enters this handler with the new
    // text, so the second check reads the updated value.
    if (numberIn(Series[i].AxisRun) > numRuns)
        setAxisRun(i, QStringLiteral("1"));
    if (numberIn(Series[i].AxisRun) < 1)
        setAxisRun(i, QString::number(numRuns));
    // The name is taken after wrapping, so it names the run the box now shows.
    Series[i].AxisRunName = runNameOf(m_ctx, Series[i].AxisRun);
    // Series 0's run is copied to the other series when they share its X axis.
    if (i == 0)
        MultipleXAxis_Click();
}

void GraphSettings::ClearMinsMaxs_Click()
{
    // Runs, channels, titles and zero base stay. When the X axis is shared, unticking a set auto
    // box of series 0 copies its not-yet-cleared limits to the others, but the later passes clear
    // those too.
    for (int i = 0; i < kSeries; ++i) {
        setAutoMinX(i, false);
        setAutoMaxX(i, false);
        setAutoMinY(i, false);
        setAutoMaxY(i, false);
        setDisplayIf(i, false);
        setLimitVarMin(i, QString());
        setLimitVarMax(i, QString());
        setMinYAxis(i, QString());
        setMaxYAxis(i, QString());
        setMinXAxis(i, QString());
        setMaxXAxis(i, QString());
    }
}

// Re-selecting the previous choice is a change of selection, so it runs the
// list's handling: opening the Y list of a series with a channel turns it on.
void GraphSettings::SelYAxis_dropdown(int i)
{
    if (!validSeries(i))
        return;
    // The text is read before fillChannelList replaces the entries. kept is the index of that
    // channel in the new list; a negative value means the channel is no longer offered, and the
    // selection is then left as the fill set it.
    const int32_t kept = fillChannelList(m_ctx, Series[i].SelYAxis, Series[i].SelYAxis.text());
    if (kept >= 0)
        selectYAxis(i, kept);
}

void GraphSettings::SelXAxis_dropdown(int i)
{
    if (!validSeries(i))
        return;
    const int32_t kept = fillChannelList(m_ctx, Series[i].SelXAxis, Series[i].SelXAxis.text());
    if (kept >= 0)
        selectXAxis(i, kept);
}

void GraphSettings::LimitVar_dropdown(int i)
{
    if (!validSeries(i))
        return;
    // The text is read before the fill replaces the entries. Opening the list ticks DisplayIf, and
    // a channel no longer offered leaves the returned negative index as the selection.
    const QString keep = Series[i].LimitVar.text();
    setDisplayIf(i, true);
    Series[i].LimitVar.selected = fillChannelList(m_ctx, Series[i].LimitVar, keep);
}

void GraphSettings::SelYAxis_Click(int i) { setActivateYAxis(i, true); }

void GraphSettings::SelXAxis_click(int i)
{
    // Only series 0's X channel is shared, so only series 0 starts the copy.
    if (i == 0)
        MultipleXAxis_Click();
}

void GraphSettings::AutoMinX_Click(int) { MultipleXAxis_Click(); }

void GraphSettings::AutoMaxX_Click(int) { MultipleXAxis_Click(); }

void GraphSettings::MinXAxis_Click(int i)
{
    // setAutoMinX runs the copy only when the box was unticked. The second call copies the limit
    // text in every case, which setMinXAxis alone would not do.
    setAutoMinX(i, true);
    MultipleXAxis_Click();
}

void GraphSettings::MaxXAxis_Click(int i)
{
    setAutoMaxX(i, true);
    MultipleXAxis_Click();
}

// Y limits belong to each series, so nothing is copied.
void GraphSettings::MinYAxis_Click(int i) { setAutoMinY(i, true); }

void GraphSettings::MaxYAxis_Click(int i) { setAutoMaxY(i, true); }

// The frame over the condition section follows the option (hideLimitVarsShown).
void GraphSettings::LimitVariables_Click() {}

// --- stored views

void GraphSettings::toViewState(runfile::GraphViewState &v) const
{
    v.MultipleXAxis = MultipleXAxis;
    v.LimitVariables = LimitVariables;
    v.JoinPoints = JoinPoints;
    v.ShowGrid = ShowGrid;
    v.DispCircGrid = DispCircGrid;
    v.RealTimeUpdate = RealTimeUpdate;
    v.FastPlot = FastPlot;
    v.MaximumPoints = MaximumPoints;
    v.MainTitle = MainTitle;
    v.SelectMultiNearestChk = SelectMultiNearestChk;
    v.DispTrackMarkers = DispTrackMarkers;
    for (int i = 0; i < kSeries; ++i) {
        const SeriesSettings &s = Series[i];
        runfile::GraphSeriesState &o = v.Series[static_cast<size_t>(i)];
        // Each list is kept as the text of its selection only, not as its entries.
        o.SelYAxis = s.SelYAxis.text();
        o.ActivateYAxis = s.ActivateYAxis;
        o.MinYAxis = s.MinYAxis;
        o.AutoMinY = s.AutoMinY;
        o.MaxYAxis = s.MaxYAxis;
        o.AutoMaxY = s.AutoMaxY;
        o.LimitVar = s.LimitVar.text();
        o.DisplayIf = s.DisplayIf;
        o.LimitVarMin = s.LimitVarMin;
        o.LimitVarMax = s.LimitVarMax;
        o.AxisRun = s.AxisRun;
        o.SelXAxis = s.SelXAxis.text();
        o.MinXAxis = s.MinXAxis;
        o.AutoMinX = s.AutoMinX;
        o.MaxXAxis = s.MaxXAxis;
        o.AutoMaxX = s.AutoMaxX;
        o.AxisTitle = s.AxisTitle;
        o.ZeroBaseXAxis = s.ZeroBaseXAxis;
    }
}

void GraphSettings::applyViewState(const runfile::GraphViewState &v)
{
    // Every member is written directly, so no handler runs and nothing is copied between series
    // here.
    MultipleXAxis = v.MultipleXAxis;
    LimitVariables = v.LimitVariables;
    JoinPoints = v.JoinPoints;
    ShowGrid = v.ShowGrid;
    DispCircGrid = v.DispCircGrid;
    RealTimeUpdate = v.RealTimeUpdate;
    FastPlot = v.FastPlot;
    MaximumPoints = v.MaximumPoints;
    MainTitle = v.MainTitle;
    SelectMultiNearestChk = v.SelectMultiNearestChk;
    DispTrackMarkers = v.DispTrackMarkers;
    for (int i = 0; i < kSeries; ++i) {
        SeriesSettings &s = Series[i];
        const runfile::GraphSeriesState &o = v.Series[static_cast<size_t>(i)];
        // setOnly leaves the list with the stored text as its one entry. Series 1 to 4 keep their
        // own stored X rows, even with a shared X axis, until the next MultipleXAxis_Click.
        s.SelYAxis.setOnly(o.SelYAxis);
        s.ActivateYAxis = o.ActivateYAxis;
        s.MinYAxis = o.MinYAxis;
        s.AutoMinY = o.AutoMinY;
        s.MaxYAxis = o.MaxYAxis;
        s.AutoMaxY = o.AutoMaxY;
        s.LimitVar.setOnly(o.LimitVar);
        s.DisplayIf = o.DisplayIf;
        s.LimitVarMin = o.LimitVarMin;
        s.LimitVarMax = o.LimitVarMax;
        s.AxisRun = o.AxisRun;
        // The name box only shows the run the box names; it is no setting.
        s.AxisRunName = runNameOf(m_ctx, o.AxisRun);
        s.SelXAxis.setOnly(o.SelXAxis);
        s.MinXAxis = o.MinXAxis;
        s.AutoMinX = o.AutoMinX;
        s.MaxXAxis = o.MaxXAxis;
        s.AutoMaxX = o.AutoMaxX;
        s.AxisTitle = o.AxisTitle;
        s.ZeroBaseXAxis = o.ZeroBaseXAxis;
    }
}

} // namespace graphs
