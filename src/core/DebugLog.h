#pragma once

#include <QString>

class KvError;
struct BuildFlags;

// The debug log Analysis.log: in debug mode (and not in development mode)
// each line is appended and the file closed again, so it can be read while
// the program runs. A line that cannot be written is dropped.
class DebugLogFile {
public:
    DebugLogFile(const BuildFlags &flags, const QString &path) : m_flags(flags), m_path(path) {}

    bool enabled() const;
    void line(const QString &text) const;
    // The eight-line error report block of a failed procedure.
    void reportError(const QString &procedure, const KvError &error) const;

private:
    const BuildFlags &m_flags;
    const QString &m_path;
};
