/*
 * Drives frmPrinterSetup over a FakePrinter, with its keys read from and written to the analysis
 * config file. SetUp stores Paper 9 and Orientation 1 before the dialog is built, so the dialog
 * shows them, and any later change of those keys shows a write. The dialog is held by a QPointer,
 * which turns null when the dialog deletes itself on closing. The tests take that null as the sign
 * that it closed.
 */
#include "../graphs/FakePrinter.h"
#include "core/ConfigFiles.h"
#include "graphs/ui/frmPrinterSetup.h"
#include "support/ModalDialogs.h"
#include "support/TestApplication.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

class PrinterSetupWindow : public ::testing::Test {
protected:
    TestContext t;
    FakePrinter printer;
    QPointer<frmPrinterSetup> dialog;

    AppContext &ctx() { return t.ctx(); }
    void SetUp() override
    {
        ensureApplication();
        // These are stored before the dialog is built, since the selections it shows are checked
        // against these values.
        ASSERT_TRUE(SetConfig(ctx(), ctx().paths.AnalysisCfgPath, "Paper", 9));
        ASSERT_TRUE(SetConfig(ctx(), ctx().paths.AnalysisCfgPath, "Orientation", 1));
        dialog = new frmPrinterSetup(ctx(), printer);
        dialog->show();
    }
    // If the dialog already deleted itself, data() is null and delete does nothing.
    void TearDown() override { delete dialog.data(); }
    float get(const char *key) { return GetConfig(ctx(), ctx().paths.AnalysisCfgPath, QString::fromLatin1(key)); }
};

} // namespace

// A window of its own, modeless, with the keys shown and its controls by
// their names; registered while it is open.
TEST_F(PrinterSetupWindow, ShowsTheKeys)
{
    EXPECT_EQ(dialog->windowTitle(), "Printer Setup");
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(ctx().windows.loaded("frmPrinterSetup"), dialog.data());
    // Paper 9 from SetUp shows as A4, and Orientation 1 shows as Portrait below.
    EXPECT_EQ(dialog->findChild<QComboBox *>("Paper")->currentText(), "A4");
    EXPECT_EQ(dialog->findChild<QComboBox *>("PaperTray")->currentText(), "Use Windows Default");
    EXPECT_EQ(dialog->findChild<QComboBox *>("PrinterToUse")->count(), 5);
    EXPECT_TRUE(dialog->findChild<QRadioButton *>("Portrait")->isChecked());
    EXPECT_FALSE(dialog->findChild<QRadioButton *>("Landscape")->isChecked());
    EXPECT_TRUE(dialog->findChild<QRadioButton *>("QualityHigh")->isChecked());
    EXPECT_EQ(dialog->findChild<QLineEdit *>("NumCopies")->text(), "1");
    EXPECT_EQ(dialog->findChild<QGroupBox *>("Frame2")->title(), "Orientatation");
    EXPECT_EQ(dialog->findChild<QGroupBox *>("Frame4")->title(), "Pinter");
}

// Cancel and the close box write nothing; OK with a refused number of
// copies stays open; OK writes and closes.
TEST_F(PrinterSetupWindow, CancelCloseAndOk)
{
    // Landscape is chosen first, so an unchanged Orientation shows that Cancel wrote nothing.
    dialog->findChild<QRadioButton *>("Landscape")->click();
    dialog->Cancel->click();
    // Lets the deferred close and deletion run, which nulls the QPointer.
    QApplication::processEvents();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(get("Orientation"), 1);
    EXPECT_EQ(ctx().windows.loaded("frmPrinterSetup"), nullptr);

    // Each case needs a new dialog, because the earlier one deleted itself.
    dialog = new frmPrinterSetup(ctx(), printer);
    dialog->show();
    dialog->findChild<QRadioButton *>("Landscape")->click();
    dialog->close();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(get("Orientation"), 1);

    dialog = new frmPrinterSetup(ctx(), printer);
    dialog->show();
    dialog->findChild<QRadioButton *>("Landscape")->click();
    dialog->findChild<QComboBox *>("PrinterToUse")->setCurrentIndex(3);
    // A count of 100 is refused: one notice is shown, the dialog stays open and Orientation is
    // still 1.
    dialog->NumCopies->setText("100");
    dialog->Okay->click();
    QApplication::processEvents();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(t.prompts().texts(), QStringList{"An invalid number of copies has been specified"});
    EXPECT_EQ(get("Orientation"), 1);
    dialog->NumCopies->setText("3");
    dialog->Okay->click();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.isNull());
    // Landscape is written as 2, and Paper keeps the 9 from SetUp, untouched by OK.
    EXPECT_EQ(get("Orientation"), 2);
    EXPECT_EQ(get("Copies"), 3);
    EXPECT_EQ(get("Printer"), 1);
    EXPECT_EQ(get("Paper"), 9);
}

// Enter in the copies box presses OK.
TEST_F(PrinterSetupWindow, EnterPressesOk)
{
    dialog->NumCopies->setText("4");
    // Enter in the copies box acts as the OK button, so the key is written and the dialog closes.
    pressEnter(dialog->NumCopies);
    QApplication::processEvents();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(get("Copies"), 4);
}
