#pragma once

#include "graphs/GraphDrawing.h"
#include "graphs/GraphTypes.h"

#include <QString>
#include <array>
#include <functional>
#include <vector>

class AppContext;

namespace graphs {

class GraphXY;

// Mouse buttons and keys as the plot's mouse events give them.
enum : int16_t { GraphLeftButton = 1, GraphCtrlKey = 2 };

// What a pick found on one series: the point's index in PlotPoints, or none.
struct SeriesPick {
    bool found = false;
    int32_t index = 0;
};

// The bracket search: the first point i from the second on whose pair
// (i - 1, i) holds xv between its X values, ends included, in either order.
// A series' last point is never picked, so a bracket only by the last pair,
// or none at all, finds nothing.
SeriesPick bracketPoint(const std::vector<PlotPoint> &points, int32_t count, float xv);
// The point nearest to (xv, yv) measured in fractions of each axis' span
// (each squared span at least 0.001); of equal distances the earlier point
// wins, and the last point is never picked.
SeriesPick nearestPoint(const std::vector<PlotPoint> &points, int32_t count, const XYAxisSettings &axes, float xv,
                        float yv);

// The run a series' run box names for the cursor: its number rounded, not
// held to the runs in memory (text that is no number names run 0, which is
// no run).
int32_t cursorRunOf(const QString &axisRun);

// The mouse on an XY graph's plot and the playback cursor that the track map
// and other graphs move through it. Every mark is drawn with the
// exclusive-or pen (or in invert mode), so the call that drew it erases it;
// value labels are erased by printing them again in white. While a pick or
// value read-out follows the mouse the plot's persistent image is off, so
// nothing of them reaches the picture that repaints show.
class GraphCursor {
public:
    // persistentImage switches the plot surface's persistent image on or
    // off (off: drawing goes to the screen only).
    GraphCursor(GraphXY &graph, ChartView &view, std::function<void(bool)> persistentImage);

    // The mouse state.
    bool DragZoomArmed = false; // the next left press starts a zoom rectangle
    bool ReadOutActive = false;
    bool PickActive = false;
    float DragStartX = 0, DragStartY = 0;
    float DragEndX = 0, DragEndY = 0;

    // Sets the mouse pointer over the plot: the cross while the drag zoom is
    // armed, the default otherwise (nothing set: the pointer stays).
    std::function<void(bool cross)> crossPointer;

    // The zoom buttons of the tool bar: 0 back to the previous view, 1 arms
    // the drag zoom (the next left press on the plot starts its rectangle,
    // the release zooms to it), 2 zoom out, 3 every axis from the data.
    void ZoomBtn_Click(int16_t Index);

    // Mouse events of the plot in its twips; button is a mask while moving.
    void GraphBox_MouseDown(int16_t button, int16_t shift, float x, float y);
    void GraphBox_MouseMove(int16_t button, int16_t shift, float x, float y);
    void GraphBox_MouseUp(int16_t button, int16_t shift, float x, float y);

    // The pick at (DragEndX, DragEndY): mode 1 draws, 0 erases (the same
    // figures; labels in white).
    void ShowNearestValueAxis(int32_t mode);
    // The value read-out at (DragEndX, DragEndY).
    void ShowGraphValue(int32_t mode);
    // The playback cursor at a row on the series of `run`, in the colour of
    // `slot`; mode is a CursorMode.
    void UpDateGraphAni(int32_t sample, int32_t run, int32_t slot, int32_t mode);

private:
    struct Place; // the plot's geometry at one call
    Place place() const;
    void printXLabel(const Place &p, int32_t k, float value, uint32_t colour);
    void printYLabel(const Place &p, int32_t k, float value, uint32_t colour);
    void printLabel(float right, float top, bool aboveTop, const QString &text, uint32_t colour);
    // Passes a picked row of series s on to the track map, the other graphs
    // and the value table.
    void passPickOn(int32_t row, int32_t series, int32_t k, int32_t n, int32_t graphMode);

    AppContext &m_ctx;
    GraphXY &m_graph;
    ChartView &m_view;
    std::function<void(bool)> m_persistentImage;
};

} // namespace graphs
