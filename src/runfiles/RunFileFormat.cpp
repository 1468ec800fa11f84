#include "runfiles/RunFileFormat.h"

#include "common/BinaryIO.h"

#include <cstring>

namespace runfile {

namespace {

// 16 bytes as one vector; GCC and Clang turn the interleaves below into the
// unpack instructions of SSE2 or NEON.
using Bytes16 = uint8_t __attribute__((vector_size(16)));

Bytes16 load16(const char *p)
{
    Bytes16 v;
    std::memcpy(&v, p, 16);
    return v;
}

void store16(char *p, Bytes16 v) { std::memcpy(p, &v, 16); }

inline Bytes16 interleaveLow(Bytes16 a, Bytes16 b)
{
    return __builtin_shufflevector(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
}

inline Bytes16 interleaveHigh(Bytes16 a, Bytes16 b)
{
    return __builtin_shufflevector(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15,
                                   31);
}

// One perfect shuffle of a 128-byte block held in eight vectors: vectors i and
// i + 4 are interleaved byte by byte into vectors 2i and 2i + 1. Numbering the
// 128 bytes by a 7-bit address (vector, byte), a round rotates every byte's
// address left by one bit. Written out so that the block stays in registers.
struct Block128 {
    Bytes16 v0, v1, v2, v3, v4, v5, v6, v7;

    void shuffle()
    {
        *this = {interleaveLow(v0, v4), interleaveHigh(v0, v4), interleaveLow(v1, v5),
                 interleaveHigh(v1, v5), interleaveLow(v2, v6), interleaveHigh(v2, v6),
                 interleaveLow(v3, v7), interleaveHigh(v3, v7)};
    }
};

} // namespace

// Column blocks <-> rows, 16 rows at a time. In a block of 16 rows, the byte
// of column c and row r has the address c2 c1 c0 r3 r2 r1 r0 in the column
// blocks and r3 r2 r1 r0 c2 c1 c0 in the rows: three rounds take the first to
// the second, four (a full turn of seven) take the second back.
// columns[k] points at byte k of the first row in its block; rows are
// contiguous, 8 bytes each.
void columnsToRows(const char *const columns[8], int64_t count, char *rows)
{
    const char *c0 = columns[0], *c1 = columns[1], *c2 = columns[2], *c3 = columns[3];
    const char *c4 = columns[4], *c5 = columns[5], *c6 = columns[6], *c7 = columns[7];
    int64_t r = 0;
    for (; r + 16 <= count; r += 16) {
        Block128 b{load16(c0 + r), load16(c1 + r), load16(c2 + r), load16(c3 + r),
                   load16(c4 + r), load16(c5 + r), load16(c6 + r), load16(c7 + r)};
        b.shuffle();
        b.shuffle();
        b.shuffle();
        char *out = rows + r * 8;
        store16(out, b.v0);
        store16(out + 16, b.v1);
        store16(out + 32, b.v2);
        store16(out + 48, b.v3);
        store16(out + 64, b.v4);
        store16(out + 80, b.v5);
        store16(out + 96, b.v6);
        store16(out + 112, b.v7);
    }
    for (; r < count; ++r)
        for (int k = 0; k < 8; ++k)
            rows[r * 8 + k] = columns[k][r];
}

void rowsToColumns(const char *rows, int64_t count, char *const columns[8])
{
    char *c0 = columns[0], *c1 = columns[1], *c2 = columns[2], *c3 = columns[3];
    char *c4 = columns[4], *c5 = columns[5], *c6 = columns[6], *c7 = columns[7];
    int64_t r = 0;
    for (; r + 16 <= count; r += 16) {
        const char *in = rows + r * 8;
        Block128 b{load16(in),      load16(in + 16), load16(in + 32), load16(in + 48),
                   load16(in + 64), load16(in + 80), load16(in + 96), load16(in + 112)};
        b.shuffle();
        b.shuffle();
        b.shuffle();
        b.shuffle();
        store16(c0 + r, b.v0);
        store16(c1 + r, b.v1);
        store16(c2 + r, b.v2);
        store16(c3 + r, b.v3);
        store16(c4 + r, b.v4);
        store16(c5 + r, b.v5);
        store16(c6 + r, b.v6);
        store16(c7 + r, b.v7);
    }
    for (; r < count; ++r)
        for (int k = 0; k < 8; ++k)
            columns[k][r] = rows[r * 8 + k];
}

namespace {

// The codes each family's builds write.
struct FamilyCodes {
    Family family;
    int32_t raw;
    int32_t analysis;
};

constexpr FamilyCodes kFamilyCodes[] = {
    {Family::TK40, TK40Raw, TK40Analysis},
    {Family::TK7, TK7Raw, TK7Analysis},
    {Family::KM60, KM60Raw, KM60Analysis},
    {Family::KW60, KW60Raw, KW60Analysis},
};

const FamilyCodes *codesOf(Family f)
{
    for (const FamilyCodes &c : kFamilyCodes)
        if (c.family == f)
            return &c;
    return nullptr;
}

// The layout check of a whole-file reader, which also refuses files of
// another kind than its own.
ReadError layoutError(const FileLayout &l, FileKind expected)
{
    if (l.header.known() && l.header.kind != expected)
        return ReadError::WrongKind;
    return l.error;
}

} // namespace

std::optional<CodeInfo> codeInfo(int32_t code)
{
    switch (code) {
    case TK40Raw: return CodeInfo{FileKind::RecordRaw, Family::TK40};
    case KM60Raw: return CodeInfo{FileKind::RecordRaw, Family::KM60};
    case TK7Raw: return CodeInfo{FileKind::StreamRaw, Family::TK7};
    case KW60Raw: return CodeInfo{FileKind::StreamRaw, Family::KW60};
    case TK40Analysis: return CodeInfo{FileKind::Analysis, Family::TK40};
    case TK7Analysis: return CodeInfo{FileKind::Analysis, Family::TK7};
    case KW60Analysis: return CodeInfo{FileKind::Analysis, Family::KW60};
    case KM60Analysis: return CodeInfo{FileKind::Analysis, Family::KM60};
    case KM60Summary: return CodeInfo{FileKind::Summary, Family::KM60};
    default: return std::nullopt;
    }
}

Family writerFamily(const BuildFlags &flags)
{
    if (flags.HardwareTK40) return Family::TK40;
    if (flags.HardwareTK7) return Family::TK7;
    if (flags.HardwareKM60) return Family::KM60;
    if (flags.HardwareKW60) return Family::KW60;
    return Family::None;
}

int32_t rawCodeFor(const BuildFlags &flags)
{
    const FamilyCodes *c = codesOf(writerFamily(flags));
    return c ? c->raw : 0;
}

int32_t analysisCodeFor(const BuildFlags &flags)
{
    const FamilyCodes *c = codesOf(writerFamily(flags));
    return c ? c->analysis : 0;
}

FileClass classifyRunFile(const QByteArray &firstBytes)
{
    FileClass c;
    // A file shorter than its header would read part of its magic or code
    // as zeros; it is not taken for a run file whatever those bytes are.
    if (firstBytes.size() < kHeaderSize)
        return c;
    BinaryReader r(firstBytes.left(kHeaderSize));
    const int32_t magic = r.i32();
    c.code = r.i32();
    if (magic != kMagic)
        return c;
    if (const auto info = codeInfo(c.code)) {
        c.status = FileClass::Known;
        c.kind = info->kind;
        c.family = info->family;
    } else {
        c.status = FileClass::UnknownCode;
    }
    return c;
}

FileLayout checkLayout(const QByteArray &firstBytes, int64_t fileSize)
{
    FileLayout l;
    l.header = classifyRunFile(firstBytes);
    switch (l.header.status) {
    case FileClass::NotRunFile:
        l.error = ReadError::NotRunFile;
        return l;
    case FileClass::UnknownCode:
        l.error = ReadError::UnknownCode;
        return l;
    case FileClass::Known:
        break;
    }
    BinaryReader r(firstBytes.left(kBodyOffset));
    r.seek(kHeaderSize);
    // A file that ends before its count reads a count of 0, which is refused.
    const int64_t number = r.i32();
    l.error = ReadError::None;
    switch (l.header.kind) {
    case FileKind::RecordRaw:
        // Readers stop at the end of their data: bytes after it (a shorter
        // run saved over a longer file by another writer) are ignored.
        if (number <= 0)
            l.error = ReadError::BadCount;
        else if (fileSize < kBodyOffset + 8 * (number + 1))
            l.error = ReadError::BadLength;
        else
            l.count = number;
        break;
    case FileKind::StreamRaw:
        // Every byte after the header is stream data; there may be none.
        l.count = fileSize - kHeaderSize;
        break;
    case FileKind::Summary:
        if (fileSize < kBodyOffset || number < 0)
            l.error = ReadError::BadCount;
        else if (number + 1 > fileSize - kBodyOffset)
            l.error = ReadError::BadLength;
        else
            l.count = number + 1;
        break;
    case FileKind::Analysis:
        break;
    }
    return l;
}

bool decodeRecordBody(const QByteArray &file, int32_t n, std::array<uint8_t, 8> &rawHeader, uint8_t *rows)
{
    const int64_t fileRows = int64_t(n) + 1; // row 0 is the header row
    if (n <= 0 || file.size() < kBodyOffset + 8 * fileRows)
        return false;
    const char *blocks = file.constData() + kBodyOffset;
    const char *columns[8];
    for (int k = 0; k < 8; ++k) {
        rawHeader[k] = static_cast<uint8_t>(blocks[k * fileRows]);
        columns[k] = blocks + k * fileRows + 1; // record 1 of column block k
    }
    columnsToRows(columns, n, reinterpret_cast<char *>(rows));
    return true;
}

QByteArray encodeRecordRun(int32_t code, const std::array<uint8_t, 8> &rawHeader,
                           const uint8_t *records, int32_t recordCount)
{
    const int32_t n = recordCount > 0 ? recordCount : 0;
    const int64_t rows = int64_t(n) + 1;
    // Laid out in place: a run of an hour is megabytes, written once.
    QByteArray file(static_cast<qsizetype>(kBodyOffset + 8 * rows), Qt::Uninitialized);
    const int32_t head[3] = {kMagic, code, n};
    std::memcpy(file.data(), head, sizeof head);
    // Column block k holds byte k of row 0, row 1, ..., row n.
    char *columns[8];
    for (int k = 0; k < 8; ++k) {
        columns[k] = file.data() + kBodyOffset + k * rows;
        columns[k][0] = static_cast<char>(rawHeader[k]);
        ++columns[k];
    }
    rowsToColumns(reinterpret_cast<const char *>(records), n, columns);
    return file;
}

QByteArray encodeStreamRun(int32_t code, const QByteArray &stream)
{
    BinaryWriter w(kHeaderSize + stream.size());
    w.i32(kMagic);
    w.i32(code);
    w.bytes(stream);
    return w.take();
}

QByteArray encodeSummaryRunFile(const BoundedArray<uint8_t> &record)
{
    const int64_t count = static_cast<int64_t>(record.items.size());
    BinaryWriter w(kBodyOffset + count);
    w.i32(kMagic);
    w.i32(KM60Summary);
    w.i32(static_cast<int32_t>(count - 1));
    w.write(record.items.data(), count);
    return w.take();
}

RecordRun readRecordRun(const QByteArray &file)
{
    RecordRun run;
    const FileLayout layout = checkLayout(file, file.size());
    run.code = layout.header.code;
    run.error = layoutError(layout, FileKind::RecordRaw);
    if (!run.ok())
        return run;
    run.records = QByteArray(static_cast<qsizetype>(8 * layout.count), Qt::Uninitialized);
    decodeRecordBody(file, static_cast<int32_t>(layout.count), run.rawHeader,
                     reinterpret_cast<uint8_t *>(run.records.data()));
    return run;
}

StreamRun readStreamRun(const QByteArray &file)
{
    StreamRun run;
    const FileLayout layout = checkLayout(file, file.size());
    run.code = layout.header.code;
    run.error = layoutError(layout, FileKind::StreamRaw);
    if (run.ok())
        run.stream = file.mid(kHeaderSize);
    return run;
}

SummaryRunFile readSummaryRunFile(const QByteArray &file)
{
    SummaryRunFile result;
    const FileLayout layout = checkLayout(file, file.size());
    result.error = layoutError(layout, FileKind::Summary);
    if (!result.ok())
        return result;
    result.run.Data.hasStorage = true;
    result.run.Data.lowerBound = 0;
    result.run.Data.items.assign(file.constData() + kBodyOffset, file.constData() + kBodyOffset + layout.count);
    return result;
}

} // namespace runfile
