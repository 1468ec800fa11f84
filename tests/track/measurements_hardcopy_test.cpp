#include "common/drawing/PrintableWindow.h"
#include "common/drawing/RecordingSurface.h"
#include "track/MeasurementsHardcopy.h"

#include "support/TestContext.h"

#include <gtest/gtest.h>

using draw::DrawOp;
using State = draw::PrintDocument::State;

// The recorder measures text by a fixed rule: a character is 12 twips wide
// per point of font size, every text 24 twips high per point. At 9 points
// the line height h is 216 and the header block round(h * 4.8) is 1037, so
// the first row's labels stand at 200 + 1037 and each row 1.5 h below.

namespace {

class MeasurementsHardcopy : public ::testing::Test {
protected:
    TestContext t;
    kv::TableGrid grid{1, 101};
    State state = State::Open;

    // Labels of rows 1, 2, ... (an empty text leaves a row blank).
    void labels(std::initializer_list<QString> texts)
    {
        grid.setRows(int32_t(texts.size()) + 1);
        int32_t row = 1;
        for (const QString &text : texts)
            grid.setText(row++, 0, text);
    }
    std::vector<DrawOp> print(float width = 15000, float height = 10000)
    {
        draw::RecordingSurface page(width, height);
        draw::SurfaceDocument doc(page);
        track::PrintMeasurementsTable(t.ctx(), doc, grid);
        state = doc.state();
        return page.of(DrawOp::Kind::Print);
    }
};

const DrawOp *find(const std::vector<DrawOp> &ops, const QString &text)
{
    for (const DrawOp &op : ops)
        if (op.text == text)
            return &op;
    return nullptr;
}

} // namespace

// A table that fits at 9 points is printed at 9, never 10: labels and
// headers bold, values regular, and the document ended.
TEST_F(MeasurementsHardcopy, FitsAtNinePoints)
{
    labels({"Run \"a\"", "Lap 1, 60.00s"});
    grid.setText(0, 1, "Speed");
    grid.setText(2, 1, "123.4");
    const auto ops = print();
    EXPECT_EQ(state, State::Ended);
    EXPECT_TRUE(t.prompts().texts().isEmpty());
    ASSERT_EQ(ops.size(), 4u);
    for (const DrawOp &op : ops) {
        EXPECT_EQ(op.fontSize, 9) << op.text.toStdString();
        EXPECT_EQ(op.fontName, "Microsoft Sans Serif");
        EXPECT_EQ(op.fontBold, op.text != "123.4") << op.text.toStdString();
    }
    // The label column is 1.2 times its widest label (13 characters).
    const float labelColumn = std::round(1.2f * 13 * 108);
    struct Placed {
        const char *text;
        float x, y;
    };
    for (const Placed p : {Placed{"Run \"a\"", 0, 1237}, {"Lap 1, 60.00s", 0, 1237 + 324},
                           {" Speed", labelColumn, 200}, {"123.4", labelColumn, 1237 + 324}}) {
        SCOPED_TRACE(p.text);
        const DrawOp *op = find(ops, p.text);
        ASSERT_NE(op, nullptr);
        EXPECT_FLOAT_EQ(op->x1, p.x);
        EXPECT_FLOAT_EQ(op->y1, p.y);
    }
}

