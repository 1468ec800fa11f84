#include "core/ui/frmMain.h"

#include "support/TestApplication.h"
#include "support/TestContext.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPushButton>
#include <gtest/gtest.h>

// The main window fills the hook: the hourglass is one override of the
// pointer however often it is asked for, the default takes it away, and no
// window is enabled on the way.
TEST(SetAllMousePointers, OneOverrideAndNoWindowEnabled)
{
    ensureApplication();
    TestContext t;
    AppContext &ctx = t.ctx();
    {
        frmMain main(ctx);
        QPushButton locked("locked");
        locked.setEnabled(false);
        main.setEnabled(false);
        ASSERT_TRUE(ctx.hooks.SetAllMousePointers);
        ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);

        ctx.hooks.SetAllMousePointers(ctx, 11);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        ctx.hooks.SetAllMousePointers(ctx, 11);
        ctx.hooks.SetAllMousePointers(ctx, 0);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        ctx.hooks.SetAllMousePointers(ctx, 0);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(locked.isEnabled());
        EXPECT_FALSE(main.isEnabled());

        // The window going while the hourglass shows takes it away too.
        ctx.hooks.SetAllMousePointers(ctx, 11);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(ctx.hooks.SetAllMousePointers);
}
