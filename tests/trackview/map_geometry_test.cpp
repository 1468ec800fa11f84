#include "trackview/MapGeometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace trackview;

namespace {

constexpr float W = 8000, H = 6000;

} // namespace

// Track point -> surface -> track point gives the point back, whatever the
// view; with no rotation track +Y is up and the centre is in the middle.
TEST(MapTransform, RoundTripsAndPlacesTheCentreInTheMiddle)
{
    const std::vector<MapView> views = {
        {1, 0, 0, 0}, {0.25f, 0, 120, -40}, {2.5f, 0.7f, -300, 55}, {0.01f, 3.0f, 10, 10}, {100, -1.2f, 0, 0}};
    for (const MapView &v : views) {
        const MapTransform t(v, W, H);
        for (const auto &[x, y] : std::vector<std::pair<float, float>>{{0, 0}, {13.5f, -7.25f}, {-20, 31}}) {
            const float sx = t.XPos2Screen(x, y), sy = t.YPos2Screen(x, y);
            EXPECT_NEAR(t.Screen2XPos(sx, sy), x, 2e-3 * v.ViewScale + 1e-3) << v.ViewScale << " " << v.MapRotation;
            EXPECT_NEAR(t.Screen2YPos(sx, sy), y, 2e-3 * v.ViewScale + 1e-3);
        }
        // The view centre, taken back out of the rotated frame, is drawn in the middle.
        const double r = v.MapRotation;
        const auto cx = float(v.MapCentreX * std::cos(r) - v.MapCentreY * std::sin(r));
        const auto cy = float(v.MapCentreX * std::sin(r) + v.MapCentreY * std::cos(r));
        EXPECT_NEAR(t.XPos2Screen(cx, cy), W / 2, 0.05);
        EXPECT_NEAR(t.YPos2Screen(cx, cy), H / 2, 0.05);
    }
    const MapTransform flat({1, 0, 0, 0}, W, H);
    EXPECT_LT(flat.YPos2Screen(0, 10), H / 2) << "track +Y is up";
    // A quarter turn clockwise: what lay up (track +Y) now lies to the right.
    const MapTransform turned({1, float(M_PI / 2), 0, 0}, W, H);
    EXPECT_NEAR(turned.XPos2Screen(0, 10), W / 2 + 10, 1e-3);
    EXPECT_NEAR(turned.YPos2Screen(0, 10), H / 2, 1e-3);
}

// Points far off the view are held between -1 and 5 map widths (heights),
// and the page transform keeps them where they are.
TEST(MapTransform, ClipsAsymmetricallyOnTheScreenOnly)
{
    const MapView v{1, 0, 0, 0};
    const MapTransform screen(v, W, H);
    EXPECT_FLOAT_EQ(screen.XPos2Screen(10 * W, 0), 5 * W);
    EXPECT_FLOAT_EQ(screen.XPos2Screen(-10 * W, 0), -W);
    EXPECT_FLOAT_EQ(screen.YPos2Screen(0, -10 * H), 5 * H);
    EXPECT_FLOAT_EQ(screen.YPos2Screen(0, 10 * H), -H);
    const MapTransform page(v, W, H, false);
    EXPECT_FLOAT_EQ(page.XPos2Screen(10 * W, 0), 10 * W + W / 2);
}

TEST(FindTrackLimits, WidensSpansUnder200MetresAboutTheirMiddle)
{
    // x: 50 m wide about 1025; y: exactly 200 m; (0, 0) rows count.
    const std::vector<float> x = {999, 1000, 1050, 1025};
    const std::vector<float> y = {999, -100, 100, 0};
    const TrackLimits l = FindTrackLimits(x.data(), y.data(), 3);
    EXPECT_FLOAT_EQ(l.TrackXMin, 925);
    EXPECT_FLOAT_EQ(l.TrackXMax, 1125);
    EXPECT_FLOAT_EQ(l.TrackYMin, -100);
    EXPECT_FLOAT_EQ(l.TrackYMax, 100);
    const std::vector<float> withOrigin = {0, 1000, 1050, 0};
    EXPECT_FLOAT_EQ(FindTrackLimits(withOrigin.data(), y.data(), 3).TrackXMin, 0) << "row 3 at 0 counts, row 0 not";
}

// With no runs the store holds one empty row: a 200 m square about the
// origin, fitted at 200 / the smaller side.
TEST(FitWholeTrack, NoRunsGiveA200MetreSquare)
{
    const std::vector<float> zero = {0, 0};
    const TrackLimits l = FindTrackLimits(zero.data(), zero.data(), 1);
    EXPECT_FLOAT_EQ(l.TrackXMin, -100);
    EXPECT_FLOAT_EQ(l.TrackYMax, 100);
    MapView v{3, 1.0f, 5, 5};
    fitWholeTrack(v, l, W, H);
    EXPECT_EQ(v, (MapView{200 / H, 0, 0, 0}));
    MapView noSurface{3, 0, 0, 0};
    fitWholeTrack(noSurface, l, 0, H);
    EXPECT_FLOAT_EQ(noSurface.ViewScale, 3) << "no width: the scale stays";
}

