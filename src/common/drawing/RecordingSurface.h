#pragma once

#include "common/drawing/DrawSurface.h"

#include <QString>
#include <vector>

namespace draw {

// One drawing operation as the recorder saw it, with the state it drew in.
struct DrawOp {
    enum class Kind { Line, Box, FilledBox, Circle, PSet, Print, Cls, Polyline };
    Kind kind = Kind::Line;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0; // line corners; circle centre and radius in x2
    uint32_t colour = 0;
    Arc arc;
    QString text;                        // Print
    std::vector<float> points;           // Polyline: x, y, x, y, ... on the surface
    int32_t drawWidth = 1;
    int16_t drawStyle = StyleSolid;
    int16_t drawMode = DrawModeCopyPen;
    int16_t fillStyle = FillTransparent;
    uint32_t fillColour = 0;
    QString fontName;
    float fontSize = 0;
    bool fontBold = false;
};

// A surface that draws nothing and keeps every operation, for tests. Text is
// measured by a fixed rule, so tests can place labels by hand: each
// character is 0.6 of the font size wide and the height is 1.2 of it
// (12 and 24 twips per point), in twips whatever the scale.
class RecordingSurface : public DrawSurface {
public:
    // A surface of that size in twips.
    explicit RecordingSurface(float widthTwips = 15000, float heightTwips = 10000);

    std::vector<DrawOp> ops;

    // The operations of one kind.
    std::vector<DrawOp> of(DrawOp::Kind kind) const;
    // The texts printed, in order.
    std::vector<QString> printed() const;

protected:
    void lineImpl(float x1, float y1, float x2, float y2, uint32_t colour, LineKind kind) override;
    void circleImpl(float x, float y, float radius, uint32_t colour, const Arc &arc) override;
    void psetImpl(float x, float y, uint32_t colour) override;
    void textImpl(float x, float y, const QString &text) override;
    void measureImpl(const QString &text, float &width, float &height) override;
    void clsImpl() override;
    void polylineImpl(const PointsView &points, uint32_t colour, const ValueMap &mapX, const ValueMap &mapY) override;

private:
    DrawOp &record(DrawOp::Kind kind);
};

} // namespace draw
