// The run manager window and the dialogs its rows open, on the offscreen
// platform with the real message boxes and notice window, their buttons
// pressed as a user presses them.
#include "runfiles/ui/frmRunManager.h"

#include "core/RunStore.h"
#include "core/ui/QtServices.h"
#include "core/ui/frmKvMsgBox.h"
#include "runfiles/LoadDataOps.h"
#include "runfiles/RunFileFormat.h"
#include "runfiles/ui/frmRunDetails.h"
#include "runfiles/ui/frmSelectKm60Car.h"
#include "runfiles/ui/frmSetAmbientConditions.h"
#include "runfiles/ui/frmTrimRun.h"
#include "runfiles/ui/RunManagerWindows.h"
#include "core/ui/frmMain.h"
#include "core/ConfigFiles.h"
#include "core/ui/ScreenTwips.h"
#include "support/ModalDialogs.h"
#include "support/TestApplication.h"
#include "support/TestContext.h"
#include "processing/ProcessDriver.h"
#include "runfiles/RunManager.h"
#include "core/ChannelTable.h"

#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class CountingWindow : public ManagedWindow {
public:
    int refreshes = 0;
    void refresh() override { ++refreshes; }
    void closeWindow() override {}
};

// A build with the given record runs loaded (rows reserved, unprocessed),
// the real prompts, and an open track map counting its refreshes.
struct RealPrompts {
    QtPrompts prompts;
};

class WindowContext : private RealPrompts, public TestContext {
public:
    explicit WindowContext(Family f, std::vector<int32_t> records = {400, 300})
        : TestContext(RealPrompts::prompts, f)
    {
        ensureApplication();
        AppContext &c = ctx();
        ClearCurrentRun(c, true);
        for (size_t k = 0; k < records.size(); ++k) {
            std::vector<uint8_t> rows(size_t(records[k]) * 8, 0);
            std::array<uint8_t, 8> header{};
            header[0] = 1;
            const QString file = write(QStringLiteral("runs/run%1.run").arg(k + 1),
                                       runfile::encodeRecordRun(runfile::rawCodeFor(c.flags), header, rows.data(),
                                                                records[k]));
            EXPECT_TRUE(LoadRawDataFromFileTK40(c, file));
            EXPECT_TRUE(AllocateRunArray(c, c.store.NumRuns));
        }
        c.windows.registerWindow(QStringLiteral("frmTrackMap"), &map);
    }
    ~WindowContext() { ctx().windows.unregisterWindow(QStringLiteral("frmTrackMap"), &map); }

    CountingWindow map;
};

// Presses a dialog's button once the dialog of that class shows, after `fill`.
template <class Dialog>
void whenShown(std::function<void(Dialog *)> act)
{
    whenModalShows([act](QWidget *w) {
        auto *d = qobject_cast<Dialog *>(w);
        ASSERT_NE(d, nullptr) << w->metaObject()->className();
        act(d);
    });
}

} // namespace

