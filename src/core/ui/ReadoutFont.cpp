/*
 * Returns the named read-out face if the font database lists it, else the system fixed font.
 */
#include "core/ui/ReadoutFont.h"

#include <QFontDatabase>
#include <QStringList>

QFont readoutFont(qreal pointSize)
{
    const QString face = QStringLiteral("Digital Readout");
    QFont f = QFontDatabase::families().contains(face) ? QFont(face) : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSizeF(pointSize);
    return f;
}
