#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

// The drawing surface of the program's pictures: the picture-box model that
// the graphs, the bar chart, the track map and the dashboards draw through,
// on the screen and on paper alike.
//
// Coordinates are in the surface's scale: ScaleLeft/ScaleTop name the top
// left corner and ScaleWidth/ScaleHeight the extent (twips, 1440 to the inch,
// until Scale() sets a scale of the caller's own; a negative extent turns
// the axis round). Colours are 0x00BBGGRR. DrawWidth counts pixels of the
// screen; the page surface draws it at the same physical width.
//
// The state is plain members, set as a picture box's properties are set;
// every operation reads them at the moment it draws.
namespace draw {

// DrawMode values.
enum : int16_t {
    DrawModeInvert = 6, // each pixel drawn becomes its inverse
    DrawModeXorPen = 7, // each pixel drawn becomes pixel XOR colour
    DrawModeCopyPen = 13,
};

// DrawStyle values.
enum : int16_t {
    StyleSolid = 0,
    StyleDash = 1,
    StyleDot = 2,
    StyleDashDot = 3,
    StyleDashDotDot = 4,
    StyleTransparent = 5,
    StyleInsideSolid = 6,
};

// FillStyle values.
enum : int16_t {
    FillSolid = 0,
    FillTransparent = 1,
    FillHorizontalLine = 2,
    FillVerticalLine = 3,
    FillUpwardDiagonal = 4,
    FillDownwardDiagonal = 5,
    FillCross = 6,
    FillDiagonalCross = 7,
};

// What Line draws between its two corners.
enum class LineKind {
    Segment,   // a line
    Box,       // a rectangle's outline, filled by FillStyle and FillColor
    FilledBox, // a rectangle filled with the line's own colour
};

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

// A run of points held in the caller's own records: x of point i at
// xy[i * stride], y at xy[i * stride + 1] (stride counted in floats).
struct PointsView {
    const float *xy = nullptr;
    size_t count = 0;
    size_t stride = 2;

    float x(size_t i) const { return xy[i * stride]; }
    float y(size_t i) const { return xy[i * stride + 1]; }
};

// A linear map of values onto the scale, offset + (v - origin) * factor in
// single precision: how a caller's values (a graph's data) become surface
// coordinates without a copy of them.
struct ValueMap {
    float origin = 0;
    float factor = 1;
    float offset = 0;
    float operator()(float v) const { return offset + (v - origin) * factor; }
};

// An arc of Circle: angles in radians counter-clockwise from three o'clock,
// 0 to 2 pi; a negative angle draws its radius as well (both negative: a
// pie, filled as a circle is).
struct Arc {
    std::optional<float> start;
    std::optional<float> end;
    float aspect = 1; // height over width; radius is the width below 1, the height from 1
};

class DrawSurface {
public:
    virtual ~DrawSurface() = default;

    // Scale.
    float ScaleLeft = 0;
    float ScaleTop = 0;
    float ScaleWidth = 0;
    float ScaleHeight = 0;
    // A scale of the caller's own: (x1, y1) the top left, (x2, y2) the
    // bottom right corner. It stays when the surface is resized.
    void Scale(float x1, float y1, float x2, float y2);
    // Back to twips from the top left corner, following the surface's size.
    void ScaleToTwips();
    bool twipsScale() const { return m_twipsScale; }

    // Drawing state.
    uint32_t ForeColor = kBlack;
    uint32_t BackColor = kWhite;
    int32_t DrawWidth = 1;
    int16_t DrawStyle = StyleSolid;
    int16_t DrawMode = DrawModeCopyPen;
    int16_t FillStyle = FillTransparent;
    uint32_t FillColor = kBlack;
    QString FontName = QStringLiteral("Microsoft Sans Serif");
    float FontSize = 8.25f; // points
    bool FontBold = false;
    bool FontItalic = false;
    float CurrentX = 0;
    float CurrentY = 0;

    // Text extent in the scale's units with the current font.
    float TextWidth(const QString &text);
    float TextHeight(const QString &text);
    // Text with its top left corner at the current position; the position
    // then moves to the start of the next line (CurrentX = ScaleLeft,
    // CurrentY one text height lower).
    void Print(const QString &text);

    // A line in the fore colour, or a box; the current position becomes the
    // second corner.
    void Line(float x1, float y1, float x2, float y2) { Line(x1, y1, x2, y2, ForeColor, LineKind::Segment); }
    void Line(float x1, float y1, float x2, float y2, uint32_t colour, LineKind kind = LineKind::Segment);
    // Line from the current position.
    void LineTo(float x2, float y2, uint32_t colour) { Line(CurrentX, CurrentY, x2, y2, colour); }
    // A circle (or ellipse, arc or pie) whose radius is measured along the
    // scale's x units; it is round on the device whatever the scale. The
    // current position becomes the centre.
    void Circle(float x, float y, float radius) { Circle(x, y, radius, ForeColor, Arc{}); }
    void Circle(float x, float y, float radius, uint32_t colour, const Arc &arc = Arc{});
    void PSet(float x, float y, uint32_t colour);
    // Fills the whole surface with BackColor; the position goes to (0, 0).
    void Cls();
    // Makes ready what drawing would otherwise set up on its first use (a
    // window calls it as it opens); draws nothing.
    void Prepare() { prepareImpl(); }

    // Lines from each point to the next in the given colour, with the effect
    // of calling Line for every pair: with one point nothing is drawn. An
    // implementation may draw fewer lines where the picture stays the same.
    void Polyline(const PointsView &points, uint32_t colour) { Polyline(points, colour, ValueMap{}, ValueMap{}); }
    // The same for points given in the caller's values, placed by the maps.
    void Polyline(const PointsView &points, uint32_t colour, const ValueMap &mapX, const ValueMap &mapY);

protected:
    // The size of the drawing area in twips, for the twips scale.
    void setTwipsExtent(float width, float height);

    virtual void lineImpl(float x1, float y1, float x2, float y2, uint32_t colour, LineKind kind) = 0;
    virtual void circleImpl(float x, float y, float radius, uint32_t colour, const Arc &arc) = 0;
    virtual void psetImpl(float x, float y, uint32_t colour) = 0;
    virtual void textImpl(float x, float y, const QString &text) = 0;
    // Width and height of the text in the scale's units.
    virtual void measureImpl(const QString &text, float &width, float &height) = 0;
    virtual void clsImpl() = 0;
    virtual void prepareImpl() {}
    // By default one lineImpl per pair of mapped points.
    virtual void polylineImpl(const PointsView &points, uint32_t colour, const ValueMap &mapX, const ValueMap &mapY);

private:
    bool m_twipsScale = true;
};

} // namespace draw