// Two runs, two rows placed in twips; deleting both with Yes pressed in the
// question: the first leaves one row, the last closes the window with the
// notice, and the refresh runs after the notice.
TEST(frmRunManager, RowsForTwoRunsAndDeletingTheLastClosesWithTheNotice)
{
    WindowContext t(Family::TK40);
    AppContext &ctx = t.ctx();
    frmRunManager w(ctx);
    w.show();
    EXPECT_EQ(w.windowTitle(), "Run Manager");
    EXPECT_EQ(w.height(), twipsToPixelsY(&w, 3000));
    ASSERT_EQ(w.rows.size(), 2u);
    EXPECT_EQ(w.rows[1].RunName->text(), "run2");
    EXPECT_EQ(w.rows[1].CarFileLabel->text(), "default options");
    EXPECT_EQ(w.rows[0].RunLength->text(), "4");
    EXPECT_EQ(w.rows[1].DeleteRunBtn->y(), twipsToPixelsY(&w, 1040));
    EXPECT_EQ(w.rows[1].RunName->y(), twipsToPixelsY(&w, 1100));
    EXPECT_TRUE(w.rows[1].ChangeCarFile->isVisible());
    EXPECT_TRUE(w.rows[1].ChangeCarFile->isEnabled());
    EXPECT_EQ(w.rows[0].ExportRun->toolTip(), "Export the run data to a .CSV file for loading into Excel");

    QString asked;
    whenShown<QMessageBox>([&](QMessageBox *box) {
        asked = box->windowTitle() + ": " + box->text();
        box->button(QMessageBox::Yes)->click();
    });
    w.rows[0].DeleteRunBtn->click();
    EXPECT_EQ(asked, "Delete run: Are you sure you wish to delete this run");
    ASSERT_EQ(ctx.store.NumRuns, 1);
    ASSERT_EQ(w.rows.size(), 1u);
    EXPECT_EQ(w.rows[0].RunName->text(), "run2");
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.height(), twipsToPixelsY(&w, 3000)); // the window keeps its height
    EXPECT_EQ(t.map.refreshes, 1);

    QString notice;
    int refreshesAtNotice = -1;
    whenShown<QMessageBox>([&](QMessageBox *box) {
        whenShown<frmKvMsgBox>([&](frmKvMsgBox *box) {
            notice = box->MsgText->toPlainText();
            refreshesAtNotice = t.map.refreshes;
            box->OkButton->click();
        });
        box->button(QMessageBox::Yes)->click();
    });
    w.rows[0].DeleteRunBtn->click();
    EXPECT_EQ(notice, "There are no runs loaded");
    EXPECT_EQ(refreshesAtNotice, 1);
    EXPECT_EQ(t.map.refreshes, 2);
    EXPECT_EQ(ctx.store.NumRuns, 0);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(storeFault(ctx), QString());
}

// Opened with no run, the manager shows only the notice.
TEST(frmRunManager, WithoutRunsOnlyTheNoticeShows)
{
    WindowContext t(Family::TK40, {});
    QString notice;
    whenShown<frmKvMsgBox>([&](frmKvMsgBox *box) {
        notice = box->MsgText->toPlainText();
        box->OkButton->click();
    });
    frmRunManager w(t.ctx());
    EXPECT_EQ(w.exec(), QDialog::Rejected);
    EXPECT_EQ(notice, "There are no runs loaded");
}

// The row dialogs from open to their OK: comments, ambient values and the
// trim are kept; the run manager's rows follow the trim.
TEST(frmRunManager, RowDialogsKeepWhatOkConfirms)
{
    WindowContext t(Family::TK40);
    AppContext &ctx = t.ctx();
    ctx.store.run(2).Notes = "The run is 3 seconds long.";
    frmRunManager w(ctx);
    w.show();

    QString notes;
    whenShown<frmRunDetails>([&](frmRunDetails *d) {
        notes = d->RunDetailsBox->toPlainText();
        d->UserRunDetailsBox->setPlainText("dry, 18 degrees");
        d->Okay->click();
    });
    w.rows[1].ReadRunDetails->click();
    EXPECT_EQ(notes, "The run is 3 seconds long.");
    EXPECT_EQ(ctx.store.run(2).UserComments, "dry, 18 degrees");

    QString shownTemperature, refused;
    whenShown<frmSetAmbientConditions>([&](frmSetAmbientConditions *d) {
        shownTemperature = d->AmbientTempTxt->text();
        d->AmbientTempTxt->setText("55");
        whenShown<frmKvMsgBox>([&](frmKvMsgBox *box) {
            refused = box->MsgText->toPlainText();
            box->OkButton->click();
        });
        d->OkBtn->click();
        EXPECT_TRUE(d->isVisible());
        d->AmbientTempTxt->setText("18");
        d->AmbientRhTxt->setText("60");
        d->AmbientPressTxt->setText("99" + QLocale().decimalPoint() + "5");
        d->OkBtn->click();
    });
    w.rows[1].SetAmbient->click();
    EXPECT_EQ(shownTemperature, "30");
    EXPECT_EQ(refused, "The specified ambient temperature is outside the allowable range");
    EXPECT_EQ(ctx.store.run(2).AmbientTemperature, 18.0f);
    EXPECT_EQ(ctx.store.run(2).AmbientHumidity, 60.0f);
    EXPECT_EQ(ctx.store.run(2).AmbientPressure, 99.5f);

    // Trim run 1 to 1 s to 3 s; the question whether to process it is answered No.
    QString caption;
    whenShown<frmTrimRun>([&](frmTrimRun *d) {
        caption = d->windowTitle();
        EXPECT_EQ(d->EndTime->text().size(), 4); // "3.99" in the user's decimal separator
        d->StartTime->setText("1");
        d->EndTime->setText("3");
        pressWhenAsked(QMessageBox::No);
        d->OkBtn->click();
    });
    w.rows[0].TrimRun->click();
    EXPECT_EQ(caption, "Trim Run Number: 1");
    EXPECT_EQ(ctx.store.run(1).Length, 201);
    EXPECT_EQ(ctx.store.run(2).RunStart, 202);
    EXPECT_EQ(w.rows[0].RunLength->text(), QString("2") + QLocale().decimalPoint() + "01");
    EXPECT_EQ(storeFault(ctx), QString());
}

