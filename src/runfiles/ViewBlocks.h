#pragma once

#include "runfiles/TaggedValue.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class BinaryReader;
class BinaryWriter;

// The settings of the result windows as an analysis file keeps them: one plain
// view-state structure per kind of window, and its view block, a fixed run of
// TaggedValues. The windows hand these structures out and take them back
// through ManagedWindow::viewState and applyViewState; the blocks know no
// window. The user graph files store graphs with the same graph and bar chart
// blocks, one value per record, through the ...BlockValues functions.
//
// Member names are the names of the windows' controls and public members.
// Check boxes are bool (written 0 or 1), list values are the text of the
// list's current entry, positions are twips.
namespace runfile {

// Window states as the blocks store them.
enum WindowStateCode : int16_t { StateNormal = 0, StateMinimised = 1, StateMaximised = 2 };

struct WindowPlacement {
    float Left = 0;
    float Top = 0;
    float Width = 0;
    float Height = 0;
    int16_t WindowState = StateNormal;

    bool operator==(const WindowPlacement &) const = default;
};

// One series ("Y Axis 1" to "Y Axis 5") of an XY graph.
struct GraphSeriesState {
    QString SelYAxis;
    bool ActivateYAxis = false;
    QString MinYAxis;
    bool AutoMinY = false;
    QString MaxYAxis;
    bool AutoMaxY = false;
    QString LimitVar;
    bool DisplayIf = false;
    QString LimitVarMin;
    QString LimitVarMax;
    QString AxisRun;
    QString SelXAxis;
    QString MinXAxis;
    bool AutoMinX = false;
    QString MaxXAxis;
    bool AutoMaxX = false;
    QString AxisTitle;
    bool ZeroBaseXAxis = false;

    bool operator==(const GraphSeriesState &) const = default;
};

// frmGraphXY.
struct GraphViewState {
    bool MultipleXAxis = false;
    bool LimitVariables = false;
    bool JoinPoints = false;
    bool ShowGrid = false;
    bool DispCircGrid = false;
    bool RealTimeUpdate = false;
    bool FastPlot = false;
    QString MaximumPoints;
    QString MainTitle;
    WindowPlacement Placement;
    bool SelectMultiNearestChk = false;
    bool DispTrackMarkers = false;
    std::array<GraphSeriesState, 5> Series{};

    bool operator==(const GraphViewState &) const = default;
};

// One series of a bar chart.
struct BarChartSeriesState {
    bool AxisEnabled = false;
    QString AxisRun;
    QString ConstrainMin;
    QString ConstrainMax;
    QString AxisTitle;

    bool operator==(const BarChartSeriesState &) const = default;
};

// frmHistoGraph.
struct BarChartViewState {
    QString DisplayVar;
    bool AutoMin = false;
    QString DispVarMin;
    bool AutoMax = false;
    QString DispVarMax;
    QString ConstrainVar;
    bool Constrain = false;
    bool ShowGrid = false;
    bool MultiBar = false;
    bool PercentFreq = false;
    bool ShowBars = false;
    bool ShowLines = false;
    QString BinCount;
    QString MainTitle;
    WindowPlacement Placement;
    std::array<BarChartSeriesState, 5> Series{};

    bool operator==(const BarChartViewState &) const = default;
};

// Display slots of the track map: at most 10 (0 to 9).
constexpr int32_t kMaxDisplaySlots = 10;

// frmTrackMap.
struct TrackMapViewState {
    QString VarToAdd;
    bool ShowVariable = false;
    QString NumOfTicks;
    QString MapColorVar;
    bool ShowGVectors = false;
    bool ReverseGVectors = false;
    bool ShowReferenceLap = false;
    bool AutoPan = false;
    QString RunsDisplayed;
    std::array<QString, 4> DashVar{};
    int32_t RunSlotCount = 0; // display slots in use, 0..10
    std::array<QString, kMaxDisplaySlots> RunToDisplay{}; // run number text per slot; 0..RunSlotCount-1 kept
    float ViewScale = 100; // metres of track per twip (a fresh map view's)
    float MapRotation = 0; // radians
    float MapCentreX = 0;  // view centre in the rotated frame, metres
    float MapCentreY = 0;
    WindowPlacement Placement;

    bool operator==(const TrackMapViewState &) const = default;
};

// frmVirtualDash: the dashboard of one display slot.
struct DashboardViewState {
    int32_t SlotIndex = 0; // the display slot it shows (its place in the block)
    QString Caption;
    int32_t BackColor = 0; // 0x00BBGGRR
    WindowPlacement Placement;

    bool operator==(const DashboardViewState &) const = default;
};

// The dashboards of the track map's display slots 0..RunSlotCount-1; a slot
// without a value has no dashboard open.
struct DashboardsViewState {
    int32_t RunSlotCount = 0;
    std::array<std::optional<DashboardViewState>, kMaxDisplaySlots> Slots{};

