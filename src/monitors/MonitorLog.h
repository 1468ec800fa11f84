#pragma once

#include <QSaveFile>
#include <QString>
#include <memory>

namespace monitors {

// The TK40 monitor's CSV log, MonitorLogFile: a header line when logging is
// switched on, then one row per display update, lines ending CR LF. The log
// is written whole or not at all: its lines go to a temporary file beside
// the target, which replaces the target only when logging is switched off
// (or the program ends), so an earlier log stays as it was until then.
class MonitorLog {
public:
    static const QString kHeader;

    ~MonitorLog();
    // Starts a new log at path with its header; false when the file cannot
    // be written (a read-only file, a folder that takes no new file).
    bool open(const QString &path);
    bool isOpen() const { return bool(m_file); }
    void writeLine(const QString &line);
    // Puts the log in place; false when it could not be (nothing is replaced).
    bool close();

private:
    std::unique_ptr<QSaveFile> m_file;
};

} // namespace monitors
