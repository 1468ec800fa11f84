#include "common/drawing/PainterSurface.h"
#include "support/TestApplication.h"

#include <QBuffer>
#include <QPdfWriter>
#include <gtest/gtest.h>

using draw::PageSurface;

namespace {

int inkedInRow(const QImage &image, int y)
{
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
        n += image.pixel(x, y) != 0xFFFFFFFF;
    return n;
}

} // namespace

// The page is measured in twips at the device's resolution: fixed lengths
// in twips come out at the same size on paper as on the screen.
TEST(PageSurface, TwipsAndLineWidthsFollowTheDeviceResolution)
{
    ensureApplication();
    QImage page(2550, 3300, QImage::Format_RGB32); // letter at 300 dpi
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        PageSurface s(painter);
        EXPECT_NEAR(s.ScaleWidth, 8.5f * 1440, 2);
        EXPECT_NEAR(s.ScaleHeight, 11 * 1440, 2);
        s.Line(1440, 1440, 2880, 1440); // one inch
        s.DrawWidth = 2;
        s.Line(1440, 2880, 1440, 4320);
        s.FontSize = 7;
        // Text is measured on the page: about the same twips as on a screen.
        draw::ImageSurface screen(100, 100);
        screen.FontSize = 7;
        EXPECT_NEAR(s.TextWidth("12.345"), screen.TextWidth("12.345"), screen.TextWidth("12.345") * 0.25);
    }
    // An inch, and the pen's round ends half a screen pixel beyond each end.
    EXPECT_NEAR(inkedInRow(page, 300), 303, 2);
    // Two screen pixels wide: 2 / 96 inch, about 6 pixels at 300 dpi.
    EXPECT_NEAR(inkedInRow(page, 700), 6, 1);
}

TEST(PageSurface, PdfPageTakesDrawingAndSkipsScreenOnlyModes)
{
    ensureApplication();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setResolution(600);
    {
        QPainter painter(&pdf);
        PageSurface s(painter);
        EXPECT_GT(s.ScaleWidth, 10000);
        s.DrawMode = draw::DrawModeInvert; // paper has no inverting pen: nothing drawn, no warning
        s.Line(0, 0, 5000, 5000);
        s.DrawMode = draw::DrawModeCopyPen;
        s.Line(0, 0, 5000, 5000);
        s.CurrentX = 1000;
        s.CurrentY = 1000;
        s.Print("Graph 1");
    }
    EXPECT_TRUE(bytes.startsWith("%PDF"));
}