    bool operator==(const DashboardsViewState &) const = default;
};

// frmPerformanceTable.
struct PerformanceTableViewState {
    QString RunNameTxt;
    QString StartTimeTxt;
    QString EndTimeTxt;
    QString TriggerGTxt;
    WindowPlacement Placement;

    bool operator==(const PerformanceTableViewState &) const = default;
};

// frmTrackMeasurements (its grid is rebuilt from the store, not kept).
struct MeasurementsTableViewState {
    WindowPlacement Placement;

    bool operator==(const MeasurementsTableViewState &) const = default;
};

// frmKm60SummaryData.
struct SummaryResultsViewState {
    WindowPlacement Placement;

    bool operator==(const SummaryResultsViewState &) const = default;
};

// Values per block.
constexpr int kGraphBlockValues = 200;
constexpr int kBarChartBlockValues = 200;
constexpr int kTrackMapBlockValues = 200;
constexpr int kDashboardSlotValues = 51; // the block is 1 + 51 per display slot
constexpr int kPerformanceTableBlockValues = 100;
constexpr int kMeasurementsTableBlockValues = 6;
constexpr int kSummaryResultsBlockValues = 5;

// The padding texts.
inline const QString kBlankData = QStringLiteral("Blank Data");

// A block read back: the state, and how many of its checked padding values
// were not the padding text (each is one line of the debug log).
template <class State>
struct BlockRead {
    State state;
    int badPadding = 0;
};

// Blocks as value lists. Reading takes the values in order: a value its
// member cannot take (a check other than 0 or 1, a window state other than
// 0 to 2, a text that is no number where a number belongs) leaves the
// member as it was in `into`; missing values read as empty.
std::vector<TaggedValue> graphBlockValues(const GraphViewState &s);
BlockRead<GraphViewState> graphFromBlockValues(const std::vector<TaggedValue> &values, GraphViewState into = {});
std::vector<TaggedValue> barChartBlockValues(const BarChartViewState &s);
BlockRead<BarChartViewState> barChartFromBlockValues(const std::vector<TaggedValue> &values,
                                                     BarChartViewState into = {});

// Blocks in a file, at the writer's or reader's position. A reader returns
// nothing when it meets a value of unknown type (the file is damaged and the
// position meaningless) or a count that does not fit the block or the bytes
// left.
void writeXYGraphBlock(BinaryWriter &w, const GraphViewState &s);
std::optional<BlockRead<GraphViewState>> readXYGraphBlock(BinaryReader &r);
void writeBarChartBlock(BinaryWriter &w, const BarChartViewState &s);
std::optional<BlockRead<BarChartViewState>> readBarChartBlock(BinaryReader &r);
// RunSlotCount is written clamped to 0..10. A stored count of 11 to 177 keeps
// the block's length and is read as 10 slots; a larger one is damage.
void writeTrackMapBlock(BinaryWriter &w, const TrackMapViewState &s);
std::optional<BlockRead<TrackMapViewState>> readTrackMapBlock(BinaryReader &r);
// Slots beyond the tenth in a file are read and dropped.
void writeDashboardBlock(BinaryWriter &w, const DashboardsViewState &s);
std::optional<BlockRead<DashboardsViewState>> readDashboardBlock(BinaryReader &r);
void writePerformanceTableBlock(BinaryWriter &w, const PerformanceTableViewState &s);
std::optional<BlockRead<PerformanceTableViewState>> readPerformanceTableBlock(BinaryReader &r);
void writeMeasurementsTableBlock(BinaryWriter &w, const MeasurementsTableViewState &s);
std::optional<BlockRead<MeasurementsTableViewState>> readMeasurementsTableBlock(BinaryReader &r);
void writeSummaryResultsBlock(BinaryWriter &w, const SummaryResultsViewState &s);
std::optional<BlockRead<SummaryResultsViewState>> readSummaryResultsBlock(BinaryReader &r);

// The window section of an analysis file: the open bar charts and graphs in
// slot order, the single windows that are open, and the dashboards.
struct AnalysisViews {
    std::vector<BarChartViewState> BarCharts;
    std::vector<GraphViewState> Graphs;
    std::optional<TrackMapViewState> TrackMap;
    std::optional<PerformanceTableViewState> PerformanceTable;
    std::optional<MeasurementsTableViewState> MeasurementsTable;
    DashboardsViewState Dashboards;
    std::optional<SummaryResultsViewState> SummaryResults;

    bool operator==(const AnalysisViews &) const = default;
};

// Bar chart count and blocks, graph count and blocks, then each single window's
// open flag with its block when open, the dashboards between the measurement
// table and the summary results.
void writeAnalysisViews(BinaryWriter &w, const AnalysisViews &views);

struct AnalysisViewsRead {
    AnalysisViews views;    // as far as it could be read
    bool damaged = false;   // a count or value that could not be read; the rest is lost
    QStringList loadErrors; // debug log lines for unexpected padding
};
AnalysisViewsRead readAnalysisViews(BinaryReader &r);

} // namespace runfile