// KM60: the meter vehicle picked with Ok becomes the run's; the close box
// leaves it as it was.
TEST(frmRunManager, MeterVehicleChoice)
{
    WindowContext t(Family::KM60);
    AppContext &ctx = t.ctx();
    SetConfigString(ctx, ctx.paths.CarCfgPath, "Car0Name", "Club Racer");
    SetConfigString(ctx, ctx.paths.CarCfgPath, "Car2Name", "Track Day");
    frmRunManager w(ctx);
    w.show();
    EXPECT_EQ(w.rows[0].CarFileLabel->text(), "Club Racer");

    QStringList entries;
    whenShown<frmSelectKm60Car>([&](frmSelectKm60Car *d) {
        for (int i = 0; i < d->CarNumberCmbo->count(); ++i)
            entries << d->CarNumberCmbo->itemText(i);
        d->CarNumberCmbo->setCurrentIndex(2);
        d->Okaybtn->click();
    });
    w.rows[0].ChangeCarFile->click();
    EXPECT_EQ(entries, (QStringList{"Vehicle 1 : Club Racer", "Vehicle 2 : ", "Vehicle 3 : Track Day", "Vehicle 4 : "}));
    EXPECT_EQ(ctx.store.run(1).CarFile, "2");
    EXPECT_EQ(w.rows[0].CarFileLabel->text(), "Track Day");

    whenShown<frmSelectKm60Car>([&](frmSelectKm60Car *d) {
        d->CarNumberCmbo->setCurrentIndex(1);
        d->close();
    });
    w.rows[0].ChangeCarFile->click();
    EXPECT_EQ(w.model().SelectedVehicle, -1);
    EXPECT_EQ(ctx.store.run(1).CarFile, "2");
    EXPECT_EQ(w.rows[0].CarFileLabel->text(), "Track Day");
}

// The toolbar's "RM" and Data > Run Manager open it modally: with no run
// only the notice shows; with runs the rows, until Close.
TEST(frmRunManager, OpensFromTheMenuAndTheToolbar)
{
    ensureApplication();
    TestContext t(Family::TK40);
    AppContext &ctx = t.ctx();
    ClearCurrentRun(ctx, true);
    MainWindowParts parts;
    addRunManagerWindow(parts);
    frmMain main(ctx, parts);
    main.load();
    EXPECT_TRUE(main.item("RunManager")->isEnabled());
    main.Toolbar1_ButtonClick("RM");
    EXPECT_EQ(t.prompts().texts(), QStringList{"There are no runs loaded"});

    ctx.store.NumRuns = 1;
    ctx.store.run(1).Name = "Silverstone";
    QString shown;
    whenShown<frmRunManager>([&](frmRunManager *w) {
        shown = w->rows.at(0).RunName->text();
        w->CloseButton->click();
    });
    main.click("RunManager");
    EXPECT_EQ(shown, "Silverstone");
    EXPECT_EQ(t.prompts().texts().size(), 1);
}

