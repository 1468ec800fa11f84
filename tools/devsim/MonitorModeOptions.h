/*
 * Declares the command-line options of the logger's monitor mode and the meter's live mode, and
 * the functions that register and read them. Each option is a field built from its name, help and,
 * when it takes one, a value name and default.
 */
#pragma once

#include "MonitorOptions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

// The devsim program's options of the TK40 logger's monitor mode.
namespace devsim {

struct MonitorModeOptions {
    // A plain flag: it takes no value.
    QCommandLineOption monitor{"monitor", "Answer \"z\" with the live stream, a frame every 10 ms (the KM60's made "
                                          "from its first continuous run, stopped by \"X\")."};
    // Seed, minutes and characters per frame carry defaults, so the parser always has a value for
    // them.
    QCommandLineOption seed{"monitor-seed", "Seed of the simulated car the stream shows.", "s", "1"};
    QCommandLineOption minutes{"monitor-minutes", "Minutes of driving the stream repeats.", "m", "2"};
    QCommandLineOption nmea{"nmea-per-frame", "NMEA characters a frame carries during a burst (1 to 8).", "n", "5"};
    // No default: when absent, MonitorOptions keeps its own stopAfter, -1 unless already set.
    QCommandLineOption stopAfter{"stop-after", "Frames sent before the logger leaves monitor mode.", "n"};
    QCommandLineOption stray{"stray-byte", "An extra byte just before this frame (from 0); repeatable.", "frame"};
    QCommandLineOption lost{"lose-bytes", "FRAME,COUNT: the frame's first COUNT bytes never go out; repeatable.",
                            "frame,count"};
    QCommandLineOption setByte{"frame-byte", "FRAME,INDEX,VALUE: byte INDEX of the frame is VALUE (e.g. 0,1,13); "
                               "repeatable.", "frame,index,value"};
    QCommandLineOption versionReply{"version-reply", "HEX: the bytes sent for the next \"V\" in one write (e.g. "
                                    "020004d200); repeatable, one per \"V\".", "hex"};
};

MonitorModeOptions addMonitorModeOptions(QCommandLineParser &p);
// Fills the monitor options; an error text when a value is not usable.
QString readMonitorModeOptions(const QCommandLineParser &p, const MonitorModeOptions &names, MonitorOptions &out);

} // namespace devsim
