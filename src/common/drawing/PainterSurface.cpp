#include "common/drawing/PainterSurface.h"

#include "common/VectorState.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <sys/mman.h>

namespace draw {

namespace {

// The pixels of a large picture in a mapping of whole 2 MB pages on a 2 MB
// boundary that asks for transparent huge pages: filling a window-sized
// picture page by page would cost a 4 KB page fault (tens of microseconds
// under virtualisation) every 1024 pixels, more than drawing into it.
// Smaller pictures, or a machine that refuses the mapping, get Qt's own.
QImage freshImage(int32_t width, int32_t height)
{
    constexpr size_t kHuge = size_t(2) << 20;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    if (bytes < kHuge / 8)
        return QImage(width, height, QImage::Format_RGB32);
    struct Mapping {
        void *raw;
        size_t length;
    };
    const size_t length = (bytes + kHuge - 1) / kHuge * kHuge + kHuge;
    void *raw = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return QImage(width, height, QImage::Format_RGB32);
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(raw) + kHuge - 1) / kHuge * kHuge;
    auto *pixels = reinterpret_cast<uchar *>(aligned);
    madvise(pixels, length - (aligned - reinterpret_cast<uintptr_t>(raw)), MADV_HUGEPAGE);
    auto *mapping = new Mapping{raw, length};
    const auto release = [](void *info) {
        auto *m = static_cast<Mapping *>(info);
        munmap(m->raw, m->length);
        delete m;
    };
    return QImage(pixels, width, height, width * 4, QImage::Format_RGB32, release, mapping);
}

// Device coordinates beyond this many pixels are refused: such a point lies
// far off any device, and whole pixels must fit comfortably in 32 bits.
constexpr double kDeviceLimit = 4194304.0; // 2^22

QColor toQColor(uint32_t bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

Qt::PenStyle penStyleOf(int16_t style)
{
    switch (style) {
    case StyleDash: return Qt::DashLine;
    case StyleDot: return Qt::DotLine;
    case StyleDashDot: return Qt::DashDotLine;
    case StyleDashDotDot: return Qt::DashDotDotLine;
    case StyleTransparent: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

Qt::BrushStyle brushStyleOf(int16_t fill)
{
    switch (fill) {
    case FillSolid: return Qt::SolidPattern;
    case FillHorizontalLine: return Qt::HorPattern;
    case FillVerticalLine: return Qt::VerPattern;
    case FillUpwardDiagonal: return Qt::BDiagPattern;
    case FillDownwardDiagonal: return Qt::FDiagPattern;
    case FillCross: return Qt::CrossPattern;
    case FillDiagonalCross: return Qt::DiagCrossPattern;
    default: return Qt::NoBrush;
    }
}

bool inRange(double v) { return std::abs(v) <= kDeviceLimit; } // false for NaN

// The pixel whose square holds a device coordinate; false when it is out
// of range. Lines and polylines place their points through this one
// routine, so both give the same pixels.
inline bool devicePixel(double v, int32_t &pixel)
{
    if (!inRange(v))
        return false;
    const auto i = static_cast<int32_t>(v);
    pixel = i - (v < i ? 1 : 0);
    return true;
}

constexpr double kPi = 3.14159265358979323846;

// Qt draws the lines into the picture with the pen, in black.
void drawInBlack(QImage &picture, const std::vector<QLine> &lines, const QPen &pen)
{
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen black = pen;
    black.setColor(Qt::black);
    p.setPen(black);
    p.drawLines(lines.data(), static_cast<int>(lines.size()));
}

// The pixels of a thin solid line between neighbouring pixel columns as Qt
// draws it: the rows it covers in the column of its start and in the next
// (or previous) one, relative to its start. Each new shape is learnt by
// letting Qt draw it once into a small picture, a batch at a time, and kept
// for the program: Qt places a line given in whole pixels by whole-pixel
// arithmetic, so the same line anywhere away from the picture's edges
// covers the same pixels moved there. A polyline of a long series is
// mostly such lines, and setting their few pixels directly costs far less
// than Qt's work for each line.
class NeighbourLines {
public:
    struct Shape {
        int32_t top0 = 0, bottom0 = -1; // rows in the start's column (none when top0 > bottom0)
        int32_t top1 = 0, bottom1 = -1; // rows in the other column
        bool known = false;             // learnt
        bool plain = false;             // no pixel elsewhere: it can be set directly
    };
    // Lines of at most this many rows are learnt.
    static constexpr int32_t kMaxRows = 1000;

    static NeighbourLines &instance()
    {
        thread_local NeighbourLines lines;
        return lines;
    }
    const Shape &find(int32_t dx, int32_t dy) const { return m_shapes[index(dx, dy)]; }
    // Learns the shapes of the given steps (dx of -1 or 1, |dy| <= kMaxRows)
    // drawn with the given pen.
    void learn(const std::vector<DevicePoint> &steps, const QPen &pen)
    {
        // Each line in a cell of four columns and its rows and a row more
        // on either side, the cells stacked in strips, each cell in the
        // strip least filled so far; a full picture is read and begun again.
        if (m_scratch.isNull())
            m_scratch = freshImage(kStrips * 4, kScratchRows);
        std::array<int32_t, kStrips> filled{};
        std::vector<DevicePoint> batch;
        std::vector<QPoint> starts;
        for (const DevicePoint &step : steps) {
            auto strip = static_cast<size_t>(std::min_element(filled.begin(), filled.end()) - filled.begin());
            const int32_t rows = std::abs(step.y);
            if (filled[strip] + rows + 3 > kScratchRows) {
                learnBatch(batch, starts, pen);
                batch.clear();
                starts.clear();
                filled.fill(0);
                strip = 0;
            }
            batch.push_back(step);
            starts.emplace_back(static_cast<int>(strip) * 4 + (step.x < 0 ? 2 : 1),
                                filled[strip] + (step.y < 0 ? rows + 1 : 1));
            filled[strip] += rows + 3;
        }
        learnBatch(batch, starts, pen);
    }

private:
    static constexpr int32_t kStrips = 64;
    static constexpr int32_t kScratchRows = 1024;

    void learnBatch(const std::vector<DevicePoint> &steps, const std::vector<QPoint> &starts, const QPen &pen)
    {
        if (steps.empty())
            return;
        int32_t height = 0;
        for (size_t k = 0; k < steps.size(); ++k)
            height = std::max(height, starts[k].y() + std::max(steps[k].y, 0) + 2);
        const qsizetype rowBytes = m_scratch.bytesPerLine();
        // Written through the picture's own pixels: constBits does not
        // detach, and nothing else shares them.
        auto *bits = const_cast<uchar *>(m_scratch.constBits());
        std::memset(bits, 0xFF, size_t(rowBytes) * size_t(height));
        std::vector<QLine> lines;
        lines.reserve(steps.size());
        for (size_t k = 0; k < steps.size(); ++k)
            lines.emplace_back(starts[k], starts[k] + QPoint(steps[k].x, steps[k].y));
        drawInBlack(m_scratch, lines, pen);
        for (size_t k = 0; k < steps.size(); ++k) {
            const QPoint from = starts[k];
            const int32_t first = std::min(from.y(), from.y() + steps[k].y) - 1;
            const int32_t last = std::max(from.y(), from.y() + steps[k].y) + 1;
            const int32_t x0 = from.x() / 4 * 4;
            // Each of the cell's four columns: its first and last inked row
            // and how many rows are inked.
            std::array<int32_t, 4> top{}, bottom{}, count{};
            for (int32_t y = first; y <= last; ++y) {
                const auto *row = reinterpret_cast<const QRgb *>(bits + y * rowBytes) + x0;
                for (int32_t c = 0; c < 4; ++c) {
                    if (row[c] == 0xFFFFFFFF)
                        continue;
                    if (count[size_t(c)]++ == 0)
                        top[size_t(c)] = y;
                    bottom[size_t(c)] = y;
                }
            }
            Shape shape;
            shape.known = true;
            shape.plain = true;
            for (int32_t c = 0; c < 4; ++c) {
                const size_t i = size_t(c);
                if (count[i] == 0)
                    continue;
                const int32_t x = x0 + c;
                // Ink outside the line's two columns, or a column's ink
                // with a gap, is left to Qt.
                if ((x != from.x() && x != from.x() + steps[k].x) || count[i] != bottom[i] - top[i] + 1) {
                    shape.plain = false;
                    break;
                }
                if (x == from.x()) {
                    shape.top0 = top[i] - from.y();
                    shape.bottom0 = bottom[i] - from.y();
                } else {
                    shape.top1 = top[i] - from.y();
                    shape.bottom1 = bottom[i] - from.y();
                }
            }
            m_shapes[index(steps[k].x, steps[k].y)] = shape;
        }
    }

    NeighbourLines() : m_shapes(static_cast<size_t>(2 * (2 * kMaxRows + 1))) {}
    static size_t index(int32_t dx, int32_t dy)
    {
        return static_cast<size_t>((dy + kMaxRows) * 2 + (dx > 0 ? 1 : 0));
    }

    std::vector<Shape> m_shapes;
    QImage m_scratch;
};

// The pixels of any other short thin solid line (at most kSpan pixels
// either way), learnt from Qt as the lines between neighbouring columns are
// and for the same reason: a track's path is mostly such lines.
class ShortLines {
public:
    static constexpr int32_t kSpan = 32;
    struct Shape {
        uint32_t first = 0; // its pixels in the pool
        uint32_t count = 0;
        bool known = false;
        bool plain = false; // within the line's box: it can be set directly
    };
    struct Offset {
        int8_t x, y;
    };

    static ShortLines &instance()
    {
        thread_local ShortLines lines;
        return lines;
    }
    static bool fits(int32_t dx, int32_t dy) { return std::abs(dx) <= kSpan && std::abs(dy) <= kSpan; }
    const Shape &find(int32_t dx, int32_t dy) const { return m_shapes[index(dx, dy)]; }
    const Offset *pixels(const Shape &shape) const { return m_pool.data() + shape.first; }

    // Learns the shapes of the given steps (each fits) drawn with the pen.
    void learn(const std::vector<DevicePoint> &steps, const QPen &pen)
    {
        // Each line in a cell of its own, a pixel in from the cell's edges.
        constexpr int32_t kCell = 2 * kSpan + 4, kCells = 8;
        if (m_scratch.isNull()) {
            m_scratch = freshImage(kCell * kCells, kCell * kCells);
            m_scratch.fill(Qt::white);
        }
        for (size_t at = 0; at < steps.size(); at += kCells * kCells) {
            const size_t n = std::min(steps.size() - at, size_t(kCells * kCells));
            const auto cell = [&](size_t k) {
                return QPoint(static_cast<int>(k % kCells) * kCell, static_cast<int>(k / kCells) * kCell);
            };
            // The start is the cell's middle, so that the line stays inside.
            const QPoint middle(kSpan + 2, kSpan + 2);
            std::vector<QLine> lines;
            for (size_t k = 0; k < n; ++k) {
                const QPoint from = cell(k) + middle;
                lines.emplace_back(from, from + QPoint(steps[at + k].x, steps[at + k].y));
            }
            drawInBlack(m_scratch, lines, pen);
            for (size_t k = 0; k < n; ++k) {
                const DevicePoint step = steps[at + k];
                const QPoint from = cell(k) + middle;
                Shape shape;
                shape.known = true;
                shape.plain = true;
                shape.first = static_cast<uint32_t>(m_pool.size());
                for (int32_t y = 0; y < kCell; ++y) {
                    // The inked pixels go back to white for the next batch
                    // (constBits: nothing else shares the picture).
                    auto *row = reinterpret_cast<QRgb *>(const_cast<uchar *>(m_scratch.constScanLine(cell(k).y() + y)));
                    for (int32_t x = 0; x < kCell; ++x) {
                        if (row[cell(k).x() + x] == 0xFFFFFFFF)
                            continue;
                        row[cell(k).x() + x] = 0xFFFFFFFF;
                        const int32_t ox = cell(k).x() + x - from.x(), oy = cell(k).y() + y - from.y();
                        if (ox < std::min(0, step.x) || ox > std::max(0, step.x) || oy < std::min(0, step.y) ||
                            oy > std::max(0, step.y))
                            shape.plain = false;
                        m_pool.push_back({static_cast<int8_t>(ox), static_cast<int8_t>(oy)});
                    }
                }
                shape.count = static_cast<uint32_t>(m_pool.size()) - shape.first;
                m_shapes[index(step.x, step.y)] = shape;
            }
        }
    }

private:
    ShortLines() : m_shapes(static_cast<size_t>((2 * kSpan + 1) * (2 * kSpan + 1))) {}
    static size_t index(int32_t dx, int32_t dy)
    {
        return static_cast<size_t>((dy + kSpan) * (2 * kSpan + 1) + dx + kSpan);
    }

    std::vector<Shape> m_shapes;
    std::vector<Offset> m_pool;
    QImage m_scratch;
};

} // namespace

void PainterSurface::drawn() { kv::clearUpperVectorState(); }

PainterSurface::PainterSurface(double drawWidthScale, bool aliasedText)
    : m_widthScale(drawWidthScale), m_aliasedText(aliasedText)
{
}

void PainterSurface::setDevice(int32_t pixelWidth, int32_t pixelHeight, double dpiX, double dpiY)
{
    m_pixelWidth = pixelWidth;
    m_pixelHeight = pixelHeight;
    m_dpiX = dpiX > 0 ? dpiX : 96;
    m_dpiY = dpiY > 0 ? dpiY : 96;
    setTwipsExtent(static_cast<float>(pixelWidth * 1440.0 / m_dpiX), static_cast<float>(pixelHeight * 1440.0 / m_dpiY));
}

double PainterSurface::scaleX() const { return ScaleWidth != 0 ? m_pixelWidth / static_cast<double>(ScaleWidth) : 0; }
double PainterSurface::scaleY() const
{
    return ScaleHeight != 0 ? m_pixelHeight / static_cast<double>(ScaleHeight) : 0;
}

bool PainterSurface::toDevice(float x, float y, DevicePoint &p) const
{
    return ScaleWidth != 0 && ScaleHeight != 0 &&
           devicePixel((static_cast<double>(x) - ScaleLeft) * scaleX(), p.x) &&
           devicePixel((static_cast<double>(y) - ScaleTop) * scaleY(), p.y);
}

QFont PainterSurface::currentFont() const
{
    QFont f(FontName);
    f.setPointSizeF(FontSize > 0 ? FontSize : 1);
    f.setBold(FontBold);
    f.setItalic(FontItalic);
    if (m_aliasedText)
        f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

bool PainterSurface::applyMode(QPainter &p)
{
    if (m_applied.valid && m_applied.mode == DrawMode)
        return DrawMode == DrawModeCopyPen || hasRasterModes();
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    if (DrawMode == DrawModeInvert)
        mode = QPainter::RasterOp_NotDestination;
    else if (DrawMode == DrawModeXorPen)
        mode = QPainter::RasterOp_SourceXorDestination;
    if (mode != QPainter::CompositionMode_SourceOver && !hasRasterModes())
        return false;
    p.setCompositionMode(mode);
    m_applied.mode = DrawMode;
    return true;
}

QPen PainterSurface::thinPen(uint32_t colour)
{
    // One screen pixel is the device's thinnest line.
    QPen pen(toQColor(colour));
    pen.setWidthF(0);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

bool PainterSurface::applyPen(QPainter &p, uint32_t colour)
{
    // Patterns apply to thin lines only, as on the screen's own pens.
    const int32_t width = std::max(DrawWidth, 1);
    const int16_t style = width > 1 && DrawStyle != StyleTransparent ? int16_t(StyleSolid) : DrawStyle;
    if (!applyMode(p))
        return false;
    if (!m_applied.valid || m_applied.colour != colour || m_applied.width != width || m_applied.style != style) {
        QPen pen = thinPen(colour);
        if (m_widthScale != 1 || width != 1)
            pen.setWidthF(width * m_widthScale);
        pen.setStyle(penStyleOf(style));
        if (width > 1)
            pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        m_applied.colour = colour;
        m_applied.width = width;
        m_applied.style = style;
        m_applied.valid = true;
    }
    return style != StyleTransparent;
}

void PainterSurface::applyBrush(QPainter &p, bool filled, uint32_t colour)
{
    const int brushStyle = filled ? static_cast<int>(brushStyleOf(FillStyle)) : static_cast<int>(Qt::NoBrush);
    if (m_applied.brushStyle == brushStyle && (brushStyle == Qt::NoBrush || m_applied.brushColour == colour))
        return;
    p.setBrush(brushStyle == Qt::NoBrush ? QBrush() : QBrush(toQColor(colour), static_cast<Qt::BrushStyle>(brushStyle)));
    m_applied.brushStyle = brushStyle;
    m_applied.brushColour = colour;
}

template <class Draw>
bool PainterSurface::drawShape(QPainter &p, uint32_t colour, Draw &&draw)
{
    const bool filled = brushStyleOf(FillStyle) != Qt::NoBrush;
    const bool pen = applyPen(p, colour);
    if (!pen && !(filled && applyMode(p)))
        return false;
    if (!pen) {
        p.setPen(Qt::NoPen);
        m_applied.valid = false;
    }
    applyBrush(p, filled, FillColor);
    draw();
    return true;
}

template <class Draw>
void PainterSurface::inBands(QPainter &p, double top, double bottom, Draw &&draw)
{
    // Qt hands a fill of many rows to its thread pool in pieces and waits
    // for them: waking the threads costs far more than drawing a mark or a
    // wide line on a busy machine. A band of few rows stays in this thread.
    const int32_t rows = bandRows();
    const double first = std::max(std::floor(top), 0.0);
    const double last = std::min(std::ceil(bottom), static_cast<double>(m_pixelHeight));
    if (rows <= 0 || !(last - first > rows)) {
        draw();
        return;
    }
    // The first and the last band reach far beyond the extent, so that
    // nothing is left out wherever the extent falls short.
    constexpr int32_t kFar = 1 << 24;
    const auto end = static_cast<int32_t>(last);
    for (auto y = static_cast<int32_t>(first); y < end; y += rows) {
        const int32_t from = y == static_cast<int32_t>(first) ? -kFar : y;
        const int32_t to = y + rows >= end ? kFar : y + rows;
        p.setClipRect(QRect(-kFar, from, 2 * kFar, to - from));
        draw();
    }
    p.setClipping(false);
}

void PainterSurface::lineImpl(float x1, float y1, float x2, float y2, uint32_t colour, LineKind kind)
{
    DevicePoint a, b;
    if (!toDevice(x1, y1, a) || !toDevice(x2, y2, b))
        return;
    QPainter &p = painter();
    if (kind == LineKind::FilledBox) {
        if (!applyMode(p))
            return;
        const QRect r = QRect(QPoint(a.x, a.y), QPoint(b.x, b.y)).normalized();
        p.fillRect(r, toQColor(colour));
        drawn();
        return;
    }
    if (kind == LineKind::Box) {
        // The outline's pixels run from corner to corner, both included.
        const QRect r = QRect(QPoint(a.x, a.y), QPoint(b.x, b.y)).normalized();
        if (!drawShape(p, colour, [&] { p.drawRect(QRect(r.topLeft(), QSize(r.width() - 1, r.height() - 1))); }))
            return;
        drawn();
        return;
    }
    if (!applyPen(p, colour))
        return;
    if (DrawWidth > 1) {
        // A wide line is a filled outline, the pen's width around it.
        const double w = DrawWidth * m_widthScale;
        inBands(p, std::min(a.y, b.y) - w, std::max(a.y, b.y) + w,
                [&] { p.drawLine(QPoint(a.x, a.y), QPoint(b.x, b.y)); });
    } else {
        p.drawLine(QPoint(a.x, a.y), QPoint(b.x, b.y));
    }
    drawn();
}

void PainterSurface::polylineImpl(const PointsView &points, uint32_t colour, const ValueMap &mapX,
                                  const ValueMap &mapY)
{
    // The thinned picture equals the full one only for solid lines in copy
    // mode: a pattern restarts with each line and the exclusive-or modes
    // count how often a pixel is drawn.
    const bool solid = DrawStyle == StyleSolid || DrawStyle == StyleInsideSolid || DrawWidth > 1;
    if (DrawMode != DrawModeCopyPen || !solid || points.count < 2) {
        DrawSurface::polylineImpl(points, colour, mapX, mapY);
        return;
    }
    const double kx = scaleX(), ky = scaleY();
    const double left = ScaleLeft, top = ScaleTop;
    if (kx == 0 || ky == 0)
        return;
    // The loop below is mostly scalar floating point: it must not start
    // behind drawing that left the wide registers in use (VectorState.h).
    kv::clearUpperVectorState();
    m_reduced.clear();
    ColumnReducer reducer(m_reduced);
    // Locals, so that nothing is read again from memory for each point.
    const ValueMap mx = mapX, my = mapY;
    const float *xy = points.xy;
    const size_t stride = points.stride, n = points.count;
    for (size_t i = 0, at = 0; i < n; ++i, at += stride) {
        DevicePoint d;
        if (!devicePixel((static_cast<double>(mx(xy[at])) - left) * kx, d.x) ||
            !devicePixel((static_cast<double>(my(xy[at + 1])) - top) * ky, d.y)) {
            // A point the device cannot take leaves out its own lines only.
            DrawSurface::polylineImpl(points, colour, mapX, mapY);
            return;
        }
        reducer.add(d.x, d.y);
    }
    reducer.finish();

    QPainter &p = painter();
    if (!applyPen(p, colour))
        return;
    if (m_reduced.size() == 1) {
        // Every point fell on one pixel: the lines between them draw it.
        const QPoint only(m_reduced[0].x, m_reduced[0].y);
        p.drawLine(only, only);
        drawn();
        return;
    }
    if (sendsPaths()) {
        // Paper: one path through the points, the same picture in half the
        // data of separate lines (and far less for a printer to take).
        std::vector<QPoint> path;
        path.reserve(m_reduced.size());
        for (const DevicePoint &d : m_reduced)
            path.emplace_back(d.x, d.y);
        p.drawPolyline(path.data(), static_cast<int>(path.size()));
        drawn();
        return;
    }
    // A thin vertical line covers the pixels from end to end: set straight
    // in a picture of 32-bit pixels (the colour is opaque and the mode copy,
    // so the pixels are the colour whatever lay under them), elsewhere
    // filled as a one-pixel rectangle; both far quicker than pixel by pixel.
    // Lines between columns are drawn as lines.
    const bool thin = m_widthScale == 1 && DrawWidth <= 1;
    const QColor fill = toQColor(colour);
    const QImage *image = thin ? rasterImage() : nullptr;
    if (image && image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32 &&
        image->format() != QImage::Format_ARGB32_Premultiplied)
        image = nullptr;
    // The painter draws into these same pixels (constBits does not detach).
    auto *pixels = image ? const_cast<uchar *>(image->constBits()) : nullptr;
    const qsizetype rowBytes = image ? image->bytesPerLine() : 0;
    const int32_t width = image ? image->width() : 0, height = image ? image->height() : 0;
    const uint32_t argb = 0xFF000000u | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
    // Rows top to bottom of a column, held within the picture.
    const auto setColumn = [&](int32_t x, int32_t top, int32_t bottom) {
        if (x < 0 || x >= width)
            return;
        uchar *at = pixels + std::max(top, 0) * rowBytes + qsizetype(x) * 4;
        for (int32_t y = std::max(top, 0); y <= std::min(bottom, height - 1); ++y, at += rowBytes)
            *reinterpret_cast<uint32_t *>(at) = argb;
    };
    // A line between neighbouring columns, or any short line, whose ends
    // both lie on the picture (Qt cuts lines off at its edges) takes its
    // learnt shape.
    NeighbourLines &neighbours = NeighbourLines::instance();
    ShortLines &shorts = ShortLines::instance();
    const auto learnable = [&](const DevicePoint &a, const DevicePoint &b) {
        const int32_t dx = b.x - a.x, dy = b.y - a.y;
        return pixels && a.x >= 0 && a.x < width && b.x >= 0 && b.x < width && a.y >= 0 && a.y < height &&
               b.y >= 0 && b.y < height &&
               ((std::abs(dx) == 1 && std::abs(dy) <= NeighbourLines::kMaxRows) || ShortLines::fits(dx, dy));
    };
    const auto known = [&](int32_t dx, int32_t dy) {
        return std::abs(dx) == 1 ? neighbours.find(dx, dy).known : shorts.find(dx, dy).known;
    };
    const auto setShape = [&](const DevicePoint &a, const DevicePoint &b) {
        const int32_t dx = b.x - a.x, dy = b.y - a.y;
        if (std::abs(dx) == 1) {
            const NeighbourLines::Shape &shape = neighbours.find(dx, dy);
            if (!shape.plain) {
                m_lines.emplace_back(a.x, a.y, b.x, b.y);
                return;
            }
            setColumn(a.x, a.y + shape.top0, a.y + shape.bottom0);
            setColumn(b.x, a.y + shape.top1, a.y + shape.bottom1);
            return;
        }
        const ShortLines::Shape &shape = shorts.find(dx, dy);
        if (!shape.plain) {
            m_lines.emplace_back(a.x, a.y, b.x, b.y);
            return;
        }
        const ShortLines::Offset *o = shorts.pixels(shape);
        uchar *origin = pixels + qsizetype(a.y) * rowBytes + qsizetype(a.x) * 4;
        for (uint32_t k = 0; k < shape.count; ++k)
            *reinterpret_cast<uint32_t *>(origin + qsizetype(o[k].y) * rowBytes + o[k].x * 4) = argb;
    };
    m_lines.clear();
    m_unknown.clear();
    for (size_t i = 1; i < m_reduced.size(); ++i) {
        const DevicePoint &a = m_reduced[i - 1], &b = m_reduced[i];
        if (thin && a.x == b.x) {
            if (pixels)
                setColumn(a.x, std::min(a.y, b.y), std::max(a.y, b.y));
            else
                p.fillRect(a.x, std::min(a.y, b.y), 1, std::abs(b.y - a.y) + 1, fill);
        } else if (thin && learnable(a, b)) {
            if (known(b.x - a.x, b.y - a.y))
                setShape(a, b);
            else
                m_unknown.push_back(i);
        } else {
            m_lines.emplace_back(a.x, a.y, b.x, b.y);
        }
    }
    if (!m_unknown.empty()) {
        // Each new shape once (a line's shape may wait several times).
        std::vector<DevicePoint> steps, shortSteps;
        for (const size_t i : m_unknown) {
            const DevicePoint step{m_reduced[i].x - m_reduced[i - 1].x, m_reduced[i].y - m_reduced[i - 1].y};
            (std::abs(step.x) == 1 ? steps : shortSteps).push_back(step);
        }
        for (std::vector<DevicePoint> *list : {&steps, &shortSteps}) {
            std::sort(list->begin(), list->end(), [](const DevicePoint &a, const DevicePoint &b) {
                return a.y != b.y ? a.y < b.y : a.x < b.x;
            });
            list->erase(std::unique(list->begin(), list->end()), list->end());
        }
        if (!steps.empty())
            neighbours.learn(steps, p.pen());
        if (!shortSteps.empty())
            shorts.learn(shortSteps, p.pen());
        for (const size_t i : m_unknown)
            setShape(m_reduced[i - 1], m_reduced[i]);
    }
    p.drawLines(m_lines.data(), static_cast<int>(m_lines.size()));
    drawn();
}

const QPainterPath &PainterSurface::discAround(double rx, double ry, const QPen &pen)
{
    // Playback draws the same few discs over and over (each mark twice, to
    // draw and to take it away): uniting an outline with its stroke is far
    // dearer than filling the result.
    // The stroke's shape does not depend on the pen's colour.
    QPen shape = pen;
    shape.setColor(Qt::black);
    for (const Disc &d : m_discs)
        if (d.rx == rx && d.ry == ry && d.pen == shape)
            return d.path;
    if (m_discs.size() == 16)
        m_discs.erase(m_discs.begin());
    QPainterPath outline;
    outline.addEllipse(QRectF(-rx, -ry, 2 * rx, 2 * ry));
    m_discs.push_back({rx, ry, shape, outline.united(QPainterPathStroker(shape).createStroke(outline))});
    return m_discs.back().path;
}

void PainterSurface::circleImpl(float x, float y, float radius, uint32_t colour, const Arc &arc)
{
    DevicePoint c;
    if (!toDevice(x, y, c))
        return;
    const double r = std::abs(static_cast<double>(radius) * scaleX());
    const double aspect = arc.aspect > 0 ? arc.aspect : 1;
    const double rx = aspect < 1 ? r : r / aspect;
    const double ry = aspect < 1 ? r * aspect : r;
    if (!inRange(rx) || !inRange(ry))
        return;
    QPainter &p = painter();
    const QRectF box(c.x - rx, c.y - ry, 2 * rx, 2 * ry);
    // The rows the circle and its pen may cover.
    const double reach = ry + std::max(DrawWidth, 1) * m_widthScale + 1;
    // Fills only: a thin outline is drawn pixel by pixel, never in bands.
    const bool filled = DrawWidth > 1 || DrawStyle == StyleTransparent;
    const auto shape = [&](auto &&draw) {
        if (filled)
            inBands(p, c.y - reach, c.y + reach, draw);
        else
            draw();
    };
    if (!arc.start && !arc.end) {
        // In the exclusive-or and invert modes an outline drawn over its own
        // solid inside would take back the pixels both cover, leaving a
        // ring: a disc whose outline has the fill's colour is one shape.
        if (DrawMode != DrawModeCopyPen && FillStyle == FillSolid && FillColor == colour && applyPen(p, colour)) {
            const QPainterPath disc = discAround(rx, ry, p.pen()).translated(c.x, c.y);
            const QColor fill = toQColor(colour);
            inBands(p, c.y - reach, c.y + reach, [&] { p.fillPath(disc, fill); });
            drawn();
            return;
        }
        if (drawShape(p, colour, [&] { shape([&] { p.drawEllipse(box); }); }))
            drawn();
        return;
    }

    const double start = arc.start.value_or(0);
    const double end = arc.end.value_or(2 * kPi);
    const double startDeg = std::abs(start) * 180.0 / kPi;
    double sweepDeg = std::abs(end) * 180.0 / kPi - startDeg;
    if (sweepDeg < 0)
        sweepDeg += 360.0;
    const QPointF centre(c.x, c.y);
    QPainterPath path;
    if (start < 0) {
        path.moveTo(centre);
        path.arcTo(box, startDeg, sweepDeg);
    } else {
        path.arcMoveTo(box, startDeg);
        path.arcTo(box, startDeg, sweepDeg);
    }
    if (end < 0)
        path.lineTo(centre);
    if (start < 0 && end < 0) {
        // A pie is filled as a circle is.
        path.closeSubpath();
        if (drawShape(p, colour, [&] { shape([&] { p.drawPath(path); }); }))
            drawn();
        return;
    }
    if (!applyPen(p, colour))
        return;
    applyBrush(p, false, 0);
    shape([&] { p.drawPath(path); });
    drawn();
}

void PainterSurface::psetImpl(float x, float y, uint32_t colour)
{
    DevicePoint a;
    if (!toDevice(x, y, a))
        return;
    QPainter &p = painter();
    if (!applyPen(p, colour))
        return;
    p.drawLine(QPoint(a.x, a.y), QPoint(a.x, a.y));
    drawn();
}

void PainterSurface::textImpl(float x, float y, const QString &text)
{
    DevicePoint a;
    if (text.isEmpty() || !toDevice(x, y, a))
        return;
    QPainter &p = painter();
    // Text takes the fore colour whatever the line width and style.
    m_applied.valid = false;
    if (!applyMode(p))
        return;
    p.setPen(toQColor(ForeColor));
    const QFont font = currentFont();
    p.setFont(font);
    const QFontMetricsF fm(font, device());
    p.drawText(QPointF(a.x, a.y + std::round(fm.ascent())), text);
    drawn();
}

void PainterSurface::measureImpl(const QString &text, float &width, float &height)
{
    const QFontMetricsF fm(currentFont(), device());
    const double kx = std::abs(scaleX()), ky = std::abs(scaleY());
    width = kx > 0 ? static_cast<float>(fm.horizontalAdvance(text) / kx) : 0;
    height = ky > 0 ? static_cast<float>(fm.height() / ky) : 0;
}

void PainterSurface::prepareImpl()
{
    if (!rasterImage())
        return;
    // The lines of a polyline between neighbouring columns up to this many
    // rows long: those of most series on a window's plot.
    constexpr int32_t kRows = 100;
    NeighbourLines &shapes = NeighbourLines::instance();
    std::vector<DevicePoint> steps;
    for (int32_t dy = -kRows; dy <= kRows; ++dy)
        for (const int32_t dx : {-1, 1})
            if (!shapes.find(dx, dy).known)
                steps.push_back({dx, dy});
    if (!steps.empty())
        shapes.learn(steps, thinPen(kBlack));
    // And the shortest lines of every direction.
    constexpr int32_t kShort = 12;
    ShortLines &shorts = ShortLines::instance();
    steps.clear();
    for (int32_t dy = -kShort; dy <= kShort; ++dy)
        for (int32_t dx = -kShort; dx <= kShort; ++dx)
            if (std::abs(dx) != 1 && dx != 0 && !shorts.find(dx, dy).known)
                steps.push_back({dx, dy});
    if (!steps.empty())
        shorts.learn(steps, thinPen(kBlack));
}

void PainterSurface::clsImpl()
{
    QPainter &p = painter();
    const QPainter::CompositionMode old = p.compositionMode();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(0, 0, m_pixelWidth, m_pixelHeight), toQColor(BackColor));
    p.setCompositionMode(old);
    drawn();
}

// --- ImageSurface

ImageSurface::ImageSurface(int32_t pixelWidth, int32_t pixelHeight, double dpiX, double dpiY)
    : PainterSurface(1.0, true)
{
    resize(pixelWidth, pixelHeight, dpiX, dpiY);
}

ImageSurface::~ImageSurface() { endPainting(); }

void ImageSurface::endPainting()
{
    if (m_painter.isActive())
        m_painter.end();
}

const QImage &ImageSurface::image()
{
    endPainting();
    return *target();
}

void ImageSurface::resize(int32_t pixelWidth, int32_t pixelHeight, double dpiX, double dpiY)
{
    endPainting();
    m_target = nullptr;
    pixelWidth = std::max(pixelWidth, 1);
    pixelHeight = std::max(pixelHeight, 1);
    m_image = freshImage(pixelWidth, pixelHeight);
    m_image.setDotsPerMeterX(static_cast<int>(std::lround(dpiX / 0.0254)));
    m_image.setDotsPerMeterY(static_cast<int>(std::lround(dpiY / 0.0254)));
    m_image.fill(toQColor(BackColor));
    kv::clearUpperVectorState();
    setDevice(pixelWidth, pixelHeight, dpiX, dpiY);
}

void ImageSurface::redirect(QImage *target)
{
    endPainting();
    m_target = target;
}

QPainter &ImageSurface::painter()
{
    if (!m_painter.isActive()) {
        m_painter.begin(target());
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        painterRestarted();
    }
    return m_painter;
}

// Qt splits a fill of more than 96 spans between threads; a band of 32
// rows stays under that even where each row holds a span on either side.
int32_t ImageSurface::bandRows() const { return 32; }

void ImageSurface::drawn()
{
    PainterSurface::drawn();
    if (onDrawn)
        onDrawn();
}

// --- PageSurface

PageSurface::PageSurface(QPainter &painter, double screenDpi)
    : PainterSurface(painter.device() ? painter.device()->logicalDpiX() / (screenDpi > 0 ? screenDpi : 96) : 1.0,
                     false),
      m_painter(painter)
{
    QPaintDevice *d = painter.device();
    if (d)
        setDevice(d->width(), d->height(), d->logicalDpiX(), d->logicalDpiY());
    m_painter.setRenderHint(QPainter::Antialiasing, false);
}

bool PageSurface::hasRasterModes() const
{
    const QPaintEngine *engine = m_painter.paintEngine();
    return engine && engine->hasFeature(QPaintEngine::RasterOpModes);
}

} // namespace draw
