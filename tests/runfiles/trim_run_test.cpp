#include "runfiles/TrimRun.h"

#include "RunFileFixtures.h"
#include "runfiles/LoadDataOps.h"

#include <gtest/gtest.h>

using namespace fixture;

namespace {

float mark(int32_t run, int32_t column, int32_t i) { return float(run * 1000000 + column * 10000 + i); }

// Marks every cell of every run's rows.
void markRows(RunStore &s)
{
    for (int32_t r = 1; r <= s.NumRuns; ++r) {
        const RunRecord &run = s.run(r);
        for (int32_t c = 0; c < s.RunData.columns(); ++c)
            for (int32_t i = run.RunStart; i <= run.RunEnd; ++i)
                s.RunData.column(c)[i] = mark(r, c, i - run.RunStart);
    }
}

// Whether run r's rows first..last (within the run) hold run `was`'s marks
// from row `from` on.
bool rowsHold(const RunStore &s, int32_t r, int32_t first, int32_t last, int32_t was, int32_t from)
{
    const RunRecord &run = s.run(r);
    for (int32_t c = 0; c < s.RunData.columns(); ++c)
        for (int32_t i = first; i <= last; ++i)
            if (s.RunData.at(run.RunStart + i, c) != mark(was, c, from + i - first))
                return false;
    return true;
}

bool rowsZero(const RunStore &s, int32_t r, int32_t first, int32_t last)
{
    const RunRecord &run = s.run(r);
    for (int32_t c = 0; c < s.RunData.columns(); ++c)
        for (int32_t i = first; i <= last; ++i)
            if (s.RunData.at(run.RunStart + i, c) != 0)
                return false;
    return true;
}

QByteArray rawBytes(const RunStore &s, int64_t first, int64_t count)
{
    const int64_t unit = s.RawData.layout() == RawLayout::Records ? 8 : 1;
    return QByteArray(reinterpret_cast<const char *>(s.RawData.data()) + unit * first, qsizetype(unit * count));
}

// n plain records (no GPS flag anywhere, a distinct first byte), with the
// GPS block flag on the records given (TK40: byte 3 bit 0; KM60: byte 1 bit 2).
QByteArray plainRecords(Family f, int32_t n, std::vector<int32_t> flagged, uint8_t spr = 1)
{
    std::vector<uint8_t> rows(size_t(n) * 8, 0);
    for (int32_t i = 0; i < n; ++i) {
        rows[size_t(i) * 8 + 3] = uint8_t(i);
        rows[size_t(i) * 8 + 4] = uint8_t(i >> 8);
    }
    for (int32_t i : flagged)
        rows[size_t(i) * 8 + (f == Family::TK40 ? 2 : 0)] |= f == Family::TK40 ? 1 : 4;
    std::array<uint8_t, 8> header{};
    header[0] = spr;
    return runfile::encodeRecordRun(rawCode(f), header, rows.data(), n);
}

void load(LoadContext &t, const std::vector<QByteArray> &files)
{
    QStringList names;
    for (size_t k = 0; k < files.size(); ++k)
        names << t.file(QStringLiteral("run%1.run").arg(k + 1), files[k]);
    t.prompts().openResults = {names};
    t.prompts().answers = {Answer::No};
    LoadDataFromFile(t.ctx(), QString());
    ASSERT_EQ(t.ctx().store.NumRuns, int32_t(files.size()));
    markRows(t.ctx().store);
}

} // namespace

