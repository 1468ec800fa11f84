/*
 * Checks the packed byte layouts of run records and their nested arrays, and that the readers
 * refuse or survive damaged input. expectPacked writes a record with BinaryWriter and compares the
 * exact bytes. It then reads those bytes back with BinaryReader and requires an equal record, with
 * the reader at its end and not truncated. Texts pack as an i16 length and their bytes, booleans
 * as FFFF or 0000, and floats as little-endian IEEE values. Arrays carry an i16 dimension count,
 * then for one dimension an i32 element count and an i32 lower bound.
 */
#include "runfiles/PackedRecords.h"
#include "runfiles/TaggedValue.h"

#include <gtest/gtest.h>

#include <random>

using namespace runfile;

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the spaces in the test strings
// only group the bytes by field.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// Some readers return std::optional and others a plain record; these two overloads let
// expectPacked compare either. An empty optional fails the test and then compares a
// default-constructed T.
template <class T>
T unwrap(const std::optional<T> &v)
{
    EXPECT_TRUE(v.has_value());
    return v.value_or(T{});
}
template <class T>
T unwrap(const T &v)
{
    return v;
}

// The record is written as exactly these bytes, and these bytes read back as
// the record with nothing left over.
template <class T, class Write, class Read>
void expectPacked(const T &record, const char *bytes, Write write, Read read)
{
    // Labels any failure with the expected hex text, since one test makes several calls.
    SCOPED_TRACE(bytes);
    BinaryWriter w;
    write(w, record);
    // Compared as hex text so that a mismatch prints readable bytes.
    EXPECT_EQ(w.data().toHex(), hex(bytes).toHex());
    BinaryReader r(hex(bytes));
    EXPECT_EQ(unwrap(read(r)), record);
    // Together with the truncated() check, this requires the reader to consume exactly the given
    // bytes, neither stopping early nor running past the end.
    EXPECT_TRUE(r.atEnd());
    EXPECT_FALSE(r.truncated());
}

// Only the four texts vary; the numbers, raw header and ambient values are fixed so that expected
// strings differ only in text fields. 100.0, 20.0 and 55.5 pack as 0000C842, 0000A041 and
// 00005E42.
RunRecord runRecord(const char *name, const char *carFile, const char *notes, const char *comments)
{
    RunRecord rec;
    rec.Name = QString::fromLatin1(name);
    rec.RunStart = 1;
    rec.RunEnd = 100;
    rec.RawStart = 0;
    rec.RawEnd = 49;
    rec.Length = 100;
    rec.CarFile = QString::fromLatin1(carFile);
    rec.Notes = QString::fromLatin1(notes);
    rec.UserComments = QString::fromLatin1(comments);
    rec.RawHeader = {1, 2, 3, 4, 5, 6, 7, 8};
    rec.AmbientPressure = 100.0f;
    rec.AmbientTemperature = 20.0f;
    rec.AmbientHumidity = 55.5f;
    return rec;
}

// Crossing index 2 with a present one-dimensional array of three samples at lower bound 0; it is
// reused nested inside the TrackMarker cases.
const TrackMarkerCrossing kCrossingExample{2, {0, {5, 9, 13}, true}};

} // namespace

TEST(PackedRecord, RunRecordIs50BytesPlusTexts)
{
    // Empty texts give the fixed part: the name length, five i32 fields (1, 100, 0, 0x31 = 49,
    // 100), four zero i16 fields, eight raw header bytes and three floats, 2 + 20 + 8 + 8 + 12 =
    // 50 bytes.
    expectPacked(runRecord("", "", "", ""),
                 "0000 01000000 64000000 00000000 31000000 64000000 0000 0000 0000 0000"
                 "0102030405060708 0000C842 0000A041 00005E42",
                 writeRunRecord, readRunRecord);
    EXPECT_EQ(hex("0000 01000000 64000000 00000000 31000000 64000000 0000 0000 0000 0000"
                  "0102030405060708 0000C842 0000A041 00005E42")
                  .size(),
              kRunRecordMinSize);
    // The name comes before the numbers, while the car file, notes and comments follow the zero
    // i16 after Length, each as a length and then Latin-1 bytes.
    expectPacked(runRecord("R1", "0", "N", "Hi"),
                 "0200 5231 01000000 64000000 00000000 31000000 64000000 0000 0100 30 0100 4E"
                 "0200 4869 0102030405060708 0000C842 0000A041 00005E42",
                 writeRunRecord, readRunRecord);
}