// A user's session on two example runs, every step through the window's own
// buttons and the real dialogs: rename run 1, trim run 2 to 10 s to 60 s and
// process it again, read its details, set its ambient values, delete run 1.
// The open track map, graph and measurement table are refreshed after each
// change, and the store stays whole.
TEST(frmRunManager, SessionOnTwoExampleRuns)
{
    WindowContext t(Family::TK40, {});
    AppContext &ctx = t.ctx();
    SetAvailableVars(ctx);
    for (int c = 1; c < ch::Count; ++c)
        if (ctx.vars.entry(c).Available)
            SetConfig(ctx, ctx.paths.AnalysisCfgPath, ctx.vars.entry(c).Name, -1);
    installProcessingHooks(ctx);
    QFile::remove(ctx.paths.CarCfgPath);
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_EXAMPLES "/tk40_seed1.car"), ctx.paths.CarCfgPath));
    for (int32_t r = 1; r <= 2; ++r) {
        ASSERT_TRUE(LoadRawDataFromFileTK40(ctx, QStringLiteral(VELMORA_EXAMPLES "/tk40_seed1.run")));
        ASSERT_TRUE(AllocateRunArray(ctx, r));
        ctx.hooks.ConvertRawToRunData(ctx, r);
    }
    t.map.refreshes = 0;
    CountingWindow graph, table;
    ctx.windows.GraphWindows.take(ctx.windows.GraphWindows.firstFree(), &graph);
    ctx.windows.registerWindow(QStringLiteral("frmTrackMeasurements"), &table);
    const auto refreshes = [&] {
        return QList<int>{t.map.refreshes, graph.refreshes, table.refreshes};
    };
    const RunRecord example = ctx.store.run(2);
    ASSERT_GT(example.Length, 6000);

    frmRunManager w(ctx);
    w.show();
    whenShown<QInputDialog>([](QInputDialog *box) {
        box->setTextValue("Morning");
        box->accept();
    });
    w.rows[0].ChangeRunName->click();
    EXPECT_EQ(ctx.store.run(1).Name, "Morning");
    EXPECT_EQ(w.rows[0].RunName->text(), "Morning");
    EXPECT_EQ(refreshes(), QList<int>({1, 1, 1}));

    whenShown<frmTrimRun>([](frmTrimRun *d) {
        d->StartTime->setText("10");
        d->EndTime->setText("60");
        pressWhenAsked(QMessageBox::Yes); // process it now
        d->OkBtn->click();
    });
    w.rows[1].TrimRun->click();
    const RunRecord &trimmed = ctx.store.run(2);
    EXPECT_LT(trimmed.RawEnd - trimmed.RawStart, example.RawEnd - example.RawStart);
    EXPECT_NEAR(trimmed.Length, 5001, 30); // GPS blocks inside the cut become rows
    EXPECT_EQ(trimmed.RunEnd, runEndFromRaw(ctx, 2));
    EXPECT_EQ(storeFault(ctx), QString());
    EXPECT_EQ(w.rows[1].RunLength->text(), runLengthText(trimmed.Length));
    // Processing refreshes the windows itself, the run manager once more.
    EXPECT_EQ(refreshes(), QList<int>({3, 3, 3}));

    QString notes;
    whenShown<frmRunDetails>([&](frmRunDetails *d) {
        notes = d->RunDetailsBox->toPlainText();
        d->Cancel->click();
    });
    w.rows[1].ReadRunDetails->click();
    EXPECT_FALSE(notes.isEmpty());
    EXPECT_EQ(notes, trimmed.Notes);

    whenShown<frmSetAmbientConditions>([](frmSetAmbientConditions *d) {
        d->AmbientTempTxt->setText("12");
        d->AmbientRhTxt->setText("80");
        d->OkBtn->click();
    });
    w.rows[1].SetAmbient->click();
    EXPECT_EQ(ctx.store.run(2).AmbientTemperature, 12.0f);
    EXPECT_EQ(ctx.store.run(2).AmbientPressure, 101.0f);

    const RunRecord second = ctx.store.run(2);
    pressWhenAsked(QMessageBox::Yes);
    w.rows[0].DeleteRunBtn->click();
    ASSERT_EQ(ctx.store.NumRuns, 1);
    EXPECT_EQ(ctx.store.run(1).Name, second.Name);
    EXPECT_EQ(ctx.store.run(1).Length, second.Length);
    EXPECT_EQ(ctx.store.run(1).AmbientTemperature, 12.0f);
    EXPECT_EQ(ctx.store.run(1).RunStart, 1);
    EXPECT_EQ(storeFault(ctx), QString());
    ASSERT_EQ(w.rows.size(), 1u);
    EXPECT_EQ(refreshes(), QList<int>({4, 4, 4}));
    ctx.windows.unregisterWindow(QStringLiteral("frmTrackMeasurements"), &table);
    ctx.windows.GraphWindows.reset();
}
