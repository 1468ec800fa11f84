/*
 * Tests the default-directories dialog, which fills its path boxes from the analysis config,
 * offers a folder chooser behind each Change button, and on OK writes the boxes back under keys
 * named after them. Cancel leaves the config as it was. The helper arms a handler before pressing
 * Change, so the test can work inside the modal chooser. Through the chooser the test covers
 * volumes that are ready and not ready, opening a folder, and cancelling. It also checks that
 * Enter in any box acts as OK.
 */
#include "core/ConfigFiles.h"
#include "core/ui/frmSetDefaultDirectories.h"
#include "support/ModalDialogs.h"
#include "support/TestApplication.h"
#include "support/TestContext.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

// Runs `act` in the folder chooser that the next Change.. opens.
void inChooser(QPushButton *change, std::function<void(frmSelectDirectory &)> act)
{
    // The handler is registered before the click, because the chooser is shown modally from within
    // click() and the test can reach it only through this handler.
    whenModalShows([act = std::move(act)](QWidget *dialog) {
        auto *chooser = qobject_cast<frmSelectDirectory *>(dialog);
        // An ASSERT inside the lambda returns only from the lambda, so a dialog of another type
        // fails the test without `act` being called.
        ASSERT_NE(chooser, nullptr);
        act(*chooser);
    });
    change->click();
}

} // namespace

TEST(frmSetDefaultDirectories, ChooserBlanksAVolumeNotReadyAndOkStoresTheBoxes)
{
    ensureApplication();
    TestContext t;
    AppContext &ctx = t.ctx();
    for (const char *f : {"card/runs", "dvd"})
        QDir().mkpath(t.root() + "/" + f);
    const QString card = t.root() + "/card";
    // There are two volumes: the card is ready and the dvd folder exists but is marked not ready,
    // so the chooser's drive list has two entries and index 1 is the unavailable one.
    t.services().system.volumeList = {{card, "CARD", true}, {t.root() + "/dvd", "", false}};
    const QString cfg = ctx.paths.AnalysisCfgPath;
    // Only RunPath is seeded, which is why CarPath starts empty below.
    SetConfigString(ctx, cfg, "RunPath", card);

    frmSetDefaultDirectories w(ctx);
    w.show();
    EXPECT_EQ(w.windowTitle(), "Set Default Directories");
    EXPECT_EQ(w.RunPath->text(), card);
    EXPECT_EQ(w.CarPath->text(), "");

    // A volume not ready: the text covers the folder list, and OK brings nothing.
    inChooser(w.ChangeRunPath, [&](frmSelectDirectory &c) {
        EXPECT_EQ(c.windowTitle(), "Select Directory");
        EXPECT_EQ(c.Drive1->count(), 2);
        EXPECT_TRUE(c.BlankingText->isHidden());
        // Selecting the volume that is not ready shows the blanking label over exactly the folder
        // list's area and disables the list.
        c.Drive1->setCurrentIndex(1);
        EXPECT_FALSE(c.BlankingText->isHidden());
        EXPECT_EQ(c.BlankingText->text(), "Drive Is Not Available, Please Select Another");
        EXPECT_EQ(c.BlankingText->geometry(), c.Dir1->geometry());
        EXPECT_FALSE(c.Dir1->isEnabled());
        // OK with the list blanked brings back no folder, so RunPath keeps the card path.
        c.OK->click();
    });
    EXPECT_EQ(w.RunPath->text(), card);

    // Back on the ready volume the user opens a folder and confirms.
    inChooser(w.ChangeCarPath, [&](frmSelectDirectory &c) {
        // The test switches away and back to check that returning to a ready volume undoes the
        // blanking.
        c.Drive1->setCurrentIndex(1);
        c.Drive1->setCurrentIndex(0);
        EXPECT_TRUE(c.BlankingText->isHidden());
        EXPECT_TRUE(c.Dir1->isEnabled());
        QListWidgetItem *runs = nullptr;
        // Items are matched by the full path stored under Qt::UserRole, since the visible text is
        // indented ("  runs").
        for (int i = 0; i < c.Dir1->count(); ++i)
            if (c.Dir1->item(i)->data(Qt::UserRole).toString() == card + "/runs")
                runs = c.Dir1->item(i);
        ASSERT_NE(runs, nullptr);
        // Activating the item opens that folder, which then becomes the current item.
        emit c.Dir1->itemActivated(runs);
        EXPECT_EQ(c.Dir1->currentItem()->text(), "  runs");
        c.OK->click();
    });
    EXPECT_EQ(w.CarPath->text(), card + "/runs");
    // Cancel in the chooser leaves the box unchanged.
    inChooser(w.ChangeCarPath, [](frmSelectDirectory &c) { c.Cancel->click(); });
    EXPECT_EQ(w.CarPath->text(), card + "/runs");

    // A path typed by hand is stored as typed, without any chooser.
    w.ExportPath->setText("/typed/by/hand");
    w.OK->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(GetConfigString(ctx, cfg, "CarPath"), card + "/runs");
    EXPECT_EQ(GetConfigString(ctx, cfg, "ExportPath"), "/typed/by/hand");

    // Cancel keeps every key, whatever was chosen.
    const QByteArray before = TempDir::read(cfg);
    frmSetDefaultDirectories again(ctx);
    again.show();
    again.RunPath->setText("/elsewhere");
    again.Cancel->click();
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(TempDir::read(cfg), before);
}

// OK is the dialog's default button: Enter in any path box stores the three
// boxes and closes the dialog, as in the other option dialogs.
TEST(frmSetDefaultDirectories, EnterInAPathBoxPressesOk)
{
    ensureApplication();
    // Each box gets a fresh context and dialog, so a value stored for one box cannot satisfy the
    // check for another.
    for (const char *box : {"RunPath", "ExportPath", "CarPath"}) {
        SCOPED_TRACE(box);
        TestContext t;
        AppContext &ctx = t.ctx();
        frmSetDefaultDirectories w(ctx);
        w.show();
        // Boxes are found by object name, and that name is also the config key checked below.
        auto *edit = w.findChild<QLineEdit *>(box);
        ASSERT_NE(edit, nullptr);
        edit->setText("/typed/then/enter");
        pressEnter(edit);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(GetConfigString(ctx, ctx.paths.AnalysisCfgPath, box), "/typed/then/enter");
    }
}
