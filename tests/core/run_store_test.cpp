/*
 * Tests allocation, resizing, wiping and clearing in the run store. appendRecords plays the
 * loader: it places each new run's raw range right after the previous one, grows RawData with
 * PreserveRawData, copies the 8-byte records in and calls AllocateRunArray, which turns the raw
 * range into a row range in RunData. How many rows a run gets depends on the family: TK40 and KM60
 * count records by their own rules, while TK7 takes its length from the streamLastSampleIndex
 * hook. Most tests begin with a full ClearCurrentRun so that the store starts empty.
 */
#include "core/RunStore.h"

#include "core/ChannelTable.h"
#include "support/TestContext.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Appends a record-layout run of the given records as a loader would.
void appendRecords(AppContext &ctx, const std::vector<std::array<uint8_t, 8>> &records,
                   std::array<uint8_t, 8> header = {})
{
    RunStore &s = ctx.store;
    const int32_t r = ++s.NumRuns;
    RunRecord &run = s.run(r);
    // Run 1 starts at raw index 0, and each later run starts one past the previous RawEnd. An
    // empty list gives RawEnd = RawStart - 1.
    run.RawStart = r == 1 ? 0 : s.run(r - 1).RawEnd + 1;
    run.RawEnd = run.RawStart + static_cast<int32_t>(records.size()) - 1;
    run.RawHeader = header;
    // ASSERT returns only from this helper on failure, not from the test.
    ASSERT_TRUE(PreserveRawData(ctx, run.RawEnd));
    for (size_t k = 0; k < records.size(); ++k)
        std::copy(records[k].begin(), records[k].end(), s.RawData.record(run.RawStart + int64_t(k)));
    ASSERT_TRUE(AllocateRunArray(ctx, r));
}

// n all-zero records, which set no flag bits.
std::vector<std::array<uint8_t, 8>> plainRecords(int n) { return std::vector<std::array<uint8_t, 8>>(size_t(n)); }

} // namespace

TEST(AllocateRunArray, RunsLieBackToBackFromRowOne)
{
    TestContext t(Family::TK40);
    ClearCurrentRun(t.ctx(), true);
    appendRecords(t.ctx(), plainRecords(1200));
    appendRecords(t.ctx(), plainRecords(500));
    const RunStore &s = t.ctx().store;
    // Runs start at row 1: 1200 rows fill rows 1 to 1200, and the next 500 fill rows 1201 to 1700.
    EXPECT_EQ(s.run(1).RunStart, 1);
    EXPECT_EQ(s.run(1).RunEnd, 1200);
    EXPECT_EQ(s.run(2).RunStart, 1201);
    EXPECT_EQ(s.run(2).RunEnd, 1700);
    EXPECT_EQ(s.run(2).Length, 500);
    EXPECT_EQ(s.RunData.lastRow(), 1700);
    // One column for each variable in the channel table.
    EXPECT_EQ(s.RunData.columns(), t.ctx().vars.NumVars);
}

TEST(AllocateRunArray, TK40GpsBlockCostsEightRecordsForOneRow)
{
    // Flag byte 3 bit 0 on records 100..107 (a GPS text block).
    auto records = plainRecords(1000);
    for (int k = 100; k < 108; ++k)
        records[size_t(k)][2] = 1;
    // Eight flagged records from record 100 become one row: 1000 - 8 + 1 = 993. When flagged from
    // record 2, or not flagged at all, the run keeps 1000 rows.
    const struct { int flaggedFrom; int rows; } cases[] = {{100, 993}, {2, 1000}, {-1, 1000}};
    for (const auto &c : cases) {
        TestContext t(Family::TK40);
        ClearCurrentRun(t.ctx(), true);
        auto recs = plainRecords(1000);
        if (c.flaggedFrom >= 0)
            for (int k = c.flaggedFrom; k < c.flaggedFrom + 8; ++k)
                recs[size_t(k)][2] = 1;
        appendRecords(t.ctx(), recs);
        EXPECT_EQ(t.ctx().store.run(1).Length, c.rows) << c.flaggedFrom;
    }
}

