#include "track/LapSectorTimes.h"
#include "core/TableGrid.h"

#include "TableRuns.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

using namespace track;

namespace {

// One run of three laps with two sectors.
struct Times {
    TestContext t;
    AppContext &ctx = t.ctx();
    TableGrid grid;
    LapSectorTimes logic{ctx, grid};

    Times()
    {
        activateTrackChannels(ctx);
        addTimedRuns(ctx, {4000});
        setCrossings(ctx, 1, "#L", {{0, 1000, 2000, 2900}});
        setCrossings(ctx, 2, "M1", {{400, 1300, 2350}});
        const QString time = ctx.vars.entry(ch::Time).Name;
        ctx.store.MeasurementDefs[90] = {"Sector 1", time, "#L", "M1"};
        ctx.store.MeasurementDefs[91] = {"Sector 2", time, "M1", "#L"};
    }
    int marked() const
    {
        int n = 0;
        for (int r = 0; r < grid.rows(); ++r)
            for (int c = 0; c < grid.cols(); ++c)
                n += grid.isMarked(r, c);
        return n;
    }
};

} // namespace

TEST(LapSectorTimes, TableOfLapsAndSectors)
{
    Times w;
    w.logic.Update_Table();
    EXPECT_EQ(w.grid.cols(), 101);
    EXPECT_EQ(w.grid.rowHeight(0), 800);
    const QString expected[][3] = {{"Run \"Run 1\"", "", ""},
                                   {"Lap 1, 10.00s", "4.000", "6.000"},
                                   {"Lap 2, 10.00s", "3.000", "7.000"},
                                   {"Lap 3, 9.00s (f)", "3.500", "5.500"}};
    for (int r = 1; r <= 4; ++r)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(w.grid.text(r, k == 0 ? 0 : 89 + k), expected[r - 1][k]) << r << " " << k;

    // A lap's time takes the user's decimal separator, and no thousands
    // separator however long the lap.
    setCrossings(w.ctx, 1, "#L", {{0, 1000, 2000, 2900, 3999}});
    w.ctx.store.RunData.column(w.ctx.vars.column(ch::Time))[w.ctx.store.run(1).RunStart + 3999] = 1234.5f;
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    w.logic.Update_Table();
    QLocale::setDefault(before);
    EXPECT_EQ(w.grid.text(2, 0), "Lap 1, 10,00s");
    EXPECT_EQ(w.grid.text(4, 0), "Lap 3, 9,00s (f)");
    EXPECT_EQ(w.grid.text(5, 0), "Lap 4, 1205,50s");
}

// Only single cells with text count; marks stay in one column; a sixth
// drops the oldest; a second click unmarks.
TEST(LapSectorTimes, MarkingCells)
{
    Times w;
    w.logic.Update_Table();
    w.logic.LapAndSectorsGrid_Click(5, 90, 5, 90); // empty cell
    w.logic.LapAndSectorsGrid_Click(2, 90, 3, 90); // a range
    EXPECT_EQ(w.marked(), 0);
    w.logic.LapAndSectorsGrid_Click(2, 90, 2, 90);
    w.logic.LapAndSectorsGrid_Click(3, 90, 3, 90);
    EXPECT_EQ(w.marked(), 2);
    w.logic.LapAndSectorsGrid_Click(2, 91, 2, 91); // another column: the others go
    EXPECT_EQ(w.marked(), 1);
    EXPECT_TRUE(w.grid.isMarked(2, 91));
    w.logic.LapAndSectorsGrid_Click(2, 91, 2, 91);
    EXPECT_EQ(w.marked(), 0);
    EXPECT_EQ(w.logic.SelectedCells[1][kOrder], -1);
}

// After a rebuild the marks show again where their cells still hold values;
// the others are dropped.
TEST(LapSectorTimes, RebuildKeepsMarksWithValues)
{
    Times w;
    w.logic.Update_Table();
    w.logic.LapAndSectorsGrid_Click(2, 0, 2, 0);
    w.logic.LapAndSectorsGrid_Click(4, 0, 4, 0);
    setCrossings(w.ctx, 1, "#L", {{0, 1000, 2000}}); // the third lap is gone
    w.logic.Update_Table();
    EXPECT_TRUE(w.grid.isMarked(2, 0));
    EXPECT_FALSE(w.grid.isMarked(4, 0));
    EXPECT_EQ(w.logic.SelectedCells[1], (std::array<int32_t, 3>{1, 2, 0}));
    EXPECT_EQ(w.logic.SelectedCells[2][kOrder], -1);
}

TEST(LapSectorTimes, PlaceKeys)
{
    Times w;
    EXPECT_EQ(readLapSectorTimesPlace(w.ctx).width, 0); // no keys yet
    writeLapSectorTimesPlace(w.ctx, {120, 240, 6000, 3000});
    const TwipsRect p = readLapSectorTimesPlace(w.ctx);
    EXPECT_EQ(p.left, 120);
    EXPECT_EQ(p.top, 240);
    EXPECT_EQ(p.width, 6000);
    EXPECT_EQ(p.height, 3000);
}

// The window's layout: sector columns share the width right of the labels,
// the others hide; the window shrinks to its rows; rows that do not all show
// leave room for the scroll bar.
TEST(LapSectorTimes, Layout)
{
    TableGrid grid(5, 101); // header 800 and four rows of 240: 1760 twips
    grid.setRowHeight(0, 800);
    grid.setColWidth(0, 1000);
    std::array<MeasurementDef, 101> defs{};
    const struct {
        int sectors;
        LapWindowSize size;
        double windowHeight;
        double sectorWidth;
        int shown; // sector columns shown
    } cases[] = {
        {3, {4000, 7000, 3700}, 2060, 2000, 3},         // shrinks: 1760 rows + 300 frame
        {0, {4000, 7000, 3700}, 2060, 6000, 1},         // no sector: column 90 alone
        {2, {1800, 7000, 1500}, 1800, (6000 - 250) / 2.0, 2}, // too low for the rows
        {11, {2060, 4300, 1760}, 2060, 300, 11},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sectors);
        for (int i = 90; i <= 100; ++i)
            defs[size_t(i)].Kind = i < 90 + c.sectors ? QString("Sector %1").arg(i - 89) : QString();
        const LapWindowLayout lay = layOutLapSectorTimes(grid, defs, c.size);
        EXPECT_EQ(lay.windowHeight, c.windowHeight);
        EXPECT_EQ(lay.gridWidth, c.size.innerWidth);
        EXPECT_EQ(lay.gridHeight, c.windowHeight - (c.size.windowHeight - c.size.innerHeight));
        for (int col = 1; col <= 100; ++col) {
            const bool shown = col >= 90 && col < 90 + c.shown;
            EXPECT_EQ(lay.colWidths[size_t(col)], shown ? c.sectorWidth : 0) << col;
        }
        EXPECT_EQ(lay.colWidths[0], 1000);
        EXPECT_EQ(lay.buttonWidth, 1000);
        EXPECT_EQ(lay.buttonHeight, 800);
    }
}