TEST(PackedRecord, FlatRecordsHaveNoPadding)
{
    // A true flag packs as FFFF, and the three i32 fields follow it with no alignment gap.
    expectPacked(HighlightedSection{true, 2, 10, 20}, "FFFF 02000000 0A000000 14000000",
                 writeHighlightedSection, readHighlightedSection);
    expectPacked(VarTableEntry{QStringLiteral("Rpm"), true, 5, false}, "0300 52706D FFFF 05000000 0000",
                 writeVarTableEntry, readVarTableEntry);
    // The empty third text still takes its two length bytes.
    expectPacked(MeasurementDef{QStringLiteral("T"), QStringLiteral("V"), QString(), QStringLiteral("E")},
                 "0100 54 0100 56 0000 0100 45", writeMeasurementDef, readMeasurementDef);
}

TEST(PackedRecord, SummaryRunWithAndWithoutStorage)
{
    // Without storage only the 0000 dimension count is written; with storage the count, lower
    // bound and raw bytes follow.
    expectPacked(SummaryRun{QStringLiteral("S1"), {0, {}, false}}, "0200 5331 0000", writeSummaryRun,
                 readSummaryRun);
    expectPacked(SummaryRun{QStringLiteral("S1"), {0, {0x0A, 0x0B, 0x0C}, true}},
                 "0200 5331 0100 03000000 00000000 0A0B0C", writeSummaryRun, readSummaryRun);
}

TEST(PackedRecord, TrackMarkerNestsCrossingsAndSamples)
{
    expectPacked(kCrossingExample, "02000000 0100 03000000 00000000 05000000 09000000 0D000000",
                 writeTrackMarkerCrossing, readTrackMarkerCrossing);
    // A free slot: no name, no crossing lists.
    expectPacked(TrackMarker{}, "00000000 00000000 00000000 00000000 0000 0000", writeTrackMarker,
                 readTrackMarker);

    // Four floats (1.0, 2.0, -1.0, 0.5), the name, then four crossings. The first is a default
    // crossing, which packs with one zero sample at lower bound 0. Then come the shared example,
    // one with lower bound 1, and one whose absent sample array ends at its 0000.
    TrackMarker m;
    m.X1 = 1.0f;
    m.Y1 = 2.0f;
    m.X2 = -1.0f;
    m.Y2 = 0.5f;
    m.Name = QStringLiteral("A#");
    m.Crossings = {0,
                   {TrackMarkerCrossing{}, kCrossingExample, TrackMarkerCrossing{1, {1, {7}, true}},
                    TrackMarkerCrossing{0, {0, {}, false}}},
                   true};
    expectPacked(m,
                 "0000803F 00000040 000080BF 0000003F 0200 4123 0100 04000000 00000000"
                 "00000000 0100 01000000 00000000 00000000"
                 "02000000 0100 03000000 00000000 05000000 09000000 0D000000"
                 "01000000 0100 01000000 01000000 07000000"
                 "00000000 0000",
                 writeTrackMarker, readTrackMarker);
}

TEST(PackedRecord, ShortDataReadsZeroAndEmpty)
{
    // RunEnd is cut after two bytes yet reads 100, so missing bytes read as zero. Every later
    // number then reads 0, every later text reads empty, and truncated() reports the cut.
    BinaryReader r(hex("0200 5231 01000000 6400"));
    const RunRecord rec = readRunRecord(r);
    EXPECT_EQ(rec.Name, QStringLiteral("R1"));
    EXPECT_EQ(rec.RunStart, 1);
    EXPECT_EQ(rec.RunEnd, 100);
    EXPECT_EQ(rec.Length, 0);
    EXPECT_TRUE(rec.UserComments.isEmpty());
    EXPECT_TRUE(r.truncated());
}

