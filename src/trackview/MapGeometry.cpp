/*
 * Implements the track map's view maths. MapTransform turns a track point into a surface point in
 * four steps: it rotates the point into the view's frame, subtracts the centre, divides by the
 * scale, and moves the centre to the middle of the surface with y flipped. The Screen2 methods
 * undo the same steps in reverse order. Each view change edits a MapView in place and then passes
 * ViewScale through clipViewScale, so callers can rely on its range. The scroll-bar mapping, scale
 * bar and window layout are plain arithmetic on the same values.
 */
#include "trackview/MapGeometry.h"

#include "common/MathRoutines.h"
#include "common/Numeric.h"

#include <algorithm>
#include <cmath>

namespace trackview {

float clipViewScale(float scale) { return kv::FindClip(kMinViewScale, scale, kMaxViewScale); }

MapTransform::MapTransform(const MapView &view, float width, float height, bool clip)
    : m_cos(std::cos(static_cast<double>(view.MapRotation))), m_sin(std::sin(static_cast<double>(view.MapRotation))),
      m_scale(view.ViewScale), m_cx(view.MapCentreX), m_cy(view.MapCentreY), m_w(width), m_h(height), m_clip(clip)
{
}

float MapTransform::XPos2Screen(float x, float y) const
{
    // u is the point's coordinate along the rotated frame's x axis, the same quantity MapCentreX
    // is defined in, so u - m_cx is the offset from the map's middle.
    const auto u = static_cast<float>(x * m_cos + y * m_sin);
    const float sx = (u - m_cx) / m_scale + m_w / 2;
    // For a 1000-twip-wide surface with clipping on, sx stays within -1000..5000.
    return m_clip ? kv::FindClip(-m_w, sx, 5 * m_w) : sx;
}

float MapTransform::YPos2Screen(float x, float y) const
{
    const auto v = static_cast<float>(-x * m_sin + y * m_cos);
    // Negated because the surface's y grows downwards while the track's y grows upwards.
    const float sy = -(v - m_cy) / m_scale + m_h / 2;
    return m_clip ? kv::FindClip(-m_h, sy, 5 * m_h) : sy;
}

float MapTransform::Screen2XPos(float sx, float sy) const
{
    // The inverse of XPos2Screen without any clip: undo the centring and scale, then rotate back
    // by -r.
    const float u = (sx - m_w / 2) * m_scale + m_cx;
    const float v = -(sy - m_h / 2) * m_scale + m_cy;
    return static_cast<float>(u * m_cos - v * m_sin);
}

float MapTransform::Screen2YPos(float sx, float sy) const
{
    const float u = (sx - m_w / 2) * m_scale + m_cx;
    const float v = -(sy - m_h / 2) * m_scale + m_cy;
    return static_cast<float>(u * m_sin + v * m_cos);
}

namespace {

// A span under 200 m becomes 200 m about the same middle.
void widen(float &lo, float &hi)
{
    // Example: lo=10, hi=60 gives half=25, so lo=-65 and hi=135, a 200 m span about the same
    // middle (35). With no rows, lo=1e20 and hi=-1e20 become -100 and 100.
    if (hi - lo < 200) {
        const float half = (hi - lo) / 2;
        lo = lo + half - 100;
        hi = hi - half + 100;
    }
}

} // namespace

TrackLimits FindTrackLimits(const float *x, const float *y, int32_t lastRow)
{
    // Row 0 is not scanned; rows start at 1.
    return FindTrackLimits(x, y, 1, lastRow);
}

TrackLimits FindTrackLimits(const float *x, const float *y, int32_t first, int32_t last)
{
    TrackLimits l;
    for (int32_t r = first; r <= last; ++r) {
        l.TrackXMax = std::max(l.TrackXMax, x[r]);
        l.TrackXMin = std::min(l.TrackXMin, x[r]);
        l.TrackYMax = std::max(l.TrackYMax, y[r]);
        l.TrackYMin = std::min(l.TrackYMin, y[r]);
    }
    widen(l.TrackXMin, l.TrackXMax);
    widen(l.TrackYMin, l.TrackYMax);
    return l;
}

void fitWholeTrack(MapView &view, const TrackLimits &l, float width, float height, float margin)
{
    view.MapCentreX = (l.TrackXMin + l.TrackXMax) / 2;
    view.MapCentreY = (l.TrackYMin + l.TrackYMax) / 2;
    view.MapRotation = 0;
    // Example: extent 400 x 200 m on a 4000 x 4000 surface with margin 1.05 gives max(0.1, 0.05) x
    // 1.05 = 0.105 metres per twip.
    if (width != 0 && height != 0)
        view.ViewScale =
            kv::FindMax((l.TrackXMax - l.TrackXMin) / width, (l.TrackYMax - l.TrackYMin) / height) * margin;
    view.ViewScale = clipViewScale(view.ViewScale);
}

void zoomIn(MapView &view) { view.ViewScale = clipViewScale(view.ViewScale / 1.2f); }

void zoomOut(MapView &view) { view.ViewScale = clipViewScale(view.ViewScale * 1.2f); }

void rotate(MapView &view, bool clockwise)
{
    // pi/36 radians is the 5-degree step.
    const double d = (clockwise ? 1 : -1) * kRotationPi / 36;
    view.MapRotation = static_cast<float>(view.MapRotation + d);
    const double cx = view.MapCentreX, cy = view.MapCentreY;
    // The centre is re-expressed in the frame rotated by d, so it names the same track point as
    // before. This keeps that point in the middle of the map.
    view.MapCentreX = static_cast<float>(cx * std::cos(d) + cy * std::sin(d));
    view.MapCentreY = static_cast<float>(-cx * std::sin(d) + cy * std::cos(d));
}

void zoomToBox(MapView &view, float width, float height, float x1, float y1, float x2, float y2)
{
    const MapTransform t(view, width, height);
    const float mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    // The box's middle becomes a track point, which is then written in the unchanged rotated frame
    // as the new centre.
    const float x = t.Screen2XPos(mx, my), y = t.Screen2YPos(mx, my);
    const double r = view.MapRotation;
    view.MapCentreX = static_cast<float>(x * std::cos(r) + y * std::sin(r));
    view.MapCentreY = static_cast<float>(-x * std::sin(r) + y * std::cos(r));
    // The box's size is taken as an absolute value, so the corners may be given in either order.
    const float bw = kv::FindMax(x1 - x2, x2 - x1);
    const float bh = kv::FindMax(y1 - y2, y2 - y1);
    if (width != 0 && height != 0)
        view.ViewScale = kv::FindMax(bw / width, bh / height) * view.ViewScale;
    view.ViewScale = clipViewScale(view.ViewScale);
}

namespace {

int32_t scrollValue(double v)
{
    // A NaN centre reads as 0; clamping and casting a NaN would give no usable value.
    if (std::isnan(v))
        return 0;
    // Example: MapCentreX 12345 m gives 1234.5, which rounds half-to-even to 1234 before clamping
    // to -10000..10000.
    return static_cast<int32_t>(std::clamp(kv::RoundHalfEven(v), double(kScrollMin), double(kScrollMax)));
}

} // namespace

int32_t hScrollValue(const MapView &view) { return scrollValue(view.MapCentreX / 10.0); }

// Negated so that the vertical bar grows downwards while track y grows upwards.
int32_t vScrollValue(const MapView &view) { return scrollValue(-view.MapCentreY / 10.0); }

void centreFromHScroll(MapView &view, int32_t value) { view.MapCentreX = static_cast<float>(value) * 10; }

void centreFromVScroll(MapView &view, int32_t value) { view.MapCentreY = static_cast<float>(value) * -10; }

void followMapSize(MapView &view, const TrackLimits &l, float oldWidth, float oldHeight, float newWidth,
                   float newHeight)
{
    if (oldWidth > 0 && oldHeight > 0 && newWidth > 0 && newHeight > 0) {
        // In the view's rotated frame: what the map showed, and the box
        // round the track's extent.
        const double cx = view.MapCentreX, cy = view.MapCentreY;
        const double halfW = 0.5 * oldWidth * view.ViewScale, halfH = 0.5 * oldHeight * view.ViewScale;
        const double c = std::cos(double(view.MapRotation)), s = std::sin(double(view.MapRotation));
        // The track box's four corners are projected into the rotated frame, and their bounding
        // box in (u, v) is taken.
        double uLo = 1e300, uHi = -1e300, vLo = 1e300, vHi = -1e300;
        for (const double x : {double(l.TrackXMin), double(l.TrackXMax)})
            for (const double y : {double(l.TrackYMin), double(l.TrackYMax)}) {
                uLo = std::min(uLo, x * c + y * s);
                uHi = std::max(uHi, x * c + y * s);
                vLo = std::min(vLo, -x * s + y * c);
                vHi = std::max(vHi, -x * s + y * c);
            }
        // The track's part of what showed; all of what showed when that
        // holds no track.
        double left = std::max(cx - halfW, uLo), right = std::min(cx + halfW, uHi);
        double bottom = std::max(cy - halfH, vLo), top = std::min(cy + halfH, vHi);
        if (left > right || bottom > top) {
            left = cx - halfW;
            right = cx + halfW;
            bottom = cy - halfH;
            top = cy + halfH;
        }
        // Twice the larger distance from the centre to an edge, so the centre stays put and the
        // kept part still fits. Example: centre 0, kept span -300..100 gives keepW=600.
        const double keepW = 2 * std::max(cx - left, right - cx), keepH = 2 * std::max(cy - bottom, top - cy);
        view.ViewScale = static_cast<float>(std::max(keepW / newWidth, keepH / newHeight));
    }
    view.ViewScale = clipViewScale(view.ViewScale);
}

ScaleBar scaleBarFor(float viewScale)
{
    float L = 1, P = 1;
    // Example at viewScale 1: P takes 1, 10, 100, 1000, 10000 while L reaches 100000. The loop
    // stops once P reaches 2000.
    while (P < 2000 && L < 100000) {
        P = L / viewScale;
        L = L * 10;
    }
    // Continuing the example: L=1000 and P=1000. P is not under 400 or 1000, so the bar is 1000 m
    // and 1000 twips long.
    L = L / 100;
    P = L / viewScale;
    // Short bars are lengthened: under 400 twips by 5, under 1000 twips by 2.
    if (P < 400)
        L = L * 5;
    else if (P < 1000)
        L = L * 2;
    return {L, L / viewScale};
}

TrackMapLayout layoutTrackMap(float FW, float FH, int32_t panelHeight, float viewButtonsWidth)
{
    const auto P = static_cast<float>(panelHeight);
    // pos turns negative lengths into 0 when the window is smaller than its fixed parts.
    const auto pos = [](float v) { return std::max(v, 0.0f); };
    TrackMapLayout l;
    l.TrackTab = {0, 0, pos(FW), pos(FH)};
    l.OptionsScreenFrame = {0, 350, pos(FW), pos(FH - 350)};
    l.HScroll = {50, pos(FH - P - 180), pos(FW - 180 - 100), 180};
    l.VScroll = {pos(FW - 180 - 50), 400, 180, pos(FH - P - 350 - 180 - 100)};
    // The map shares HScroll's left and width and VScroll's top and height. Its right edge (50 +
    // FW - 280) is VScroll's left.
    l.Map = {50, 400, pos(FW - 180 - 100), pos(FH - P - 350 - 180 - 100)};
    l.AnimationControl = {0, pos(FH - P), pos(FW), P};
    // Relative to the map, so the buttons end flush with the map's right edge.
    l.ViewButtonsLeft = pos(l.Map.Width - viewButtonsWidth);
    return l;
}

} // namespace trackview
