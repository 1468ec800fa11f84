/*
 * Checks the line format and ordering of DispProg through the progress window's recorded text, and
 * checks progressLine's formatting of elapsed seconds directly.
 */
#include "core/Notices.h"

#include "support/TestContext.h"

#include <gtest/gtest.h>

TEST(DispProg, NewestLineOnTopWithSecondsSinceTheRestart)
{
    TestContext t;
    AppContext &ctx = t.ctx();
    FakeClock &clock = t.services().clock;
    ShowNonModal(ctx);
    clock.time = 10;
    DispProg(ctx, QString());
    clock.time = 12.34;
    DispProg(ctx, "Begin Processing.....");
    // 131.25 - 10 = 121.25 seconds since the restart, which is shown as 121.3.
    clock.time = 131.25;
    DispProg(ctx, "Reset data vectors");
    EXPECT_EQ(t.services().progress.progressText,
              "121.3s  :  Reset data vectors\r\n  2.3s  :  Begin Processing.....\r\n");
    EXPECT_EQ(t.services().events.yields, 3);
    HideNonModal(ctx);
    EXPECT_EQ(t.services().progress.events.first(), "show");
    EXPECT_EQ(t.services().progress.events.last(), "hide");

    // The stopwatch is not restarted here, so x still shows 121.3.
    ShowNonModal(ctx); // a new window starts empty
    DispProg(ctx, "x");
    EXPECT_EQ(t.services().progress.progressText, "121.3s  :  x\r\n");
}

TEST(DispProg, FiguresRightAlignedInFiveCharactersLongerKeptWhole)
{
    EXPECT_EQ(progressLine(0, "a"), "  0.0s  :  a\r\n");
    EXPECT_EQ(progressLine(2.34, "a"), "  2.3s  :  a\r\n");
    // 0.25 rounds up to 0.3.
    EXPECT_EQ(progressLine(0.25, "a"), "  0.3s  :  a\r\n");
    EXPECT_EQ(progressLine(12345.6, "a"), "12345.6s  :  a\r\n");
}
