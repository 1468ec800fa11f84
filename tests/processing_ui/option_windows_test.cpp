/*
 * Tests that drive the vehicle-options and analysis-options dialogs as a user would. Each test
 * seeds config keys with SetConfig on a fresh TestContext and builds the dialog on its AppContext.
 * It then checks what the dialog shows, edits its widgets, and closes it with OK or Enter. Finally
 * it reads the saved keys back with GetConfig and checks the prompt texts recorded by the context.
 * ensureApplication runs before any widget is built.
 */
#include "core/ChannelTable.h"
#include "core/ConfigFiles.h"
#include "processing/ui/frmAnalysisOptions.h"
#include "processing/ui/frmCarOptions.h"
#include "support/ModalDialogs.h"
#include "support/TestApplication.h"
#include "support/TestContext.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

TEST(frmCarOptions, OpensWithTheFileEditsAndClosesOnOk)
{
    ensureApplication();
    TestContext t(Family::TK40);
    AppContext &ctx = t.ctx();
    // The seeded 1150 is what the CarMass box must show on opening.
    SetConfig(ctx, ctx.paths.CarCfgPath, "CarMass", 1150);
    SetConfig(ctx, ctx.paths.CarCfgPath, "AutoZeroAccelerometers", 1);
    frmCarOptions w(ctx);
    w.show();
    EXPECT_EQ(w.windowTitle(), "Vehicle Options");
    EXPECT_EQ(w.CarMass->text(), "1150");
    EXPECT_TRUE(ctx.windows.IsFormLoaded("frmCarOptions"));
    EXPECT_TRUE(w.ManualAngleFrame->isHidden());
    EXPECT_TRUE(w.TK7WheelSpdFrame->isHidden());
    EXPECT_EQ(w.MSFlexGridConstants->item(2, 0)->text(), "Car Constant 3 [-]");

    // The user unticks auto-zero and types a mass and a constant.
    w.AutoZeroAccelerometers->box()->click();
    // Unticking auto-zero shows the manual-angle frame, while LatAccelOffset stays disabled.
    EXPECT_FALSE(w.ManualAngleFrame->isHidden());
    EXPECT_FALSE(w.LatAccelOffset->isEnabled());
    w.CarMass->setText("1200");
    // setText does not emit textEdited, so the signal a keystroke would send is emitted here by
    // hand.
    emit w.CarMass->textEdited("1200");
    // Row 2 of the constants grid is labelled "Car Constant 3 [-]" but is saved under the key "Car
    // Constant3".
    w.MSFlexGridConstants->item(2, 1)->setText("7.5");
    w.Okay->click();

    EXPECT_FALSE(w.isVisible());
    // OK both hides the dialog and unloads the form from the window registry.
    EXPECT_FALSE(ctx.windows.IsFormLoaded("frmCarOptions"));
    EXPECT_EQ(GetConfig(ctx, ctx.paths.CarCfgPath, "CarMass"), 1200);
    EXPECT_EQ(GetConfig(ctx, ctx.paths.CarCfgPath, "Car Constant3"), 7.5f);
    // The unticked box is saved as 0.
    EXPECT_EQ(GetConfig(ctx, ctx.paths.CarCfgPath, "AutoZeroAccelerometers"), 0);
    EXPECT_EQ(t.prompts().texts(),
              (QStringList{"You will have to re-process the runs to make use of any changes you made"}));
}

TEST(frmAnalysisOptions, OpensWithTheChannelsEditsAndClosesOnOk)
{
    ensureApplication();
    TestContext t(Family::TK40, Vehicle::Kart);
    AppContext &ctx = t.ctx();
    SetAvailableVars(ctx);
    // The stored value 2 shows as the ECE choice; choosing DIN later saves 3.
    SetConfig(ctx, ctx.paths.AnalysisCfgPath, "HPCorrection", 2);
    frmAnalysisOptions w(ctx);
    w.show();
    EXPECT_EQ(w.windowTitle(), "Analysis Options");
    EXPECT_TRUE(w.HPCorrectionECE->isChecked());
    EXPECT_FALSE(w.SSTab1->isTabEnabled(1));
    EXPECT_EQ(w.SSTab1->currentIndex(), 0);
    QTableWidget *grid = w.MsGridFilterOptions;
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Linear filter time constant [s]");
    EXPECT_EQ(grid->verticalHeaderItem(0)->text(), "Accel Longitudinal [g]");
    // The filter grid has one row per filter in the dialog's model.
    EXPECT_EQ(grid->rowCount(), int(w.model().filters.size()));

    // The user edits a filter value in the grid and chooses DIN.
    grid->setCurrentCell(0, 1);
    grid->editItem(grid->item(0, 1));
    // The cell editor is found among the grid's children by its object name.
    auto *editor = grid->findChild<QLineEdit *>("FilterEditTxtBox");
    ASSERT_NE(editor, nullptr);
    editor->setText("2,5");
    emit editor->textEdited("2,5");
    // A typed comma becomes a decimal point in the cell, so "2,5" is saved as 2.5 under
    // "RateFilt_" plus the row header.
    EXPECT_EQ(grid->item(0, 1)->text(), "2.5");
    w.HPCorrectionDIN->setChecked(true);
    w.Okay->click();

    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(GetConfig(ctx, ctx.paths.AnalysisCfgPath, "RateFilt_Accel Longitudinal [g]"), 2.5f);
    EXPECT_EQ(GetConfig(ctx, ctx.paths.AnalysisCfgPath, "HPCorrection"), 3);
    EXPECT_EQ(t.prompts().texts(),
              (QStringList{"You will have to re-process the runs to make use of any changes you made"}));
}

// Enter presses OK in both option dialogs; in the filter grid's editor it
// only ends the edit.
TEST(OptionDialogs, EnterPressesOk)
{
    ensureApplication();
    {
        TestContext t(Family::TK40);
        AppContext &ctx = t.ctx();
        frmCarOptions w(ctx);
        w.show();
        w.CarMass->setText("1200");
        emit w.CarMass->textEdited("1200");
        pressEnter(w.CarMass);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(GetConfig(ctx, ctx.paths.CarCfgPath, "CarMass"), 1200);
    }
    // A second context is used for the analysis dialog after the first one's scope has ended.
    TestContext t(Family::TK40);
    AppContext &ctx = t.ctx();
    SetAvailableVars(ctx);
    frmAnalysisOptions w(ctx);
    w.show();
    QTableWidget *grid = w.MsGridFilterOptions;
    grid->setCurrentCell(0, 1);
    grid->editItem(grid->item(0, 1));
    // QPointer turns null if the editor is deleted when the edit ends, which the check below
    // allows for.
    const QPointer<QLineEdit> editor = grid->findChild<QLineEdit *>("FilterEditTxtBox");
    ASSERT_NE(editor, nullptr);
    editor->setText("3");
    pressEnter(editor);
    // Pending events are run so the grid can close its editor before the checks.
    QApplication::processEvents();
    // Enter in the cell editor ends the edit but leaves the dialog open.
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(editor.isNull() || !editor->isVisible());
    EXPECT_EQ(grid->item(0, 1)->text(), "3");
    w.HPCorrectionDIN->setChecked(true);
    pressEnter(w.HPCorrectionDIN);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(GetConfig(ctx, ctx.paths.AnalysisCfgPath, "RateFilt_Accel Longitudinal [g]"), 3.0f);
}
