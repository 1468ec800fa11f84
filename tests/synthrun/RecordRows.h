#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

// A record-layout raw run file as the run store holds it once loaded as the
// first run: records 0 to n-1 (RawStart 0), the header row apart.
struct RecordFile {
    int32_t code = 0;
    std::array<uint8_t, 8> header{};
    std::vector<std::array<uint8_t, 8>> records;
};

// An 8-byte record written out by hand; missing bytes are 0.
inline std::array<uint8_t, 8> record(std::initializer_list<int> bytes)
{
    std::array<uint8_t, 8> r{};
    size_t i = 0;
    for (int b : bytes)
        r[i++] = uint8_t(b);
    return r;
}

inline int32_t le32(const QByteArray &b, int at)
{
    return int32_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24);
}

// Column block k holds byte k of row 0, row 1, ..., row n.
inline RecordFile splitRecordFile(const QByteArray &file)
{
    RecordFile f;
    f.code = le32(file, 4);
    const int32_t n = le32(file, 8);
    f.records.resize(size_t(n));
    for (int k = 0; k < 8; ++k) {
        const char *block = file.constData() + 12 + qsizetype(k) * (n + 1);
        f.header[size_t(k)] = uint8_t(block[0]);
        for (int32_t r = 0; r < n; ++r)
            f.records[size_t(r)][size_t(k)] = uint8_t(block[r + 1]);
    }
    return f;
}

// The run store's row count for a TK40 run: one row per record, except that a
// record whose predecessor has bit 0 of its third byte set while the record
// seven before that has it clear starts a GPS block of seven records which,
// with the record after it, gives one row. Blocks are looked for only inside
// the window RawStart + 9 < i < RawEnd - 8.
inline int32_t tk40StoreRows(const RecordFile &f)
{
    const int32_t rawStart = 0, rawEnd = int32_t(f.records.size()) - 1;
    const int32_t runStart = 1;
    int32_t c = runStart, i = rawStart;
    auto flagged = [&](int32_t r) { return (f.records[size_t(r)][2] & 1) != 0; };
    while (i <= rawEnd) {
        if (rawStart + 9 < i && i < rawEnd - 8 && flagged(i - 1) && !flagged(i - 8)) {
            c += 1;
            i += 8;
        } else {
            c += 1;
            i += 1;
        }
    }
    c -= 1;
    return c - runStart + 1;
}

// The same for a KM60 run: s rows a record (header byte 1, read as 1 when 0 or
// above 20), inside the window RawStart + 1 < i < RawEnd - 3 only, a record
// after one with bit 2 of its first byte set standing for a GPS block of three
// records and the sample after it.
inline int32_t km60StoreRows(const RecordFile &f)
{
    int s = f.header[0];
    if (s == 0 || s > 20)
        s = 1;
    const int32_t rawStart = 0, rawEnd = int32_t(f.records.size()) - 1;
    const int32_t runStart = 1;
    int32_t c = runStart, i = rawStart;
    while (i <= rawEnd) {
        if (rawStart + 1 < i && i < rawEnd - 3) {
            c += s;
            i += (f.records[size_t(i - 1)][0] & 4) ? 4 : 1;
        } else {
            i += 1;
        }
    }
    c -= 1;
    return c - runStart + 1;
}
