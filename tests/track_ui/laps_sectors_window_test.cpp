#include "SyntheticLaps.h"

#include "core/ui/frmMain.h"
#include "support/ModalDialogs.h"
#include "support/TestApplication.h"
#include "track/LapSectorTimes.h"
#include "track/SectorsAndLaps.h"
#include "common/MathRoutines.h"
#include "track/ui/FrmLapAndSectorTimes.h"
#include "track/ui/FrmLapsSectors.h"
#include "track/ui/TrackWindows.h"
#include "track/ui/frmAddSector.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace track;

namespace {

// Runs act on the sector dialog once it shows.
void whenAddSectorShows(std::function<void(frmAddSector *)> act)
{
    auto *watch = new QTimer;
    watch->setInterval(5);
    QObject::connect(watch, &QTimer::timeout, [watch, act = std::move(act), ticks = 0]() mutable {
        auto *dialog = qobject_cast<frmAddSector *>(QApplication::activeModalWidget());
        if (++ticks > 2000 || (dialog && dialog->isVisible())) {
            watch->stop();
            watch->deleteLater();
            if (dialog)
                act(dialog);
        }
    });
    watch->start();
}

// A left press on a cell of the grid, as the mouse gives it.
void pressCell(QTableWidget *grid, int row, int col)
{
    const QPoint at = grid->visualRect(grid->model()->index(row, col)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier, QPointingDevice::primaryPointingDevice());
    QApplication::sendEvent(grid->viewport(), &press);
}

} // namespace

// Data > Laps and Sectors on a processed synthetic run with its automatic
// lap marker and sectors: a press in the name column of a named row offers
// Edit and Delete, and Edit renames the sector; on an empty row it offers
// "Add Sector Definition", whose sector dialog names a sector between two
// markers. Ok stores both, and the open lap and sector times window shows
// the new sector's time on every lap.
TEST(FrmLapsSectorsWindow, AddsASectorThroughTheSectorMenuAndOkStoresIt)
{
    ensureApplication();
    SyntheticLaps s;
    s.load();
    AppContext &ctx = s.ctx();
    ASSERT_GT(CheckForLapMarker(ctx), 0);
    ASSERT_EQ(ctx.store.MeasurementDefs[93].Kind, "") << "three automatic sectors";
    const QString from = ctx.store.MeasurementDefs[91].StartMarker, to = ctx.store.MeasurementDefs[92].EndMarker;

    MainWindowParts parts;
    addTrackWindows(parts);
    frmMain main(ctx, parts);
    main.load();
    main.show();
    main.click("MnuLapSectorTimes");
    auto *times = dynamic_cast<FrmLapAndSectorTimes *>(ctx.windows.loaded("FrmLapAndSectorTimes"));
    ASSERT_NE(times, nullptr);

    QStringList offered;
    bool renamed = false;
    whenModalShows([&](QWidget *shown) {
        auto *dialog = qobject_cast<FrmLapsSectors *>(shown);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Lap and Sector Options");
        EXPECT_EQ(dialog->SSTab1->count(), 3);
        dialog->SSTab1->setCurrentIndex(1);
        QApplication::processEvents();
        const auto offer = [&] {
            for (QAction *a : dialog->mnuSectorDefs->actions())
                if (a->isVisible())
                    offered << a->objectName();
            dialog->mnuSectorDefs->hide();
        };

        whenAddSectorShows([&](frmAddSector *add) {
            EXPECT_EQ(add->SectorNameText->text(), "Sector 1");
            add->SectorNameText->setText("First");
            add->OkayButton->click();
        });
        pressCell(dialog->SectorDefinitionGrid, 0, 0);
        offer();
        dialog->mnuSectorDefs->findChild<QAction *>("mnuEditSector")->trigger();
        renamed = dialog->SectorDefinitionGrid->item(0, 0)->text() == "First";

        whenAddSectorShows([&](frmAddSector *add) {
            EXPECT_EQ(add->windowTitle(), "Add a sector definition");
            EXPECT_EQ(add->SectorNameText->text(), "Sector 3");
            add->SectorNameText->setText("Middle");
            add->StartMarkerCmbo->setCurrentText(from);
            add->EndMarkerCmbo->setCurrentText(to);
            add->OkayButton->click();
        });
        pressCell(dialog->SectorDefinitionGrid, 3, 0);
        offer();
        dialog->mnuSectorDefs->findChild<QAction *>("mnuAddSector")->trigger();
        dialog->OkayBtn->click();
    });
    main.click("mnuLapsAndSectors");

    EXPECT_EQ(offered, QStringList({"mnuEditSector", "mnuDeleteSector", "mnuAddSector"}));
    EXPECT_TRUE(renamed);
    EXPECT_EQ(ctx.store.MeasurementDefs[90].Kind, "First");
    EXPECT_EQ(ctx.store.MeasurementDefs[93], (MeasurementDef{"Middle", ctx.vars.entry(ch::Time).Name, from, to}));

    const TableGrid &grid = times->grid();
    EXPECT_EQ(grid.text(0, 90), "First");
    EXPECT_EQ(grid.text(0, 93), "Middle");
    const LapTimesTable table = lapSectorTimesValues(ctx);
    ASSERT_GE(table.laps.size(), 3u);
    for (size_t k = 0; k < table.laps.size(); ++k) {
        const LapTimesRow &lap = table.laps[k];
        ASSERT_TRUE(lap.sectors[1] && lap.sectors[2] && lap.sectors[3]) << lap.lap;
        EXPECT_EQ(grid.text(2 + int(k), 93), kv::FormToSD(*lap.sectors[3], 4));
        // From the second sector's start to the third's end: both together.
        EXPECT_NEAR(*lap.sectors[3], *lap.sectors[1] + *lap.sectors[2], 0.001f) << lap.lap;
    }
    s.t.prompts().answers = {Answer::No}; // no save on the way out
    main.close();
}

