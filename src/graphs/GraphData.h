#pragma once

#include "graphs/GraphSettings.h"
#include "graphs/GraphTypes.h"

class AppContext;

// Turning a window's Setup controls into the axes and points the drawing
// needs: the axis ranges of each series, then its points out of the run
// store.
namespace graphs {

struct AxisEnds {
    float low = 0;
    float high = 0;
};

// The axis rule: the span rounded up to 2, 4, 6, 8 or 10 units of a decade,
// then placed from a typed or zero end, or round the centre snapped to a
// tenth of the span. minTyped and maxTyped say whether each end was typed.
AxisEnds axisRange(float min, float max, bool minTyped, bool maxTyped);

// Titles, axis ends and colour of series i from its run's samples or its
// typed limits; the run box is set to the run used.
void CalcMinMaxs(const AppContext &ctx, GraphSettings &settings, int i, XYAxisSettings &axis);

// Points per series: the "Only Plot a Maximum of" count held within 50 and
// the store's last row, or the store's last row.
int32_t pointsLimit(const AppContext &ctx, const GraphSettings &settings);

// The points of every active series and their track-marker crossings.
// A series whose limits are typed or whose condition applies keeps one
// point per step of passing rows and marks each stretch of left-out rows
// with a break point; any other keeps every step-th row. A series that is
// off holds nothing.
void LoadDataArray(const AppContext &ctx, GraphSettings &settings, std::array<XYAxisSettings, kSeries> &axes,
                   PlotData &data);

} // namespace graphs
