#include "MapRuns.h"
#include "core/SlotColours.h"
#include "trackview/ValueTable.h"

using namespace trackview;

namespace {

// The window as the table's logic sees it: names 50 twips a character wide.
class TableWindow : public ValueTableView {
public:
    int layOuts = 0;
    bool enabled = true;
    double nameWidth(const QString &name) override { return 50.0 * name.size(); }
    void setGridEnabled(bool on) override { enabled = on; }
    void showGrid() override {}
    void showColumn(int32_t) override {}
    void layOut() override { ++layOuts; }
};

// One run of 100 rows with the track channels and the longitudinal
// acceleration on; speed holds 12.3456 at row 10 and 0 at row 11.
class ValueTableTest : public ::testing::Test {
protected:
    TestContext t;
    TableWindow view;
    std::unique_ptr<ValueTable> table;

    AppContext &ctx() { return t.ctx(); }
    const kv::TableGrid &grid() { return table->ValuesGrid; }
    void SetUp() override
    {
        activateTrackChannels(ctx(), {ch::AccelLong});
        addRun(ctx(), 100);
        col(ctx(), ch::SpeedKph)[10] = 12.3456f;
        table = std::make_unique<ValueTable>(ctx(), view);
        table->RegenerateTable();
    }
    // The row of a channel in the grid.
    int32_t rowOf(int channel)
    {
        for (int32_t r = 0; r < grid().rows(); ++r)
            if (grid().text(r, 0) == ctx().vars.entry(channel).Name)
                return r;
        return -1;
    }
    QStringList column(int32_t c)
    {
        QStringList out;
        for (int32_t r = 0; r < grid().rows(); ++r)
            out << grid().text(r, c);
        return out;
    }
};

} // namespace

// The rows are the active channels in channel order, names right-aligned in
// the fixed column, which widens to 1.4 times the longest name measured.
TEST_F(ValueTableTest, ListsTheActiveChannelsInChannelOrder)
{
    const int active = ctx().vars.NumVars - 1;
    ASSERT_EQ(grid().rows(), active);
    EXPECT_EQ(grid().cols(), 1);
    EXPECT_EQ(grid().text(0, 0), ctx().vars.entry(ch::Time).Name);
    EXPECT_EQ(grid().alignment(0, 0), kv::CellAlign::Right);
    double longest = 0;
    for (int32_t r = 0; r < grid().rows(); ++r)
        longest = std::max(longest, 50.0 * grid().text(r, 0).size());
    EXPECT_EQ(grid().colWidth(0), std::round(1.4 * longest));

    // One more channel comes in at its channel number's place on the next
    // rebuild; the name column keeps its width.
    const double width = grid().colWidth(0);
    SetConfig(ctx(), ctx().paths.AnalysisCfgPath, ctx().vars.entry(ch::AccelTotal).Name, -1);
    SetAvailableVars(ctx());
    table->RegenerateTable();
    ASSERT_EQ(grid().rows(), active + 1);
    EXPECT_LT(rowOf(ch::AccelLat), rowOf(ch::AccelTotal));
    EXPECT_LT(rowOf(ch::AccelTotal), rowOf(ch::SpeedKph));
    EXPECT_EQ(grid().colWidth(0), width);
}

// Three display slots write columns 1 to 3 in their colours, with four
// significant digits; a graph's pick of two series then a playback frame of
// three slots leaves three columns of which only the writer's is filled.
TEST_F(ValueTableTest, EachCallerWritesItsColumnInItsColour)
{
    for (int32_t s = 0; s < 3; ++s)
        table->UpDateMultiVarTable(10 + s, s + 1, 3, s);
    ASSERT_EQ(grid().cols(), 4);
    const int32_t speed = rowOf(ch::SpeedKph);
    EXPECT_EQ(grid().text(speed, 1), "12.35");
    EXPECT_EQ(grid().text(speed, 2), "0.0");
    const uint32_t colours[] = {0x000000, 0x0000FF, 0xFF00FF}; // black, red, magenta
    for (int32_t s = 0; s < 3; ++s) {
        EXPECT_EQ(grid().foreColor(speed, s + 1), colours[s]);
        EXPECT_EQ(grid().foreColor(speed, s + 1), KvColorIndex(ctx(), s, false));
        EXPECT_EQ(grid().alignment(speed, s + 1), kv::CellAlign::Left);
    }
    EXPECT_TRUE(view.enabled);

    const int layOuts = view.layOuts;
    table->UpDateMultiVarTable(10, 1, 2, 0);
    table->UpDateMultiVarTable(10, 2, 2, 1);
    EXPECT_EQ(grid().cols(), 3);
    table->UpDateMultiVarTable(10, 3, 3, 2);
    ASSERT_EQ(grid().cols(), 4);
    EXPECT_EQ(view.layOuts, layOuts + 2);
    EXPECT_TRUE(column(1).join("").isEmpty());
    EXPECT_TRUE(column(2).join("").isEmpty());
    EXPECT_EQ(grid().text(speed, 3), "12.35");
}

// A column past the caller's count writes nothing and says so in the debug
// log; a row outside the data leaves the column as it was.
TEST_F(ValueTableTest, WritesNothingOutsideItsColumnsOrTheData)
{
    t.setDebug(true);
    table->UpDateMultiVarTable(10, 1, 2, 0);
    const QStringList before = column(1);
    table->UpDateMultiVarTable(10, 3, 2, 2);
    table->UpDateMultiVarTable(10, 0, 2, 2);
    EXPECT_EQ(QString::fromLatin1(t.debugLog()).count("Value column out of range error"), 2);
    EXPECT_TRUE(column(2).join("").isEmpty());
    EXPECT_EQ(column(1), before);
    table->UpDateMultiVarTable(101, 1, 2, 1);
    table->UpDateMultiVarTable(-3, 1, 2, 1);
    EXPECT_EQ(column(1), before);
    EXPECT_TRUE(view.enabled);
}

// A window taller than its rows snaps back to NumVars rows and 160 twips;
// the value columns share the width beside the name column, down to none.
TEST_F(ValueTableTest, TheResizeHoldsTheHeightToTheRows)
{
    table->UpDateMultiVarTable(10, 1, 2, 0);
    const double rows = ctx().vars.NumVars * grid().rowHeight(0) + 160;
    const double names = grid().colWidth(0);
    const ValueTableLayout tall = table->Form_Resize(rows + 1000, names + 2000, rows + 700);
    EXPECT_TRUE(tall.clipHeight);
    EXPECT_EQ(tall.windowHeight, rows);
    EXPECT_EQ(tall.gridHeight, rows - 300);
    EXPECT_EQ(grid().colWidth(1), 1000);
    EXPECT_EQ(grid().colWidth(2), 1000);

    const ValueTableLayout low = table->Form_Resize(rows - 500, names - 400, 900);
    EXPECT_FALSE(low.clipHeight);
    EXPECT_EQ(low.windowHeight, rows - 500);
    EXPECT_EQ(grid().colWidth(1), 0);
    EXPECT_EQ(grid().colWidth(0), names);
}
