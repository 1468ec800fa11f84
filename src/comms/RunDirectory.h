#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

class AppContext;
class SerialLink;

// One run of a device's run directory, at its directory position (1-based,
// in the order of the reply): the download asks for a run by position.
struct DirectoryRun {
    int32_t position = 0;
    int32_t RunNumber = 0;  // the device's number, from 0 (shown as RunNumber + 1)
    int32_t EndAddress = 0; // 24-bit, high byte first
    int32_t RunType = 0;    // KM60: 0 continuous, 3, 5, 7 summary runs; TK40: always 0
    int32_t RunLength = 0;  // 8-byte records
    QString timeText;       // local and GMT time of the run; empty without GPS time
};

// A line of the run list and the directory position it stands for. Runs
// without a line (a KM60 type the program does not know) leave no gap that
// could shift the later lines' positions.
struct RunListLine {
    int32_t position = 0;
    QString text;
};

// The run directory as the download window keeps it.
struct RunDirectory {
    // Runs in the directory; 0 when the device holds none; -1 when the reply
    // never came, broke off, or names a length no run can have.
    int32_t RunCount = 0;
    std::vector<DirectoryRun> runs; // position i at index i - 1
    std::vector<RunListLine> lines;

    // The run at a position, nullptr when there is none.
    const DirectoryRun *at(int32_t position) const;
};

// Directory records are 13 bytes; the reply ends with 5 zero bytes.
constexpr int kDirectoryRecordSize = 13;
constexpr int kDirectoryEndSize = 5;
// A run is addressed by one byte (position - 1), and the run table has room
// for 255 runs: later records are counted but offered for no download.
constexpr int32_t kMaxDirectoryRuns = 255;
// Run numbers are one byte: no device lists more than 256 runs.
constexpr int kMaxDirectoryReply = 256 * kDirectoryRecordSize + kDirectoryEndSize;
// No device run is longer than its 24-bit address space.
constexpr int32_t kMaxRunRecords = 1 << 24;

// Whether a reply gathered so far is whole: 13k + 5 bytes ending in 5 zeros.
// Zero bytes inside records do not end it.
bool runDirectoryComplete(const QByteArray &reply);
// Decodes a whole reply for the build's device family (TK40 or KM60).
RunDirectory decodeRunDirectory(const AppContext &ctx, const QByteArray &reply);

// Asks the connected device for its run directory ("N") and decodes it. The
// port stays open; the caller closes it.
RunDirectory CheckRunsAvailable(SerialLink &link);
