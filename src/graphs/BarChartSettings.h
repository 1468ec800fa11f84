#pragma once

#include "graphs/ChartSupport.h"
#include "graphs/GraphTypes.h"

#include <QString>
#include <array>

class AppContext;

namespace runfile {
struct BarChartViewState;
}

namespace graphs {

// The Setup controls of one bar chart series ("Axis 1:" to "Axis 5:").
struct BarSeriesSettings {
    bool AxisEnabled = false;
    QString AxisRun = QStringLiteral("1");
    QString ConstrainMin = QStringLiteral("-10000");
    QString ConstrainMax = QStringLiteral("10000");
    QString AxisTitle{};   // legend text; empty: the constraint and its limits
    QString AxisRunName{}; // read-only: the name of the run AxisRun names

    bool operator==(const BarSeriesSettings &) const = default;
};

// Everything a bar chart window keeps in its Setup and Options controls,
// with the values the window opens with.
//
// As with the XY graph's settings, a control changed from code runs the
// handling the user's change runs (the set... members, when the value
// changes), the handlers are members under their own names, and writing the
// plain members runs nothing, which is how a stored view is restored. No
// handler recalculates or redraws: the chart follows its settings when the
// Bar Chart tab is selected again.
class BarChartSettings {
public:
    explicit BarChartSettings(const AppContext &ctx);

    // Setup tab
    ListControl DisplayVar; // the channel counted
    bool AutoMin = false;   // ticked: DispVarMin is the low end of the bins; not: the data's minimum
    QString DispVarMin;
    bool AutoMax = false;
    QString DispVarMax;
    bool Constrain = false;   // "Only Count If"
    ListControl ConstrainVar; // the constraint channel, shared by all series
    std::array<BarSeriesSettings, kSeries> Series;

    // Options tab
    QString BinCount = QStringLiteral("10");
    bool PercentFreq = true;
    bool MultiBar = false;
    bool ShowBars = true;
    bool ShowLines = false;
    bool ShowGrid = true;
    QString MainTitle;

    // The frame over the rows "Axis 2:" to "Axis 5:" is shown while
    // "Show Multiple Bar Charts" is not ticked; the rows keep their settings
    // underneath.
    bool hideMultipleAxisShown() const { return !MultiBar; }

    // Control changes with their follow-on handling.
    void setAxisRun(int i, const QString &text);
    void setConstrainMin(int i, const QString &text);
    void setConstrainMax(int i, const QString &text);
    void setDispVarMin(const QString &text);
    void setDispVarMax(const QString &text);
    void setMultiBar(bool on);
    void setShowBars(bool on);
    void setShowLines(bool on);
    // Controls without a handler of their own.
    void setAxisEnabled(int i, bool on);
    void setAxisTitle(int i, const QString &text);

    // The handlers of the Setup and Options tabs.
    //
    // The run box of series i wraps round the runs in memory (past the last
    // gives 1, below 1 gives the last) and shows the run's name.
    void AxisRun_Change(int i);
    // A typed constraint limit puts its series in use.
    void ConstrainMin_Change(int i);
    void ConstrainMax_Change(int i);
    // A typed end of the bin range is used.
    void DispVarMin_Change();
    void DispVarMax_Change();
    // A channel list opened: it offers the active channels and keeps the
    // previous choice when that channel is still active (none otherwise).
    // Opening the constraint list ticks "Only Count If".
    void DisplayVar_dropdown();
    void ConstrainVar_dropdown();
    void MultiBar_Click();
    // At least one of Show Bars and Show Lines stays ticked.
    void ShowBars_Click();
    void ShowLines_Click();

    // The settings as an analysis file keeps them (the placement is the
    // window's to add), and back: restoring writes the members directly,
    // lists as their one stored entry, and runs no handler.
    void toViewState(runfile::BarChartViewState &state) const;
    void applyViewState(const runfile::BarChartViewState &state);

private:
    const AppContext &m_ctx;
};

} // namespace graphs
