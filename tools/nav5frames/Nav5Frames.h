#pragma once

// nav5frames: the frames the GPS tool sends for each of its receiver set-ups,
// for checks made outside the program. The real profile code runs against
// devsim's receiver in the same process, on a clock of its own (its pauses
// and waits cost no time). The receiver hears only frames sent at its port
// 1's rate and answers at that rate, as on a real line: when a profile moves
// port 1 to another rate, the host's next poll goes unanswered and the host
// follows to the new rate and polls again.
//
//   nav5frames PROFILE OUT
//
// PROFILE is tk40, km60, tk7 or kw60 (the buttons "Set up GPS system for")
// or nmea (the NMEA button "NAV5 with TK40": the connection at 115200 baud,
// the message reset on receiver port 1 and the NMEA set-up). OUT gets one
// line per frame sent, in order: the host's rate in baud, a blank, and the
// frame's bytes in hexadecimal (two upper-case digits each, separated by
// blanks), e.g. "115200 B5 62 06 08 00 00 0E 30". Every frame that went on
// the line is listed, also those the receiver could not hear (the rate
// forcing's passes at other rates).

#include "ReceiverOptions.h" // tools/devsim

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace nav5frames {

// One frame as the host wrote it, and the host's rate then.
struct SentFrame {
    int32_t baud = 0;
    QByteArray bytes;
};

// The profile names, in the order above.
const QStringList &profileNames();

struct ProfileRun {
    std::vector<SentFrame> frames;
    std::vector<devsim::UbxCommand> heard; // the frames the receiver took, in order
    QStringList messages; // the message boxes the run showed
    bool succeeded = false;
};

// The receiver a profile runs against.
devsim::ReceiverOptions receiverOptions();

// Runs the named profile against the in-process receiver; nothing for an
// unknown name.
std::optional<ProfileRun> runProfile(const QString &name);

// The line of a frame in OUT, without its line end.
QByteArray frameLine(const SentFrame &frame);

// The tool: arguments without the program's name. 0 when the file was
// written and the profile succeeded, 1 when it failed or the file could not
// be written, 2 for a wrong command line.
int nav5framesMain(const QStringList &args, FILE *out, FILE *err);

} // namespace nav5frames
