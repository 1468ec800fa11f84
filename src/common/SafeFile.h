#pragma once

#include <QByteArray>
#include <QString>

// Whole-or-nothing file writing: the data goes to a temporary file in the
// target's folder, every write is checked, and only a complete file is renamed
// over the target. A failed write leaves the old file as it was.
namespace kv {

struct FileResult {
    bool ok = false;
    QString error; // the system's text of what went wrong, empty when ok
};

FileResult writeFileWhole(const QString &path, const QByteArray &data);
// Reads a whole file; ok false (and data empty) when it cannot be opened or read.
FileResult readFileWhole(const QString &path, QByteArray &data);

} // namespace kv