// The close box answers as Cancel: the sector grid's edits are dropped.
TEST(FrmLapsSectorsWindow, CloseBoxKeepsTheDefinitions)
{
    ensureApplication();
    TestContext t;
    t.ctx().store.MeasurementDefs[90] = {"Kept", "Time [s]", "A", "B"};
    FrmLapsSectors dialog(t.ctx());
    whenModalShows([&](QWidget *) {
        dialog.ClearAllSectorsBtn->click();
        EXPECT_EQ(dialog.SectorDefinitionGrid->item(0, 0)->text(), "");
        dialog.close();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(t.ctx().store.MeasurementDefs[90].Kind, "Kept");
}

// A run processed without Position X and Y: each "now" button, pressed in
// the dialog, tells the user that the run has no track map, and no marker
// or sector is placed.
TEST(FrmLapsSectorsWindow, NowButtonsOnARunWithoutATrackMapSaySo)
{
    ensureApplication();
    SyntheticLaps s;
    AppContext &ctx = s.ctx();
    for (int c : {ch::PositionX, ch::PositionY})
        SetConfig(ctx, ctx.paths.AnalysisCfgPath, ctx.vars.entry(c).Name, 0);
    SetAvailableVars(ctx);
    s.load();
    ASSERT_EQ(ctx.store.NumRuns, 1);
    ASSERT_FALSE(ctx.vars.active(ch::PositionX));
    s.t.prompts().shown.clear();

    FrmLapsSectors dialog(ctx);
    whenModalShows([&](QWidget *) {
        dialog.AutoAddLapMarkerCmd->click();
        dialog.SSTab1->setCurrentIndex(1);
        dialog.AutoAddSectorsCmd->click();
        dialog.CancelBtn->click();
    });
    dialog.exec();
    const QString noMap = "Track maps have not been calculated for this run, please check that the positional "
                          "variables are selected in the variable list";
    EXPECT_EQ(s.t.prompts().texts(), QStringList({noMap, noMap}));
    for (int slot = 1; slot <= 100; ++slot)
        EXPECT_TRUE(ctx.store.TrackMarkers[size_t(slot)].Name.isEmpty()) << slot;
    EXPECT_TRUE(ctx.store.MeasurementDefs[90].Kind.isEmpty());
}
