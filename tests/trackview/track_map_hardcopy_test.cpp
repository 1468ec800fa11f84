#include "MapRuns.h"
#include "core/SlotColours.h"

#include <gtest/gtest.h>

using draw::DrawOp;
using namespace trackview;

namespace {

class TrackMapHardcopy : public TrackMapFixture {
protected:
    draw::RecordingSurface page{11000, 15000};

    // The map area on the screen, in twips, and the view.
    void screen(float w, float h, float viewScale)
    {
        view.mapSurface.ScaleWidth = w;
        view.mapSurface.ScaleHeight = h;
        map->View = {viewScale, 0, 0, 0};
    }
    void print()
    {
        page.ops.clear();
        map->GenerateHardcopy(page);
    }
    // The scale bar: its line and its text.
    std::pair<DrawOp, QString> scaleBar() const
    {
        DrawOp bar;
        for (const DrawOp &op : page.of(DrawOp::Kind::Line))
            if (op.y1 == op.y2 && op.y1 == 0.9f * 15000)
                bar = op;
        QString text;
        for (const QString &s : page.printed())
            if (s.startsWith("scale: "))
                text = s;
        return {bar, text};
    }
    // Segments drawn by polylines in that colour.
    size_t segments(uint32_t colour) const
    {
        size_t n = 0;
        for (const DrawOp &op : page.of(DrawOp::Kind::Polyline))
            if (op.colour == colour)
                n += op.points.size() / 2 - 1;
        return n;
    }
};

} // namespace

// A map area of 8000 x 6000 at 1 m a twip on a page of 11000 x 15000:
// 1 / min(1.375, 2.5) m a twip, and a bar of 1000 m, 1375 twips long.
TEST_F(TrackMapHardcopy, ScaleFromTheMapAreaAndTheScaleBar)
{
    addCircleRun(ctx(), 1, "A");
    load();
    screen(8000, 6000, 1);
    print();
    EXPECT_NEAR(map->PrinterViewScale, 1 / 1.375, 1e-6);
    auto [bar, text] = scaleBar();
    EXPECT_EQ(text, "scale: 1000m");
    EXPECT_NEAR(bar.x2 - bar.x1, 1375, 0.01);
    EXPECT_NEAR((bar.x1 + bar.x2) / 2, 0.85 * 11000, 0.01);
    EXPECT_EQ(map->View.ViewScale, 1) << "the screen's view stays";

    // The bar's rule on the page scale (the map area as large as the page).
    const struct {
        float viewScale, printerScale;
        const char *text;
        float twips;
    } cases[] = {{0.25f, 0.25f, "scale: 200m", 800},
                 {10, 10, "scale: 5000m", 500},
                 {0.0001f, 0.0001f, "scale: 0.1m", 1000},
                 {0.00001f, 0.0001f, "scale: 0.1m", 1000},
                 {50000, 10000, "scale: 5000m", 0.5f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.viewScale);
        screen(11000, 15000, c.viewScale);
        print();
        EXPECT_FLOAT_EQ(map->PrinterViewScale, c.printerScale);
        std::tie(bar, text) = scaleBar();
        EXPECT_EQ(text, c.text);
        EXPECT_NEAR(bar.x2 - bar.x1, c.twips, c.twips * 1e-4);
    }
}

// Every sample of a slot's run, from a point at its first, as one polyline
// per stretch of one colour; a run of 10 samples or fewer draws no line.
TEST_F(TrackMapHardcopy, EverySampleInPolylinesOfOneColour)
{
    addCircleRun(ctx(), 2, "Long");
    addPathRun(ctx(), 10, "Short", [](int32_t j, float &x, float &y) { x = float(j); y = 0; });
    load();
    map->setRunsDisplayed("2");
    map->setRunToDisplay(1, "2");
    screen(8000, 6000, 1);
    print();
    const uint32_t black = KvColorIndex(ctx(), 0, false), red = KvColorIndex(ctx(), 1, false);
    EXPECT_EQ(segments(black), 1999u);
    EXPECT_EQ(page.of(DrawOp::Kind::Polyline).size(), 1u);
    EXPECT_EQ(segments(red), 0u);
    const auto points = page.of(DrawOp::Kind::PSet);
    ASSERT_EQ(points.size(), 1u);
    const DrawOp line = page.of(DrawOp::Kind::Polyline)[0];
    EXPECT_EQ(line.points[0], points[0].x1);
    EXPECT_EQ(line.points[1], points[0].y1);
    // No colour strip without colour coding.
    EXPECT_FALSE(std::any_of(page.ops.begin(), page.ops.end(), [](const DrawOp &op) {
        return op.kind == DrawOp::Kind::Line && op.x1 == 0.8f * 11000 && op.y1 == 0.95f * 15000;
    }));

    // Coloured by a channel: the same segments, split where the colour changes,
    // and the strip of W / 10 + 1 lines with its limits.
    float *lon = col(ctx(), ch::AccelLong);
    for (int32_t r = 1; r <= ctx().store.RunData.lastRow(); ++r)
        lon[r] = r % 400 < 200 ? -3.f : 3.5f;
    map->options.MapColorVar.setOnly(ctx().vars.entry(ch::AccelLong).Name);
    print();
    size_t all = 0;
    for (const DrawOp &op : page.of(DrawOp::Kind::Polyline))
        all += op.points.size() / 2 - 1;
    EXPECT_EQ(all, 1999u);
    // Rows 2 to 199, ten stretches of 200, and row 2000 alone.
    EXPECT_EQ(page.of(DrawOp::Kind::Polyline).size(), 11u);
    size_t strip = 0;
    for (const DrawOp &op : page.of(DrawOp::Kind::Line))
        if (op.y1 == 0.95f * 15000 && op.y2 == 0.925f * 15000)
            ++strip;
    EXPECT_EQ(strip, 1101u);
    const auto printed = page.printed();
    EXPECT_NE(std::find(printed.begin(), printed.end(), "3.00"), printed.end());
    EXPECT_NE(std::find(printed.begin(), printed.end(), "3.50"), printed.end());
}

