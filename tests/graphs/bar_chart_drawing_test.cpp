#include "common/drawing/RecordingSurface.h"
#include "core/SlotColours.h"
#include "graphs/BarChartDrawing.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace graphs;
using draw::DrawOp;

namespace {

// Drawing from hand-made counts on a 12000 x 9000 twips recorder: the plot
// runs from x = 800 to 11400, the baseline lies at y = 7200 and the scale is
// 5400 high. Recorded text is 84 twips a character wide and 168 high at 7
// points.
class BarChartDrawingTest : public ::testing::Test {
protected:
    TestContext t;
    BarChartSettings settings{t.ctx()};
    BarChartData data;
    draw::RecordingSurface target{12000, 9000};

    void SetUp() override { settings.ConstrainVar.setOnly("Gear [-]"); }

    // Bins with these edges and series 0's counts; the others empty.
    void bins(std::vector<float> edges, std::vector<float> first, float maxFrequency)
    {
        data.BinEdges = std::move(edges);
        for (auto &c : data.BinCounts)
            c.assign(data.BinEdges.size() - 1, 0.0f);
        data.BinCounts[0] = std::move(first);
        data.MaxFrequency = maxFrequency;
    }
    void draw() { ReDraw(t.ctx(), target, BarChartPicture{settings, data}); }
    uint32_t colour(int s) { return KvColorIndex(t.ctx(), s, false); }
    // The lines of the series: after the grid and the axes, before the ticks.
    std::vector<DrawOp> dataLines() const
    {
        const auto all = target.of(DrawOp::Kind::Line);
        const size_t ticks = static_cast<size_t>(data.bins()) + 1 + 10;
        return std::vector<DrawOp>(all.begin() + 12, all.end() - static_cast<std::ptrdiff_t>(ticks));
    }
    std::vector<DrawOp> dataLines(uint32_t colour) const
    {
        std::vector<DrawOp> out;
        for (const DrawOp &op : dataLines())
            if (op.colour == colour)
                out.push_back(op);
        return out;
    }
    const DrawOp *printedOp(const QString &text) const
    {
        for (const DrawOp &op : target.ops)
            if (op.kind == DrawOp::Kind::Print && op.text == text)
                return &op;
        return nullptr;
    }
};

} // namespace

// Before a calculation, and with a single bin, the frame is drawn without
// bars, lines or circles: a dotted grid, both axes, a tick at each bin edge
// and ten up the scale.
TEST_F(BarChartDrawingTest, WithoutTwoBinsOnlyTheFrameIsDrawn)
{
    const struct {
        const char *what;
        bool calculate;
        QString firstLabel, lastLabel, scaleTop;
    } cases[] = {{"never calculated", false, "0.0", "0.0", "0.0"}, {"one bin", true, "2.00", "12.0", "5.00"}};
    for (const auto &c : cases) {
        target.ops.clear();
        data = BarChartData{};
        if (c.calculate)
            bins({2, 12}, {5}, 5);
        draw();
        const auto all = target.of(DrawOp::Kind::Line);
        ASSERT_EQ(all.size(), 10u + 2 + 2 + 10) << c.what;
        EXPECT_TRUE(target.of(DrawOp::Kind::Circle).empty());
        for (int g = 0; g < 10; ++g) {
            const DrawOp &grid = all[static_cast<size_t>(g)];
            EXPECT_EQ(grid.drawStyle, draw::StyleDot);
            EXPECT_EQ(grid.x1, 800);
            EXPECT_EQ(grid.x2, 11400);
            EXPECT_FLOAT_EQ(grid.y1, 7200 - 5400.0f * g / 9);
        }
        const DrawOp &baseline = all[10];
        EXPECT_EQ(baseline.drawStyle, draw::StyleSolid);
        EXPECT_EQ(baseline.drawWidth, 2);
        EXPECT_EQ(std::tie(baseline.x1, baseline.y1, baseline.x2, baseline.y2), std::make_tuple(800.f, 7200.f, 11400.f, 7200.f));
        const DrawOp &axis = all[11];
        EXPECT_EQ(std::tie(axis.x1, axis.y1, axis.x2, axis.y2), std::make_tuple(800.f, 7200.f, 800.f, 1800.f));
        EXPECT_EQ(all[13].x1, 11400);           // the last edge's tick
        EXPECT_FLOAT_EQ(all[13].y2, 7200 + 108); // 0.02 of the scale's height
        EXPECT_EQ(all[14].x1, 750);

        const auto text = target.printed();
        EXPECT_EQ(text[0], ""); // the main title, also when empty
        EXPECT_EQ(text[1], c.firstLabel) << c.what;
        EXPECT_EQ(text[2], c.lastLabel) << c.what;
        EXPECT_EQ(text[12], c.scaleTop) << c.what;
        EXPECT_EQ(std::count(text.begin() + 3, text.begin() + 12, QString("0.0")), c.calculate ? 1 : 9);
    }
}

