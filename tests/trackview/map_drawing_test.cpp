#include "MapRuns.h"
#include "common/ColourRoutines.h"
#include "core/Refresh.h"
#include "core/SlotColours.h"
#include "trackview/MapDrawing.h"
#include "trackview/MapPoints.h"

#include <gtest/gtest.h>

using draw::DrawOp;
using namespace trackview;

namespace {

class MapDrawingTest : public ::testing::Test {
protected:
    TestContext t;
    draw::RecordingSurface map{10000, 8000};
    std::vector<int32_t> points;

    AppContext &ctx() { return t.ctx(); }
    void SetUp() override { activateTrackChannels(ctx(), {ch::AccelLong}); }

    // The picture of the given slots' runs at 1 m a twip about the origin:
    // track point (x, y) at (5000 + x, 4000 - y).
    MapPicture picture(std::vector<int32_t> runs, const QString &colourChannel = "No Color Coding")
    {
        CompressData(ctx().store, col(ctx(), ch::PositionX), col(ctx(), ch::PositionY), points,
                     trackview::kTrackMapChordTolerance);
        MapPicture p;
        p.view = {1, 0, 0, 0};
        p.slotRuns = std::move(runs);
        p.points = &points;
        p.colour = colourCodingFor(ctx(), colourChannel);
        return p;
    }
    std::vector<DrawOp> lines(uint32_t colour) const
    {
        std::vector<DrawOp> out;
        for (const DrawOp &op : map.ops)
            if ((op.kind == DrawOp::Kind::Line || op.kind == DrawOp::Kind::Polyline) && op.colour == colour)
                out.push_back(op);
        return out;
    }
    QString name(int channel) { return ctx().vars.entry(channel).Name; }
};

} // namespace

// The colour range is of absolute values over every row; a range of one
// value, or no channel, leaves the paths in their slot colours.
TEST_F(MapDrawingTest, ColourCodingCases)
{
    addPathRun(ctx(), 100, "A", [](int32_t j, float &x, float &y) { x = float(j); y = 0; });
    float *lon = col(ctx(), ch::AccelLong);
    for (int32_t r = 1; r <= 100; ++r)
        lon[r] = -0.5f - r * 0.01f; // all negative: |v| from 0.51 to 1.5
    const ColourCoding coded = colourCodingFor(ctx(), name(ch::AccelLong));
    ASSERT_TRUE(coded.On);
    EXPECT_FLOAT_EQ(coded.Min, 0.51f);
    EXPECT_FLOAT_EQ(coded.Max, 1.5f);
    EXPECT_EQ(colourLevel(coded, -0.51f), 2);
    EXPECT_EQ(colourLevel(coded, 1.5f), 602);
    int32_t top = 602;
    EXPECT_EQ(rowColour(coded, lon, 100, 0x123456), kv::GraphColorGen2(top));

    EXPECT_FALSE(colourCodingFor(ctx(), "No Color Coding").On);
    EXPECT_FALSE(colourCodingFor(ctx(), name(ch::EngineSpeed)).On) << "an inactive channel codes nothing";
    EXPECT_FALSE(colourCodingFor(ctx(), "Select Variable").On);

    for (int32_t r = 1; r <= 100; ++r)
        lon[r] = (r % 2) ? 3.0f : -3.0f;
    const ColourCoding flat = colourCodingFor(ctx(), name(ch::AccelLong));
    EXPECT_TRUE(flat.On);
    EXPECT_EQ(rowColour(flat, lon, 7, 0x123456), 0x123456u) << "one value: slot colours";

    draw::RecordingSurface strip(3000, 150);
    drawColourStrip(strip, false);
    EXPECT_EQ(strip.ops.size(), 1u) << "without coding the strip is only cleared";
    drawColourStrip(strip, true);
    const auto bars = strip.of(DrawOp::Kind::Line);
    ASSERT_EQ(bars.size(), 201u); // x = 0, 15, ..., 3000
    int32_t first = 2, last = 602;
    EXPECT_EQ(bars.front().colour, kv::GraphColorGen2(first));
    EXPECT_EQ(bars.back().colour, kv::GraphColorGen2(last));
    EXPECT_FLOAT_EQ(bars.back().y2, 150);
}

