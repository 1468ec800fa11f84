/*
 * Holds the bar chart window's control values and repeats their change handlers. Each setter
 * writes its value and runs the matching handler only when the value really changed, and handlers
 * may call setters in turn. The handlers keep each run box within the runs in memory and refresh
 * its name, tick a series when its limits are typed, set the typed-bound flags, and never leave
 * Bars and Lines both off. toViewState and applyViewState copy the settings to and from a stored
 * view field by field; applying writes the fields directly, so no handler runs and only the run
 * names are computed afresh.
 */
#include "graphs/BarChartSettings.h"

#include "core/AppContext.h"
#include "runfiles/ViewBlocks.h"

namespace graphs {

namespace {

// Every per-series setter and handler ignores an index outside 0 to kSeries - 1.
bool validSeries(int i) { return i >= 0 && i < kSeries; }

const QString kSelectVariable = QStringLiteral("Select Variable");

// A control takes a new value; true when it changed (its handler runs then).
template <class T>
bool changeTo(T &control, const T &value)
{
    // Equal values stop the chain, so a handler that sets its own control again does not run a
    // second time. For example, unticking Bars with Lines off sets Lines on; ShowLines_Click then
    // finds Bars off but Lines on and stops there.
    if (control == value)
        return false;
    control = value;
    return true;
}

} // namespace

BarChartSettings::BarChartSettings(const AppContext &ctx) : m_ctx(ctx)
{
    // Both channel lists start holding only the "Select Variable" text, and series 0 starts
    // ticked, so one series counts in multi-bar mode.
    DisplayVar.setOnly(kSelectVariable);
    ConstrainVar.setOnly(kSelectVariable);
    Series[0].AxisEnabled = true;
}

// --- control changes

void BarChartSettings::setAxisRun(int i, const QString &text)
{
    if (validSeries(i) && changeTo(Series[i].AxisRun, text))
        AxisRun_Change(i);
}

void BarChartSettings::setConstrainMin(int i, const QString &text)
{
    if (validSeries(i) && changeTo(Series[i].ConstrainMin, text))
        ConstrainMin_Change(i);
}

void BarChartSettings::setConstrainMax(int i, const QString &text)
{
    if (validSeries(i) && changeTo(Series[i].ConstrainMax, text))
        ConstrainMax_Change(i);
}

void BarChartSettings::setDispVarMin(const QString &text)
{
    if (changeTo(DispVarMin, text))
        DispVarMin_Change();
}

void BarChartSettings::setDispVarMax(const QString &text)
{
    if (changeTo(DispVarMax, text))
        DispVarMax_Change();
}

void BarChartSettings::setMultiBar(bool on)
{
    if (changeTo(MultiBar, on))
        MultiBar_Click();
}

void BarChartSettings::setShowBars(bool on)
{
    if (changeTo(ShowBars, on))
        ShowBars_Click();
}

void BarChartSettings::setShowLines(bool on)
{
    if (changeTo(ShowLines, on))
        ShowLines_Click();
}

void BarChartSettings::setAxisEnabled(int i, bool on)
{
    // Sets the tick directly, with no comparison and no handler.
    if (validSeries(i))
        Series[i].AxisEnabled = on;
}

void BarChartSettings::setAxisTitle(int i, const QString &text)
{
    if (validSeries(i))
        Series[i].AxisTitle = text;
}

// --- handlers

void BarChartSettings::AxisRun_Change(int i)
{
    if (!validSeries(i))
        return;
    // Each new text runs this handler again before the name is shown.
    const int32_t numRuns = m_ctx.store.NumRuns;
    // The run box wraps around: with 3 runs, "4" becomes "1" and "0" becomes "3". Each setAxisRun
    // runs this handler again on its new text.
    if (numberIn(Series[i].AxisRun) > numRuns)
        setAxisRun(i, QStringLiteral("1"));
    if (numberIn(Series[i].AxisRun) < 1)
        setAxisRun(i, QString::number(numRuns));
    // The name is looked up only after the run has been brought into range.
    Series[i].AxisRunName = runNameOf(m_ctx, Series[i].AxisRun);
}

// Typing either limit ticks the series, so it counts in multi-bar mode.
void BarChartSettings::ConstrainMin_Change(int i) { setAxisEnabled(i, true); }

void BarChartSettings::ConstrainMax_Change(int i) { setAxisEnabled(i, true); }

// Typing a bound makes the calculation use the typed text in place of the data's extreme.
void BarChartSettings::DispVarMin_Change() { AutoMin = true; }

void BarChartSettings::DispVarMax_Change() { AutoMax = true; }

void BarChartSettings::DisplayVar_dropdown()
{
    const QString keep = DisplayVar.text();
    // The list is refilled, keeping the current text where possible, and the selection is set to
    // the result.
    DisplayVar.selected = fillChannelList(m_ctx, DisplayVar, keep);
}

void BarChartSettings::ConstrainVar_dropdown()
{
    const QString keep = ConstrainVar.text();
    ConstrainVar.selected = fillChannelList(m_ctx, ConstrainVar, keep);
    // Opening the constraint list turns the constraint on.
    Constrain = true;
}

// The frame over rows 2 to 5 follows the option (hideMultipleAxisShown).
void BarChartSettings::MultiBar_Click() {}

void BarChartSettings::ShowBars_Click()
{
    // If Bars is unticked while Lines is off, Lines is turned back on.
    if (!ShowBars && !ShowLines)
        setShowLines(true);
}

void BarChartSettings::ShowLines_Click()
{
    if (!ShowBars && !ShowLines)
        setShowBars(true);
}

// --- stored views

void BarChartSettings::toViewState(runfile::BarChartViewState &v) const
{
    v.DisplayVar = DisplayVar.text();
    v.AutoMin = AutoMin;
    v.DispVarMin = DispVarMin;
    v.AutoMax = AutoMax;
    v.DispVarMax = DispVarMax;
    v.ConstrainVar = ConstrainVar.text();
    v.Constrain = Constrain;
    v.ShowGrid = ShowGrid;
    v.MultiBar = MultiBar;
    v.PercentFreq = PercentFreq;
    v.ShowBars = ShowBars;
    v.ShowLines = ShowLines;
    v.BinCount = BinCount;
    v.MainTitle = MainTitle;
    // AxisRunName is not stored, because applyViewState computes it from the run box.
    for (int i = 0; i < kSeries; ++i) {
        const BarSeriesSettings &s = Series[i];
        runfile::BarChartSeriesState &o = v.Series[static_cast<size_t>(i)];
        o.AxisEnabled = s.AxisEnabled;
        o.AxisRun = s.AxisRun;
        o.ConstrainMin = s.ConstrainMin;
        o.ConstrainMax = s.ConstrainMax;
        o.AxisTitle = s.AxisTitle;
    }
}

void BarChartSettings::applyViewState(const runfile::BarChartViewState &v)
{
    // Each list holds just the stored text, as it does at start, until it is filled again when
    // dropped down.
    DisplayVar.setOnly(v.DisplayVar);
    AutoMin = v.AutoMin;
    DispVarMin = v.DispVarMin;
    AutoMax = v.AutoMax;
    DispVarMax = v.DispVarMax;
    ConstrainVar.setOnly(v.ConstrainVar);
    Constrain = v.Constrain;
    ShowGrid = v.ShowGrid;
    MultiBar = v.MultiBar;
    PercentFreq = v.PercentFreq;
    ShowBars = v.ShowBars;
    ShowLines = v.ShowLines;
    BinCount = v.BinCount;
    MainTitle = v.MainTitle;
    for (int i = 0; i < kSeries; ++i) {
        BarSeriesSettings &s = Series[i];
        const runfile::BarChartSeriesState &o = v.Series[static_cast<size_t>(i)];
        s.AxisEnabled = o.AxisEnabled;
        s.AxisRun = o.AxisRun;
        // The name box only shows the run the box names; it is no setting.
        s.AxisRunName = runNameOf(m_ctx, o.AxisRun);
        s.ConstrainMin = o.ConstrainMin;
        s.ConstrainMax = o.ConstrainMax;
        s.AxisTitle = o.AxisTitle;
    }
}

} // namespace graphs
