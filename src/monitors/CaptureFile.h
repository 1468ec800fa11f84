#pragma once

#include <QByteArray>
#include <QString>

class Prompts;

// Saving a live monitor's capture as a raw run file that the analysis
// program loads.
namespace monitors {

// Whether a file can be written at path: an existing file that opens for
// appending and is not read-only, or a new name in a folder that takes new
// files. Nothing is created or emptied, so an old file survives a write
// that fails later.
bool IsFileWritable(const QString &path);

// The save dialog ("Save Run Data", run data files or all files, asking
// before an existing file is replaced), again after "File has been locked by
// another program or is otherwise inaccessible" until the file is written
// whole or the user cancels. The file holds head, then body, written
// straight from where they lie (an hour's capture is tens of megabytes).
// True when it was written.
bool SaveCaptureFile(Prompts &prompts, const QByteArray &head, const QByteArray &body = QByteArray());

} // namespace monitors
