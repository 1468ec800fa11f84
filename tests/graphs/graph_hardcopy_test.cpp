#include "FakeGraphView.h"
#include "GraphFixture.h"

#include <algorithm>
#include <memory>

using namespace graphs;
using draw::DrawOp;

namespace {

class GraphHardcopyTest : public GraphFixture {
protected:
    FakeGraphView view;
    std::unique_ptr<GraphXY> window;

    void SetUp() override
    {
        GraphFixture::SetUp();
        window = std::make_unique<GraphXY>(t.ctx(), 1, view);
        window->settings.MainTitle = "Braking";
        window->settings.Series[0].SelYAxis.setOnly("Speed [kph]");
        window->settings.setActivateYAxis(0, true);
        window->selectTab(TabGraph);
    }
};

// The upright axis lines of width 2 (the Y axes) by their x.
std::vector<float> yAxesAt(const draw::RecordingSurface &page)
{
    std::vector<float> out;
    for (const DrawOp &op : page.of(DrawOp::Kind::Line))
        if (op.drawWidth == 2 && op.x1 == op.x2 && op.y1 > op.y2)
            out.push_back(op.x1);
    return out;
}

} // namespace

// The graph as last computed, whatever tab shows, on the page: the axis
// margins (750 per axis, 500 under it) and the tick lengths stay in twips,
// the plot box follows the page.
TEST_F(GraphHardcopyTest, MarginsStayOffsetsFollowThePage)
{
    window->selectTab(TabOptions);
    for (const auto [w, h] : {std::pair{11000.f, 15000.f}, std::pair{16000.f, 11000.f}}) {
        SCOPED_TRACE(w);
        draw::RecordingSurface page(w, h);
        page.DrawMode = draw::DrawModeInvert;
        page.Print("footer");
        window->GenerateHardcopy(page);

        EXPECT_TRUE(page.of(DrawOp::Kind::Cls).empty()) << "the footer stays";
        EXPECT_EQ(page.printed().front(), "footer");
        EXPECT_EQ(yAxesAt(page), std::vector<float>{750});
        const auto lines = page.of(DrawOp::Kind::Line);
        // The Y axis runs from 500 above the bottom up to 0.05 of the page.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const DrawOp &op) {
            return op.x1 == 750 && op.y1 == h - 500 && op.y2 == 0.05f * h && op.drawMode == draw::DrawModeCopyPen;
        }));
        // The X axis to 0.95 of the width, its ticks 50 long.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const DrawOp &op) {
            return op.y1 == h - 500 && op.y2 == h - 500 && op.x1 == 750 && op.x2 == 0.95f * w;
        }));
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const DrawOp &op) {
            return op.x1 == 750 && op.x2 == 750 && op.y1 == h - 500 && op.y2 == h - 450;
        }));
        // The data, and the title centred on 0.025 of the height in 12-point bold.
        ASSERT_FALSE(page.of(DrawOp::Kind::Polyline).empty());
        const DrawOp title = page.of(DrawOp::Kind::Print).back();
        EXPECT_EQ(title.text, "Braking");
        EXPECT_EQ(title.fontSize, 12);
        EXPECT_TRUE(title.fontBold);
        const float tw = 7 * 0.6f * 12 * 20, th = 1.2f * 12 * 20; // the recorder's rule
        EXPECT_FLOAT_EQ(title.x1, w / 2 - tw / 2);
        EXPECT_FLOAT_EQ(title.y1, std::max(0.f, 0.025f * h - th / 2));
        EXPECT_FALSE(page.FontBold);
    }
    EXPECT_EQ(window->settings.MainTitle, "Braking");
}

TEST_F(GraphHardcopyTest, WithNoSeriesTheGridAndTitleOnly)
{
    window->settings.setActivateYAxis(0, false);
    window->ReGenerateGraph();
    draw::RecordingSurface page(11000, 15000);
    window->GenerateHardcopy(page);
    EXPECT_TRUE(yAxesAt(page).empty());
    EXPECT_TRUE(page.of(DrawOp::Kind::Polyline).empty());
    EXPECT_EQ(page.printed(), std::vector<QString>{"Braking"});
    const auto lines = page.of(DrawOp::Kind::Line);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(std::all_of(lines.begin(), lines.end(), [](const DrawOp &op) { return op.drawStyle == draw::StyleDot; }));
}
