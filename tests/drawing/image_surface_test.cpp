#include "common/drawing/PainterSurface.h"
#include "support/TestApplication.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <random>

using draw::ImageSurface;

namespace {

constexpr QRgb kWhitePixel = 0xFFFFFFFF;
constexpr QRgb kBlackPixel = 0xFF000000;

// Pixels that are not white, as (x, y) pairs in row order.
std::vector<std::pair<int, int>> inked(const QImage &image)
{
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kWhitePixel)
                out.emplace_back(x, y);
    return out;
}

} // namespace

// At 96 dots per inch a pixel is 15 twips.
TEST(ImageSurface, TwipsScaleMapsOntoWholePixels)
{
    ensureApplication();
    ImageSurface s(20, 10);
    EXPECT_EQ(s.ScaleWidth, 300);
    EXPECT_EQ(s.ScaleHeight, 150);
    s.Line(15, 30, 74, 30); // pixels 1 to 4 of row 2 (74 twips is still pixel 4)
    const auto ink = inked(s.image());
    EXPECT_EQ(ink, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}, {3, 2}, {4, 2}}));
    EXPECT_EQ(s.image().pixel(1, 2), kBlackPixel);

    // A scale with y upwards puts y = 1 on the top row.
    s.Cls();
    s.Scale(0, 1, 20, -9);
    s.PSet(3, 1, 0x0000FF);
    EXPECT_EQ(s.image().pixel(3, 0), 0xFFFF0000);

    // A resize keeps a scale of the caller's own; a twips scale follows.
    s.resize(40, 10, 96, 96);
    EXPECT_EQ(s.ScaleWidth, 20);
    s.ScaleToTwips();
    s.resize(40, 10, 96, 96);
    EXPECT_EQ(s.ScaleWidth, 600);
}

TEST(ImageSurface, BoxesRunFromCornerToCorner)
{
    ensureApplication();
    ImageSurface s(12, 12);
    s.Scale(0, 0, 12, 12);
    s.Line(2, 3, 6, 8, 0, draw::LineKind::Box);
    const QImage &img = s.image();
    EXPECT_EQ(img.pixel(2, 3), kBlackPixel);
    EXPECT_EQ(img.pixel(6, 8), kBlackPixel);
    EXPECT_EQ(img.pixel(7, 8), kWhitePixel);
    EXPECT_EQ(img.pixel(4, 5), kWhitePixel); // not filled while FillStyle is transparent
    EXPECT_EQ(inked(img).size(), 2u * 5 + 2u * 4);

    s.Cls();
    s.Line(2, 3, 6, 8, 0x00FF00, draw::LineKind::FilledBox);
    EXPECT_EQ(inked(s.image()).size(), 5u * 6);

    s.Cls();
    s.FillStyle = draw::FillSolid;
    s.FillColor = 0xFF0000;
    s.Line(2, 3, 6, 8, 0, draw::LineKind::Box);
    EXPECT_EQ(s.image().pixel(4, 5), 0xFF0000FF);
    EXPECT_EQ(s.image().pixel(2, 3), kBlackPixel);
}

