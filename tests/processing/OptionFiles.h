#pragma once

// Reading the option dialogs' configuration files back in tests.

#include "support/TempDir.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The keys of a "Key","Value" file in file order.
inline QStringList fileKeys(const QString &path)
{
    QStringList keys;
    for (const QByteArray &line : TempDir::read(path).split('\n')) {
        const qsizetype open = line.indexOf('"');
        const qsizetype close = line.indexOf('"', open + 1);
        if (open >= 0 && close > open)
            keys << QString::fromLatin1(line.mid(open + 1, close - open - 1));
    }
    return keys;
}
