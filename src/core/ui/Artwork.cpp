/*
 * Draws the program's artwork in code. The banner and first-run pictures share one layout: a dark
 * gradient ground, a circuit outline on the right, a title and subtitle on the left and a
 * chequered strip along the bottom; only the subtitle differs. The hourglass and the toolbar icons
 * are drawn on transparent square pixmaps. Each icon also gets a faded disabled image from
 * disabledPicture. trackOutline supplies the same circuit shape to the pictures and to the map
 * icon.
 */
#include "core/ui/Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kAccent(230, 120, 20);
const QColor kInk(40, 48, 60);

QPainterPath trackOutline(const QRectF &r)
{
    // A closed circuit of straights; each corner is rounded over the last
    // and first quarter of the straights that meet there.
    const QPointF corners[] = {{0.10, 0.88}, {0.86, 0.88}, {0.95, 0.58}, {0.68, 0.50}, {0.80, 0.18},
                               {0.45, 0.08}, {0.36, 0.36}, {0.14, 0.28}, {0.04, 0.62}};
    const int n = sizeof(corners) / sizeof(corners[0]);
    // Wraps the index, so n and n + 1 reach corners 0 and 1. It scales unit coordinates into r;
    // for example, corner (0.10, 0.88) in a 100 by 50 rectangle at the origin gives (10, 44).
    auto at = [&](int i) {
        const QPointF &p = corners[(i + n) % n];
        return QPointF(r.left() + p.x() * r.width(), r.top() + p.y() * r.height());
    };
    auto towards = [](const QPointF &from, const QPointF &to, double part) { return from + (to - from) * part; };
    QPainterPath p;
    // Starts where the last loop step ends (a quarter from corner 0 towards corner 1), so the
    // outline closes without a gap.
    p.moveTo(towards(at(0), at(1), 0.25));
    for (int i = 1; i <= n; ++i) {
        // A straight line runs to a quarter before corner i, then a curve with the corner as its
        // control point runs to a quarter past it.
        p.lineTo(towards(at(i), at(i - 1), 0.25));
        p.quadTo(at(i), towards(at(i), at(i + 1), 0.25));
    }
    p.closeSubpath();
    return p;
}

void chequers(QPainter &g, const QRectF &strip, int rows)
{
    // Squares have the strip's height divided by rows as their side. Columns continue while their
    // left edge is inside the strip, so the last square may overrun the edge. For example, a 100
    // by 14 strip with 2 rows has side 7 and columns 0 to 14. Only squares with an even row + col
    // are painted white, which makes the checkerboard over the dark fill.
    const double side = strip.height() / rows;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col * side < strip.width(); ++col)
            if ((row + col) % 2 == 0)
                g.fillRect(QRectF(strip.left() + col * side, strip.top() + row * side, side, side), Qt::white);
}

