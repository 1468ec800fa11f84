#pragma once

#include "core/BuildFlags.h"
#include "core/StoreTypes.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <optional>

// The run file family (".run"): every file starts with the magic 7576 and its
// hardware type code. Raw run files hold one run's device bytes exactly as the
// device produced them; analysis files hold everything in memory; summary run
// files hold one KM60 summary record.
namespace runfile {

constexpr int32_t kMagic = 7576;
constexpr int64_t kHeaderSize = 8; // magic and type code, two i32
// Where the column blocks of a record-layout file and the record of a summary
// run file start: after the header and the record count or highest index.
constexpr int64_t kBodyOffset = kHeaderSize + 4;

// The second number of every run file.
enum TypeCode : int32_t {
    TK40Raw = 1,       // record layout
    KM60Raw = 202,     // record layout
    TK7Raw = 200,      // stream layout
    KW60Raw = 201,     // stream layout
    TK40Analysis = 10,
    TK7Analysis = 7,
    KW60Analysis = 8,
    KM60Analysis = 9,
    KM60Summary = 101,
};

enum class FileKind { RecordRaw, StreamRaw, Analysis, Summary };

// What a known type code stands for.
struct CodeInfo {
    FileKind kind;
    Family family;
};

// The kind and device family of a type code; nothing for a code the system
// does not write.
std::optional<CodeInfo> codeInfo(int32_t code);

// The device family whose files a build writes: the first set hardware flag in
// the order TK40, TK7, KM60, KW60. (BuildFlags::family() tests KW60 before
// KM60; the two differ only when more than one flag is set.)
Family writerFamily(const BuildFlags &flags);
// The raw run file code (1, 200, 202, 201) and analysis file code (10, 7, 9, 8)
// of writerFamily(); 0 when no hardware flag is set.
int32_t rawCodeFor(const BuildFlags &flags);
int32_t analysisCodeFor(const BuildFlags &flags);

// The header of a file, classified.
struct FileClass {
    enum Status {
        NotRunFile,  // shorter than the header, or the magic is not 7576
        UnknownCode, // a run file with a code the system does not write
        Known,
    };
    Status status = NotRunFile;
    int32_t code = 0;              // the second i32 (0 when shorter than the header)
    FileKind kind = FileKind::RecordRaw; // valid when Known
    Family family = Family::None;        // valid when Known

    bool known() const { return status == Known; }
};

// Classifies a file from its first bytes (the whole file or at least its
// first 8 bytes).
FileClass classifyRunFile(const QByteArray &firstBytes);

// Why a reader refused a file.
enum class ReadError {
    None,
    NotRunFile,  // shorter than the header, or the magic is not 7576
    UnknownCode, // a code the system does not write
    WrongKind,   // a run file of another kind than the reader's
    BadCount,    // record count not positive, or summary bound negative
    BadLength,   // the file ends before the data its count or bound gives
};

// A record-layout raw run as read: row 0 and the n data records.
struct RecordRun {
    ReadError error = ReadError::None;
    int32_t code = 0;
    std::array<uint8_t, 8> rawHeader{};
    QByteArray records; // n records row by row, 8 bytes each

    bool ok() const { return error == ReadError::None; }
    int32_t recordCount() const { return static_cast<int32_t>(records.size() / 8); }
};

// A stream-layout raw run as read: every byte after the header.
struct StreamRun {
    ReadError error = ReadError::None;
    int32_t code = 0;
    QByteArray stream;

    bool ok() const { return error == ReadError::None; }
};

// A summary run file as read. The file carries no name, so run.Name is empty;
// run.Data holds indices 0 to U.
struct SummaryRunFile {
    ReadError error = ReadError::None;
    SummaryRun run;

    bool ok() const { return error == ReadError::None; }
};

// A record-layout raw run file: header, the record count n, then eight column
// blocks of n + 1 bytes (row 0 is the run's header row). records holds the n
// records row by row, 8 bytes each. A negative count is written as 0.
QByteArray encodeRecordRun(int32_t code, const std::array<uint8_t, 8> &rawHeader,
                           const uint8_t *records, int32_t recordCount);

// Eight column blocks <-> rows of 8 bytes, count rows, at about the speed of a
// memory copy. columns[k] points at byte k of the first row in column block k.
void columnsToRows(const char *const columns[8], int64_t count, char *rows);
void rowsToColumns(const char *rows, int64_t count, char *const columns[8]);

// A stream-layout raw run file: header, then the stream bytes (no count).
QByteArray encodeStreamRun(int32_t code, const QByteArray &stream);

// A summary run file: header with code 101, U = the highest index, then the
// U + 1 record bytes. The record's indices are written from 0 whatever its
// lower bound; a record without elements writes U = -1, which no reader takes.
QByteArray encodeSummaryRunFile(const BoundedArray<uint8_t> &record);

// The checks of a file's layout that need only its first bytes and its
// length, made before anything is read or allocated for its body: the header
// (as classifyRunFile), then the record count and the bytes behind it (record
// layout), or the highest index and the bytes behind it (summary run file).
// Bytes after the data are ignored; a stream-layout file may hold no stream
// bytes (a run without rows). Analysis files are checked whole by their
// loader; here only their header is.
struct FileLayout {
    FileClass header;
    ReadError error = ReadError::NotRunFile;
    // Records (record layout), stream bytes (stream layout) or record bytes
    // U + 1 (summary run file) when ok; 0 for analysis files.
    int64_t count = 0;

    bool ok() const { return error == ReadError::None; }
};

// How many first bytes checkLayout needs (fewer when the file is shorter).
constexpr int64_t kLayoutProbeSize = 12;
FileLayout checkLayout(const QByteArray &firstBytes, int64_t fileSize);

// Turns the column blocks of a record-layout file of n records (its layout
// checked with checkLayout) into row 0, the header row, and the n records,
// 8 bytes each, row by row into rows. False, with nothing written, when the
// file is shorter than 12 + 8(n + 1) bytes or n is not positive.
bool decodeRecordBody(const QByteArray &file, int32_t n, std::array<uint8_t, 8> &rawHeader, uint8_t *rows);

// Readers of whole files. Each checks the header (magic, known code, the
// reader's kind) and the body's size before it allocates; a refused file
// gives an error and no data.
//
// Record layout: refused unless n > 0 and the file holds at least
// 12 + 8(n + 1) bytes; bytes after them are ignored.
RecordRun readRecordRun(const QByteArray &file);
// Stream layout: every byte after the header, none included.
StreamRun readStreamRun(const QByteArray &file);
// Summary run file: refused when U is negative or fewer than U + 1 bytes
// follow it. Bytes after the record are ignored.
SummaryRunFile readSummaryRunFile(const QByteArray &file);

} // namespace runfile
