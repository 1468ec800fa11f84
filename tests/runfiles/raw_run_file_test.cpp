/*
 * Checks the raw run file layouts: record runs, stream runs and summary run files, each opening
 * with the magic 7576 (981D0000) and an i32 code. A record run then holds an i32 record count n
 * and eight column blocks of n + 1 bytes. Each block is a header byte followed by byte k of every
 * 8-byte record, so the encoder turns rows into columns and the reader turns them back.
 * recordFileByOffsets builds the expected file from direct offsets, independently of the encoder.
 * Stream runs carry their bytes straight after the code, and summary files carry an i32 highest
 * index and then the bytes.
 */
#include "runfiles/RunFileFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace runfile;

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// Record r (1-based) of a test run: distinct bytes in every row and column.
uint8_t recordByte(int64_t r, int k) { return static_cast<uint8_t>(r * 8 + k * 37 + 11); }

// The raw header row, one byte per column; byte k opens column block k.
constexpr std::array<uint8_t, 8> kHeaderRow{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};

// Rows in the order the encoder takes them: record r's eight bytes start at (r - 1) * 8.
std::vector<uint8_t> testRecords(int32_t n)
{
    std::vector<uint8_t> rows(static_cast<size_t>(n) * 8);
    for (int64_t r = 1; r <= n; ++r)
        for (int k = 0; k < 8; ++k)
            rows[(r - 1) * 8 + k] = recordByte(r, k);
    return rows;
}

// A record-layout file laid out byte by byte from the offset rule
// 12 + k(n + 1) + r, independently of the encoder.
QByteArray recordFileByOffsets(int32_t code, int32_t n)
{
    // 12 header bytes, then eight columns of n + 1 bytes; for n = 2 that is 36 bytes.
    QByteArray f(12 + 8 * (n + 1), '\0');
    // Magic, code and count as three i32 words.
    const int32_t head[3] = {7576, code, n};
    std::memcpy(f.data(), head, 12);
    char *p = f.data();
    // Column k starts at 12 + k(n + 1) with its header byte, and record r's byte k sits r bytes
    // after it.
    for (int64_t k = 0; k < 8; ++k) {
        p[12 + k * (n + 1)] = static_cast<char>(kHeaderRow[k]);
        for (int64_t r = 1; r <= n; ++r)
            p[12 + k * (n + 1) + r] = static_cast<char>(recordByte(r, k));
    }
    return f;
}

} // namespace

TEST(RecordRunFile, WritesHeaderCountAndColumnBlocks)
{
    const uint8_t records[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                               0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27};
    // Column 0 reads A0 (header), 10 (record 1), 20 (record 2); 01000000 is TK40Raw's code 1 and
    // 02000000 is the count.
    const QByteArray expected = hex("981D0000 01000000 02000000"
                                    "A01020 A11121 A21222 A31323 A41424 A51525 A61626 A71727");
    const QByteArray file = encodeRecordRun(TK40Raw, kHeaderRow, records, 2);
    EXPECT_EQ(file, expected);

    const RecordRun run = readRecordRun(expected);
    ASSERT_TRUE(run.ok());
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.rawHeader, kHeaderRow);
    EXPECT_EQ(run.records, QByteArray(reinterpret_cast<const char *>(records), 16));
}