QPixmap picture(const QSize &size, const QString &subtitle)
{
    QPixmap pm(size);
    QPainter g(&pm);
    g.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, size.height());
    ground.setColorAt(0, QColor(28, 34, 44));
    ground.setColorAt(1, QColor(52, 62, 78));
    // The gradient covers the whole pixmap, so every pixel is set before anything else is drawn.
    g.fillRect(pm.rect(), ground);

    const QRectF track(size.width() * 0.52, size.height() * 0.08, size.width() * 0.44, size.height() * 0.70);
    // The circuit is drawn twice: first as a wide grey road with rounded pen ends, then as a thin
    // accent line along its middle.
    g.setPen(QPen(QColor(90, 100, 116), size.height() * 0.06, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.drawPath(trackOutline(track));
    g.setPen(QPen(kAccent, 2.5));
    g.drawPath(trackOutline(track));

    g.setPen(Qt::white);
    QFont title(QStringLiteral("DejaVu Sans"));
    // One sixth of the height, but at least 12 pixels. For example, a height of 120 gives 20, and
    // a height of 60 gives 12 rather than 10.
    title.setPixelSize(std::max(12, size.height() / 6));
    title.setBold(true);
    g.setFont(title);
    g.drawText(QRectF(size.width() * 0.05, size.height() * 0.18, size.width() * 0.5, size.height() * 0.25),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Velmora"));
    QFont sub(QStringLiteral("DejaVu Sans"));
    sub.setPixelSize(std::max(9, size.height() / 14));
    g.setFont(sub);
    g.setPen(QColor(210, 216, 226));
    g.drawText(QRectF(size.width() * 0.05, size.height() * 0.42, size.width() * 0.5, size.height() * 0.2),
               Qt::AlignLeft | Qt::AlignTop, subtitle);

    // The bottom 14% of the picture, filled dark and then chequered in two rows.
    const QRectF strip(0, size.height() * 0.86, size.width(), size.height() * 0.14);
    g.fillRect(strip, QColor(20, 20, 20));
    chequers(g, strip, 2);
    return pm;
}

QPixmap blank(int side)
{
    // Transparent, so only the drawn shapes show against whatever lies behind the picture.
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    return pm;
}

} // namespace

QPixmap bannerPicture(const QSize &size) { return picture(size, QStringLiteral("Data Logging Analysis")); }

QPixmap firstRunPicture(const QSize &size) { return picture(size, QStringLiteral("Welcome")); }

QPixmap hourglassPicture(int side)
{
    QPixmap pm = blank(side);
    QPainter g(&pm);
    g.setRenderHint(QPainter::Antialiasing);
    const double s = side;
    QPainterPath glass;
    // Two triangles meet at a narrow waist between 0.48 and 0.52 of the width at mid-height.
    glass.moveTo(0.25 * s, 0.12 * s);
    glass.lineTo(0.75 * s, 0.12 * s);
    glass.lineTo(0.52 * s, 0.5 * s);
    glass.lineTo(0.75 * s, 0.88 * s);
    glass.lineTo(0.25 * s, 0.88 * s);
    glass.lineTo(0.48 * s, 0.5 * s);
    glass.closeSubpath();
    g.setPen(QPen(kInk, s / 16));
    g.setBrush(QColor(235, 235, 240));
    g.drawPath(glass);
    QPainterPath sand;
    // The sand is a triangle lying in the lower bulb.
    sand.moveTo(0.32 * s, 0.86 * s);
    sand.lineTo(0.68 * s, 0.86 * s);
    sand.lineTo(0.5 * s, 0.62 * s);
    sand.closeSubpath();
    g.setPen(Qt::NoPen);
    g.setBrush(kAccent);
    g.drawPath(sand);
    g.setPen(QPen(kInk, s / 10, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(0.2 * s, 0.1 * s), QPointF(0.8 * s, 0.1 * s));
    g.drawLine(QPointF(0.2 * s, 0.9 * s), QPointF(0.8 * s, 0.9 * s));
    return pm;
}

QIcon toolbarIcon(const QString &id)
{
    // Each icon is drawn on a 32-pixel grid. An id that matches no branch gives a blank
    // transparent icon, still with its disabled image.
    const int s = 32;
    QPixmap pm = blank(s);
    QPainter g(&pm);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (id == QLatin1String("open")) {
        g.setBrush(QColor(245, 200, 90));
        g.drawPolygon(QPolygonF({{3, 9}, {12, 9}, {15, 12}, {29, 12}, {29, 27}, {3, 27}}));
        g.setBrush(QColor(252, 224, 140));
        g.drawPolygon(QPolygonF({{3, 27}, {8, 16}, {31, 16}, {27, 27}}));
    } else if (id == QLatin1String("save")) {
        g.setBrush(QColor(70, 110, 170));
        g.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
        g.setBrush(Qt::white);
        g.drawRect(QRectF(9, 4, 14, 9));
        g.drawRect(QRectF(8, 18, 16, 10));
    } else if (id == QLatin1String("print")) {
        g.setBrush(Qt::white);
        g.drawRect(QRectF(9, 3, 14, 10));
        g.setBrush(QColor(150, 156, 168));
        g.drawRoundedRect(QRectF(3, 12, 26, 12), 2, 2);
        g.setBrush(Qt::white);
        g.drawRect(QRectF(9, 20, 14, 9));
    } else if (id == QLatin1String("XY")) {
        g.drawLine(5, 4, 5, 27);
        g.drawLine(5, 27, 29, 27);
        g.setPen(QPen(kAccent, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.drawPolyline(QPolygonF({{6, 22}, {11, 14}, {16, 18}, {21, 8}, {28, 12}}));
    } else if (id == QLatin1String("HT")) {
        g.drawLine(4, 28, 29, 28);
        g.setBrush(kAccent);
        const int heights[] = {8, 16, 22, 13, 6};
        for (int i = 0; i < 5; ++i)
            g.drawRect(QRectF(5 + i * 5, 28 - heights[i], 4, heights[i]));
    } else if (id == QLatin1String("map")) {
        g.setPen(QPen(QColor(60, 140, 80), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The same circuit as the banner, squeezed into the icon.
        g.drawPath(trackOutline(QRectF(1, 2, 30, 30)));
    } else if (id == QLatin1String("table")) {
        g.setBrush(Qt::white);
        g.drawRect(QRectF(3, 5, 26, 22));
        g.fillRect(QRectF(4, 6, 25, 5), QColor(180, 196, 220));
        for (int y : {11, 16, 21})
            g.drawLine(3, y, 29, y);
        g.drawLine(12, 5, 12, 27);
        g.drawLine(20, 5, 20, 27);
    } else if (id == QLatin1String("RM")) {
        for (int i = 0; i < 4; ++i) {
            g.setBrush(i == 1 ? kAccent : QColor(200, 206, 216));
            g.drawRoundedRect(QRectF(4, 4 + i * 7, 24, 5), 1.5, 1.5);
        }
    } else if (id == QLatin1String("help")) {
        g.setBrush(QColor(70, 110, 170));
        g.drawEllipse(QRectF(3, 3, 26, 26));
        g.setPen(Qt::white);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(20);
        f.setBold(true);
        g.setFont(f);
        g.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("?"));
    }
    // Ends painting so the drawing is finished before the pixmap is copied into the icon and read
    // by disabledPicture.
    g.end();
    QIcon icon(pm);
    icon.addPixmap(disabledPicture(pm), QIcon::Disabled);
    return icon;
}

QPixmap disabledPicture(const QPixmap &picture)
{
    // The style's own disabled image is only grey, which leaves the images
    // drawn in grey ink (print, table, run manager) looking usable. Faded
    // to a third and lightened, every image reads as unusable.
    QImage img = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // Maps grey 0..255 onto 128..255, so black becomes 128 and white stays 255. Alpha is
            // cut to a third, so 255 becomes 85.
            const int grey = 128 + qGray(line[x]) / 2;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) / 3);
        }
    }
    return QPixmap::fromImage(img);
}
