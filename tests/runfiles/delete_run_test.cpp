#include "runfiles/DeleteRun.h"

#include "RunFileFixtures.h"
#include "runfiles/LoadDataOps.h"

#include <gtest/gtest.h>

using namespace fixture;

namespace {

// A recognisable value for every cell of a run's rows: run, column and the
// row within the run.
float mark(int32_t run, int32_t column, int32_t i) { return float(run * 1000000 + column * 10000 + i); }

// Loads raw runs of the given sizes (records or stream bytes), unprocessed,
// gives each a distinct description and marks every cell of its rows.
void loadRuns(LoadContext &t, Family f, const std::vector<int32_t> &sizes)
{
    QStringList files;
    for (size_t k = 0; k < sizes.size(); ++k)
        files << t.file(QStringLiteral("run%1.run").arg(k + 1), rawFile(f, sizes[k], int(k) + 1));
    t.prompts().openResults = {files};
    t.prompts().answers = {Answer::No};
    LoadDataFromFile(t.ctx(), QString());
    RunStore &s = t.ctx().store;
    ASSERT_EQ(s.NumRuns, int32_t(sizes.size()));
    for (int32_t r = 1; r <= s.NumRuns; ++r) {
        RunRecord &run = s.run(r);
        run.CarFile = QStringLiteral("C:\\Cars\\car%1.car").arg(r);
        run.Notes = QStringLiteral("notes %1").arg(r);
        run.UserComments = QStringLiteral("comments %1").arg(r);
        run.AmbientTemperature = float(10 + r);
        run.AmbientPressure = float(95 + r);
        run.AmbientHumidity = float(40 + r);
        for (int32_t c = 0; c < s.RunData.columns(); ++c)
            for (int32_t i = run.RunStart; i <= run.RunEnd; ++i)
                s.RunData.column(c)[i] = mark(r, c, i - run.RunStart);
    }
}

QByteArray rawOf(const RunStore &s, const RunRecord &run)
{
    const int64_t unit = s.RawData.layout() == RawLayout::Records ? 8 : 1;
    return QByteArray(reinterpret_cast<const char *>(s.RawData.data()) + unit * run.RawStart,
                      qsizetype(unit * (int64_t(run.RawEnd) - run.RawStart + 1)));
}

// Whether run r's rows hold what run `was` held before the delete.
bool rowsHold(const RunStore &s, int32_t r, int32_t was)
{
    const RunRecord &run = s.run(r);
    for (int32_t c = 0; c < s.RunData.columns(); ++c)
        for (int32_t i = run.RunStart; i <= run.RunEnd; ++i)
            if (s.RunData.at(i, c) != mark(was, c, i - run.RunStart))
                return false;
    return true;
}

} // namespace

// Deleting the last, a middle and the only run of either raw layout: the
// runs after it move down with their data and descriptions, their ranges
// lowered by what was removed, the freed records are empty and the arrays
// shrink by exactly the deleted run's records (or bytes) and rows.
TEST(DeleteRun, LaterRunsMoveDownWithTheirDataAndTheArraysShrink)
{
    struct Case {
        Family family;
        std::vector<int32_t> sizes;
        int32_t deleted;
    };
    const Case cases[] = {
        {Family::TK40, {1200, 500, 800}, 3}, {Family::TK40, {1200, 500, 800}, 2}, {Family::TK40, {700}, 1},
        {Family::KM60, {300, 400, 200}, 1},  {Family::TK7, {1000, 300, 640}, 3}, {Family::TK7, {1000, 300, 640}, 2},
        {Family::TK7, {900}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "family " << int(c.family) << ", run " << c.deleted << " of "
                                        << c.sizes.size());
        LoadContext t(c.family);
        loadRuns(t, c.family, c.sizes);
        RunStore &s = t.ctx().store;
        const auto before = s.RunInfo;
        std::vector<QByteArray> raw;
        for (int32_t r = 1; r <= s.NumRuns; ++r)
            raw.push_back(rawOf(s, s.run(r)));
        const RunRecord gone = s.run(c.deleted);
        const int32_t rawCount = gone.RawEnd - gone.RawStart + 1;
        const int32_t rowCount = gone.Length;
        const int64_t rawUpper = s.RawData.upper();
        const int32_t lastRow = s.RunData.lastRow();
        const int32_t n = s.NumRuns;

        DeleteRun(t.ctx(), c.deleted);

        ASSERT_EQ(s.NumRuns, n - 1);
        EXPECT_EQ(storeFault(t.ctx()), QString());
        EXPECT_EQ(s.RawData.upper(), std::max<int64_t>(rawUpper - rawCount, 0));
        EXPECT_EQ(s.RunData.lastRow(), lastRow - rowCount);
        for (int32_t r = 1; r < n; ++r) {
            const int32_t was = r < c.deleted ? r : r + 1;
            RunRecord expected = before[size_t(was)];
            if (was > c.deleted) {
                expected.RunStart -= rowCount;
                expected.RunEnd -= rowCount;
                expected.RawStart -= rawCount;
                expected.RawEnd -= rawCount;
            }
            EXPECT_EQ(s.run(r), expected) << "run " << r;
            EXPECT_EQ(rawOf(s, s.run(r)), raw[size_t(was - 1)]) << "run " << r;
            EXPECT_TRUE(rowsHold(s, r, was)) << "run " << r;
        }
        for (int32_t r = n; r < 12; ++r)
            EXPECT_EQ(s.run(r), RunRecord{}) << "record " << r;
    }
}

