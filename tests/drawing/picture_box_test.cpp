#include "common/drawing/ui/PictureBox.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

// Marks drawn with the persistent image off reach the screen only.
TEST(PictureBox, ScreenOnlyMarksNeverReachThePersistentImage)
{
    ensureApplication();
    PictureBox box;
    box.resize(120, 80);
    draw::DrawSurface &s = box.surface();
    EXPECT_EQ(s.ScaleWidth, 120 * 1440.0f / box.logicalDpiX());
    s.Line(0, 0, 1000, 1000, 0x0000FF);
    const QImage picture = box.persistentImage().copy();

    box.setAutoRedraw(false);
    s.DrawMode = draw::DrawModeXorPen;
    s.Line(0, 600, 1500, 600, 0xFFFF00);
    EXPECT_NE(box.screenImage(), picture);
    EXPECT_EQ(box.persistentImage(), picture);
    s.Line(0, 600, 1500, 600, 0xFFFF00); // the same call erases it
    EXPECT_EQ(box.screenImage(), picture);

    // A mark left on the screen goes with Refresh, or when the persistent
    // image is drawn on again.
    s.Line(0, 300, 1500, 300, 0xFFFF00);
    box.Refresh();
    EXPECT_EQ(box.screenImage(), picture);
    s.Line(0, 300, 1500, 300, 0xFFFF00);
    box.setAutoRedraw(true);
    EXPECT_NE(box.screenImage(), picture);
    s.DrawMode = draw::DrawModeCopyPen;
    s.Line(0, 900, 100, 900);
    EXPECT_EQ(box.screenImage(), box.persistentImage());

    // A new size gives a blank image in the twips of that size.
    box.resize(60, 40);
    EXPECT_EQ(box.surface().pixelWidth(), 60);
    EXPECT_EQ(box.surface().ScaleWidth, 60 * 1440.0f / box.logicalDpiX());
    EXPECT_EQ(box.persistentImage().pixel(10, 10), 0xFFFFFFFFu);
}