// Every mark drawn a second time in invert or exclusive-or mode gives back
// the picture underneath, byte for byte.
TEST(ImageSurface, InvertAndXorMarksDrawnTwiceLeaveNoTrace)
{
    ensureApplication();
    const std::vector<std::pair<const char *, std::function<void(ImageSurface &)>>> marks = {
        {"line", [](ImageSurface &s) { s.Line(100, 100, 2000, 1300, 0x00FFFF); }},
        {"wide line", [](ImageSurface &s) { s.DrawWidth = 3; s.Line(100, 1300, 2000, 100, 0xFF00FF); }},
        {"box and diagonals",
         [](ImageSurface &s) {
             s.Line(300, 200, 1700, 1200, 0xFF00FF, draw::LineKind::Box);
             s.ForeColor = 0xFF00FF;
             s.Line(300, 200, 1700, 1200);
             s.Line(300, 1200, 1700, 200);
         }},
        {"filled box", [](ImageSurface &s) { s.Line(300, 200, 900, 700, 0x123456, draw::LineKind::FilledBox); }},
        {"circle and cross",
         [](ImageSurface &s) {
             s.Circle(1000, 700, 400, 0xFFFF00);
             s.Line(600, 700, 1400, 700, 0xFFFF00);
         }},
        {"pie",
         [](ImageSurface &s) {
             s.FillStyle = draw::FillSolid;
             s.FillColor = 0x00FF00;
             s.Circle(1000, 700, 400, 0x0000FF, {-0.3f, -2.0f, 1});
         }},
        {"wide disc",
         [](ImageSurface &s) {
             s.DrawWidth = 5;
             s.FillStyle = draw::FillSolid;
             s.FillColor = 0x0000FF;
             s.Circle(1000, 700, 120, 0x0000FF);
         }},
        {"text",
         [](ImageSurface &s) {
             s.ForeColor = 0xFFFF00;
             s.CurrentX = 200;
             s.CurrentY = 300;
             s.Print("<12.35>");
         }},
        {"dotted polyline",
         [](ImageSurface &s) {
             s.DrawStyle = draw::StyleDot;
             const float pts[] = {0, 0, 500, 900, 510, 100, 2200, 1400};
             s.Polyline({pts, 4}, 0x0000FF);
         }},
    };
    for (const int16_t mode : {draw::DrawModeInvert, draw::DrawModeXorPen}) {
        for (const auto &[name, mark] : marks) {
            ImageSurface s(160, 100);
            // Something underneath, drawn in copy mode.
            s.Line(0, 0, 2400, 1500, 0x3399CC);
            s.Circle(1200, 750, 500, 0x000000);
            const QImage before = s.image().copy();
            const auto drawMark = [&, &mark = mark] {
                s.DrawWidth = 1;
                s.DrawStyle = draw::StyleSolid;
                s.FillStyle = draw::FillTransparent;
                s.DrawMode = mode;
                mark(s);
            };
            drawMark();
            EXPECT_NE(s.image(), before) << name << " draws nothing in mode " << mode;
            drawMark();
            EXPECT_EQ(s.image(), before) << name << " in mode " << mode;
        }
    }
}

// A filled circle in the exclusive-or pen is a solid disc out to its
// outline's outer edge: the outline does not take back the fill it covers.
TEST(ImageSurface, AWideExclusiveOrDiscIsSolid)
{
    ensureApplication();
    ImageSurface s(100, 100);
    s.DrawMode = draw::DrawModeXorPen;
    s.DrawWidth = 5;
    s.FillStyle = draw::FillSolid;
    s.FillColor = 0xFFFFFF; // white over white: black
    s.Circle(750, 750, 120, 0xFFFFFF); // 8 pixels, a pen of 5
    const QImage &image = s.image();
    for (int dx = 0; dx <= 9; ++dx)
        EXPECT_EQ(image.pixel(50 + dx, 50), kBlackPixel) << dx;
    EXPECT_EQ(image.pixel(50 + 12, 50), kWhitePixel);
}

// Fills taller than a band are drawn band by band: the picture is the one
// drawn in one piece, in copy mode and in the exclusive-or pen (where a
// pixel drawn twice, or a gap between bands, would show), the shape's
// extent crossing the picture's edges included.
TEST(ImageSurface, TallFillsDrawnInBandsGiveThePictureOfOnePiece)
{
    ensureApplication();
    struct OnePiece : ImageSurface {
        using ImageSurface::ImageSurface;
        int32_t bandRows() const override { return 0; }
    };
    const std::vector<std::pair<const char *, std::function<void(ImageSurface &)>>> shapes = {
        {"wide steep line", [](ImageSurface &s) { s.DrawWidth = 5; s.Line(300, 100, 700, 2900, 0x0000FF); }},
        {"wide line off the top and bottom", [](ImageSurface &s) { s.DrawWidth = 7; s.Line(100, -900, 2800, 4000, 0x00FF00); }},
        {"wide disc",
         [](ImageSurface &s) {
             s.DrawWidth = 5;
             s.FillStyle = draw::FillSolid;
             s.FillColor = 0xFF0000;
             s.Circle(1500, 1400, 1000, 0xFF0000);
         }},
        {"wide ring", [](ImageSurface &s) { s.DrawWidth = 4; s.Circle(1500, 1500, 1300, 0x00FFFF); }},
        {"disc without outline",
         [](ImageSurface &s) {
             s.DrawStyle = draw::StyleTransparent;
             s.FillStyle = draw::FillSolid;
             s.FillColor = 0x808000;
             s.Circle(1400, 1600, 1100, 0x808000);
         }},
        {"wide pie",
         [](ImageSurface &s) {
             s.DrawWidth = 3;
             s.FillStyle = draw::FillSolid;
             s.FillColor = 0x00FF00;
             s.Circle(1500, 1500, 1200, 0x0000FF, {-0.3f, -4.0f, 1});
         }},
        {"wide arc", [](ImageSurface &s) { s.DrawWidth = 6; s.Circle(1500, 1500, 1200, 0xFF00FF, {0.5f, 5.0f, 1}); }},
    };
    for (const int16_t mode : {draw::DrawModeCopyPen, draw::DrawModeXorPen}) {
        for (const auto &[name, shape] : shapes) {
            ImageSurface banded(200, 200);
            OnePiece whole(200, 200);
            QImage ground;
            for (ImageSurface *s : {static_cast<ImageSurface *>(&banded), static_cast<ImageSurface *>(&whole)}) {
                s->Line(0, 0, 3000, 3000, 0x3399CC);
                ground = s->image().copy();
                s->DrawMode = mode;
                shape(*s);
            }
            const QImage &picture = banded.image();
            int top = picture.height(), bottom = -1;
            for (int y = 0; y < picture.height(); ++y)
                if (std::memcmp(picture.constScanLine(y), ground.constScanLine(y), size_t(picture.bytesPerLine())) != 0) {
                    top = std::min(top, y);
                    bottom = y;
                }
            EXPECT_GT(bottom - top, 100) << name << " spans few bands";
            EXPECT_EQ(picture, whole.image()) << name << " in mode " << mode;
        }
    }
}

