#include "RecordBytes.h"
#include "core/RunStore.h"
#include "results/SummaryViews.h"
#include "support/TestContext.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace results;
using kv::TableGrid;

// A record shorter than its view reads leaves the grid empty; one byte more
// and the view is whole. A time between speeds reads 16 bytes a step, so
// absurd speeds ask for bytes out to 10,528; nothing is read past the end.
TEST(IncompleteRecords, AreRefusedByEveryViewAtTheirKindsSize)
{
    const struct {
        const char *name;
        QByteArray bytes; // the smallest whole record
        bool (*fill)(const SummaryRecord &, TableGrid &, const QString &);
        int rows, cols;
    } cases[] = {
        {"quarter mile", recordBytes(96, {{0, {3}}}), fillQuarterMile, 24, 5},
        {"over distance", recordBytes(64, {{0, {7}}}), fillTimeOverDistance, 15, 2},
        {"between speeds, 4 steps", recordBytes(128, {{0, {5}}, {40, {0x01, 0x2C, 0x02, 0xBC}}}),
         fillTimeBetweenSpeeds, 41, 9},
        {"between speeds, no step", recordBytes(64, {{0, {5}}, {40, {0x02, 0x58, 0x02, 0x80}}}), fillTimeBetweenSpeeds,
         29, 5},
        {"between speeds, 655 steps", recordBytes(64 + 16 * 655, {{0, {5}}, {40, {0, 0, 0xFF, 0xFF}}}),
         fillTimeBetweenSpeeds, 29 + 3 * 655, 660},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TableGrid grid(5, 5);
        grid.setText(1, 1, QStringLiteral("earlier view"));
        EXPECT_FALSE(c.fill(SummaryRecord(c.bytes.left(c.bytes.size() - 1)), grid, QStringLiteral(".")));
        EXPECT_EQ(grid.rows(), 0);
        EXPECT_EQ(grid.cols(), 0);
        EXPECT_EQ(CopyDataText(grid), QString());

        EXPECT_TRUE(c.fill(SummaryRecord(c.bytes), grid, QStringLiteral(".")));
        EXPECT_EQ(grid.rows(), c.rows);
        EXPECT_EQ(grid.cols(), c.cols);
    }
    TableGrid grid;
    EXPECT_EQ(fillResultsView(SummaryRecord(), grid, QStringLiteral(".")), ViewOutcome::NoView);
    EXPECT_EQ(fillResultsView(record(95, {{0, {3}}}), grid, QStringLiteral(".")), ViewOutcome::Incomplete);
    EXPECT_EQ(fillResultsView(record(64, {{0, {7}}}), grid, QStringLiteral(".")), ViewOutcome::Shown);
}

// The explorer's views by run index: the user's decimal separator, the
// notice for an incomplete record, nothing at all for an index outside the
// list.
TEST(IncompleteRecords, DisplayGivesTheNoticeAndUsesTheUsersSeparator)
{
    TestContext t(Family::KM60);
    AppContext &ctx = t.ctx();
    ctx.store.SummaryRunList.push_back(
        {QString(), {0, std::vector<uint8_t>(96, 0), true}}); // run 1: a whole quarter mile
    ctx.store.SummaryRunList[1].Data.items[0] = 3;
    ctx.store.SummaryRunList[1].Data.items[45] = 0x2D; // reaction 0.45 s
    ctx.store.SummaryRunList.push_back({QString(), {0, {7, 0, 0}, true}}); // run 2: cut short

    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TableGrid grid;
    DisplayQuarterMile(ctx, 1, grid);
    EXPECT_EQ(grid.text(2, 1), QStringLiteral("0,45 s"));
    EXPECT_TRUE(t.prompts().texts().isEmpty());

    DisplayTimeOverDistance(ctx, 2, grid);
    EXPECT_EQ(grid.rows(), 0);
    EXPECT_EQ(t.prompts().texts(), QStringList{QStringLiteral("This summary run is incomplete and cannot be shown")});

    DisplayQuarterMile(ctx, 1, grid);
    for (int32_t run : {0, 3, -1}) {
        DisplayTimeBetweenSpeeds(ctx, run, grid);
        EXPECT_EQ(grid.rows(), 24) << run;
    }
    EXPECT_EQ(t.prompts().texts().size(), 1);
    QLocale::setDefault(before);
}

TEST(CopyDataText, SingleCellCopiesTheWholeGridOtherwiseTheSelection)
{
    TableGrid grid(10, 2);
    for (int r = 0; r < 10; ++r)
        grid.setText(r, 1, QString::number(r));
    grid.setText(9, 0, QStringLiteral("Smoothing Factor "));
    grid.Row = grid.RowSel = 4;
    grid.Col = grid.ColSel = 1;
    const QString whole = CopyDataText(grid);
    EXPECT_EQ(whole.count(QStringLiteral("\r\n")), 10);
    EXPECT_TRUE(whole.startsWith(QStringLiteral("\t0\r\n\t1\r\n")));
    EXPECT_TRUE(whole.endsWith(QStringLiteral("Smoothing Factor \t9\r\n")));

    grid.Row = 3;
    grid.RowSel = 2;
    grid.Col = 1;
    grid.ColSel = 0;
    EXPECT_EQ(CopyDataText(grid), QStringLiteral("\t2\r\n\t3\r\n"));
}
