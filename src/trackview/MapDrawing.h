#pragma once

#include "trackview/MapGeometry.h"

#include <QString>
#include <cstdint>
#include <vector>

class AppContext;
struct RunRecord;

namespace draw {
class DrawSurface;
}

// The pictures of the track map window: the map with the runs' paths,
// markers and names, the colour strip and the scale bar. Each routine draws
// on any DrawSurface and reads the run store; the window decides what to
// draw and keeps the surfaces.
namespace trackview {

// The channel that colours the paths, with the range of its absolute values
// over every row of every run.
struct ColourCoding {
    bool On = false; // the list's text names an active channel
    int32_t Column = 0;
    float Min = 1e20f;
    float Max = -1e20f;
};
ColourCoding colourCodingFor(const AppContext &ctx, const QString &channelName);
// The ramp level of a value: Int((|v| - Min) / (Max - Min) * 600 + 2).
int32_t colourLevel(const ColourCoding &coding, float value);
// The colour of a row: its ramp level while coding is on and the range is
// not a single value, otherwise the slot's colour.
uint32_t rowColour(const ColourCoding &coding, const float *column, int32_t row, uint32_t slotColour);

// The colour strip: the ramp from level 2 to 602 across the strip; blank
// without coding.
void drawColourStrip(draw::DrawSurface &strip, bool on);
// The scale bar centred 1000 twips from the box's left edge; returns its
// caption ("scale: 500m").
QString drawScaleBar(draw::DrawSurface &box, float viewScale);

// A marker line from (x1, y1) to (x2, y2) as the map shows it: the line
// stops 100 units short of each end, and a disc of radius 80 sits on each
// end, all in the current pen and fill.
void drawMarkerFigure(draw::DrawSurface &s, float x1, float y1, float x2, float y2);
// The zoom box: the rectangle and both its diagonals, in the current pen.
void drawZoomBoxFigure(draw::DrawSurface &s, float x1, float y1, float x2, float y2);

// Width and height of a text as the window measures it (the window's own
// font, not the surface's), in the surface's units.
void windowTextExtent(draw::DrawSurface &s, const QString &text, float &width, float &height);

// One run's path through the point list (CompressedPoints): a point at the
// run's first listed row, then a line to each listed row of the run in that
// row's colour (the slot's colour without coding). Lines of one colour in a
// row are drawn as one polyline; rows outside the matrix end the path.
void drawRunPath(AppContext &ctx, draw::DrawSurface &map, const std::vector<int32_t> &points,
                 const MapTransform &t, const RunRecord &run, const ColourCoding &coding, uint32_t slotColour);

// What the map shows besides the store.
struct MapPicture {
    MapView view;
    std::vector<int32_t> slotRuns;              // the run of each display slot 0..
    const std::vector<int32_t> *points = nullptr; // CompressedPoints
    ColourCoding colour;
    bool ShowReferenceLap = false;
    bool ShowVariable = false;
    QString NumOfTicks;
    QString VarToAdd;
};

// Clears the map and draws, in this order: the reference lap, each slot's
// path from the point list and its run's highlighted sections, the values
// along the paths, the track markers with their names, and the sector
// names of the fastest lap of run 1. The surface keeps the drawing state it
// is left with (the value circles take whatever fill colour it holds).
void drawMap(AppContext &ctx, draw::DrawSurface &map, const MapPicture &picture);

} // namespace trackview