TEST(AllocateRunArray, KM60CountsSamplesPerRecordInsideTheWindow)
{
    // 100 records: records 2..95 count (the first two and last four do not).
    const struct { uint8_t header; int rows; } cases[] = {{0, 94}, {25, 94}, {4, 376}, {1, 94}};
    for (const auto &c : cases) {
        TestContext t(Family::KM60);
        ClearCurrentRun(t.ctx(), true);
        appendRecords(t.ctx(), plainRecords(100), {c.header});
        EXPECT_EQ(t.ctx().store.run(1).Length, c.rows) << int(c.header);
    }
    // A record whose first byte has bit 2 set makes the next three part of it.
    TestContext t(Family::KM60);
    ClearCurrentRun(t.ctx(), true);
    auto recs = plainRecords(100);
    // Bit 2 set on record 10 folds records 11 to 13 into it, so three rows are lost: 94 - 3 = 91.
    recs[10][0] = 4;
    appendRecords(t.ctx(), recs, {1});
    EXPECT_EQ(t.ctx().store.run(1).Length, 91);
}

TEST(AllocateRunArray, StreamRunsTakeTheirLengthFromThePreScan)
{
    TestContext t(Family::TK7);
    ClearCurrentRun(t.ctx(), true);
    // The pre-scan gives 499 as the last sample index, so the run takes rows 1 to 500.
    t.ctx().hooks.streamLastSampleIndex = [](AppContext &, int32_t) -> int64_t { return 499; };
    RunStore &s = t.ctx().store;
    s.NumRuns = 1;
    s.run(1).RawStart = 0;
    s.run(1).RawEnd = 9;
    ASSERT_TRUE(PreserveRawData(t.ctx(), 9));
    ASSERT_TRUE(AllocateRunArray(t.ctx(), 1));
    EXPECT_EQ(s.run(1).RunEnd, 500);
    EXPECT_EQ(s.run(1).Length, 500);

    // A file without stream bytes gives a run of only the 0 byte the loader
    // adds: no rows, whatever the pre-scan would say.
    s.NumRuns = 2;
    s.run(2).RawStart = 10;
    s.run(2).RawEnd = 10;
    ASSERT_TRUE(PreserveRawData(t.ctx(), 10));
    ASSERT_TRUE(AllocateRunArray(t.ctx(), 2));
    // The empty run starts at the next row, 501, and ends one before it, giving Length 0.
    EXPECT_EQ(s.run(2).RunStart, 501);
    EXPECT_EQ(s.run(2).RunEnd, 500);
    EXPECT_EQ(s.run(2).Length, 0);
}

TEST(AllocateRunArray, RefusesRowsTheMachineCannotHold)
{
    TestContext t(Family::TK7);
    ClearCurrentRun(t.ctx(), true);
    appendRecords(t.ctx(), {}); // nothing
    // 2000000000 rows of even one 4-byte column need 8000000000 bytes, far above the 1 GiB of
    // virtual memory set below.
    t.ctx().hooks.streamLastSampleIndex = [](AppContext &, int32_t) -> int64_t { return 2000000000; };
    RunStore &s = t.ctx().store;
    s.NumRuns = 2;
    s.run(2).RawEnd = 9;
    const RunRecord before = s.run(2);
    const int32_t rowsBefore = s.RunData.lastRow();
    t.services().system.mem.availableVirtual = 1 << 30;
    // The refusal leaves the run record and RunData as they were and shows one notice.
    EXPECT_FALSE(AllocateRunArray(t.ctx(), 2));
    EXPECT_EQ(s.run(2), before);
    EXPECT_EQ(s.RunData.lastRow(), rowsBefore);
    EXPECT_EQ(t.prompts().texts().size(), 1);
}

TEST(PreserveRunData, KeepsValuesAndZeroesWhatIsNew)
{
    TestContext t(Family::TK40);
    ClearCurrentRun(t.ctx(), true);
    AppContext &ctx = t.ctx();
    ASSERT_TRUE(PreserveRunData(ctx, 10));
    SampleMatrix &m = ctx.store.RunData;
    for (int32_t c = 0; c < m.columns(); ++c)
        for (int32_t r = 0; r <= 10; ++r)
            m.at(r, c) = float(100 * c + r);
    ASSERT_TRUE(PreserveRunData(ctx, 1000));
    EXPECT_EQ(m.at(10, 2), 210.0f);
    EXPECT_EQ(m.at(11, 2), 0.0f);
    // Row 0 of column 2 held 200 before the resize and reads zero after it.
    EXPECT_EQ(m.at(0, 2), 0.0f) << "row 0 belongs to no run";
    // Shrinking keeps the rows up to the new last row.
    ASSERT_TRUE(PreserveRunData(ctx, 5));
    EXPECT_EQ(m.lastRow(), 5);
    EXPECT_EQ(m.at(5, 1), 105.0f);

    // Raising NumVars and resizing to the same rows adds zeroed columns, while the earlier columns
    // keep their values.
    ctx.vars.NumVars += 2; // more columns: the new ones are zero
    ASSERT_TRUE(PreserveRunData(ctx, 5));
    EXPECT_EQ(m.columns(), ctx.vars.NumVars);
    EXPECT_EQ(m.at(5, m.columns() - 1), 0.0f);
    EXPECT_EQ(m.at(5, 1), 105.0f);
}

