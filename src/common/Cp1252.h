#pragma once

#include <QByteArray>
#include <QString>

// The 8-bit character set of the system's files (Windows-1252).
namespace cp1252 {

QString decode(const QByteArray &bytes);
QString decode(const char *data, qsizetype n);
// Characters the set cannot hold become "?".
QByteArray encode(const QString &text);

} // namespace cp1252