TEST(Zoom, ClicksStopAtTheScaleBounds)
{
    MapView v;
    int clicks = 0;
    while (v.ViewScale > kMinViewScale && clicks < 100) {
        zoomIn(v);
        ++clicks;
    }
    EXPECT_EQ(clicks, 51);
    zoomIn(v);
    EXPECT_FLOAT_EQ(v.ViewScale, kMinViewScale);
    clicks = 0;
    while (v.ViewScale < kMaxViewScale && clicks < 100) {
        zoomOut(v);
        ++clicks;
    }
    EXPECT_EQ(clicks, 51);
    EXPECT_FLOAT_EQ(v.ViewScale, kMaxViewScale);
}

TEST(ZoomToBox, FillsTheMapWithTheBoxWhicheverWayItWasDragged)
{
    const MapView start{2, 0.4f, 30, -20};
    MapView forward = start, backward = start;
    zoomToBox(forward, W, H, 1000, 1000, 3000, 2000);
    zoomToBox(backward, W, H, 3000, 2000, 1000, 1000);
    EXPECT_EQ(forward, backward);
    EXPECT_FLOAT_EQ(forward.ViewScale, 2.0f * std::max(2000 / W, 1000 / H));
    EXPECT_FLOAT_EQ(forward.MapRotation, 0.4f);
    // The box's middle is now the middle of the map.
    const MapTransform before(start, W, H), after(forward, W, H);
    const float x = before.Screen2XPos(2000, 1500), y = before.Screen2YPos(2000, 1500);
    EXPECT_NEAR(after.XPos2Screen(x, y), W / 2, 0.05);
    EXPECT_NEAR(after.YPos2Screen(x, y), H / 2, 0.05);

    MapView point = start;
    zoomToBox(point, W, H, 500, 700, 500, 700);
    EXPECT_FLOAT_EQ(point.ViewScale, kMinViewScale) << "a box of no size zooms in all the way";
    const MapTransform centred(point, W, H);
    EXPECT_NEAR(centred.XPos2Screen(before.Screen2XPos(500, 700), before.Screen2YPos(500, 700)), W / 2, 0.05);
}

TEST(Rotate, KeepsTheMiddleOfTheMapAndIsNeverWrapped)
{
    MapView v{1.5f, 0, 120, 80};
    const MapTransform t0(v, W, H);
    const float x = t0.Screen2XPos(W / 2, H / 2), y = t0.Screen2YPos(W / 2, H / 2);
    for (int i = 0; i < 72; ++i) {
        rotate(v, true);
        const MapTransform t(v, W, H);
        ASSERT_NEAR(t.XPos2Screen(x, y), W / 2, 0.1) << "after click " << i + 1;
        ASSERT_NEAR(t.YPos2Screen(x, y), H / 2, 0.1);
    }
    EXPECT_NEAR(v.MapRotation, 2 * M_PI, 1e-4);
    rotate(v, false);
    EXPECT_NEAR(v.MapRotation, 2 * M_PI - M_PI / 36, 1e-4);
}

TEST(ScrollBars, StandForTheCentreIn10MetreUnits)
{
    MapView v{1, 0, 123.0f, -47.0f};
    EXPECT_EQ(hScrollValue(v), 12);
    EXPECT_EQ(vScrollValue(v), 5) << "4.7 rounds to 5; the bar grows downwards";
    // One click on the right arrow: two units, the centre on the 10 m grid.
    centreFromHScroll(v, hScrollValue(v) + kScrollSmallChange);
    EXPECT_FLOAT_EQ(v.MapCentreX, 140);
    EXPECT_FLOAT_EQ(v.MapCentreY, -47) << "the other axis keeps its value";
    centreFromVScroll(v, 3);
    EXPECT_FLOAT_EQ(v.MapCentreY, -30);
    const MapView far{1, 0, 250000, -250000};
    EXPECT_EQ(hScrollValue(far), kScrollMax);
    EXPECT_EQ(vScrollValue(far), kScrollMax);
    EXPECT_EQ(hScrollValue({1, 0, 25, 0}), 2) << "2.5 rounds half to even";
    EXPECT_EQ(hScrollValue({1, 0, 35, 0}), 4) << "3.5 rounds half to even";
    EXPECT_EQ(vScrollValue({1, 0, 0, 25}), -2);
    EXPECT_EQ(hScrollValue({1, 0, std::nanf(""), 0}), 0) << "a centre of NaN is never turned into a whole number";
    EXPECT_EQ(vScrollValue({1, 0, 0, -INFINITY}), kScrollMax);
}