TEST(PreserveRawData, KeepsRowZeroAndEndsExactlyWhereAsked)
{
    TestContext rec(Family::TK40);
    ClearCurrentRun(rec.ctx(), true);
    RawBytes &raw = rec.ctx().store.RawData;
    // Record-layout families index RawData by record; KW60 below indexes it by byte.
    raw.record(0)[3] = 42;
    ASSERT_TRUE(PreserveRawData(rec.ctx(), 100));
    EXPECT_EQ(raw.upper(), 100);
    EXPECT_EQ(raw.record(0)[3], 42);
    // An end of -5 leaves an upper index of 0 rather than going below it.
    ASSERT_TRUE(PreserveRawData(rec.ctx(), -5));
    EXPECT_EQ(raw.upper(), 0);

    TestContext str(Family::KW60);
    ClearCurrentRun(str.ctx(), true);
    RawBytes &s = str.ctx().store.RawData;
    ASSERT_TRUE(PreserveRawData(str.ctx(), 999));
    s.byte(500) = 7;
    // Shrinking ends exactly at byte 500 and keeps that byte's value.
    ASSERT_TRUE(PreserveRawData(str.ctx(), 500));
    EXPECT_EQ(s.upper(), 500);
    EXPECT_EQ(s.byte(500), 7);
}

TEST(WipeRunData, ZeroesTheRunAndMarksGpsSpeedsMissing)
{
    TestContext t(Family::TK40);
    ClearCurrentRun(t.ctx(), true);
    appendRecords(t.ctx(), plainRecords(50));
    appendRecords(t.ctx(), plainRecords(50));
    SampleMatrix &m = t.ctx().store.RunData;
    for (int32_t c = 0; c < m.columns(); ++c)
        std::fill(m.column(c), m.column(c) + m.lastRow() + 1, 5.0f);
    // Run 2 covers rows 51 to 100. Only those rows are zeroed, and the speed columns read -1
    // there.
    WipeRunData(t.ctx(), 2);
    const ChannelTable &v = t.ctx().vars;
    EXPECT_EQ(m.at(50, v.column(ch::Time)), 5.0f) << "run 1 untouched";
    EXPECT_EQ(m.at(51, v.column(ch::Time)), 0.0f);
    EXPECT_EQ(m.at(100, v.column(ch::SpeedKph)), -1.0f);
    EXPECT_EQ(m.at(100, v.column(ch::SpeedMph)), -1.0f) << "inactive: the no-data column";
}