// Each slot's path runs through the point list of its own run, in its slot
// colour; the highlighted sections of its run are drawn over it 5 pixels wide.
TEST_F(MapDrawingTest, PathsFollowThePointListInSlotColours)
{
    addCircleRun(ctx(), 1, "One");
    addCircleRun(ctx(), 1, "Two", 30);
    addPathRun(ctx(), 10, "Short", [](int32_t j, float &x, float &y) { x = float(j); y = 0; });
    HighlightedSection &h = ctx().store.HighlightedSections[2];
    h = {true, 2, 1100, 1200};
    drawMap(ctx(), map, picture({2, 1, 3}));
    const uint32_t black = KvColorIndex(ctx(), 0, false), red = KvColorIndex(ctx(), 1, false),
                   magenta = KvColorIndex(ctx(), 2, false);
    ASSERT_FALSE(lines(black).empty());
    ASSERT_FALSE(lines(red).empty());
    EXPECT_TRUE(lines(magenta).empty()) << "a run of 10 rows draws no path";
    // Slot 0 shows run 2: radius 30 about the middle, so every point lies
    // 30 twips from (5000, 4000).
    for (const DrawOp &op : lines(black)) {
        if (op.kind != DrawOp::Kind::Polyline)
            continue;
        for (size_t i = 0; i + 1 < op.points.size(); i += 2)
            EXPECT_NEAR(std::hypot(op.points[i] - 5000, op.points[i + 1] - 4000), 30, 0.01);
    }
    // The highlighted section: a point at its first row, then every fifth row.
    const auto wide = [&] {
        std::vector<DrawOp> out;
        for (const DrawOp &op : lines(black))
            if (op.drawWidth == 5 && op.kind == DrawOp::Kind::Line)
                out.push_back(op);
        return out;
    }();
    EXPECT_EQ(wide.size(), 20u); // rows 1101, 1106, ..., 1196
}

// A marker is a green line stopping 100 twips short of each end, a disc of
// radius 80 on each end and its name ending at the first end.
TEST_F(MapDrawingTest, MarkersAndTheirNames)
{
    TrackMarker &m = ctx().store.TrackMarkers[7];
    m = TrackMarker{-300, 0, 300, 0, "Pit"};
    TrackMarker &dot = ctx().store.TrackMarkers[9];
    dot = TrackMarker{10, 10, 10, 10, "Dot"};
    drawMap(ctx(), map, picture({}));
    const auto greenLines = lines(0x00FF00);
    ASSERT_EQ(greenLines.size(), 2u);
    EXPECT_NEAR(greenLines[0].x1, 4800, 1e-3);
    EXPECT_NEAR(greenLines[0].x2, 5200, 1e-3);
    EXPECT_NEAR(greenLines[0].y1, 4000, 1e-3);
    // Ends that meet: a horizontal line of 200 centred on the point (drawn
    // from its right end to its left).
    EXPECT_NEAR(greenLines[1].x1, 5110, 1e-3);
    EXPECT_NEAR(greenLines[1].x2, 4910, 1e-3);
    EXPECT_NEAR(greenLines[1].y1, 3990, 1e-3);
    const auto discs = map.of(DrawOp::Kind::Circle);
    ASSERT_EQ(discs.size(), 4u);
    EXPECT_FLOAT_EQ(discs[0].x1, 4700);
    EXPECT_FLOAT_EQ(discs[0].x2, 80);
    EXPECT_EQ(discs[0].fillStyle, draw::FillSolid);
    EXPECT_EQ(discs[0].fillColour, 0x00FF00u);
    const auto texts = map.of(DrawOp::Kind::Print);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Pit");
    EXPECT_EQ(texts[0].colour, 0u);
    EXPECT_EQ(texts[0].fontSize, 7);
    // Measured in the window's font: 3 characters of 8.25 points, 12 twips a
    // point each wide, 24 a point high.
    EXPECT_NEAR(texts[0].x1, 4700 - 3 * 8.25 * 12, 0.01);
    EXPECT_NEAR(texts[0].y1, 4000 - 8.25 * 24 / 2, 0.01);
}

// The reference lap: a point at its first point, lines through every 50th
// from the second, and a last line to its last point.
TEST_F(MapDrawingTest, ReferenceLapThroughEvery50thPoint)
{
    ReferenceLapRecord &lap = ctx().store.ReferenceLap;
    lap.PointCount = 120;
    lap.X.assign(121, 0);
    lap.Y.assign(121, 0);
    for (int i = 1; i <= 120; ++i)
        lap.X[size_t(i)] = float(i);
    MapPicture p = picture({});
    p.ShowReferenceLap = true;
    drawMap(ctx(), map, p);
    const auto grey = lines(kv::rgbColour(178, 178, 178));
    ASSERT_EQ(grey.size(), 4u); // to 2, 52, 102, then 120
    EXPECT_FLOAT_EQ(grey[0].x2, 5002);
    EXPECT_FLOAT_EQ(grey[2].x2, 5102);
    EXPECT_FLOAT_EQ(grey[3].x2, 5120);
    EXPECT_EQ(grey[0].drawWidth, 5);
    p.ShowReferenceLap = false;
    map.ops.clear();
    drawMap(ctx(), map, p);
    EXPECT_TRUE(lines(kv::rgbColour(178, 178, 178)).empty());
}

