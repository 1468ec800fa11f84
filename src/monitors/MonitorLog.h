#pragma once

#include <QFile>
#include <QString>

class Clock;

namespace monitors {

// The TK40 monitor's CSV log, MonitorLogFile: created with its header when
// logging is switched on, then one row per display update, lines ending CR
// LF. The rows of a live session are good data as they come, so the file
// grows row by row rather than being written whole at the end: each row is
// handed to the system as it is written (a killed program loses none), and
// the file is synced to the disk at least once a second while it holds rows
// not yet synced (with a row, or on the window's timer when rows stop), and
// when the log closes: a power cut loses about the last second. A row the
// system did not take whole is cut off again, so the file always ends with a
// whole line.
class MonitorLog {
public:
    static const QString kHeader;
    // The time between syncs while rows come.
    static constexpr double kSyncSeconds = 1.0;

    explicit MonitorLog(const Clock &clock);
    ~MonitorLog();

    // Creates (or empties) the file at path and writes the header; false
    // when the file cannot be written (a read-only file, a folder, a folder
    // that takes no new file, no room for the header): nothing is left open.
    bool open(const QString &path);
    bool isOpen() const { return m_file.isOpen(); }
    // Appends one line; false when it could not be written whole. The file
    // then keeps the lines before it, and the log stays open until close().
    bool writeLine(const QString &line);
    // Syncs rows written a second or more after the last sync; the window's
    // timer calls it, so rows reach the disk when the stream stops too.
    // False when the sync failed.
    bool syncIfDue();
    // Syncs and closes the file; false when the rows could not be synced.
    bool close();
    // How many times the file has been synced since it was opened.
    int syncs() const { return m_syncs; }

private:
    bool sync();

    const Clock &m_clock;
    QFile m_file;
    qint64 m_whole = 0;     // bytes of whole lines written
    double m_syncedAt = 0;  // when the file was last synced, on m_clock
    bool m_unsynced = false;
    int m_syncs = 0;
};

} // namespace monitors
