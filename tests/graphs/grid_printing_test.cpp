#include "common/drawing/RecordingSurface.h"
#include "core/TableGrid.h"
#include "graphs/PrintingSubs.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

using draw::DrawOp;
using graphs::SimplePrintGrid;

// The recorder measures text by a fixed rule: a character is 12 twips wide
// per point of font size, every text 24 twips high per point.

namespace {

struct Cell {
    int row, col;
    QString text;
};

kv::TableGrid gridOf(int rows, int cols, std::initializer_list<Cell> cells)
{
    kv::TableGrid g(rows, cols);
    for (const Cell &c : cells)
        g.setText(c.row, c.col, c.text);
    return g;
}

class GridPrinting : public ::testing::Test {
protected:
    TestContext t;

    // Prints the grid on a fresh page of that size; the page's operations.
    std::vector<DrawOp> print(const kv::TableGrid &grid, const QString &title, float width = 15000,
                              float height = 10000)
    {
        draw::RecordingSurface page(width, height);
        draw::SurfaceDocument doc(page);
        SimplePrintGrid(t.ctx(), doc, grid, title);
        state = doc.state();
        finalSize = page.FontSize;
        return page.of(DrawOp::Kind::Print);
    }

    draw::PrintDocument::State state = draw::PrintDocument::State::Open;
    float finalSize = 0;
};

} // namespace

// A small table at 11 points under a 22-point title, every cell where the
// widths and heights before it put it; the document stays open and the
// page's font stays at the table's size.
TEST_F(GridPrinting, SmallTablePlacesEveryCell)
{
    const auto ops = print(gridOf(3, 3, {{0, 0, "A"}, {0, 1, "BB"}, {1, 0, "CCC"}, {1, 1, "D"}}), "Title");
    EXPECT_EQ(state, draw::PrintDocument::State::Open);
    EXPECT_EQ(finalSize, 11);
    EXPECT_TRUE(t.prompts().texts().isEmpty());
    ASSERT_EQ(ops.size(), 5u) << "the title, then rows 0 and 1 of columns 0 and 1";
    const DrawOp &title = ops[0];
    EXPECT_EQ(title.text, "Title");
    EXPECT_EQ(title.fontSize, 22);
    EXPECT_EQ(title.fontName, "Microsoft Sans Serif");
    EXPECT_FALSE(title.fontBold);
    EXPECT_EQ(title.x1, 500);
    EXPECT_EQ(title.y1, 22 * 24); // one title height down
    // At 11 points: column 0 is "CCC" wide (396), rows are 264 high; the
    // title band is three title heights (3 * 528).
    struct Placed {
        const char *text;
        float x, y;
    };
    const Placed cells[] = {{"A", 500, 1584}, {"BB", 500 + 1.25f * 396, 1584},
                            {"CCC", 500, 1584 + 1.25f * 264}, {"D", 500 + 1.25f * 396, 1584 + 1.25f * 264}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(cells[i].text);
        EXPECT_EQ(ops[i + 1].text, cells[i].text);
        EXPECT_EQ(ops[i + 1].fontSize, 11);
        EXPECT_FLOAT_EQ(ops[i + 1].x1, cells[i].x);
        EXPECT_FLOAT_EQ(ops[i + 1].y1, cells[i].y);
    }
}

// The size is the first of 11, 10, ... 2 at which the table fits; below 2 it
// is refused after the pass at 2 points: the notice, the document killed and
// nothing of the table or title printed. One ten-character cell is
// 150 * S + 1000 twips wide with the margins.
TEST_F(GridPrinting, ShrinksUntilTheTableFitsOrRefuses)
{
    struct Case {
        float pageWidth;
        float size; // 0: refused
    };
    for (const Case c : {Case{15000, 11}, {2100, 7}, {1300, 2}, {1299, 0}}) {
        SCOPED_TRACE(c.pageWidth);
        t.prompts().shown.clear();
        const auto ops = print(gridOf(2, 2, {{0, 0, "XXXXXXXXXX"}}), "Title", c.pageWidth);
        if (c.size == 0) {
            EXPECT_EQ(state, draw::PrintDocument::State::Killed);
            EXPECT_TRUE(ops.empty());
            EXPECT_EQ(t.prompts().texts(), QStringList{"The current table is too big to print"});
            continue;
        }
        EXPECT_EQ(state, draw::PrintDocument::State::Open);
        EXPECT_TRUE(t.prompts().texts().isEmpty());
        ASSERT_EQ(ops.size(), 2u);
        EXPECT_EQ(ops[0].fontSize, 2 * c.size);
        EXPECT_EQ(ops[1].fontSize, c.size);
        EXPECT_EQ(finalSize, c.size);
    }
}

// The title band counts in the height: a tall title alone makes the table
// shrink.
TEST_F(GridPrinting, TitleBandCountsInTheHeight)
{
    // At S points: one row of 30 * S, a band of 3 * 48 * S.
    const auto ops = print(gridOf(1, 1, {{0, 0, "x"}}), "Title", 15000, 174 * 7);
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[1].fontSize, 7);
}

// Rows and columns after the last text are left out; empty ones inside keep
// their place: an empty column takes no width, an empty row the height of
// an empty text.
TEST_F(GridPrinting, UsedExtentOnly)
{
    const auto ops = print(gridOf(6, 6, {{0, 0, "AB"}, {2, 3, "C"}, {1, 2, ""}}), "T");
    ASSERT_EQ(ops.size(), 1u + 3 * 4) << "rows 0 to 2, columns 0 to 3";
    const DrawOp &c = ops.back();
    EXPECT_EQ(c.text, "C");
    EXPECT_FLOAT_EQ(c.x1, 500 + 1.25f * 2 * 132);
    EXPECT_FLOAT_EQ(c.y1, 3 * 22 * 24 + 2 * 1.25f * 264);
}

// No text at all: the title and one empty cell. An empty title still takes
// its band of three empty-text heights.
TEST_F(GridPrinting, EmptyGridAndEmptyTitle)
{
    auto ops = print(gridOf(4, 4, {}), "Nothing here");
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].text, "Nothing here");
    EXPECT_EQ(ops[1].text, "");
    EXPECT_EQ(ops[1].x1, 500);

    ops = print(gridOf(1, 1, {{0, 0, "v"}}), "");
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].text, "");
    EXPECT_EQ(ops[0].y1, 22 * 24);
    EXPECT_EQ(ops[1].y1, 3 * 22 * 24);
}

// Any grid that tells its shape and texts prints alike.
TEST_F(GridPrinting, ReadsAnyGridThroughItsTexts)
{
    struct Diagonal : graphs::GridTexts {
        int32_t rowCount() const override { return 3; }
        int32_t colCount() const override { return 3; }
        QString cellText(int32_t r, int32_t c) const override { return r == c ? QString::number(r) : QString(); }
    } grid;
    draw::RecordingSurface page;
    draw::SurfaceDocument doc(page);
    SimplePrintGrid(t.ctx(), doc, grid, QStringLiteral("Diagonal"));
    const std::vector<QString> printed = page.printed();
    EXPECT_EQ(printed, (std::vector<QString>{"Diagonal", "0", "", "", "", "1", "", "", "", "2"}));
}
