#pragma once

#include "common/drawing/DrawSurface.h"

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// What the chart windows share (series, the plot's place, the window's side
// of the logic), and the data of an XY graph window between loading and
// drawing.
namespace graphs {

// Series per window: "Y Axis 1" to "Y Axis 5" of an XY graph, "Axis 1:" to
// "Axis 5:" of a bar chart.
constexpr int kSeries = 5;

// Where a window puts its plot, in twips of the window's inner area.
struct GraphBoxPlace {
    float Left = 0;
    float Top = 0;
    float Width = 0;
    float Height = 0;
};

// A chart window's side of its logic: its plot surface and its controls.
class ChartView {
public:
    virtual ~ChartView() = default;
    // The plot surface (GraphBox), the size the window last gave it.
    virtual draw::DrawSurface &graphBox() = 0;
    // Puts the tab strip, the plot surface and the window's tool bar in place
    // for a window of inner width windowWidth (twips).
    virtual void placeGraphBox(const GraphBoxPlace &place, float windowWidth) = 0;
    // The settings or the window state changed: show them.
    virtual void showState() = 0;
};

// The axes of one series as last computed.
struct XYAxisSettings {
    QString XTitle;
    QString YTitle;
    float XMin = 0;
    float XMax = 0;
    int32_t XDivisions = 11; // tick marks along X: 11 or 21
    float YMin = 0;
    float YMax = 0;
    int32_t YDivisions = 11;
    int32_t ColourIndex = 0; // the series' index; KvColorIndex gives the colour
    int32_t NumPoints = 0;   // points of the series in PlotPoints

    bool operator==(const XYAxisSettings &) const = default;
};

// A plotted point: its X and Y value and the sample row it came from.
struct PlotPoint {
    float X = 0;
    float Y = 0;
    int32_t Row = 0;
};
static_assert(sizeof(PlotPoint) == 3 * sizeof(float), "PlotPoint is read as three floats by the drawing");

// X = Y = this marks a place where samples were left out; it lies outside
// every axis and is never plotted.
constexpr float kBreakValue = -1E20f;
// The end mark of a series' track-marker crossings.
constexpr float kMarkerEnd = 1E20f;
// Crossings kept per series.
constexpr int32_t kMaxMarkerPoints = 25000;

struct MarkerPoint {
    float X = 0;
    float Y = 0;
};

// The points of every series. Each series holds only its own points:
// PlotPoints[s].size() is the series' NumPoints. MarkerData[s] holds the
// crossings followed by the end mark, unless all 25000 places are taken.
struct PlotData {
    std::array<std::vector<PlotPoint>, kSeries> PlotPoints;
    std::array<std::vector<MarkerPoint>, kSeries> MarkerData;
};

// The points of a series as the drawing surface reads them.
inline draw::PointsView pointsView(const std::vector<PlotPoint> &points, size_t first, size_t count)
{
    return {points.empty() ? nullptr : &points[first].X, count, 3};
}

} // namespace graphs