// What of the track the map showed stays in view, its wider side filling
// the map: a fitted track is fitted again (and back again on the way back),
// a zoomed view keeps what it showed, never more cut off.
TEST(FollowMapSize, KeepsWhatTheMapShowedOfTheTrackInView)
{
    const TrackLimits fitted{-4000, 4000, -3000, 3000}; // 8000 x 6000 m: fills W x H at scale 1
    const TrackLimits huge{-40000, 40000, -30000, 30000};
    const TrackLimits elsewhere{50000, 60000, 50000, 60000};
    const TrackLimits upright{-1000, 1000, -4000, 4000};
    struct Case {
        const char *what;
        MapView view;
        TrackLimits limits;
        float oldW, oldH, newW, newH;
        float scale;
    } cases[] = {
        {"wider: the height holds the track", {1, 0, 0, 0}, fitted, W, H, 2 * W, H, 1},
        {"and back", {1, 0, 0, 0}, fitted, 2 * W, H, W, H, 1},
        {"taller: the width holds it", {1, 0, 0, 0}, fitted, W, H, W, 3 * H, 1},
        {"smaller", {1, 0, 0, 0}, fitted, W, H, W / 2, H / 4, 4},
        {"larger both ways", {1, 0, 0, 0}, fitted, W, H, 2 * W, 3 * H, 0.5f},
        {"off centre: the far side counts", {1, 0, 1000, 0}, fitted, W, H, W / 2, H, 2},
        {"zoomed in: what showed", {1, 0, 0, 0}, huge, W, H, 2 * W, H, 1},
        {"zoomed in, smaller", {1, 0, 0, 0}, huge, W, H, W / 2, H, 2},
        {"no track in view: what showed", {1, 0, 0, 0}, elsewhere, W, H, W, H / 2, 2},
        {"turned a quarter", {1, float(kRotationPi / 2), 0, 0}, upright, 8000, 2000, 8000, 4000, 1},
        {"no old size", {2, 0, 0, 0}, fitted, 0, H, W, H, 2},
        {"no new size", {2, 0, 0, 0}, fitted, W, H, W, 0, 2},
        {"held at the largest scale", {90, 0, 0, 0}, huge, 1000, 1000, 100, 100, kMaxViewScale},
    };
    for (const Case &c : cases) {
        MapView v = c.view;
        followMapSize(v, c.limits, c.oldW, c.oldH, c.newW, c.newH);
        EXPECT_NEAR(v.ViewScale, c.scale, 1e-4f * c.scale) << c.what;
        EXPECT_EQ(v.MapCentreX, c.view.MapCentreX) << c.what;
        EXPECT_EQ(v.MapRotation, c.view.MapRotation) << c.what;
    }
}

TEST(ScaleBar, IsOneTwoOrFiveTimesAPowerOfTen)
{
    struct Case {
        float scale, metres, twips;
    };
    for (const Case &c : {Case{0.01f, 10, 1000}, Case{10, 5000, 500}, Case{100, 5000, 50}, Case{1, 1000, 1000},
                          Case{0.25f, 200, 800}, Case{5, 5000, 1000}}) {
        const ScaleBar bar = scaleBarFor(c.scale);
        EXPECT_FLOAT_EQ(bar.Metres, c.metres) << c.scale;
        EXPECT_NEAR(bar.Twips, c.twips, 0.01) << c.scale;
    }
}

TEST(LayoutTrackMap, PlacesTheControlsAndNeverGoesNegative)
{
    const TrackMapLayout l = layoutTrackMap(12000, 9000, 965);
    EXPECT_EQ(l.TrackTab, (TwipsRect{0, 0, 12000, 9000}));
    EXPECT_EQ(l.OptionsScreenFrame, (TwipsRect{0, 350, 12000, 8650}));
    EXPECT_EQ(l.HScroll, (TwipsRect{50, 9000 - 965 - 180, 11720, 180}));
    EXPECT_EQ(l.VScroll, (TwipsRect{11770, 400, 180, 9000 - 965 - 630}));
    EXPECT_EQ(l.Map, (TwipsRect{50, 400, 11720, 9000 - 965 - 630}));
    EXPECT_EQ(l.AnimationControl, (TwipsRect{0, 9000 - 965, 12000, 965}));
    EXPECT_FLOAT_EQ(l.ViewButtonsLeft, 11720 - kViewButtonsWidth);
    // The map ends 50 twips above the horizontal bar; the vertical bar touches it.
    EXPECT_FLOAT_EQ(l.Map.Top + l.Map.Height + 50, l.HScroll.Top);
    EXPECT_FLOAT_EQ(l.Map.Left + l.Map.Width, l.VScroll.Left);

    const TrackMapLayout tiny = layoutTrackMap(200, 300, 710);
    for (const TwipsRect &r : {tiny.OptionsScreenFrame, tiny.HScroll, tiny.VScroll, tiny.Map, tiny.AnimationControl})
        EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Width >= 0 && r.Height >= 0);
    EXPECT_FLOAT_EQ(tiny.Map.Height, 0);
    EXPECT_FLOAT_EQ(tiny.ViewButtonsLeft, 0);
}
