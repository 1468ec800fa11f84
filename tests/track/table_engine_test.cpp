#include "track/RegenMeasurementsTable.h"
#include "core/TableGrid.h"

#include "TableRuns.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace track;

namespace {

// Runs whose speed is a tenth of the row number within the run, so a
// "Change in" speed is the stretch's length in rows over 10.
struct Table {
    TestContext t;
    AppContext &ctx = t.ctx();
    TableGrid grid{2, 101};

    explicit Table(std::initializer_list<int32_t> lengths)
    {
        activateTrackChannels(ctx);
        addTimedRuns(ctx, lengths);
        for (int32_t r = 1; r <= ctx.store.NumRuns; ++r) {
            const RunRecord &run = ctx.store.run(r);
            for (int32_t i = run.RunStart; i <= run.RunEnd; ++i)
                col(ctx, ch::SpeedKph)[i] = float(i - run.RunStart) / 10.0f;
        }
    }
    QString speed() const { return ctx.vars.entry(ch::SpeedKph).Name; }
    void def(int i, const QString &kind, const QString &start, const QString &end = QString())
    {
        ctx.store.MeasurementDefs[size_t(i)] = MeasurementDef{kind, speed(), start, end};
    }
    void build(bool lapTable = false, int first = 1, int last = 89)
    {
        grid.clear();
        RegenerateTable(ctx, grid, false, false, first, last, lapTable);
    }
    // Column c from row 1 to the last row.
    std::vector<QString> column(int c) const
    {
        std::vector<QString> out;
        for (int r = 1; r < grid.rows(); ++r)
            out.push_back(grid.text(r, c));
        return out;
    }
};

using Texts = std::vector<QString>;

class FakeRequester : public GraphRequester {
public:
    std::vector<CellRequest> cells;
    int starts = 0;
    std::vector<int32_t> shown;
    void startRequest() override { ++starts; }
    int32_t RequestGraph(const CellRequest &cell) override
    {
        cells.push_back(cell);
        return 1;
    }
    void showRequestedWindow(int32_t lastResult) override { shown.push_back(lastResult); }
};

} // namespace

TEST(RegenerateTable, WithoutRunsOnlyTheHeadersAreWritten)
{
    Table t({});
    t.def(1, "Average of", "A", "B");
    t.def(2, "Value of", "A");
    t.build();
    EXPECT_EQ(t.grid.rows(), 3);
    EXPECT_EQ(t.grid.text(0, 1), "Average of " + t.speed() + " from A to B");
    EXPECT_EQ(t.grid.text(0, 2), "Value of " + t.speed() + " at A");
    EXPECT_EQ(t.column(1), Texts({"", ""}));
    EXPECT_EQ(t.column(0), Texts({"", ""}));
}

// No lap marker: each run's rows begin at its offset (2, then one more than
// the most crossed marker's count), one row per crossing of the start marker.
TEST(RegenerateTable, CrossingLayoutRowsFollowTheStartMarkersCrossings)
{
    Table t({2000, 1000});
    setCrossings(t.ctx, 1, "A", {{100, 400, 700}, {200}});
    setCrossings(t.ctx, 2, "B", {{300, 500, 800, 900}, {}});
    t.def(1, "Change in", "A", "B");
    t.def(2, "Value of", "A");
    t.build();
    ASSERT_EQ(t.grid.rows(), 10);
    EXPECT_EQ(t.column(0), Texts({"", "Run 1", "", "", "", "", "Run 2", "", ""}));
    EXPECT_EQ(t.column(1), Texts({"", "20.00", "10.00", "10.00", "", "", "", "", ""}));
    EXPECT_EQ(t.column(2), Texts({"", "10.00", "40.00", "70.00", "", "", "20.00", "", ""}));
}

TEST(RegenerateTable, LapLayoutLabelsEveryLapAndMarksTheFirstFastest)
{
    Table t({5000, 3000});
    setCrossings(t.ctx, 3, "#L", {{100, 1100, 2100, 3000, 4000}, {50, 1050, 2050}});
    t.build();
    EXPECT_EQ(t.column(0), Texts({"Run \"Run 1\"", "Lap 1, 10.00s", "Lap 2, 10.00s", "Lap 3, 9.00s (f)",
                                  "Lap 4, 10.00s", "", "Run \"Run 2\"", "Lap 1, 10.00s (f)", "Lap 2, 10.00s", "",
                                  "", ""}));
    // The scratch definition describes a lap for a graph request.
    EXPECT_EQ(t.ctx.store.MeasurementDefs[0], (MeasurementDef{"", t.ctx.vars.entry(ch::Time).Name, "#L", "#L"}));
}