TEST(RecordRunFile, OneRecordIs28Bytes)
{
    const uint8_t record[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // 12 header bytes plus eight columns of two bytes: 12 + 16 = 28.
    EXPECT_EQ(encodeRecordRun(KM60Raw, kHeaderRow, record, 1).size(), 28);
}

// Counts around the 16-row blocks of the transposition, and a one-hour run.
TEST(RecordRunFile, MatchesTheOffsetRuleAtEveryLength)
{
    for (int32_t n : {1, 15, 16, 17, 40, 360'007}) {
        SCOPED_TRACE(n);
        const QByteArray byOffsets = recordFileByOffsets(KM60Raw, n);
        const std::vector<uint8_t> rows = testRecords(n);

        EXPECT_EQ(encodeRecordRun(KM60Raw, kHeaderRow, rows.data(), n), byOffsets);

        const RecordRun run = readRecordRun(byOffsets);
        ASSERT_TRUE(run.ok());
        EXPECT_EQ(run.recordCount(), n);
        EXPECT_EQ(run.rawHeader, kHeaderRow);
        // The reader returns records row by row, the same order in which testRecords built them.
        EXPECT_EQ(run.records, QByteArray(reinterpret_cast<const char *>(rows.data()), rows.size()));
    }
}

TEST(RecordRunFile, RefusesBadCountsLengthsAndHeaders)
{
    // Three records need 8 × 4 = 32 column bytes; one byte fewer must fail the length check.
    QByteArray oneShort = recordFileByOffsets(TK40Raw, 3);
    oneShort.chop(1);
    // Zero, negative and missing counts fail as BadCount; a huge count passes that check but fails
    // as BadLength. Three bytes cannot hold the magic, although zero fill would make it read 7576.
    const struct {
        const char *name;
        QByteArray file;
        ReadError error;
    } cases[] = {
        {"zero count", hex("981D0000 01000000 00000000 0102030405060708"), ReadError::BadCount},
        {"negative count", hex("981D0000 01000000 FFFFFFFF"), ReadError::BadCount},
        {"huge count", hex("981D0000 01000000 FFFFFF7F 0102030405060708"), ReadError::BadLength},
        {"one byte short", oneShort, ReadError::BadLength},
        {"no count", hex("981D0000 01000000"), ReadError::BadCount},
        {"stream code", recordFileByOffsets(TK7Raw, 3), ReadError::WrongKind},
        {"unknown code", recordFileByOffsets(3, 3), ReadError::UnknownCode},
        {"bad magic", hex("00000000 01000000 01000000 0000000000000000 0000000000000000"),
         ReadError::NotRunFile},
        {"short", hex("981D00"), ReadError::NotRunFile},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RecordRun run = readRecordRun(c.file);
        EXPECT_EQ(run.error, c.error);
        // A refusal must also leave records empty, with no partial read.
        EXPECT_TRUE(run.records.isEmpty());
    }
}

TEST(StreamRunFile, IsTheHeaderAndTheBytesWithoutCount)
{
    // C8000000 is code 200, TK7's stream kind; with no count, the stream is every byte after the
    // eight-byte header.
    const QByteArray expected = hex("981D0000 C8000000 AABBCC00FF");
    EXPECT_EQ(encodeStreamRun(TK7Raw, hex("AABBCC00FF")), expected);

    const StreamRun run = readStreamRun(expected);
    ASSERT_TRUE(run.ok());
    EXPECT_EQ(run.code, 200);
    EXPECT_EQ(run.stream, hex("AABBCC00FF"));

    const QByteArray big(100'000, '\x5A');
    // 100,000 stream bytes plus the 8-byte header.
    EXPECT_EQ(encodeStreamRun(KW60Raw, big).size(), 100'008);
    EXPECT_EQ(readStreamRun(encodeStreamRun(KW60Raw, big)).stream, big);
}

// Readers stop at the end of their data: a shorter run saved over a longer
// file by another writer leaves bytes after it.
TEST(RecordRunFile, IgnoresBytesAfterItsData)
{
    const QByteArray file = recordFileByOffsets(TK40Raw, 3);
    // Five trailing bytes must change neither the records nor the header.
    const RecordRun run = readRecordRun(file + hex("0102030405"));
    ASSERT_TRUE(run.ok());
    EXPECT_EQ(run.records, readRecordRun(file).records);
    EXPECT_EQ(run.rawHeader, readRecordRun(file).rawHeader);
}

TEST(StreamRunFile, TakesAnEmptyStreamRefusesOtherKinds)
{
    // C9 is code 201, a KW60 stream; a stream with no bytes still reads as valid.
    const StreamRun empty = readStreamRun(hex("981D0000 C9000000"));
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty.stream.isEmpty());
    // A record run's code is WrongKind for the stream reader, and three bytes are too short for
    // the header.
    EXPECT_EQ(readStreamRun(hex("981D0000 01000000 01000000")).error, ReadError::WrongKind);
    EXPECT_EQ(readStreamRun(hex("981D")).error, ReadError::NotRunFile);
}

TEST(SummaryRunFileFormat, IsTheHighestIndexAndTheRecordBytes)
{
    // 65 is code 101; the i32 after it is the highest index, 2 for three bytes, not the count.
    const QByteArray expected = hex("981D0000 65000000 02000000 0A0B0C");
    EXPECT_EQ(encodeSummaryRunFile(BoundedArray<uint8_t>{0, {0x0A, 0x0B, 0x0C}, true}), expected);

    const SummaryRunFile file = readSummaryRunFile(expected + hex("EEEE")); // extra bytes ignored
    ASSERT_TRUE(file.ok());
    // The file stores no name, so the name of the run read back is empty.
    EXPECT_EQ(file.run, (SummaryRun{QString(), {0, {0x0A, 0x0B, 0x0C}, true}}));
}

TEST(SummaryRunFileFormat, RefusesNegativeOrOversizedBound)
{
    // A bound of -1 or the smallest i32 is BadCount, a bound whose bytes are not all present is
    // BadLength, and CA (202, a KM60 record run code) is WrongKind. Each refusal leaves the data
    // empty.
    const struct {
        const char *bytes;
        ReadError error;
    } cases[] = {
        {"981D0000 65000000 FFFFFFFF", ReadError::BadCount},
        {"981D0000 65000000 00000080", ReadError::BadCount},
        {"981D0000 65000000 FFFFFF7F 01", ReadError::BadLength},
        {"981D0000 65000000 02000000 0A0B", ReadError::BadLength},
        {"981D0000 CA000000 02000000 0A0B0C", ReadError::WrongKind},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        const SummaryRunFile file = readSummaryRunFile(hex(c.bytes));
        EXPECT_EQ(file.error, c.error);
        EXPECT_TRUE(file.run.Data.items.empty());
    }
}
