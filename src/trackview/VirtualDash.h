#pragma once

#include <QSizeF>
#include <QString>
#include <array>
#include <cstdint>

class AppContext;
class WindowRegistry;

namespace draw {
class DrawSurface;
}

// The virtual dashboard of a track-map display slot (frmVirtualDash): four
// round dials showing the channels chosen in the track map's four DashVar
// lists at the row its slot stands on. The scales are found once from every
// loaded row and rounded to readable steps; the needles move with the
// exclusive-or pen, so the faces are not drawn again for a new row.
//
// A value v lies at 315 - 270 * f degrees, f = (v - RangeMin) / (RangeMax -
// RangeMin), counter-clockwise from three o'clock with y upwards: RangeMin at
// half past four, RangeMax at half past one, the gap on the right unscaled.
namespace trackview {

class TrackMap;

// One dial. Ranges are in scaled units (channel value x Multiplier); the
// place is in twips of the window's picture.
struct DialRecord {
    int32_t Column = 0; // RunData column of the dial's channel
    float RangeMin = 0;
    float RangeMax = 0;
    float CentreX = 0;
    float CentreY = 0;
    float Radius = 0;
    float NeedleValue = 0; // the scaled value the needle is drawn at now
    int32_t TickCount = 0; // scale intervals
    float Multiplier = 1;  // a power of ten
};

// Rounds a range to a scale that holds zero and returns its number of
// intervals (8 to 26), rewriting Max and Min in scaled units and Multiplier
// (the power of ten that brings the larger magnitude into 10..1000). A range
// with nothing to scale (both ends 0, or not finite) gives 0 to 10 in 10
// intervals with Multiplier 1.
int32_t CalcTicks(float &Max, float &Min, float &Multiplier);

// The lowest and highest finite value of rows first..last of a column; low
// 1E20 and high -1E20 when there is none.
struct ColumnRange {
    float low = 1e20f;
    float high = -1e20f;
};
ColumnRange finiteRange(const float *column, int32_t first, int32_t last);

// The smallest caption (a dial's name and legend) that reads on the
// screen, points.
constexpr float kLeastCaptionPoints = 7;
// The least picture, twips, in which the four dials show whole and apart
// with captions of kLeastCaptionPoints: two such lines fit inside a small
// dial's face. Measured in the surface's font.
QSizeF leastDashPicture(draw::DrawSurface &s);

// The dials in a picture W x H twips: the two large ones side by side in the
// left four fifths, the two small ones stacked in the right fifth, each with
// a little room left round it.
void layOutDashDials(std::array<DialRecord, 4> &dials, float width, float height);

// The angle of a scaled value on a dial, degrees.
double dialDegrees(float value, float rangeMin, float rangeMax);

// The width a dial's caption may take, centred on the dial: most of the
// room the layout gives the dial across (a wide picture leaves the small
// dials room on either side), so that it never reaches a neighbour's.
float dashCaptionWidth(size_t dial, float width);

// One face: black disc, red and green zones at the rim, white ticks and
// labels, the hub, the multiplier legend and the channel's name. The
// caption (name and legend) stays within CaptionWidth across (the diameter
// when 0) and above the zones at the bottom.
void DrawDial(draw::DrawSurface &s, float X, float Y, float Diameter, float RangeMin, float RangeMax,
              const QString &Name, int32_t TickCount, float Multiplier, float CaptionWidth = 0);
// One needle with the exclusive-or pen, 0.85 of the radius long, and its
// hub; none on a dial without a range or for a value that is not finite.
void UpDateDial(draw::DrawSurface &s, float X, float Y, float Diameter, float RangeMin, float RangeMax,
                float NeedleValue);

// What the dashboard's window gives its logic.
class VirtualDashView {
public:
    virtual ~VirtualDashView() = default;
    // The picture, in twips. Faces go into its persistent image; while
    // needlesOnly is on, drawing goes to the screen only.
    virtual draw::DrawSurface &picture() = 0;
    virtual void setNeedlesOnly(bool on) = 0;
    // The window's outer size, in twips.
    virtual void setOuterSize(float width, float height) = 0;
};

// The track map window as a dashboard reaches it: its logic, for the four
// dashboard channels and the display slots' runs.
class TrackMapWindow {
public:
    virtual ~TrackMapWindow() = default;
    virtual const TrackMap *trackMapLogic() const = 0;
};
// The loaded track map's logic, or nullptr.
const TrackMap *loadedTrackMap(const WindowRegistry &windows);

// The dashboard's logic.
class VirtualDash {
public:
    VirtualDash(AppContext &ctx, VirtualDashView &view);

    int32_t SlotIndex = 0; // the display slot shown (0..9)
    int32_t LastRow = 0;   // the RunData row the needles show
    bool FreshFace = false;
    bool Loading = false;
    std::array<DialRecord, 4> Dials{};

    // Moves the needles to the values at a row of RunData, held within the
    // matrix; the row shown is written back. Always true.
    bool UpdateDash(int32_t &Row);
    // Lays the dials out in the picture's size, clears it and draws the faces.
    void ReDrawDash();
    // Each dial's column and scale from its channel's values in every row.
    void FindDialLimits();
    // After the data changed (channels switched on or off move the columns,
    // runs come and go): each dial's channel found again by its name, the
    // faces drawn again and the needles set at the slot's row.
    void DataChanged();
    // "Virtual Dashboard: " and the name of the slot's run; empty without a
    // track map.
    QString caption() const;

    void Form_Load();
    void Form_Paint();
    void Form_Resize();
    // Marks the slot's dashboard closed; the slot keeps the window.
    void Form_Unload();

    // The row the slot stands on: its run's RunStart plus its AnimationIndex
    // (row 1 without a track map or a loaded run).
    int32_t slotRow() const;

private:
    // The text of DashVar(i); empty without a track map.
    QString dashVar(int i) const;

    AppContext &m_ctx;
    VirtualDashView &m_view;
};

} // namespace trackview