// Exclusive-or discs of several sizes and pens, some again at other
// places, on one surface give each the picture a fresh surface gives it.
TEST(ImageSurface, ExclusiveOrDiscsDrawnAgainMatchAFreshSurface)
{
    ensureApplication();
    struct Disc {
        float x, y, radius;
        int32_t width;
    };
    const Disc discs[] = {{750, 750, 120, 5}, {300, 400, 120, 5}, {750, 750, 240, 5},
                          {1000, 600, 120, 3}, {420, 900, 120, 5}, {600, 700, 240, 1}};
    ImageSurface shared(100, 100);
    const auto draw = [](ImageSurface &s, const Disc &d, uint32_t colour) {
        s.DrawMode = draw::DrawModeXorPen;
        s.DrawWidth = d.width;
        s.FillStyle = draw::FillSolid;
        s.FillColor = colour;
        s.Circle(d.x, d.y, d.radius, colour);
    };
    uint32_t colour = 0x0000FF;
    for (const Disc &d : discs) {
        shared.Cls();
        ImageSurface fresh(100, 100);
        draw(shared, d, colour);
        draw(fresh, d, colour);
        EXPECT_EQ(shared.image(), fresh.image()) << d.x << " " << d.y << " " << d.radius << " " << d.width;
        colour = colour << 4 | colour >> 20;
    }
}

TEST(ImageSurface, CoordinatesFarOffTheDeviceDrawNothing)
{
    ensureApplication();
    ImageSurface s(50, 50);
    const QImage blank = s.image().copy();
    s.Line(10, 10, 1e20f, 10);
    s.Line(10, 10, std::nanf(""), 10);
    s.Circle(100, 100, 1e20f);
    s.CurrentX = -1e20f;
    s.Print("x");
    EXPECT_EQ(s.image(), blank);
    // A line reaching off the device is clipped, not refused.
    s.Line(-3000, 150, 3000, 150);
    EXPECT_EQ(inked(s.image()).size(), 50u);
}

TEST(ImageSurface, TextIsMeasuredInTheScaleAndErasedByPrintingItInWhite)
{
    ensureApplication();
    ImageSurface s(200, 60);
    s.FontSize = 7;
    const float w = s.TextWidth("12.345");
    const float h = s.TextHeight("12.345");
    EXPECT_GT(w, 200);
    EXPECT_LT(w, 800);
    EXPECT_GT(h, 100);
    s.Scale(0, 0, 2, 1); // the same text is now a fraction of the width
    EXPECT_NEAR(s.TextWidth("12.345"), w / 3000 * 2, 1e-4);
    s.ScaleToTwips();
    s.resize(200, 60, 96, 96);

    s.Line(0, 450, 3000, 450, 0x0000FF); // under the label
    const QImage before = s.image().copy();
    s.CurrentX = 300;
    s.CurrentY = 100;
    s.Print("<12.35>");
    EXPECT_NE(s.image(), before);
    s.ForeColor = draw::kWhite;
    s.CurrentX = 300;
    s.CurrentY = 100;
    s.Print("<12.35>");
    // Only white remains where the text was: no grey edges.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) {
            const QRgb p = s.image().pixel(x, y);
            ASSERT_TRUE(p == kWhitePixel || p == before.pixel(x, y)) << x << "," << y;
        }
}