TEST(ArrayDescriptorRead, RefusesDamagedDescriptors)
{
    const struct {
        const char *bytes;
        bool ok;
    } cases[] = {
        {"0000", true},
        {"0100 02000000 FEFFFFFF 00000000 00000000", true},
        {"0100 01000000 FFFFFF7F 00000000", true},  // upper bound is the largest i32
        {"0100 02000000 FFFFFF7F 00000000 00000000", false}, // upper bound beyond i32
        {"0200 01000000 00000000 01000000 00000000", false}, // two dimensions
        {"FFFF", false},
        {"0100 FFFFFFFF 00000000", false},
        {"0100 00000080 00000000", false},
        {"0100 FFFFFF7F 00000000 00000000", false},
        {"0100 03000000 00000000 00000000 00000000", false}, // one element more than the bytes
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        BinaryReader r(hex(c.bytes));
        // Elements are 4 bytes here, so a count is also checked against the bytes that remain
        // after the descriptor.
        EXPECT_EQ(readArrayDescriptor(r, 4).has_value(), c.ok);
    }
}

TEST(PackedRecordRead, RefusesCountLargerThanFile)
{
    const struct {
        const char *name;
        const char *bytes;
    } cases[] = {
        // Ten crossings would fit at 2 bytes each but not at their 6.
        {"crossings", "00000000 00000000 00000000 00000000 0000 0100 0A000000 00000000"
                      "0000000000000000000000000000000000000000"},
        {"samples of the second crossing",
         "00000000 00000000 00000000 00000000 0000 0100 02000000 00000000"
         "00000000 0000"
         "02000000 0100 00000040 00000000 05000000"},
        {"negative crossings", "00000000 00000000 00000000 00000000 0000 0100 FFFFFFFF 00000000"},
        {"crossing with two dimensions",
         "00000000 00000000 00000000 00000000 0000 0100 01000000 00000000 00000000 0200"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BinaryReader r(hex(c.bytes));
        EXPECT_FALSE(readTrackMarker(r).has_value());
    }

    // A present array claiming the largest i32 count with two bytes left must be refused.
    BinaryReader summary(hex("0000 0100 FFFFFF7F 00000000 0102"));
    EXPECT_FALSE(readSummaryRun(summary).has_value());
}

// Cut short anywhere or filled with noise, the readers return something or
// report damage; they never crash, throw or allocate beyond the input.
TEST(PackedRecordRead, SurvivesArbitraryBytes)
{
    BinaryWriter w;
    TrackMarker m;
    m.Name = QStringLiteral("Lap#");
    m.Crossings = {0, {kCrossingExample, kCrossingExample}, true};
    writeTrackMarker(w, m);
    const QByteArray full = w.data();
    // Every proper prefix of the written marker, from zero bytes up, must read as nothing or as a
    // different marker, never as the full one.
    for (qsizetype n = 0; n < full.size(); ++n) {
        BinaryReader r(full.left(n));
        const auto got = readTrackMarker(r);
        EXPECT_TRUE(!got || *got != m) << n;
    }

    // A fixed seed, so a failing input repeats on every run.
    std::mt19937 rng(7576);
    for (int i = 0; i < 20000; ++i) {
        // Up to 47 bytes; about one byte in four is forced to 0x01 and the rest are uniform.
        QByteArray noise(static_cast<qsizetype>(rng() % 48), Qt::Uninitialized);
        for (char &b : noise)
            b = static_cast<char>(rng() % 4 == 0 ? 0x01 : rng());
        BinaryReader a(noise), b(noise), c(noise);
        (void)readTrackMarker(a);
        (void)readSummaryRun(b);
        // LoadValFile is called repeatedly on one reader until it fails or the input is used up;
        // only the absence of crashes is checked.
        while (!c.atEnd() && LoadValFile(c)) {
        }
    }
}
