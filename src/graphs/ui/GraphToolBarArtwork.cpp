/*
 * Draws the graph window's toolbar pictures at run time and returns each one as an icon.
 * graphToolBarIcon makes a 20 by 20 transparent pixmap, opens a painter on it and hands both to
 * paint. paint picks the picture from the button name and the index. "PanBtn" gives one of four
 * arrows, and any other name picks a zoom picture by index alone. An index outside 0 to 3 leaves
 * the icon blank.
 */
#include "graphs/ui/GraphToolBarArtwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace {

// Side of the pixmap in pixels. Every coordinate below is laid out on this 20 by 20 square, so
// changing it alone would misplace the drawings.
constexpr int kSide = 20;
const QColor kInk(20, 20, 20);
const QColor kBlue(0, 60, 170);

// A lens with its handle; the lens holds a minus for zooming out.
void lens(QPainter &p, bool minus)
{
    p.setPen(QPen(kInk, 1.8));
    p.setBrush(QColor(235, 245, 255));
    p.drawEllipse(QPointF(11.5, 8.5), 5, 5);
    p.setPen(QPen(kInk, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7.8, 12.2), QPointF(3, 17));
    if (minus) {
        p.setPen(QPen(kInk, 1.6));
        p.drawLine(QPointF(9, 8.5), QPointF(14, 8.5));
    }
}

// A solid arrow across the square pointing by (dx, dy).
void arrow(QPainter &p, int dx, int dy)
{
    p.save();
    p.translate(kSide / 2.0, kSide / 2.0);
    // The direction comes from the sign of dx first, then dy. For example, (0, -1) gives 270
    // degrees, which points up because y grows downward.
    p.rotate(dx > 0 ? 0 : dx < 0 ? 180 : dy > 0 ? 90 : 270);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    // The polygon points along +x around the origin, which was moved to the square's centre, so
    // the rotation turns the arrow about the middle of the square.
    p.drawPolygon(QPolygonF({QPointF(-7, -2.2), QPointF(1, -2.2), QPointF(1, -6.5), QPointF(8, 0), QPointF(1, 6.5),
                             QPointF(1, 2.2), QPointF(-7, 2.2)}));
    p.restore();
}

void paint(QPainter &p, const QString &button, int index)
{
    p.setRenderHint(QPainter::Antialiasing);
    if (button == QLatin1String("PanBtn")) {
        // Index n draws the arrow for (dx[n], dy[n]): 0 is left, 1 up, 2 down and 3 right.
        const int dx[] = {-1, 0, 0, 1}, dy[] = {0, -1, 1, 0};
        if (index >= 0 && index < 4)
            arrow(p, dx[index], dy[index]);
        return;
    }
    // Any name other than "PanBtn" lands here, so the zoom pictures are chosen by index alone.
    switch (index) {
    case 0: { // back to the previous view: a turning arrow
        p.setPen(QPen(kBlue, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        QPainterPath turn;
        turn.moveTo(6, 8);
        turn.cubicTo(13, 3, 19, 8, 16, 13);
        turn.cubicTo(14.5, 16, 11, 17, 8, 16);
        p.drawPath(turn);
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        // The filled triangle is the arrowhead at the open start of the curve, so the curve reads
        // as turning back.
        p.drawPolygon(QPolygonF({QPointF(2, 9.5), QPointF(8.5, 3.5), QPointF(9, 11)}));
        break;
    }
    case 1: // zoom into a dragged window: the window behind the lens
        p.setPen(QPen(kInk, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 1.5, 17, 17));
        lens(p, false);
        p.setPen(QPen(kInk, 1.4));
        // A vertical stroke through the lens's horizontal one makes a plus, in contrast with the
        // minus of the zoom-out lens.
        p.drawLine(QPointF(11.5, 6), QPointF(11.5, 11));
        p.drawLine(QPointF(9, 8.5), QPointF(14, 8.5));
        break;
    case 2: lens(p, true); break;
    case 3: // every axis from the data: axes round a curve
        p.setPen(QPen(kInk, 1.6));
        p.drawLine(QPointF(3, 2), QPointF(3, 17));
        p.drawLine(QPointF(3, 17), QPointF(18, 17));
        p.setPen(QPen(QColor(200, 0, 0), 1.8));
        p.setBrush(Qt::NoBrush);
        {
            QPainterPath curve;
            curve.moveTo(4, 14);
            curve.cubicTo(8, 2, 12, 20, 17, 4);
            p.drawPath(curve);
        }
        break;
    default: break;
    }
}

} // namespace

QIcon graphToolBarIcon(const QString &button, int index)
{
    QPixmap pixmap(kSide, kSide);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    paint(p, button, index);
    // The painter is ended before the pixmap is handed to QIcon, so the icon gets the finished
    // drawing.
    p.end();
    return QIcon(pixmap);
}
