/*
 * Draws the summary explorer's 16 x 16 icons in code with QPainter on transparent pixmaps.
 * summaryTreeIcon picks a picture by image-list key. summaryButtonIcon does the same for buttons,
 * takes the save picture from toolbarIcon, and adds a faded disabled image. Both share the palette
 * and the blank-pixmap helper below.
 */
#include "results/ui/SummaryArtwork.h"

#include "core/ui/Artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The shared palette: dark ink for outlines, orange accent for needles and the pencil, near-white
// paper for fills.
const QColor kInk(40, 48, 60);
const QColor kAccent(230, 120, 20);
const QColor kPaper(250, 250, 252);

QPixmap blank()
{
    // Filled transparent so whatever is not drawn lets the tree's or button's background show
    // through.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    return pm;
}

// A flagpole at x 3 with a board of 4 by 3 squares, each 2.5 units, from (3.5, 2.5). The board
// spans 10 by 7.5 units, ending at x 13.5 and y 10.
void chequeredFlag(QPainter &g)
{
    g.setPen(QPen(kInk, 1.2));
    g.drawLine(QPointF(3, 2), QPointF(3, 15));
    const double side = 2.5;
    // An even (row + col) gives ink, so the top-left square is dark and the colours alternate. For
    // example, row 1, col 0 is white and row 1, col 1 is dark.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            g.fillRect(QRectF(3.5 + col * side, 2.5 + row * side, side, side),
                       (row + col) % 2 == 0 ? kInk : QColor(Qt::white));
    // The border goes on last, with no brush, so it outlines the squares without covering them.
    g.setPen(QPen(kInk, 0.8));
    g.setBrush(Qt::NoBrush);
    g.drawRect(QRectF(3.5, 2.5, 4 * side, 3 * side));
}

} // namespace

QIcon summaryTreeIcon(const QString &key)
{
    QPixmap pm = blank();
    QPainter g(&pm);
    // Antialiasing matters at this size, since most coordinates fall on half pixels.
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(kInk, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A key matched by none of the branches leaves the pixmap empty, giving a fully transparent
    // icon.
    if (key == QLatin1String("QuarterMile")) {
        chequeredFlag(g);
    } else if (key == QLatin1String("BetweenSpeeds")) {
        // A speedometer dial with its needle between two marks.
        g.setBrush(kPaper);
        // QPainter angles are in sixteenths of a degree, so 180 * 16 draws the upper half of the
        // dial, from 0 to 180 degrees.
        g.drawPie(QRectF(1, 3, 14, 14), 0, 180 * 16);
        g.setPen(QPen(QColor(60, 140, 80), 1.6, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(3.5, 10), QPointF(5, 8.5));
        g.drawLine(QPointF(12.5, 10), QPointF(11, 8.5));
        g.setPen(QPen(kAccent, 1.6, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(8, 10), QPointF(11.5, 5));
    } else if (key == QLatin1String("Distance")) {
        // A ruler.
        g.setBrush(QColor(245, 210, 110));
        g.drawRect(QRectF(1.5, 5.5, 13, 5));
        // Six ticks 2 units apart, from x 3 to x 13. Even ones reach down to 8.5 and odd ones to
        // 7.5, so long and short marks alternate.
        for (int i = 0; i < 6; ++i)
            g.drawLine(QPointF(3 + 2 * i, 5.5), QPointF(3 + 2 * i, i % 2 == 0 ? 8.5 : 7.5));
    } else if (key == QLatin1String("Data")) {
        // A small table.
        g.setBrush(kPaper);
        g.drawRect(QRectF(1.5, 2.5, 13, 11));
        g.fillRect(QRectF(2, 3, 12, 3), QColor(180, 196, 220));
        g.drawLine(QPointF(1.5, 6.5), QPointF(14.5, 6.5));
        g.drawLine(QPointF(1.5, 10), QPointF(14.5, 10));
        g.drawLine(QPointF(6.5, 2.5), QPointF(6.5, 13.5));
    } else if (key == QLatin1String("Car")) {
        // A car from the side.
        QPainterPath body;
        body.moveTo(1, 11);
        body.lineTo(1, 8.5);
        body.lineTo(4, 7.5);
        body.lineTo(6, 4.5);
        body.lineTo(11, 4.5);
        body.lineTo(13, 7.5);
        body.lineTo(15, 8.5);
        body.lineTo(15, 11);
        body.closeSubpath();
        g.setBrush(QColor(70, 110, 170));
        g.drawPath(body);
        g.setBrush(kInk);
        g.drawEllipse(QPointF(4.5, 11.5), 2, 2);
        g.drawEllipse(QPointF(11.5, 11.5), 2, 2);
    } else if (key == QLatin1String("Notes")) {
        // A page with lines and a pencil.
        g.setBrush(kPaper);
        g.drawRect(QRectF(2.5, 1.5, 10, 13));
        for (double y : {4.5, 7.0, 9.5})
            g.drawLine(QPointF(4.5, y), QPointF(10.5, y));
        g.setPen(QPen(kAccent, 2.2, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(8, 13.5), QPointF(14, 7.5));
    }
    // Drawing is finished before the pixmap is handed to the icon.
    g.end();
    return QIcon(pm);
}

QIcon summaryButtonIcon(const QString &button)
{
    // Saving looks as it does on the main window's toolbar.
    if (button == QLatin1String("Save"))
        return toolbarIcon(QStringLiteral("save"));
    QPixmap pm = blank();
    QPainter g(&pm);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(kInk, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Buttons other than Copy and Delete get a blank, transparent picture.
    if (button == QLatin1String("Copy")) {
        // Two sheets, the front one with rows of a table.
        g.setBrush(QColor(220, 226, 236));
        g.drawRect(QRectF(1.5, 1.5, 8, 10));
        g.setBrush(kPaper);
        g.drawRect(QRectF(6.5, 4.5, 8, 10));
        g.setPen(QPen(QColor(60, 140, 80), 1.2));
        for (double y : {7.5, 10.0, 12.5})
            g.drawLine(QPointF(8, y), QPointF(13, y));
    } else if (button == QLatin1String("Delete")) {
        g.setPen(QPen(QColor(200, 40, 40), 2.6, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        g.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    }
    g.end();
    QIcon icon(pm);
    // The faded copy from disabledPicture is what the button shows while disabled. Save takes its
    // disabled look from toolbarIcon instead.
    icon.addPixmap(disabledPicture(pm), QIcon::Disabled);
    return icon;
}
