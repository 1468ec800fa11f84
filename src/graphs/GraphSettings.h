#pragma once

#include "graphs/ChartSupport.h"
#include "graphs/GraphTypes.h"

#include <QString>
#include <QStringList>
#include <array>

class AppContext;

namespace runfile {
struct GraphViewState;
}

namespace graphs {

// The Setup controls of one series.
struct SeriesSettings {
    // Y row
    bool ActivateYAxis = false;
    ListControl SelYAxis;
    bool AutoMinY = false; // checked: MinYAxis is used; unchecked: the data's minimum
    QString MinYAxis;
    bool AutoMaxY = false;
    QString MaxYAxis;
    // X row
    QString AxisRunName;
    QString AxisRun;
    ListControl SelXAxis;
    bool AutoMinX = false;
    QString MinXAxis;
    bool AutoMaxX = false;
    QString MaxXAxis;
    QString AxisTitle;
    bool ZeroBaseXAxis = false;
    // Display condition
    bool DisplayIf = false;
    ListControl LimitVar;
    QString LimitVarMin;
    QString LimitVarMax;

    bool operator==(const SeriesSettings &) const = default;
};

// Everything an XY graph window keeps in its Setup and Options controls.
//
// A control changed from code runs the handling the user's change runs: the
// set... and select... members do that (a check box or text whose value
// changes, a list whose selection changes, runs its handler), and the
// handlers themselves are members under their own names. Writing the plain
// members directly runs nothing; that is how a stored view is restored.
class GraphSettings {
public:
    explicit GraphSettings(const AppContext &ctx) : m_ctx(ctx) {}

    std::array<SeriesSettings, kSeries> Series;

    // Options tab
    bool DispTrackMarkers = false;
    bool DispCircGrid = false;
    bool LimitVariables = false;
    bool RealTimeUpdate = true;
    bool ShowGrid = true;
    bool FastPlot = true;
    QString MaximumPoints = QStringLiteral("2000");
    bool JoinPoints = true;
    bool MultipleXAxis = false;
    bool SelectMultiNearestChk = false;
    QString MainTitle;

    // The frame over X rows 2 to 5 and the frame over the condition section
    // follow their options (only the options' handlers change them).
    bool hideMultipleXAxisShown() const { return !MultipleXAxis; }
    bool hideLimitVarsShown() const { return !LimitVariables; }
    // SelXAxis, AutoMinX, MinXAxis, AutoMaxX and MaxXAxis of series i can be
    // used: always for the first series, for the others with several X axes.
    bool xControlsEnabled(int i) const { return i == 0 || MultipleXAxis; }

    // Control changes with their follow-on handling. user: the user picked
    // the entry, which runs the list's handling even when it was already
    // selected.
    void selectYAxis(int i, int32_t entry, bool user = false);
    void selectXAxis(int i, int32_t entry, bool user = false);
    void selectLimitVar(int i, int32_t entry);
    void setActivateYAxis(int i, bool on);
    void setAutoMinY(int i, bool on);
    void setAutoMaxY(int i, bool on);
    void setAutoMinX(int i, bool on);
    void setAutoMaxX(int i, bool on);
    void setMinYAxis(int i, const QString &text);
    void setMaxYAxis(int i, const QString &text);
    void setMinXAxis(int i, const QString &text);
    void setMaxXAxis(int i, const QString &text);
    void setAxisRun(int i, const QString &text);
    void setAxisTitle(int i, const QString &text);
    void setZeroBaseXAxis(int i, bool on);
    void setDisplayIf(int i, bool on);
    void setLimitVarMin(int i, const QString &text);
    void setLimitVarMax(int i, const QString &text);
    void setMultipleXAxis(bool on);
    void setLimitVariables(bool on);

    // The handlers of the Setup and Options tabs.
    //
    // Plot Multiple X Axis: off, series 1 to 4 take the X row of series 0
    // (channel, limits, run, title, zero base) and their X controls are
    // disabled; on, the rows are theirs again.
    void MultipleXAxis_Click();
    // The run box of series i: wraps round the runs in memory (past the last
    // gives 1, below 1 gives the last) and shows the run's name.
    void AxisRun_Change(int i);
    // Every typed limit and display condition cleared.
    void ClearMinsMaxs_Click();
    // A channel list opened: it offers the active channels and keeps the
    // previous choice when that channel is still active.
    void SelYAxis_dropdown(int i);
    void SelXAxis_dropdown(int i);
    void LimitVar_dropdown(int i);
    void SelYAxis_Click(int i);
    void SelXAxis_click(int i);
    void AutoMinX_Click(int i);
    void AutoMaxX_Click(int i);
    // A click into a typed limit makes the limit used.
    void MinXAxis_Click(int i);
    void MaxXAxis_Click(int i);
    void MinYAxis_Click(int i);
    void MaxYAxis_Click(int i);
    void LimitVariables_Click();

    // The settings as an analysis file keeps them (the window's placement is
    // the window's to add), and back: restoring writes the members directly,
    // lists as their one stored entry, and runs no handler.
    void toViewState(runfile::GraphViewState &state) const;
    void applyViewState(const runfile::GraphViewState &state);

private:
    // A control of series i whose change runs no handler.
    template <class T>
    void setPlain(int i, T SeriesSettings::*control, const T &value);
    const AppContext &m_ctx;
};

// The run of a series: the run box's number rounded (halves to even) and
// held within 1 to NumRuns (0 with no run in memory).
int32_t seriesRun(const AppContext &ctx, const QString &axisRun);

} // namespace graphs