// Bars are outlines from the baseline, inset a tenth of a bin on each side;
// lines join the bins' centres and a circle marks each, on top of the bars.
TEST_F(BarChartDrawingTest, BarsLinesAndCirclesFollowTheirOptions)
{
    bins({0, 10, 20, 30}, {2, 4, 1}, 4);
    const float b = (11400.0f - 800) / 3;
    const struct {
        bool bars, lines;
        size_t barLines;
        int barWidth;
        size_t joins, circles;
    } cases[] = {{true, false, 9, 2, 0, 0}, {false, true, 0, 0, 2, 3}, {true, true, 9, 1, 2, 3}};
    for (const auto &c : cases) {
        target.ops.clear();
        settings.ShowBars = c.bars;
        settings.ShowLines = c.lines;
        draw();
        const auto series = dataLines(colour(0));
        ASSERT_EQ(series.size(), c.barLines + c.joins) << c.bars << c.lines;
        for (size_t k = 0; k < c.barLines; ++k)
            EXPECT_EQ(series[k].drawWidth, c.barWidth);
        if (c.bars) {
            // Bin 2 (count 4, the top of the scale): left side, right side, top.
            const DrawOp &left = series[3], &right = series[4], &top = series[5];
            EXPECT_FLOAT_EQ(left.x1, 800 + b + 0.1f * b);
            EXPECT_EQ(left.y1, 7200);
            EXPECT_FLOAT_EQ(left.y2, 1800);
            EXPECT_FLOAT_EQ(right.x1, 800 + 2 * b - 0.1f * b);
            EXPECT_FLOAT_EQ(top.y1, 1800);
            EXPECT_FLOAT_EQ(top.x2, right.x1);
        }
        const auto circles = target.of(DrawOp::Kind::Circle);
        ASSERT_EQ(circles.size(), c.circles);
        if (c.lines) {
            const DrawOp &join = series[c.barLines];
            EXPECT_EQ(join.drawWidth, 2);
            EXPECT_FLOAT_EQ(join.x1, 800 + 0.5f * b);
            EXPECT_FLOAT_EQ(join.y1, 7200 - 5400.0f * 2 / 4);
            EXPECT_FLOAT_EQ(join.x2, 800 + 1.5f * b);
            EXPECT_FLOAT_EQ(circles[2].x1, 800 + 2.5f * b);
            EXPECT_FLOAT_EQ(circles[2].y1, 7200 - 5400.0f / 4);
            EXPECT_EQ(circles[2].x2, 45); // the smaller of SW / 200 and SH / 200
            EXPECT_EQ(circles[2].drawWidth, 1);
            EXPECT_EQ(circles[2].colour, colour(0));
        }
    }
}