// TK40: a GPS block (records 90..97 of 100) is one row while it lies inside
// the run's block window. Cutting the run's last row leaves it outside the
// window, so the kept records give 6 rows more than the run had: the matrix
// grows, run 2 moves up intact, the rows past the kept ones are zero.
TEST(TrimRunData, ARecordRunThatGrowsMovesTheNextRunUp)
{
    LoadContext t(Family::TK40);
    load(t, {plainRecords(Family::TK40, 100, {89}), plainRecords(Family::TK40, 50, {})});
    RunStore &s = t.ctx().store;
    ASSERT_EQ(s.run(1).Length, 93);
    const RunRecord run2 = s.run(2);
    const QByteArray raw1 = rawBytes(s, 0, 99), raw2 = rawBytes(s, run2.RawStart, 50);
    s.HighlightedSections[0] = {true, 1, 5, 9};
    s.HighlightedSections[1] = {true, 2, run2.RunStart + 3, run2.RunStart + 7};

    ASSERT_TRUE(TrimRunData(t.ctx(), 1, 0, 91));

    EXPECT_EQ(storeFault(t.ctx()), QString());
    EXPECT_EQ(s.run(1).RawEnd, 98);
    EXPECT_EQ(s.run(1).Length, 99);
    EXPECT_EQ(rawBytes(s, 0, 99), raw1);
    EXPECT_TRUE(rowsHold(s, 1, 0, 91, 1, 0));
    EXPECT_TRUE(rowsZero(s, 1, 92, 98));
    EXPECT_EQ(s.run(2).RunStart, run2.RunStart + 6);
    EXPECT_EQ(s.run(2).RawStart, run2.RawStart - 1);
    EXPECT_EQ(s.run(2).Length, 50);
    EXPECT_EQ(rawBytes(s, s.run(2).RawStart, 50), raw2);
    EXPECT_TRUE(rowsHold(s, 2, 0, 49, 2, 0));
    EXPECT_EQ(s.HighlightedSections[0], HighlightedSection{});
    EXPECT_EQ(s.HighlightedSections[1], (HighlightedSection{true, 2, run2.RunStart + 9, run2.RunStart + 13}));
    EXPECT_EQ(s.RunData.lastRow(), s.run(2).RunEnd);
}

// TK40: the first kept record is the first kept row's own, and a block
// read as a row keeps all its records.
TEST(TrimRunData, RecordRunKeepsTheRecordsOfItsKeptRows)
{
    LoadContext t(Family::TK40);
    load(t, {plainRecords(Family::TK40, 200, {39}), plainRecords(Family::TK40, 60, {})});
    RunStore &s = t.ctx().store;
    ASSERT_EQ(s.run(1).Length, 193); // records 40..47 are row 40
    const QByteArray kept = rawBytes(s, 31, 20);
    ASSERT_TRUE(TrimRunData(t.ctx(), 1, 31, 43)); // rows 31..43: records 31..50
    EXPECT_EQ(s.run(1).RawEnd, 19);
    EXPECT_EQ(rawBytes(s, 0, 20), kept);
    // The block now starts at the run's tenth record, outside its window:
    // its records are rows.
    EXPECT_EQ(s.run(1).Length, 20);
    EXPECT_TRUE(rowsHold(s, 1, 0, 12, 1, 31));
    EXPECT_TRUE(rowsZero(s, 1, 13, 19));
    EXPECT_EQ(s.run(2).RunStart, 21);
    EXPECT_TRUE(rowsHold(s, 2, 0, 59, 2, 0));
    EXPECT_EQ(storeFault(t.ctx()), QString());
}

// KM60: the two records before the first kept row's record and the four
// after the last one's are kept, so the kept records give those rows again.
TEST(TrimRunData, MeterRunKeepsItsLeadInAndClosingRecords)
{
    LoadContext t(Family::KM60);
    load(t, {plainRecords(Family::KM60, 20, {}, 2), plainRecords(Family::KM60, 30, {}, 2)});
    RunStore &s = t.ctx().store;
    ASSERT_EQ(s.run(1).Length, 28); // records 2..15, two rows each
    const QByteArray kept = rawBytes(s, 2, 15);
    const RunRecord run2 = s.run(2);
    ASSERT_TRUE(TrimRunData(t.ctx(), 1, 5, 20)); // row 5 is record 4's, row 20 record 12's
    EXPECT_EQ(s.run(1).RawEnd, 14);
    EXPECT_EQ(rawBytes(s, 0, 15), kept);
    EXPECT_EQ(s.run(1).Length, 18); // records 4..12 again
    EXPECT_TRUE(rowsHold(s, 1, 0, 15, 1, 5));
    EXPECT_TRUE(rowsZero(s, 1, 16, 17));
    EXPECT_EQ(s.run(2).RunStart, run2.RunStart - 10);
    EXPECT_EQ(s.run(2).RawStart, run2.RawStart - 5);
    EXPECT_TRUE(rowsHold(s, 2, 0, run2.Length - 1, 2, 0));
    EXPECT_EQ(storeFault(t.ctx()), QString());

    // The whole run kept is nothing removed.
    const StoreSnapshot whole(s);
    ASSERT_TRUE(TrimRunData(t.ctx(), 2, 0, s.run(2).Length - 1));
    EXPECT_EQ(StoreSnapshot(s), whole);
}

