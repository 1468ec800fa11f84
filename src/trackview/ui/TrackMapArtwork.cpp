/*
 * Draws the track map's button pictures in code rather than loading them. Each icon is a
 * transparent square of kSide pixels, and paint picks the drawing by comparing the button's name
 * string. Shared helpers draw triangles, a magnifier, a turn arrow and a marker line. A name that
 * matches no branch gives an empty, transparent icon.
 */
#include "trackview/ui/TrackMapArtwork.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <cmath>

namespace {

// Side of every icon in pixels; the helpers' fixed coordinates assume this 20 x 20 square, with
// its centre line at 10.
constexpr int kSide = 20;

// A triangle pointing right (or left) inside the square x..x+w.
QPolygonF triangle(double x, double w, bool right)
{
    // Each triangle is centred on the square's middle row. It reaches w/1.4 above and below that
    // row, so w = 9 spans y from about 3.6 to 16.4.
    const double m = kSide / 2.0;
    if (right)
        return QPolygonF({QPointF(x, m - w / 1.4), QPointF(x + w, m), QPointF(x, m + w / 1.4)});
    return QPolygonF({QPointF(x + w, m - w / 1.4), QPointF(x, m), QPointF(x + w, m + w / 1.4)});
}

// A lens of radius 5.5 centred at (8,8) with its handle to the lower right. A horizontal bar is
// always drawn; the vertical bar is added only when plus is set, which turns the minus into a
// plus.
void magnifier(QPainter &p, bool plus)
{
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
    p.drawLine(QPointF(12, 12), QPointF(18, 18));
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(QPointF(5, 8), QPointF(11, 8));
    if (plus)
        p.drawLine(QPointF(8, 5), QPointF(8, 11));
}

void turn(QPainter &p, bool clockwise)
{
    p.setPen(QPen(QColor(0, 0, 160), 2));
    p.setBrush(Qt::NoBrush);
    const QRectF arc(3, 3, 14, 14);
    // Qt arc angles are in sixteenths of a degree, counter-clockwise from three o'clock, so this
    // arc runs from 30 round to 300 degrees and leaves a gap at the upper right.
    p.drawArc(arc, 30 * 16, 270 * 16);
    // The arrow head at the end the turn goes to.
    const double a = (clockwise ? 30.0 : 300.0) * M_PI / 180.0;
    // Radius 7 about (10,10) matches the arc's rectangle. The y term is subtracted because screen
    // y grows downwards while the angle is measured with y upwards.
    const QPointF tip(10 + 7 * std::cos(a), 10 - 7 * std::sin(a));
    p.setBrush(QColor(0, 0, 160));
    // Mirrors the head's three points so that it faces the direction of the turn at either end.
    const double s = clockwise ? 1 : -1;
    p.drawPolygon(QPolygonF({tip + QPointF(-4 * s, -1), tip + QPointF(2 * s, -4), tip + QPointF(1 * s, 3)}));
}

void markerLine(QPainter &p, bool add)
{
    p.setPen(QPen(QColor(0, 170, 0), 2));
    p.drawLine(QPointF(3, 17), QPointF(13, 5));
    p.setBrush(QColor(0, 170, 0));
    p.drawEllipse(QPointF(3, 17), 2, 2);
    p.drawEllipse(QPointF(13, 5), 2, 2);
    // Adding shows a black plus and deleting a red cross at the lower right, beside the green
    // segment.
    p.setPen(QPen(add ? QColor(0, 0, 0) : QColor(200, 0, 0), 2));
    if (add) {
        p.drawLine(QPointF(15, 14), QPointF(15, 19));
        p.drawLine(QPointF(12.5, 16.5), QPointF(17.5, 16.5));
    } else {
        p.drawLine(QPointF(12, 13), QPointF(18, 19));
        p.drawLine(QPointF(18, 13), QPointF(12, 19));
    }
}

void paint(QPainter &p, const QString &b)
{
    // Solid ink fill with no pen is the default; the outlined shapes set their own pen and clear
    // the brush.
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(20, 20, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    if (b == QLatin1String("ShowWholeTrack")) {
        p.setPen(QPen(ink, 2));
        p.setBrush(Qt::NoBrush);
        QPainterPath loop;
        loop.moveTo(4, 14);
        loop.cubicTo(1, 4, 10, 2, 12, 7);
        loop.cubicTo(14, 11, 19, 8, 17, 14);
        loop.cubicTo(15, 19, 6, 18, 4, 14);
        p.drawPath(loop);
    } else if (b == QLatin1String("ZoomWindow")) {
        p.setPen(QPen(ink, 1.5, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(3, 4, 14, 12));
    } else if (b == QLatin1String("ZoomIn") || b == QLatin1String("ZoomOut")) {
        magnifier(p, b == QLatin1String("ZoomIn"));
    } else if (b == QLatin1String("RotateCW") || b == QLatin1String("RotateCCW")) {
        turn(p, b == QLatin1String("RotateCW"));
    } else if (b == QLatin1String("AddNewNode") || b == QLatin1String("DeleteNode")) {
        markerLine(p, b == QLatin1String("AddNewNode"));
    } else if (b == QLatin1String("StopButton")) {
        p.drawRect(QRectF(5, 5, 10, 10));
    } else if (b == QLatin1String("PlayButton")) {
        p.drawPolygon(triangle(6, 9, true));
    } else if (b == QLatin1String("SlowPlayButton")) {
        p.setPen(QPen(ink, 1.5));
        p.setBrush(Qt::NoBrush);
        // Same triangle as PlayButton but outlined instead of filled.
        p.drawPolygon(triangle(6, 9, true));
    } else if (b == QLatin1String("FForwardButton")) {
        p.drawPolygon(triangle(2, 8, true));
        p.drawPolygon(triangle(10, 8, true));
    } else if (b == QLatin1String("RewindButton")) {
        p.drawPolygon(triangle(2, 8, false));
        p.drawPolygon(triangle(10, 8, false));
    } else if (b == QLatin1String("ForwardToMarker")) {
        p.drawPolygon(triangle(3, 7, true));
        p.drawPolygon(triangle(9, 7, true));
        // The bar after the double arrow stands for the marker reached; RewindToMarker puts it on
        // the left.
        p.drawRect(QRectF(16, 5, 2, 10));
    } else if (b == QLatin1String("RewindToMarker")) {
        p.drawRect(QRectF(2, 5, 2, 10));
        p.drawPolygon(triangle(4, 7, false));
        p.drawPolygon(triangle(10, 7, false));
    } else if (b == QLatin1String("JumpButton")) {
        p.setPen(QPen(ink, 2));
        p.drawLine(QPointF(3, 10), QPointF(13, 10));
        p.drawLine(QPointF(17, 4), QPointF(17, 16));
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(11, 6), QPointF(16, 10), QPointF(11, 14)}));
    }
}

} // namespace

QIcon trackMapButtonIcon(const QString &button)
{
    QPixmap pixmap(kSide, kSide);
    // Filled transparent so that only the drawn shape covers the button's background.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    paint(p, button);
    // Ends painting before the pixmap is handed to QIcon, so the finished drawing is what the icon
    // gets.
    p.end();
    return QIcon(pixmap);
}
