/*
 * Drives the variable-selection window against a TK40 TestContext and checks what its buttons
 * write back. Each test calls ensureApplication before building any widget, fills the available
 * variables with SetAvailableVars, and then shows the window. The choice is read back in two
 * places: through GetConfig on the analysis config, where a chosen variable is -1 and one left out
 * is 0, and through ctx.vars.active. With a run loaded, OK first raises a modal question, which
 * the test answers through whenModalShows.
 */
#include "core/ChannelTable.h"
#include "core/ConfigFiles.h"
#include "core/ui/QtServices.h"
#include "core/ui/frmSetActiveVariables.h"
#include "support/ModalDialogs.h"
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
    // Marks Gear as chosen in the config before the window is built, so the constructor's
    // preselection can be checked.
    SetConfig(ctx, ctx.paths.AnalysisCfgPath, "Gear [-]", -1);
    SetAvailableVars(ctx);
    frmSetActiveVariables w(ctx);
    w.show();
    EXPECT_EQ(w.windowTitle(), "Select variables to activate");
    const auto gear = w.VarListBox->findItems("Gear [-]", Qt::MatchExactly);
    ASSERT_EQ(gear.size(), 1);
    EXPECT_TRUE(gear[0]->isSelected());
    // Every entry of the window's model gets exactly one row in the list.
    EXPECT_EQ(w.VarListBox->count(), int(w.model().entries.size()));

    // After the reset only Position X is chosen, so OK must turn Gear from -1 to 0 and Position X
    // from 0 to -1.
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

// With a run loaded, OK asks whether to reprocess; OK in the real question
// stores the choice and reprocesses the runs.
TEST(frmSetActiveVariables, OkThenOkInTheQuestionStoresAndReprocesses)
{
    ensureApplication();
    QtPrompts prompts;
    TestContext t(prompts, Family::TK40);
    AppContext &ctx = t.ctx();
    SetAvailableVars(ctx);
    ctx.store.NumRuns = 1;
    int reprocessed = 0;
    // Counts calls instead of reprocessing, so the test can see that OK in the question reached
    // the hook exactly once.
    ctx.hooks.ReprocessAllRuns = [&](AppContext &) { ++reprocessed; };
    frmSetActiveVariables w(ctx);
    w.show();
    w.VarListBox->findItems("Gear [-]", Qt::MatchExactly)[0]->setSelected(true);

    QString asked;
    // The handler is registered before the click, so the modal question is answered from inside
    // Okay->click() rather than blocking it.
    whenModalShows([&](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        ASSERT_NE(box, nullptr);
        asked = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    w.Okay->click();

    EXPECT_TRUE(asked.startsWith("To change the variables available")) << asked.toStdString();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(GetConfig(ctx, ctx.paths.AnalysisCfgPath, "Gear [-]"), -1);
    EXPECT_TRUE(ctx.vars.active(ch::Gear));
    EXPECT_EQ(reprocessed, 1);
}

// Enter in the list presses OK.
TEST(frmSetActiveVariables, EnterPressesOk)
{
    ensureApplication();
    TestContext t(Family::TK40);
    AppContext &ctx = t.ctx();
    SetAvailableVars(ctx);
    frmSetActiveVariables w(ctx);
    w.show();
    w.VarListBox->findItems("Gear [-]", Qt::MatchExactly)[0]->setSelected(true);
    // Enter on the list, with Gear chosen, must close the window and store Gear as -1, just as OK
    // does.
    pressEnter(w.VarListBox);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(GetConfig(ctx, ctx.paths.AnalysisCfgPath, "Gear [-]"), -1);
}