// With several series the legend names each ticked series, and every ticked
// series stands 0.1 bin right of the one before, 0.4 bin wide; a series
// without counts lies flat on the baseline.
TEST_F(BarChartDrawingTest, SeveralSeriesHaveALegendAndStandSideBySide)
{
    bins({0, 10, 20}, {3, 1}, 3);
    settings.MultiBar = true;
    settings.Series[2].AxisEnabled = true;
    settings.Series[2].AxisTitle = "Wet";
    settings.Series[4].AxisTitle = "not ticked";
    draw();

    const DrawOp *first = printedOp("Gear [-], -10000 to 10000");
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->x1, 2000 - 25 * 84 / 2.0f);
    EXPECT_FLOAT_EQ(first->y1, 0.95f * 9000);
    EXPECT_EQ(first->colour, colour(0));
    const DrawOp *wet = printedOp("Wet");
    ASSERT_NE(wet, nullptr);
    EXPECT_FLOAT_EQ(wet->x1, 6000 - 3 * 84 / 2.0f);
    EXPECT_EQ(wet->colour, colour(2));
    EXPECT_EQ(printedOp("not ticked"), nullptr);

    const float b = (11400.0f - 800) / 2;
    ASSERT_EQ(dataLines().size(), 12u);
    const auto zero = dataLines(colour(0)), two = dataLines(colour(2));
    ASSERT_EQ(zero.size(), 6u);
    ASSERT_EQ(two.size(), 6u);
    EXPECT_FLOAT_EQ(zero[0].x1, 800 + 0.1f * b);
    EXPECT_FLOAT_EQ(zero[1].x1, 800 + b - 0.5f * b);
    EXPECT_FLOAT_EQ(two[0].x1, 800 + 0.3f * b);
    EXPECT_FLOAT_EQ(two[1].x1, 800 + b - 0.3f * b);
    EXPECT_TRUE(std::all_of(two.begin(), two.end(), [](const DrawOp &op) { return op.y1 == 7200 && op.y2 == 7200; }));
    
}

TEST_F(BarChartDrawingTest, LabelsAndTitlesArePlacedByTheirRules)
{
    bins({0, 10, 20}, {90, 0}, 90);
    data.DisplayVarName = "Speed [kph]";
    settings.MainTitle = "Speeds";
    settings.PercentFreq = false;
    draw();

    const auto text = target.printed();
    // The bin edges under their ticks, then the scale in nine steps.
    EXPECT_EQ(std::vector<QString>(text.begin() + 1, text.begin() + 4), (std::vector<QString>{"0.0", "10.0", "20.0"}));
    EXPECT_EQ(std::vector<QString>(text.begin() + 4, text.begin() + 14),
              (std::vector<QString>{"0.0", "10.0", "20.0", "30.0", "40.0", "50.0", "60.0", "70.0", "80.0", "90.0"}));
    const DrawOp *edge = printedOp("20.0");
    EXPECT_FLOAT_EQ(edge->x1, 11400 - 4 * 84 / 2.0f);
    EXPECT_FLOAT_EQ(edge->y1, 7200 + 0.05f * 5400);
    const DrawOp *scaleTop = printedOp("90.0");
    EXPECT_FLOAT_EQ(scaleTop->x1 + 4 * 84, 740);
    EXPECT_FLOAT_EQ(scaleTop->y1, 1800 - 84);

    const DrawOp *title = printedOp("Speeds");
    EXPECT_FLOAT_EQ(title->x1, 6000 - 6 * 12 * 12 / 2.0f);
    EXPECT_FLOAT_EQ(title->y1, 900 - 12 * 24 / 2.0f);
    EXPECT_TRUE(title->fontBold);
    const DrawOp *axisTitle = printedOp("Speed [kph]");
    EXPECT_FLOAT_EQ(axisTitle->x1, 800 + 5600 - 11 * 84 / 2.0f);
    EXPECT_FLOAT_EQ(axisTitle->y1, 8100);
    EXPECT_FALSE(axisTitle->fontBold);

    // "Frequency Count" downwards, one letter a line, centred on half the height.
    const std::vector<QString> letters(text.end() - 15, text.end());
    EXPECT_EQ(letters.front(), "F");
    EXPECT_EQ(letters.back(), "t");
    const auto firstLetter = target.ops.end() - 15;
    EXPECT_EQ(firstLetter->x1, 100);
    EXPECT_FLOAT_EQ(firstLetter->y1, 4500 - 0.8f * 168 * (7.5f - 1));
}