// No map area (a minimised window): the track's extent fills the page.
TEST_F(TrackMapHardcopy, NoMapAreaFitsTheTrackToThePage)
{
    addPathRun(ctx(), 100, "A", [](int32_t j, float &x, float &y) {
        x = 1000 + 4 * float(j);
        y = 500 + float(j);
    });
    load();
    screen(0, 6000, 1);
    map->View.MapRotation = 1;
    print();
    EXPECT_FLOAT_EQ(map->PrinterViewScale, 396.f / 11000);
    const DrawOp line = page.of(DrawOp::Kind::Polyline).at(0);
    EXPECT_NEAR(line.points[0], 0, 0.5);
    EXPECT_NEAR(line.points[line.points.size() - 2], 11000, 0.5);
    EXPECT_NEAR((line.points[1] + line.points.back()) / 2, 7500, 0.5);
}

// Highlighted sections five wide in the run's colours, red value discs
// every Length / ticks samples, markers with their names.
TEST_F(TrackMapHardcopy, SectionsValuesAndMarkers)
{
    addPathRun(ctx(), 1000, "A", [](int32_t j, float &x, float &y) { x = float(j); y = 0; });
    load();
    screen(11000, 15000, 1);
    HighlightedSection &h = ctx().store.HighlightedSections[2];
    h = HighlightedSection{true, 1, 101, 200};
    ctx().store.TrackMarkers[100] = TrackMarker{500, -300, 500, 300, "Finish#"};
    map->options.ShowVariable = true;
    map->options.VarToAdd.setOnly(ctx().vars.entry(ch::Time).Name);
    struct Case {
        const char *ticks;
        size_t discs;
    };
    for (const Case c : {Case{"10", 10}, Case{"0", 2}, Case{"abc", 2}, Case{"5000", 1000}, Case{"-5", 0}}) {
        SCOPED_TRACE(c.ticks);
        map->options.NumOfTicks = c.ticks;
        print();
        size_t discs = 0;
        for (const DrawOp &op : page.of(DrawOp::Kind::Circle))
            if (op.colour == 0x0000FF) {
                ++discs;
                EXPECT_EQ(op.x2, 40);
                EXPECT_EQ(op.fillStyle, draw::FillSolid);
            }
        EXPECT_EQ(discs, c.discs);
    }
    const auto wide = page.of(DrawOp::Kind::Polyline);
    ASSERT_EQ(wide.size(), 2u);
    EXPECT_EQ(wide[1].drawWidth, 5);
    EXPECT_EQ(wide[1].points.size() / 2 - 1, 99u);
    // The marker: 100 short of each end, discs of 80, its name as stored.
    const auto printed = page.printed();
    EXPECT_NE(std::find(printed.begin(), printed.end(), "Finish#"), printed.end());
    size_t greenDiscs = 0;
    for (const DrawOp &op : page.of(DrawOp::Kind::Circle))
        if (op.colour == 0x00FF00 && op.x2 == 80)
            ++greenDiscs;
    EXPECT_EQ(greenDiscs, 2u);
    bool markerLine = false;
    for (const DrawOp &op : page.of(DrawOp::Kind::Line))
        if (op.colour == 0x00FF00 && std::abs(std::abs(op.y2 - op.y1) - 400) < 0.01)
            markerLine = true;
    EXPECT_TRUE(markerLine);
    EXPECT_EQ(page.DrawWidth, 1);
}