// A run that never crosses the lap marker takes one empty row, and the
// values of the next run stay beside its labels.
TEST(RegenerateTable, RunWithoutLapsKeepsLabelsAndValuesTogether)
{
    Table t({1000, 1000, 1000});
    setCrossings(t.ctx, 3, "#L", {{100, 600}, {}, {100, 600}});
    t.def(1, "Change in", "#L", "#L");
    t.build();
    EXPECT_EQ(t.column(0),
              Texts({"Run \"Run 1\"", "Lap 1, 5.00s (f)", "", "", "Run \"Run 3\"", "Lap 1, 5.00s (f)", "", "", ""}));
    EXPECT_EQ(t.column(1), Texts({"", "50.00", "", "", "", "50.00", "", "", ""}));
}

// Three laps of 1000 rows each (lap marker at 0, 1000, 2000, 3000).
TEST(RegenerateTable, LapLayoutStretches)
{
    Table t({4000});
    setCrossings(t.ctx, 1, "#L", {{0, 1000, 2000, 3000}});
    setCrossings(t.ctx, 2, "A", {{200, 1200, 2200}});
    setCrossings(t.ctx, 3, "B", {{500, 1500, 2500}});
    setCrossings(t.ctx, 4, "C", {{300, 1300, 2300, 3300}});
    setCrossings(t.ctx, 5, "D", {{2500}});
    setCrossings(t.ctx, 6, "F", {{1500}});
    const struct {
        const char *kind, *start, *end;
        Texts laps; // laps 1 to 3
    } cases[] = {
        // From a marker to itself: to its next crossing; the last has none.
        {"Change in", "A", "A", {"100.0", "100.0", ""}},
        // The end marker is crossed before the start in each lap: the stretch
        // ends in the next lap, but never after the last lap-marker crossing.
        {"Change in", "B", "C", {"80.00", "80.00", ""}},
        // A lap in which the start marker is not crossed has no value.
        {"Change in", "F", "#L", {"", "50.00", ""}},
        // The start marker's last crossing still gives its lap a value.
        {"Value of", "D", "", {"", "", "250.0"}},
        {"Value of", "A", "", {"20.00", "120.0", "220.0"}},
        // A start marker that names no marker: only the header.
        {"Change in", "Z", "A", {"", "", ""}},
        {"Value of", "", "", {"", "", ""}},
    };
    int i = 1;
    for (const auto &c : cases)
        t.def(i++, c.kind, c.start, c.end);
    t.build();
    i = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.start + " " + c.end);
        const Texts column = t.column(i);
        EXPECT_EQ(Texts(column.begin() + 1, column.begin() + 4), c.laps);
        EXPECT_FALSE(t.grid.text(0, i++).isEmpty());
    }
}

TEST(RegenerateTable, LapTableHeadersAreTheSectorNames)
{
    Table t({3000});
    setCrossings(t.ctx, 1, "#L", {{0, 1000, 2000}});
    setCrossings(t.ctx, 2, "M1", {{400, 1300}});
    const QString time = t.ctx.vars.entry(ch::Time).Name;
    t.ctx.store.MeasurementDefs[90] = {"Sector 1", time, "#L", "M1"};
    t.ctx.store.MeasurementDefs[91] = {"Sector 2", time, "M1", "#L"};
    t.build(true, 90, 100);
    EXPECT_EQ(t.grid.text(0, 90), "Sector 1");
    EXPECT_EQ(t.grid.text(0, 91), "Sector 2");
    EXPECT_EQ(t.grid.text(0, 92), "");
    EXPECT_EQ(t.column(90), Texts({"", "4.000", "3.000", "", "", ""}));
    EXPECT_EQ(t.column(91), Texts({"", "6.000", "7.000", "", "", ""}));
}

// Marked cells go to the requester: lap labels as whole laps of the time
// channel, values with their stretch and definition; "Value of" never; at
// most five.
TEST(RegenerateTable, MarkedCellsGoToTheRequester)
{
    Table t({5000});
    setCrossings(t.ctx, 1, "#L", {{100, 1100, 2100, 3000, 4000}});
    t.def(1, "Average of", "#L", "#L");
    t.def(2, "Value of", "#L");
    t.ctx.store.HighlightedSections[2].Active = true;
    t.grid.setCols(101);
    t.grid.setRows(6);
    t.grid.paintMarked(3, 0);
    t.grid.paintMarked(2, 1);
    t.grid.paintMarked(2, 2);
    FakeRequester fake;
    RegenerateTable(t.ctx, t.grid, true, false, 1, 89, false, &fake);
    EXPECT_FALSE(t.ctx.store.HighlightedSections[2].Active);
    EXPECT_EQ(fake.starts, 1);
    ASSERT_EQ(fake.cells.size(), 2u);
    const CellRequest &lap = fake.cells[0];
    EXPECT_EQ(lap.MeasurementKind, "Complete Laps");
    EXPECT_EQ(lap.ChannelName, t.ctx.vars.entry(ch::Time).Name);
    EXPECT_EQ(lap.DefinitionIndex, 0);
    EXPECT_EQ(lap.LapNumber, 2);
    EXPECT_EQ(lap.StartSample, t.ctx.store.run(1).RunStart + 1100);
    EXPECT_EQ(lap.EndSample, t.ctx.store.run(1).RunStart + 2100);
    EXPECT_TRUE(lap.GraphMode);
    const CellRequest &value = fake.cells[1];
    EXPECT_EQ(value.MeasurementKind, "Average of");
    EXPECT_EQ(value.DefinitionIndex, 1);
    EXPECT_EQ(value.LapNumber, 1);
    EXPECT_EQ(value.RunNumber, 1);
    EXPECT_EQ(fake.shown, std::vector<int32_t>({1}));

    for (int r = 2; r <= 5; ++r) {
        t.grid.paintMarked(r, 0);
        t.grid.paintMarked(r, 1);
    }
    fake.cells.clear();
    RegenerateTable(t.ctx, t.grid, false, true, 1, 89, false, &fake);
    EXPECT_EQ(fake.cells.size(), 5u);
    EXPECT_TRUE(fake.cells.back().HighlightMode);
}

