#pragma once

#include <QByteArray>
#include <QString>

// The 8-bit character set of the system's files (Windows-1252).
namespace cp1252 {

QString decode(const QByteArray &bytes);
QString decode(const char *data, qsizetype n);
// Characters the set cannot hold become "?".
QByteArray encode(const QString &text);
// Whether the set holds every character of the text.
bool holds(const QString &text);

// Texts of the configuration files. A text the set holds is written in it, as
// it always was; any other text (a folder named with Polish letters) is
// written in UTF-8 so that it comes back whole. Reading takes a field as
// UTF-8 only when its bytes are valid UTF-8 and spell a text the set cannot
// hold, which a file of Windows-1252 text practically never does.
QByteArray encodeText(const QString &text);
QString decodeText(const QByteArray &bytes);

} // namespace cp1252