TEST(WipeRunData, LeavesTheRowsOfARunJustReservedUntouched)
{
    TestContext t(Family::TK40);
    ClearCurrentRun(t.ctx(), true);
    // 700000 rows of 4-byte floats take 2.8 MB in each column, which spans many pages.
    appendRecords(t.ctx(), plainRecords(700'000)); // 2.8 MB in each column
    WipeRunData(t.ctx(), 1);
    const SampleMatrix &m = t.ctx().store.RunData;
    const ChannelTable &v = t.ctx().vars;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    for (int32_t c = 0; c < m.columns(); ++c) {
        if (c == v.column(ch::SpeedKph) || c == v.column(ch::SpeedMph))
            continue; // these take -1
        const size_t bytes = (size_t(m.lastRow()) + 1) * sizeof(float);
        std::vector<unsigned char> resident((bytes + page - 1) / page);
        // mincore marks each page of the column that is held in memory, and none may be. So wiping
        // a run whose rows were just reserved must not write zeros into them.
        ASSERT_EQ(mincore(const_cast<float *>(m.column(c)), bytes, resident.data()), 0);
        EXPECT_EQ(std::count(resident.begin(), resident.end(), 0), std::ptrdiff_t(resident.size()))
            << "column " << c << " has pages in memory";
        // This value is read only after mincore, because the read brings the last page into
        // memory.
        EXPECT_EQ(m.at(m.lastRow(), c), 0.0f);
    }
    EXPECT_EQ(m.at(1, v.column(ch::SpeedKph)), -1.0f);
}

namespace {
// Counts the closeWindow calls it receives into the shared counter.
class ClosingWindow : public ManagedWindow {
public:
    explicit ClosingWindow(int &closed) : m_closed(closed) {}
    void closeWindow() override { ++m_closed; }
private:
    int &m_closed;
};
} // namespace

TEST(ClearCurrentRun, FullClearEmptiesEverythingAndClosesTheAnalysisWindows)
{
    TestContext t(Family::TK40);
    AppContext &ctx = t.ctx();
    ClearCurrentRun(ctx, true);
    appendRecords(ctx, plainRecords(100));
    RunStore &s = ctx.store;
    s.run(1).Name = "Run";
    s.run(1).AmbientPressure = 99;
    s.TrackMarkers[3].Name = "Start";
    s.MeasurementDefs[5].Kind = "Max";
    s.HighlightedSections[2].Active = true;
    s.SummaryRunList.push_back(SummaryRun{"Sum", {}});
    s.ReferenceLap.Run = 3;
    s.GpsOrigin = {1, 2};

    int closed = 0;
    ClosingWindow graph(closed), dash9(closed), track(closed), mini(closed);
    WindowRegistry &w = ctx.windows;
    w.GraphWindows.take(w.GraphWindows.firstFree(), &graph);
    w.DashWindows[9] = {true, &dash9};
    w.registerWindow("frmTrackMap", &track);
    w.registerWindow("frmMiniMap", &mini);

    ClearCurrentRun(ctx, true);
    EXPECT_EQ(closed, 3) << "graph, the dashboard of slot 9 and the track map; the mini map stays";
    // After the clear, the graph list holds one free slot, the slot 9 dashboard is marked closed,
    // and the run, marker, measurement and section tables are back at their defaults.
    EXPECT_EQ(w.GraphWindows.count(), 1);
    EXPECT_TRUE(w.GraphWindows.slot(1).Free);
    EXPECT_FALSE(w.DashWindows[9].Open);
    EXPECT_EQ(s.NumRuns, 0);
    EXPECT_EQ(s.run(1), RunRecord{});
    EXPECT_TRUE(s.TrackMarkers[3].Name.isEmpty());
    EXPECT_TRUE(s.MeasurementDefs[5].Kind.isEmpty());
    EXPECT_FALSE(s.HighlightedSections[2].Active);
    // The summary list ends with one entry and the reference lap points at run 1, rather than
    // being emptied.
    EXPECT_EQ(s.SummaryRunList.size(), 1u);
    EXPECT_EQ(s.ReferenceLap.Run, 1);
    EXPECT_EQ(s.GpsOrigin, GpsOriginPoint{});
    // Both arrays are cut back to an upper index of 1, and RunData has 202 columns.
    EXPECT_EQ(s.RawData.upper(), 1);
    EXPECT_EQ(s.RunData.lastRow(), 1);
    EXPECT_EQ(s.RunData.columns(), 202);
}

TEST(ClearCurrentRun, PartialClearKeepsRawDataAndDescriptions)
{
    TestContext t(Family::TK40);
    AppContext &ctx = t.ctx();
    ClearCurrentRun(ctx, true);
    appendRecords(ctx, plainRecords(100));
    RunStore &s = ctx.store;
    s.run(1).Name = "Run";
    s.run(1).Notes = "n";
    s.run(1).CarFile = "/cars/a.car";
    s.TrackMarkers[3].Name = "Start";
    s.MeasurementDefs[5].Kind = "Max";
    s.ReferenceLap.Run = 3;
    s.RawData.record(50)[1] = 9;

    // A partial clear keeps the run count, the run's name, notes, car file and raw range, the
    // markers, the measurement definitions and the raw bytes. It resets the row range and the
    // reference lap.
    ClearCurrentRun(ctx, false);
    EXPECT_EQ(s.NumRuns, 1);
    EXPECT_EQ(s.run(1).Name, "Run");
    EXPECT_EQ(s.run(1).Notes, "n");
    EXPECT_EQ(s.run(1).CarFile, "/cars/a.car");
    EXPECT_EQ(s.run(1).RawEnd, 99);
    EXPECT_EQ(s.run(1).RunStart, 0);
    EXPECT_EQ(s.run(1).Length, 0);
    EXPECT_EQ(s.TrackMarkers[3].Name, "Start");
    EXPECT_EQ(s.MeasurementDefs[5].Kind, "Max");
    EXPECT_EQ(s.ReferenceLap.Run, 1);
    EXPECT_EQ(s.RawData.record(50)[1], 9);
}
