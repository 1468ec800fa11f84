#pragma once

#include "track/CellSelections.h"
#include "core/Lookups.h" // FindPercentileOfData, behind "95th percentile"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class AppContext;

// The measurement statistics and the one table engine behind the measurement
// table (definitions 1 to 89) and the lap and sector times window (sector
// definitions 90 to 100).
namespace track {


// The measurement kinds in the order the add-measurement dialog offers them.
const QStringList &measurementKinds();
inline const QString kValueOf = QStringLiteral("Value of");

// One statistic of a column over rows startRow..endRow of one run (both
// included, startRow <= endRow). "Average of" is the mean, "Std Dev of" the
// sample standard deviation (divided by the count less one), "COV of" the
// deviation over the mean (1E20 when the mean is 0), "Maximum of" and
// "Minimum of" start from -1E20 and 1E20, "95th percentile" is the
// percentile of the run's rows; any other kind (a sector's name, "Change in",
// or a kind spelt otherwise) is x(end) - x(start). Sums are single-precision,
// in row order. A single row gives 0. "Value of" is the engine's own.
float CalcRunStat(const AppContext &ctx, int32_t startRow, int32_t endRow, const QString &kind, int32_t column);

// A marked cell handed to a graph or highlight request: its stretch of one
// run and what it measures. Lap labels come as "Complete Laps" of the time
// channel with definition 0.
struct CellRequest {
    int32_t StartSample = 0;
    int32_t EndSample = 0;
    QString MeasurementKind;
    QString ChannelName;
    bool GraphMode = false;
    bool HighlightMode = false;
    int32_t DefinitionIndex = 0;
    int32_t LapNumber = 0; // the lap, or the start marker's crossing that opens the stretch
    int32_t RunNumber = 0;
};

// Where the marked cells of a table go: graph windows, or the highlighted
// stretches of the track map.
class GraphRequester {
public:
    virtual ~GraphRequester() = default;
    // A rebuild in request mode begins: the next cell starts a new request.
    virtual void startRequest() = 0;
    // One marked cell: 1 when it became a series of an XY graph, 2 of a bar
    // chart, 0 otherwise.
    virtual int32_t RequestGraph(const CellRequest &cell) = 0;
    // After the last cell: shows the window the request filled (the last
    // result says which kind).
    virtual void showRequestedWindow(int32_t lastResult) = 0;
};

// The numbers behind a rebuilt table's texts: each lap label's lap and each
// value cell's statistic (a value that is not finite leaves its cell empty
// and is not kept), for what wants the values rather than their texts.
struct TableValues {
    struct Lap {
        int32_t row = 0;                  // the label's grid row
        int32_t run = 0;
        int32_t lap = 0;                  // as the label numbers it
        int32_t firstRow = 0, lastRow = 0; // the lap marker's crossings around it
        float seconds = 0;
    };
    std::vector<Lap> laps;
    std::map<std::pair<int32_t, int32_t>, float> cells; // (row, column)
};

// Cells handed to one request at most.
constexpr int32_t kMaxRequestedCells = 5;

// Rebuilds a table into the grid (which has columns 0 to last at least and
// has been emptied for a plain rebuild): the row count, the run and lap
// labels in column 0, one header and one column of values per definition
// first..last. With a lap marker the table has one row per lap of every run
// (lapTable: the lap and sector grid, whose headers are the sector names);
// without one, one row per crossing of each definition's start marker. In
// graph or highlight mode every marked cell with a stretch (at most five)
// goes to the requester; without a requester none does.
// values, when given, receives the numbers behind the texts.
void RegenerateTable(AppContext &ctx, TableGrid &grid, bool graphRequest, bool highlightRequest, int32_t first,
                     int32_t last, bool lapTable, GraphRequester *requester = nullptr, TableValues *values = nullptr);

} // namespace track
