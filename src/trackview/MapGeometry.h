#pragma once

#include <cstdint>

// The geometry of the track map: how a track position in metres becomes a
// point on a map surface in twips and back, and every change of the view
// (fit, zoom, zoom box, rotation, scroll bars, resize) as plain functions of
// the view and the surface's size.
namespace trackview {

// ViewScale always lies within these (metres per twip).
constexpr float kMinViewScale = 0.01f;
constexpr float kMaxViewScale = 100.0f;
// pi as the rotation steps take it.
constexpr double kRotationPi = 3.141592654;

float clipViewScale(float scale);

// What the map shows: the scale, the rotation (clockwise on the screen) and
// the centre in the view's rotated frame. Track point (x, y) lies at the
// centre when x cos r + y sin r = MapCentreX and -x sin r + y cos r =
// MapCentreY.
struct MapView {
    float ViewScale = 100;
    float MapRotation = 0;
    float MapCentreX = 0;
    float MapCentreY = 0;

    bool operator==(const MapView &) const = default;
};

// Track metres to the twips of a surface W x H and back, for one view. On
// the screen a point is held between -1 and 5 times the surface's width
// (height), so that far-off points stay drawable; the page keeps them
// unclipped.
class MapTransform {
public:
    MapTransform(const MapView &view, float width, float height, bool clip = true);

    float XPos2Screen(float x, float y) const;
    float YPos2Screen(float x, float y) const;
    // No clip to undo: a clipped point maps back to the track point under the
    // clip edge.
    float Screen2XPos(float sx, float sy) const;
    float Screen2YPos(float sx, float sy) const;

    float width() const { return m_w; }
    float height() const { return m_h; }

private:
    double m_cos, m_sin;
    float m_scale, m_cx, m_cy, m_w, m_h;
    bool m_clip;
};

// The extent of the driven positions; a span under 200 m is widened to 200 m
// about its middle.
struct TrackLimits {
    float TrackXMin = 1e20f;
    float TrackXMax = -1e20f;
    float TrackYMin = 1e20f;
    float TrackYMax = -1e20f;
};
// Over rows 1..lastRow of the position columns (every run, shown or not).
TrackLimits FindTrackLimits(const float *x, const float *y, int32_t lastRow);
// Over rows first..last (none when last < first: -100 to 100 each way).
TrackLimits FindTrackLimits(const float *x, const float *y, int32_t first, int32_t last);

// The whole track: centred, unrotated, the wider extent filling the surface
// (times `margin`: 1.05 leaves 5 % free). A surface without width or height
// keeps the scale (then clipped).
void fitWholeTrack(MapView &view, const TrackLimits &limits, float width, float height, float margin = 1);
// About the middle of the map, by 1.2 a click.
void zoomIn(MapView &view);
void zoomOut(MapView &view);
// 5 degrees a click; the track point at the middle of the map stays there.
void rotate(MapView &view, bool clockwise);
// The box between two surface points fills the surface, centred on its
// middle; the rotation stays.
void zoomToBox(MapView &view, float width, float height, float x1, float y1, float x2, float y2);

// The scroll bars stand for the view centre in units of 10 m of the rotated
// frame, -10000 to 10000; the vertical bar grows downwards.
constexpr int32_t kScrollMin = -10000;
constexpr int32_t kScrollMax = 10000;
constexpr int32_t kScrollSmallChange = 2;
constexpr int32_t kScrollLargeChange = 20;
int32_t hScrollValue(const MapView &view);
int32_t vScrollValue(const MapView &view);
void centreFromHScroll(MapView &view, int32_t value);
void centreFromVScroll(MapView &view, int32_t value);

// The scale follows a change of the map's size: the part of the track the
// map showed (the whole track when it all showed) stays in view about the
// same centre, as large as the new size lets it be, its wider side relative
// to the map filling the map. A map that showed none of the track keeps
// what it showed in view. Nothing changes while either size is nothing.
void followMapSize(MapView &view, const TrackLimits &limits, float oldWidth, float oldHeight, float newWidth,
                   float newHeight);

// The scale bar for a scale: its length in metres (1, 2 or 5 times a power of
// ten, 10 m to 5000 m on the screen) and in twips.
struct ScaleBar {
    float Metres = 0;
    float Twips = 0;
};
ScaleBar scaleBarFor(float viewScale);

// A control's place in twips.
struct TwipsRect {
    float Left = 0;
    float Top = 0;
    float Width = 0;
    float Height = 0;

    bool operator==(const TwipsRect &) const = default;
};

// The window's layout for an inner size FW x FH with the playback panel P
// twips high at the bottom; the view buttons sit in the map's top right
// corner. No length comes out negative.
struct TrackMapLayout {
    TwipsRect TrackTab;
    TwipsRect OptionsScreenFrame;
    TwipsRect HScroll;
    TwipsRect VScroll;
    TwipsRect Map;
    TwipsRect AnimationControl;
    float ViewButtonsLeft = 0; // inside the map
};
constexpr float kViewButtonsWidth = 2580;
TrackMapLayout layoutTrackMap(float windowWidth, float windowHeight, int32_t panelHeight,
                              float viewButtonsWidth = kViewButtonsWidth);

} // namespace trackview
