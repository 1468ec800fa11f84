/*
 * Checks that the Dash window, after a resize, several needle updates and a repaint, shows only
 * the last pair of needles over an untouched face. freshFace draws the expected images on a
 * standalone PictureBox with its own DashDials. The window's pixels are compared against them.
 */
#include "UiSupport.h"
#include "common/drawing/ui/PictureBox.h"
#include "monitors/ui/Dash.h"

#include <gtest/gtest.h>

using monitors::Dash;
using monitors::DashDials;

namespace {

// A fresh face of that size, with one pair of needles on it when asked.
QImage freshFace(QSize size, bool needles, float rpm = 0, float kph = 0)
{
    PictureBox box;
    box.resize(size);
    DashDials dials;
    dials.ReDrawDash(box.surface());
    if (!needles)
        return box.persistentImage().copy();
    // The needle pass runs with auto-redraw off and is read from the screen image, as the window's
    // screen image is below.
    box.setAutoRedraw(false);
    dials.UpdateDash(box.surface(), rpm, kph);
    return box.screenImage().copy();
}

} // namespace

TEST(DashWindow, AfterAResizeAndARepaintOnlyTheLatestNeedlesShow)
{
    ensureMonitorApplication();
    Dash &dash = *new Dash;
    dash.show();
    ASSERT_TRUE(runUntil([&] { return dash.isVisible(); }, 2000));
    EXPECT_EQ(dash.windowTitle(), QStringLiteral("Virtual Dashboard"));
    dash.UpdateDash(5500, 90);
    dash.resize(dash.width() + 120, dash.height() + 40);
    // This waits until the surface has taken the new width, so that later needles are drawn at the
    // new size.
    ASSERT_TRUE(runUntil([&] { return dash.Picture->surface().pixelWidth() == dash.Picture->width(); }, 2000));
    dash.UpdateDash(3000, 50);
    dash.UpdateDash(1200, 35);
    dash.repaint();
    // The condition never holds, so this just lets events run for 50 ms before the images are
    // read.
    runUntil([] { return false; }, 50);
    EXPECT_EQ(dash.Picture->screenImage(), freshFace(dash.Picture->size(), true, 1200, 35));
    // The needles never reach the faces underneath.
    EXPECT_EQ(dash.Picture->persistentImage(), freshFace(dash.Picture->size(), false));
    closeAllWindows();
}
