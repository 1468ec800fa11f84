#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QFileDevice;

// Whole-or-nothing file writing: the data goes to a temporary file in the
// target's folder, every write is checked, and only a complete file is renamed
// over the target. A failed write leaves the old file as it was. A target
// that cannot be replaced (a device, a pipe) is written in place.
namespace kv {

struct FileResult {
    bool ok = false;
    QString error; // the system's text of what went wrong, empty when ok
};

FileResult writeFileWhole(const QString &path, const QByteArray &data);
// Reads a whole file; ok false (and data empty) when it cannot be opened or read.
FileResult readFileWhole(const QString &path, QByteArray &data);

// A file written piece by piece, whole or nothing: a new or ordinary file
// is written into a temporary file beside it, which commit() renames over
// it; a target that cannot be replaced (a device such as /dev/null, a pipe)
// is written in place, never renamed over. Destroyed without commit(), the
// temporary file goes and the target stays as it was.
class StreamedFile {
public:
    explicit StreamedFile(const QString &path);
    ~StreamedFile();
    StreamedFile(const StreamedFile &) = delete;
    StreamedFile &operator=(const StreamedFile &) = delete;

    FileResult open();
    // The device to write to, after a successful open().
    QFileDevice &device() { return *m_file; }
    // Flushes, and puts the file in place; not ok when anything failed.
    FileResult commit();

private:
    QString m_path;
    std::unique_ptr<QFileDevice> m_file;
    bool m_inPlace = false;
};

} // namespace kv
