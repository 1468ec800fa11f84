#pragma once

#include "core/TableGrid.h"
#include "results/SummaryRecord.h"

#include <QString>
#include <cstdint>

class AppContext;

// The result views of the summary results explorer: each rebuilds the
// results grid whole from one summary record (texts, shape, column widths
// and alignments, font), reading the record and changing nothing else. The
// explorer shows the grid, copies it to the clipboard and prints it as the
// view leaves it.
namespace results {

// A record shorter than its view reads is not shown; the grid is left empty
// and the user told so.
inline const QString kIncompleteRunNotice = QStringLiteral("This summary run is incomplete and cannot be shown");

// The grids' font.
inline const QString kResultsFontName = QStringLiteral("Microsoft Sans Serif");
constexpr double kResultsFontSize = 7;

// The views over a record, numbers written with decimalPoint ("." for files
// and tool output, userDecimalPoint() on screen). False when the record is
// shorter than the view reads: the grid is then left with no rows and no
// columns. None of them looks at TestKind; the explorer chooses the view.
//
// Quarter mile: 24 rows, 5 columns; "N/A" for a zero reaction time, roll-out
// or speed-stage value.
bool fillQuarterMile(const SummaryRecord &r, kv::TableGrid &grid, const QString &decimalPoint);
// Time between speeds with N steps: 29 + 3N rows, N + 5 columns; the peaks,
// the steps and the times and distances between every pair of step speeds.
bool fillTimeBetweenSpeeds(const SummaryRecord &r, kv::TableGrid &grid, const QString &decimalPoint);
// Time over distance: 15 rows, 2 columns.
bool fillTimeOverDistance(const SummaryRecord &r, kv::TableGrid &grid, const QString &decimalPoint);

// The vehicle the meter used for the run (header bytes 2 to 31): 10 rows,
// 2 columns of labels and values without units, rows 1, 5 and 8 empty.
// False, with the grid left empty, for a record shorter than those bytes.
constexpr int64_t kVehicleDetailsSize = 32;
bool fillVehicleDetails(const SummaryRecord &r, kv::TableGrid &grid, const QString &decimalPoint);

// The view of the record's own kind.
enum class ViewOutcome { Shown, Incomplete, NoView };
ViewOutcome fillResultsView(const SummaryRecord &r, kv::TableGrid &grid, const QString &decimalPoint);

// The explorer's views of summary run `run` of SummaryRunList, in the user's
// decimal separator. An incomplete record leaves the grid empty and gives
// kIncompleteRunNotice; a run index outside the list changes nothing.
void DisplayQuarterMile(AppContext &ctx, int32_t run, kv::TableGrid &grid);
void DisplayTimeBetweenSpeeds(AppContext &ctx, int32_t run, kv::TableGrid &grid);
void DisplayTimeOverDistance(AppContext &ctx, int32_t run, kv::TableGrid &grid);
void DisplayVehicleDetails(AppContext &ctx, int32_t run, kv::TableGrid &grid);

// The text the explorer's copy puts on the clipboard: the selected block,
// or the whole grid when a single cell is selected; cells joined by a tab,
// each row followed by CR LF.
QString CopyDataText(const kv::TableGrid &grid);

} // namespace results
