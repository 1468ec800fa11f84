#pragma once

#include "graphs/GraphTypes.h"

#include <QString>
#include <array>

// The XY graph's points as clipboard text, for pasting into a spreadsheet.
namespace graphs {

// The key code of Ctrl+C as a key press gives it.
constexpr int16_t kCtrlC = 3;

// Tab-separated rows, each cell followed by a TAB and each row by CR LF:
// first the X and Y titles of all five series, then one row per point index
// from point 1 to the largest point count of the active series. A series
// that is active and has that point gives its X and Y (the general form of a
// single, kv::singleText, with the given decimal separator: a break point is
// "-1E+20"); any other gives two empty cells.
QString graphDataText(const std::array<bool, kSeries> &active, const std::array<XYAxisSettings, kSeries> &axes,
                      const PlotData &data, const QString &decimalPoint);

} // namespace graphs