// A request the user cancelled leaves the highlighted stretches as they
// were before the rebuild, and shows no window.
TEST(RegenerateTable, ACancelledRequestKeepsTheHighlights)
{
    struct Cancelling : FakeRequester {
        bool requestCancelled() const override { return !cells.empty(); }
        int32_t RequestGraph(const CellRequest &cell) override { return cells.push_back(cell), 0; }
    } fake;
    Table t({5000});
    setCrossings(t.ctx, 1, "#L", {{100, 1100, 2100}});
    t.ctx.store.HighlightedSections[2] = {true, 1, 5, 50};
    const auto highlights = t.ctx.store.HighlightedSections;
    t.grid.setCols(101);
    t.grid.setRows(4);
    t.grid.paintMarked(2, 0);
    RegenerateTable(t.ctx, t.grid, true, false, 90, 100, true, &fake);
    EXPECT_EQ(fake.cells.size(), 1u);
    EXPECT_EQ(t.ctx.store.HighlightedSections, highlights);
    EXPECT_TRUE(fake.shown.empty());

    fake.cells.clear(); // not cancelled: the rebuild clears them as always
    t.grid.paintUnmarked(2, 0);
    RegenerateTable(t.ctx, t.grid, true, false, 90, 100, true, &fake);
    EXPECT_FALSE(t.ctx.store.HighlightedSections[2].Active);
}

// A value that cannot be written as a number (a channel holding infinity or
// NaN) leaves its own cell empty; every other cell is built, in both layouts.
TEST(RegenerateTable, NonFiniteValueLeavesOnlyItsCellEmpty)
{
    Table t({2000});
    setCrossings(t.ctx, 1, "A", {{100, 400, 700}});
    setCrossings(t.ctx, 2, "B", {{300, 500, 800}});
    const int32_t b = t.ctx.store.run(1).RunStart;
    col(t.ctx, ch::SpeedKph)[b + 450] = std::numeric_limits<float>::infinity();
    col(t.ctx, ch::SpeedKph)[b + 700] = std::numeric_limits<float>::quiet_NaN();
    t.def(1, "Change in", "A", "B");  // NaN from 700 to 800
    t.def(2, "Maximum of", "A", "B"); // infinity from 400 to 500; NaN is never the largest
    t.def(3, "Value of", "A");        // NaN at 700
    const Texts change{"20.00", "10.00", ""}, maximum{"30.00", "", "80.00"}, value{"10.00", "40.00", ""};

    t.build();
    const auto rows = [&](int c, int first) {
        const Texts column = t.column(c);
        return Texts(column.begin() + first - 1, column.begin() + first + 2);
    };
    EXPECT_EQ(rows(1, 2), change);
    EXPECT_EQ(rows(2, 2), maximum);
    EXPECT_EQ(rows(3, 2), value);

    setCrossings(t.ctx, 3, "#L", {{50, 350, 650, 1000}});
    t.build();
    EXPECT_EQ(rows(1, 2), change) << "lap layout";
    EXPECT_EQ(rows(2, 2), maximum) << "lap layout";
    EXPECT_EQ(rows(3, 2), value) << "lap layout";
}

TEST(AutoSetColWidth, GrowsUntilTheWrappedTextFitsTheRow)
{
    // 100 twips a character, lines of 1.25 x 180; the width is one step of
    // 100 past the first width at which the text fits.
    TableGrid grid(3, 2);
    grid.setText(1, 0, "Lap 1, 10.00s");
    grid.setText(0, 1, "ab cd ef gh");
    grid.setRowHeight(0, 800);
    grid.setText(2, 1, "x");
    EXPECT_EQ(AutoSetColWidth(1, 0, grid), 1400); // one line in a 240-twip row, first at 1300
    EXPECT_EQ(AutoSetColWidth(0, 1, grid), 600);  // three lines at most: two of two words at 500
    EXPECT_EQ(AutoSetColWidth(2, 1, grid), 200);
    EXPECT_EQ(AutoSetColWidth(-1, 1, grid), 0);
    grid.setRowHeight(1, 0); // too low for any text: no endless growth
    EXPECT_EQ(AutoSetColWidth(1, 0, grid), 1400);
}
