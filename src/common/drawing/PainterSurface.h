#pragma once

#include "common/drawing/ColumnReduction.h"
#include "common/drawing/DrawSurface.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <vector>

namespace draw {

// The drawing surface on a QPainter. Every coordinate is turned into whole
// device pixels (the pixel whose square holds the point) and drawn without
// anti-aliasing, so that drawing the same thing twice in invert or
// exclusive-or mode gives back the pixels underneath. A primitive with a
// coordinate that is not finite or lies millions of pixels off the device
// draws nothing.
class PainterSurface : public DrawSurface {
public:
    // Device pixels per twip along x and y.
    double pixelsPerTwipX() const { return m_dpiX / 1440.0; }
    double pixelsPerTwipY() const { return m_dpiY / 1440.0; }
    int32_t pixelWidth() const { return m_pixelWidth; }
    int32_t pixelHeight() const { return m_pixelHeight; }

protected:
    // drawWidthScale: device pixels per unit of DrawWidth (1 on the screen).
    // aliasedText: glyphs without grey edges, so that text printed again in
    // white leaves nothing behind (the screen); the page may smooth them.
    PainterSurface(double drawWidthScale, bool aliasedText);

    // The drawing area in device pixels and the device's resolution.
    void setDevice(int32_t pixelWidth, int32_t pixelHeight, double dpiX, double dpiY);
    // An active painter on the device.
    virtual QPainter &painter() = 0;
    // The device, for measuring text without painting.
    virtual QPaintDevice *device() = 0;
    // Whether the device has the invert and exclusive-or modes; where it has
    // not (paper), drawing in those modes draws nothing.
    virtual bool hasRasterModes() const = 0;
    // Whether a polyline goes to the device as one path rather than pixel
    // by pixel exact lines (paper, where joins need not match the screen).
    virtual bool sendsPaths() const { return false; }
    // Called after every drawing operation; clears the wide vector registers
    // Qt's drawing may leave in use (common/VectorState.h).
    virtual void drawn();
    // Device rows a filled shape is drawn in at a time (0: in one piece).
    virtual int32_t bandRows() const { return 0; }
    // The picture the painter draws into, when it is an image in memory
    // that may be written directly (no clipping, no transformation).
    virtual const QImage *rasterImage() { return nullptr; }
    // The solid disc of an outline of radii rx and ry about the origin with
    // the pen's stroke around it (kept for the sizes drawn last).
    const QPainterPath &discAround(double rx, double ry, const QPen &pen);
    // Forget the painter state applied so far (a new painter was begun).
    void painterRestarted() { m_applied = Applied{}; }

    void lineImpl(float x1, float y1, float x2, float y2, uint32_t colour, LineKind kind) override;
    void circleImpl(float x, float y, float radius, uint32_t colour, const Arc &arc) override;
    void psetImpl(float x, float y, uint32_t colour) override;
    void textImpl(float x, float y, const QString &text) override;
    void measureImpl(const QString &text, float &width, float &height) override;
    void clsImpl() override;
    // The shapes of short thin lines on the screen's picture.
    void prepareImpl() override;
    void polylineImpl(const PointsView &points, uint32_t colour, const ValueMap &mapX, const ValueMap &mapY) override;

private:
    // Device pixel of a coordinate; false when it is out of range.
    bool toDevice(float x, float y, DevicePoint &p) const;
    double scaleX() const; // device pixels per scale unit
    double scaleY() const;
    QFont currentFont() const;
    // The solid pen of one screen pixel in that colour.
    static QPen thinPen(uint32_t colour);
    // Sets pen, brush and mode on the painter; false when nothing can be
    // drawn in the current mode or style.
    bool applyPen(QPainter &p, uint32_t colour);
    void applyBrush(QPainter &p, bool filled, uint32_t colour);
    bool applyMode(QPainter &p);
    // An outline in the pen with the fill of FillStyle; false when neither
    // can be drawn.
    template <class Draw>
    bool drawShape(QPainter &p, uint32_t colour, Draw &&draw);
    // Runs draw, a fill between device rows top and bottom (the shape's
    // extent, pen included), once per band of bandRows() rows with the
    // painter clipped to it: each pixel is drawn once, as in one piece.
    template <class Draw>
    void inBands(QPainter &p, double top, double bottom, Draw &&draw);

    struct Applied {
        bool valid = false;
        uint32_t colour = 0;
        int32_t width = 0;
        int16_t style = 0;
        int16_t mode = 0;
        int brushStyle = -1;
        uint32_t brushColour = 0;
    };

    double m_widthScale;
    bool m_aliasedText;
    int32_t m_pixelWidth = 0;
    int32_t m_pixelHeight = 0;
    double m_dpiX = 96;
    double m_dpiY = 96;
    Applied m_applied;
    std::vector<DevicePoint> m_reduced; // kept between calls for their storage
    std::vector<QLine> m_lines;
    std::vector<size_t> m_unknown;
    struct Disc {
        double rx, ry;
        QPen pen;
        QPainterPath path;
    };
    std::vector<Disc> m_discs;
};

// The screen's picture: a white QImage the size of the window's drawing area.
class ImageSurface : public PainterSurface {
public:
    explicit ImageSurface(int32_t pixelWidth = 1, int32_t pixelHeight = 1, double dpiX = 96, double dpiY = 96);
    ~ImageSurface() override;

    // The picture drawn so far (painting is finished first, so it can be read
    // or copied).
    const QImage &image();
    // A fresh image of that size in BackColor; a twips scale follows it.
    void resize(int32_t pixelWidth, int32_t pixelHeight, double dpiX, double dpiY);
    // Draws into target (an image of the same size) instead of its own image;
    // nullptr goes back to its own.
    void redirect(QImage *target);
    // Called after every drawing operation.
    std::function<void()> onDrawn;

protected:
    QPainter &painter() override;
    QPaintDevice *device() override { return target(); }
    bool hasRasterModes() const override { return true; }
    void drawn() override;
    int32_t bandRows() const override;
    const QImage *rasterImage() override { return target(); }

private:
    QImage *target() { return m_target ? m_target : &m_image; }
    void endPainting();

    QImage m_image;
    QImage *m_target = nullptr;
    QPainter m_painter;
};

// A printer or PDF page through the caller's painter, already begun on the
// device: the drawing area is the device's (the printable area), DrawWidth
// is drawn at the width it has on a screen of screenDpi.
class PageSurface : public PainterSurface {
public:
    explicit PageSurface(QPainter &painter, double screenDpi = 96);

protected:
    QPainter &painter() override { return m_painter; }
    QPaintDevice *device() override { return m_painter.device(); }
    bool hasRasterModes() const override;
    bool sendsPaths() const override { return true; }

private:
    QPainter &m_painter;
};

} // namespace draw