// Stream runs (a stand-in pre-scan: a sample every 4 bytes): the kept bytes
// from the first kept sample's stamp to the byte before the stamp of the
// sample after the last, then a closing 0 byte; an end at the run's last
// row keeps the stream to its end.
TEST(TrimRunData, StreamRunKeepsItsClosingZeroByte)
{
    LoadContext t(Family::TK7);
    t.ctx().hooks.streamSamplePosition = [](AppContext &c, int32_t r, int64_t sample) -> int64_t {
        return c.store.run(r).RawStart + 4 * sample;
    };
    load(t, {streamFile(runfile::TK7Raw, 400, 1), streamFile(runfile::TK7Raw, 200, 2)});
    RunStore &s = t.ctx().store;
    ASSERT_EQ(s.run(1).Length, 101);
    const QByteArray kept = rawBytes(s, 40, 164);
    const QByteArray raw2 = rawBytes(s, s.run(2).RawStart, 201);

    ASSERT_TRUE(TrimRunData(t.ctx(), 1, 10, 50));
    EXPECT_EQ(s.run(1).RawEnd, 164);
    EXPECT_EQ(rawBytes(s, 0, 164), kept);
    EXPECT_EQ(s.RawData.byte(164), 0);
    EXPECT_EQ(s.run(1).Length, 42);
    EXPECT_TRUE(rowsHold(s, 1, 0, 40, 1, 10));
    EXPECT_TRUE(rowsZero(s, 1, 41, 41));
    EXPECT_EQ(rawBytes(s, 165, 201), raw2);
    EXPECT_TRUE(rowsHold(s, 2, 0, 50, 2, 0));
    EXPECT_EQ(storeFault(t.ctx()), QString());

    const StoreSnapshot whole(s);
    ASSERT_TRUE(TrimRunData(t.ctx(), 2, 0, 50));
    EXPECT_EQ(StoreSnapshot(s), whole);
    ASSERT_TRUE(TrimRunData(t.ctx(), 2, 0, 48));
    EXPECT_EQ(s.run(2).RawEnd - s.run(2).RawStart, 196); // bytes up to sample 49's, then the 0 byte
    EXPECT_EQ(s.RawData.byte(s.run(2).RawEnd), 0);
    EXPECT_EQ(s.run(2).Length, 50); // the stand-in counts the 0 byte's place as a sample
    EXPECT_TRUE(rowsZero(s, 2, 49, 49));
    EXPECT_EQ(s.RawData.upper(), s.run(2).RawEnd);
}

// Rows out of range or a run not loaded change nothing.
TEST(TrimRunData, RefusesRowsOutsideTheRun)
{
    LoadContext t(Family::TK40);
    load(t, {plainRecords(Family::TK40, 100, {})});
    const StoreSnapshot before(t.ctx().store);
    EXPECT_FALSE(TrimRunData(t.ctx(), 1, 10, 10));
    EXPECT_FALSE(TrimRunData(t.ctx(), 1, -1, 10));
    EXPECT_FALSE(TrimRunData(t.ctx(), 1, 0, 100));
    EXPECT_FALSE(TrimRunData(t.ctx(), 2, 0, 10));
    EXPECT_EQ(StoreSnapshot(t.ctx().store), before);
}