// Headers wrap into at most four lines at the first of 400, 500, ...
// twips that takes them, the last word of several alone on the last line;
// a column is 1.2 times that width. A single word stays on one line in a
// column of 480 however long it is, and a column without a header takes no
// room.
TEST_F(MeasurementsHardcopy, HeadersWrapIntoFourLines)
{
    labels({"L"});
    grid.setText(0, 1, "Average of Speed [kph] from M1 to M2");
    grid.setText(0, 3, "Supercalifragilisticexpialidocious");
    grid.setText(0, 4, "Next");
    const auto ops = print();
    ASSERT_EQ(state, State::Ended);
    const float x1 = std::round(1.2f * 108);
    // Word widths at 9 points, a blank included: 864, 324, 648, 648, 540,
    // 324, 324, 324; at 1200 twips they take five lines, at 1300 four.
    struct Line {
        const char *text;
        float x;
        int line;
    };
    for (const Line l : {Line{" Average of", x1, 0}, {" Speed [kph]", x1, 1}, {" from M1 to", x1, 2}, {" M2", x1, 3},
                         {" Supercalifragilisticexpialidocious", x1 + 1560, 0}, {" Next", x1 + 1560 + 480, 0}}) {
        SCOPED_TRACE(l.text);
        const DrawOp *op = find(ops, l.text);
        ASSERT_NE(op, nullptr);
        EXPECT_FLOAT_EQ(op->x1, l.x);
        EXPECT_FLOAT_EQ(op->y1, 200 + 216 * 1.2f * l.line);
        EXPECT_TRUE(op->fontBold);
    }
    EXPECT_EQ(ops.size(), 1u + 6u);
}

// In the crossing layout row 1 is empty: the first label stands one row
// lower. A table without measurements prints its labels only.
TEST_F(MeasurementsHardcopy, BlankFirstRowAndNoMeasurements)
{
    labels({"", "Run \"a\" crossing 1", "Run \"a\" crossing 2"});
    const auto ops = print();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].text, "Run \"a\" crossing 1");
    EXPECT_FLOAT_EQ(ops[0].y1, 1237 + 324);
    EXPECT_EQ(ops[1].text, "Run \"a\" crossing 2");
    EXPECT_EQ(state, State::Ended);
}

// The font shrinks until the table as printed lies on the page, the header
// block and the label column's room included, and every row is printed
// however many there are; a table too big at 2 points is refused with the
// notice and the document killed, nothing printed.
TEST_F(MeasurementsHardcopy, ShrinksUntilEveryRowLiesOnThePage)
{
    struct Case {
        const char *name;
        int rows;
        int labelChars;
        float width, height;
        float size; // 0: refused
    };
    const Case cases[] = {
        // At 9 points ten rows end at 4369, at 8 points at 3906.
        {"ten rows under the header block", 10, 1, 15000, 4000, 8},
        // A 20-character label column takes round(1.2 * 240 * S), the
        // column beside it 480: 2784 at 8 points, 2496 at 7.
        {"label column's room", 1, 20, 2700, 10000, 7},
        {"300 rows", 300, 8, 15000, 60000, 5},
        {"too wide at 2 points", 1, 1000, 15000, 10000, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        t.prompts().shown.clear();
        grid = kv::TableGrid(c.rows + 1, 101);
        grid.setText(0, 1, "Max");
        for (int row = 1; row <= c.rows; ++row) {
            grid.setText(row, 0, QString(c.labelChars, QLatin1Char('x')));
            grid.setText(row, 1, "99.9");
        }
        const auto ops = print(c.width, c.height);
        if (c.size == 0) {
            EXPECT_EQ(state, State::Killed);
            EXPECT_TRUE(ops.empty());
            EXPECT_EQ(t.prompts().texts(), QStringList{"The current table is too big to print"});
            continue;
        }
        EXPECT_EQ(state, State::Ended);
        EXPECT_TRUE(t.prompts().texts().isEmpty());
        int labelsPrinted = 0, valuesPrinted = 0;
        for (const DrawOp &op : ops) {
            EXPECT_EQ(op.fontSize, c.size);
            EXPECT_LE(op.x1 + op.text.size() * 12 * c.size, c.width) << op.text.toStdString();
            EXPECT_LE(op.y1 + 24 * c.size, c.height) << op.text.toStdString();
            labelsPrinted += op.x1 == 0;
            valuesPrinted += op.text == "99.9";
        }
        EXPECT_EQ(labelsPrinted, c.rows);
        EXPECT_EQ(valuesPrinted, c.rows);
    }
}
