#include "../processing/Tk40Runs.h"

#include "core/ui/QtServices.h"
#include "core/ui/frmMain.h"
#include "processing/ProcessDriver.h"
#include "support/ModalDialogs.h"
#include "support/TestApplication.h"
#include "support/TestContext.h"
#include "track/ui/TrackWindows.h"
#include "track/ui/frmRefLapOptions.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The real message box for the question; the notices that processing these
// bare runs gives (they have no vehicle options) are only recorded.
class QuestionPrompts : public QtPrompts {
public:
    QStringList notices;
    void notice(const QString &text) override { notices << text; }
};

} // namespace

// Data > Reference Lap Options on two loaded runs, run 1 the reference and
// 3 beacons a lap: the user picks run 2 and types "4,0". OK asks whether to
// reprocess; No in the real message box keeps the dialog as edited, and Yes
// on a second OK stores run 2 and 4 beacons and reprocesses both runs,
// run 2 first.
TEST(frmRefLapOptionsWindow, OkAsksAndYesStoresAndReprocessesTheChosenRunFirst)
{
    ensureApplication();
    QuestionPrompts prompts;
    TestContext t(prompts);
    AppContext &ctx = t.ctx();
    installProcessingHooks(ctx);
    SetConfig(ctx, ctx.paths.AnalysisCfgPath, "NumOfBeacons", 3);
    activate(ctx, {"Position X [m]"});
    appendRun(ctx, plainRecords(300));
    appendRun(ctx, plainRecords(400));
    QStringList processed;
    ctx.hooks.TrackMapGps = [&](AppContext &, int32_t r) { processed << QString::number(r); };

    MainWindowParts parts;
    addTrackWindows(parts);
    frmMain main(ctx, parts);
    main.load();
    main.show();
    auto *item = main.findChild<QAction *>("mnuRefOptions");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isVisible()) << "the option limits keep the item hidden";
    ASSERT_TRUE(main.usable("mnuRefOptions"));

    QStringList shown, asked;
    bool keptAfterNo = false;
    whenModalShows([&](QWidget *w) {
        auto *dialog = qobject_cast<frmRefLapOptions *>(w);
        ASSERT_NE(dialog, nullptr);
        shown << dialog->windowTitle() << dialog->Label1->text() << dialog->Label2->text()
              << dialog->Okay->text() << dialog->Cancel->text() << dialog->RunNameRefLapCbo->itemText(0)
              << dialog->RunNameRefLapCbo->itemText(1) << dialog->RunNameRefLapCbo->currentText()
              << dialog->NumLapBeaconsTxt->text();
        dialog->RunNameRefLapCbo->setCurrentIndex(1);
        dialog->NumLapBeaconsTxt->setText("4,0");

        const auto answer = [&](QMessageBox::StandardButton button) {
            whenModalShows([&asked, button](QWidget *shownBox) {
                auto *box = qobject_cast<QMessageBox *>(shownBox);
                ASSERT_NE(box, nullptr);
                asked << box->windowTitle() + ": " + box->text();
                box->button(button)->click();
            });
        };
        answer(QMessageBox::No);
        dialog->Okay->click();
        keptAfterNo = dialog->isVisible() && dialog->RunNameRefLapCbo->currentIndex() == 1 &&
                      dialog->NumLapBeaconsTxt->text() == "4,0" && ctx.store.ReferenceLap.Run == 1;
        answer(QMessageBox::Yes);
        dialog->Okay->click();
    });
    item->trigger();

    EXPECT_EQ(shown, (QStringList{"Reference Lap Options",
                                  "Generate reference track map (positional information) from run",
                                  "Number of lap beacons on the track", "OK", "Cancel", "Run 1", "Run 2", "Run 1",
                                  "3"}));
    const QString question = "Reprocess Data: This will require that all the runs are\nreprocessed. Do you wish to "
                             "continue?";
    EXPECT_EQ(asked, (QStringList{question, question}));
    EXPECT_TRUE(keptAfterNo);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(processed, (QStringList{"2", "1"}));
    EXPECT_EQ(ctx.store.ReferenceLap.Run, 2);
    EXPECT_EQ(ctx.store.ReferenceLap.BeaconsPerLap, 4);
    EXPECT_EQ(GetConfig(ctx, ctx.paths.AnalysisCfgPath, "NumOfBeacons"), 4);
}
