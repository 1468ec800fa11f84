#include "core/ChannelTable.h"
#include "core/ConfigFiles.h"
#include "core/ui/frmSetActiveVariables.h"
#include "support/TestApplication.h"
#include "support/TestContext.h"

#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(frmSetActiveVariables, OpensWithTheTablesChoiceAndStoresTheListOnOk)
{
    ensureApplication();
    TestContext t(Family::TK40);
    AppContext &ctx = t.ctx();
    SetConfig(ctx, ctx.paths.AnalysisCfgPath, "Gear [-]", -1);
    SetAvailableVars(ctx);
    frmSetActiveVariables w(ctx);
    w.show();
    EXPECT_EQ(w.windowTitle(), "Select variables to activate");
    const auto gear = w.VarListBox->findItems("Gear [-]", Qt::MatchExactly);
    ASSERT_EQ(gear.size(), 1);
    EXPECT_TRUE(gear[0]->isSelected());
    EXPECT_EQ(w.VarListBox->count(), int(w.model().entries.size()));

    w.ReSetAllVars->click();
    EXPECT_TRUE(w.VarListBox->selectedItems().isEmpty());
    w.VarListBox->findItems("Position X [m]", Qt::MatchExactly)[0]->setSelected(true);
    w.Okay->click();

    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(GetConfig(ctx, ctx.paths.AnalysisCfgPath, "Gear [-]"), 0);
    EXPECT_EQ(GetConfig(ctx, ctx.paths.AnalysisCfgPath, "Position X [m]"), -1);
    EXPECT_TRUE(ctx.vars.active(ch::PositionY));
    EXPECT_FALSE(ctx.vars.active(ch::Gear));
}