// Highlighted sections of the deleted run go; those of later runs follow
// their rows. Every marker's crossing lists are emptied for the new count.
TEST(DeleteRun, HighlightedSectionsFollowTheirRunsAndCrossingListsAreRegrown)
{
    LoadContext t(Family::TK40);
    loadRuns(t, Family::TK40, {400, 300, 200});
    RunStore &s = t.ctx().store;
    const int32_t rows1 = s.run(1).Length;
    const int32_t start3 = s.run(3).RunStart;
    s.HighlightedSections[0] = {true, 1, 10, 20};
    s.HighlightedSections[1] = {true, 2, s.run(2).RunStart + 5, s.run(2).RunStart + 50};
    s.HighlightedSections[2] = {true, 3, start3 + 1, start3 + 9};
    s.TrackMarkers[4].Name = QStringLiteral("Turn 1");
    s.TrackMarkers[4].Crossings.items.assign(4, TrackMarkerCrossing{2, {0, {0, 7, 9}, true}});

    DeleteRun(t.ctx(), 1);

    EXPECT_EQ(s.HighlightedSections[0], HighlightedSection{});
    EXPECT_EQ(s.HighlightedSections[1], (HighlightedSection{true, 1, s.run(1).RunStart + 5, s.run(1).RunStart + 50}));
    EXPECT_EQ(s.HighlightedSections[2], (HighlightedSection{true, 2, start3 - rows1 + 1, start3 - rows1 + 9}));
    ASSERT_EQ(s.TrackMarkers[4].Crossings.items.size(), 3u);
    EXPECT_EQ(s.TrackMarkers[4].Crossings.items[1], TrackMarkerCrossing{});
    EXPECT_EQ(s.TrackMarkers[4].Name, "Turn 1");
}

// A run number outside 1..NumRuns changes nothing; a newest run whose rows
// were never reserved (a download given up) gives back its raw data and no
// row of the runs before it.
TEST(DeleteRun, OutOfRangeDoesNothingAndAnUnreservedRunRemovesNoRow)
{
    LoadContext t(Family::TK40);
    loadRuns(t, Family::TK40, {400, 300});
    RunStore &s = t.ctx().store;
    const StoreSnapshot before(s);
    for (int32_t n : {0, 3, -1, 11})
        DeleteRun(t.ctx(), n);
    EXPECT_EQ(StoreSnapshot(s), before);

    // The download's way of appending: raw range and records, no rows.
    const int32_t lastRow = s.RunData.lastRow();
    const int64_t rawUpper = s.RawData.upper();
    RunRecord &added = s.run(++s.NumRuns);
    added.RawStart = s.run(2).RawEnd + 1;
    added.RawEnd = added.RawStart + 99;
    ASSERT_TRUE(PreserveRawData(t.ctx(), added.RawEnd));

    DeleteRun(t.ctx(), s.NumRuns);

    EXPECT_EQ(s.NumRuns, 2);
    EXPECT_EQ(s.RunData.lastRow(), lastRow);
    EXPECT_EQ(s.RawData.upper(), rawUpper);
    EXPECT_TRUE(rowsHold(s, 2, 2));
    EXPECT_EQ(storeFault(t.ctx()), QString());
}

// The debug log tells what is removed and the new count.
TEST(DeleteRun, LogsTheRemovedCountsAndTheNewRunCount)
{
    LoadContext t(Family::TK7);
    t.setDebug(true);
    loadRuns(t, Family::TK7, {400, 200});
    const RunRecord gone = t.ctx().store.run(1);
    DeleteRun(t.ctx(), 1);
    const QString log = QString::fromLatin1(t.debugLog());
    EXPECT_TRUE(log.contains(QStringLiteral("Preparing to delete run 1-----")));
    EXPECT_TRUE(log.contains(QStringLiteral("Deleting %1 Raw samples\r\n").arg(gone.RawEnd - gone.RawStart + 1)));
    EXPECT_TRUE(log.contains(QStringLiteral("Deleting %1 Run samples\r\n").arg(gone.Length)));
    EXPECT_TRUE(log.contains(QStringLiteral("Moving Raw Samples from 401 to 601 by 401\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("The Run Count Has Been Reduced To 1\r\n")));
    EXPECT_EQ(t.services().progress.events.filter(QStringLiteral("Delete Run1")).size(), 1);
}