// Values along the path: Length / ticks rows apart from the run's first row,
// ticks held within 2 to 100.
TEST_F(MapDrawingTest, ValuesAlongThePath)
{
    addPathRun(ctx(), 1000, "A", [](int32_t j, float &x, float &y) { x = float(j); y = 0; });
    float *lon = col(ctx(), ch::AccelLong);
    for (int32_t r = 1; r <= 1000; ++r)
        lon[r] = float(r);
    MapPicture p = picture({1});
    p.ShowVariable = true;
    p.VarToAdd = name(ch::AccelLong);
    const std::pair<const char *, size_t> cases[] = {{"10", 10}, {"", 2}, {"abc", 2}, {"500", 100}, {"1", 2}};
    for (const auto &[ticks, circles] : cases) {
        map.ops.clear();
        p.NumOfTicks = ticks;
        drawMap(ctx(), map, p);
        const auto c = map.of(DrawOp::Kind::Circle);
        EXPECT_EQ(c.size(), circles) << ticks;
    }
    map.ops.clear();
    p.NumOfTicks = "10";
    drawMap(ctx(), map, p);
    const auto texts = map.printed();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "1.00");
    EXPECT_EQ(texts[1], "101.");
    EXPECT_EQ(map.of(DrawOp::Kind::Circle)[0].x2, 40);
}

namespace {

struct LapShape {
    float seconds;
    float radius;
};

// Run 1: laps of circles about the origin, each with its own time and
// radius; markers at the bottom (the lap marker) and at the top; sector
// "Top Half" from one to the other.
void sectorStore(AppContext &ctx, std::vector<LapShape> laps)
{
    addPathRun(ctx, int32_t(laps.size()) * 1000, "Laps", [&](int32_t j, float &x, float &y) {
        const double a = 2 * M_PI * (j % 1000) / 1000.0 - M_PI / 2;
        x = float(laps[size_t(j / 1000)].radius * std::cos(a));
        y = float(laps[size_t(j / 1000)].radius * std::sin(a));
    });
    float *time = col(ctx, ch::Time);
    double now = 0;
    for (size_t lap = 0; lap < laps.size(); ++lap)
        for (int j = 0; j < 1000; ++j) {
            time[1 + lap * 1000 + size_t(j)] = float(now);
            now += laps[lap].seconds / 1000.0;
        }
    RunStore &s = ctx.store;
    s.TrackMarkers[1] = TrackMarker{0.5f, -80, 0.5f, -30, "#Line"};
    s.TrackMarkers[2] = TrackMarker{-0.5f, 30, -0.5f, 80, "Top"};
    s.MeasurementDefs[90] = MeasurementDef{"Top Half", {}, "#Line", "Top"};
    CheckAllTrackMarkers(ctx);
}

// Where the sector name ends: halfway by distance from the bottom to the top
// anticlockwise, on the right side of the fastest lap's circle.
float sectorNameEnd(AppContext &ctx)
{
    draw::RecordingSurface map(10000, 8000);
    std::vector<int32_t> pts;
    MapPicture p;
    p.view = {1, 0, 0, 0};
    p.points = &pts;
    drawMap(ctx, map, p);
    for (const DrawOp &op : map.of(DrawOp::Kind::Print))
        if (op.text == "Top Half")
            return op.x1 + 8 * 8.25f * 12 - 5000;
    return -1;
}

} // namespace

// Sector names are placed halfway (by distance) through the sector in the
// fastest lap of run 1, the first of equally fast laps; a lap marker crossed
// only twice names nothing.
TEST_F(MapDrawingTest, SectorNamesInTheFastestLapOfRun1)
{
    struct Case {
        std::vector<LapShape> laps;
        float nameAt; // x of the right side of the chosen lap
    };
    const Case cases[] = {
        {{{60, 50}, {50, 55}, {50, 60}, {70, 65}}, 55},  // a tie: the earlier lap
        {{{60, 50}, {50, 55}, {45, 60}, {70, 65}}, 60},  // the strictly shortest
        {{{60, 50}, {50, 55}, {45, 60}, {40, 65}}, 60},  // the last lap is not one (no end crossing)
    };
    for (const Case &c : cases) {
        TestContext fresh;
        activateTrackChannels(fresh.ctx());
        sectorStore(fresh.ctx(), c.laps);
        ASSERT_EQ(fresh.ctx().store.TrackMarkers[1].Crossings.items[1].Count, int(c.laps.size()));
        EXPECT_NEAR(sectorNameEnd(fresh.ctx()), c.nameAt, 2) << c.laps[2].seconds;
    }

    TestContext two;
    activateTrackChannels(two.ctx());
    sectorStore(two.ctx(), {{50, 50}, {50, 50}});
    EXPECT_FLOAT_EQ(sectorNameEnd(two.ctx()), -1) << "two crossings: no lap, no sector name";
}
