#include "../trackview/MapRuns.h"
#include "common/drawing/ui/PictureBox.h"
#include "core/Refresh.h"
#include "core/SlotColours.h"
#include "core/ui/frmMain.h"
#include "graphs/ui/GraphWindows.h"
#include "graphs/ui/frmGraphXY.h"
#include "runfiles/ViewBlocks.h"
#include "support/TestApplication.h"
#include "track/ui/frmAddTrackMarker.h"
#include "trackview/ui/TrackMapWindows.h"
#include "trackview/ui/frmTrackMap.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

namespace {

// The program's main window with the track map, over three runs of the
// simulated car.
class TrackMapWindowTest : public ::testing::Test {
protected:
    TestContext t;
    std::unique_ptr<frmMain> main;

    AppContext &ctx() { return t.ctx(); }
    void SetUp() override
    {
        ensureApplication();
        activateTrackChannels(ctx(), {ch::AccelLong});
        addSyntheticRuns(ctx(), 3);
        MainWindowParts parts;
        installGraphWindows(ctx(), parts);
        installTrackMapWindow(ctx(), parts);
        main = std::make_unique<frmMain>(ctx(), std::move(parts));
        main->load();
        main->resize(1300, 900);
        main->show();
    }
    void TearDown() override
    {
        main->mdiArea()->closeAllSubWindows();
        QApplication::processEvents();
        main.reset();
    }
    frmTrackMap *open()
    {
        main->click("mnuTrackMap");
        return dynamic_cast<frmTrackMap *>(ctx().windows.loaded("frmTrackMap"));
    }
    // Pixels of the map's picture in a colour.
    static int pixelsOf(const QImage &image, uint32_t bgr)
    {
        const QRgb want = qRgb(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF) ? 1 : 0;
        return n;
    }
    // A left-button press or release on a widget, from a mouse of the test's
    // own (the application's would outlive the application made on first use).
    static void leftButton(QWidget *w, QEvent::Type type, QPoint at)
    {
        static const QPointingDevice mouse(QStringLiteral("test mouse"), 2, QInputDevice::DeviceType::Mouse,
                                           QPointingDevice::PointerType::Generic,
                                           QInputDevice::Capability::Position, 1, 3);
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier, &mouse);
        QApplication::sendEvent(w, &e);
    }
    // Clicks OK in the marker dialog once it shows.
    static void okTheMarkerDialogWhenShown()
    {
        QTimer::singleShot(0, [] {
            if (auto *d = qobject_cast<frmAddTrackMarker *>(QApplication::activeModalWidget()))
                d->cmdOK->click();
        });
    }
};

} // namespace

TEST_F(TrackMapWindowTest, OpensFromItsMenuItemDrawsItsSlotsAndCloses)
{
    frmTrackMap *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(ctx().windows.TrackMapOpen());
    EXPECT_EQ(w->windowTitle(), "Track Map");
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
    main->click("mnuTrackMap");
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1) << "one track map at most";
    QApplication::processEvents();

    // Slot 0 in black over the white map, with its row below.
    const QImage one = w->Map->persistentImage();
    EXPECT_GT(pixelsOf(one, 0x000000), 200);
    EXPECT_EQ(pixelsOf(one, KvColorIndex(ctx(), 1, false)), 0);
    ASSERT_NE(w->SlotRows[0].AniRunNameTxt, nullptr);
    EXPECT_EQ(w->SlotRows[0].AniRunNameTxt->text(), "Lap run 1");
    EXPECT_FALSE(w->SlotRows[0].RunToDisplay->isVisible());
    EXPECT_FALSE(w->ScaleLabel->text().isEmpty());

    // Three slots from the Options screen: rows for each, the all-slots row,
    // and the second slot's path in red.
    w->TrackTab->setCurrentIndex(trackview::TabOptions);
    EXPECT_TRUE(w->OptionsScreenFrame->isVisible());
    w->RunsDisplayed->setText("3");
    emit w->RunsDisplayed->textEdited("3");
    w->TrackTab->setCurrentIndex(trackview::TabMap);
    EXPECT_FALSE(w->OptionsScreenFrame->isVisible());
    EXPECT_EQ(w->trackMap().RunSlotCount, 3);
    ASSERT_NE(w->SlotRows[2].PlayTime, nullptr);
    ASSERT_NE(w->SlotRows[3].StopButton, nullptr);
    EXPECT_EQ(w->SlotRows[3].PlayTime, nullptr) << "the all-slots row has buttons only";
    w->SlotRows[1].RunUpDown->findChildren<QToolButton *>().at(0)->click();
    EXPECT_EQ(w->SlotRows[1].AniRunNameTxt->text(), "Lap run 2");
    EXPECT_GT(pixelsOf(w->Map->persistentImage(), KvColorIndex(ctx(), 1, false)), 50);

    // Zoom in about the middle of the map.
    const float scale = w->trackMap().View.ViewScale;
    w->ZoomIn->click();
    EXPECT_FLOAT_EQ(w->trackMap().View.ViewScale, scale / 1.2f);

    w->trackMap().play.Playing[0] = true;
    w->closeWindow();
    QApplication::processEvents();
    EXPECT_FALSE(ctx().windows.TrackMapOpen());
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
}

// A marker drawn across the track with the mouse and named in the dialog
// gets each run's crossings; a press at its end in delete mode, answered
// Yes, removes it.
// The slot count box, its arrows and a jump box act when the user leaves
// them for another control; a menu or drop-down opening over them, or
// another program taking the keyboard, leaves them as they are.
TEST_F(TrackMapWindowTest, LeavingABoxActsOnlyForAnotherControl)
{
    frmTrackMap *w = open();
    ASSERT_NE(w, nullptr);
    trackview::TrackMap &m = w->trackMap();
    const auto leave = [](QWidget *box, Qt::FocusReason why) {
        QFocusEvent out(QEvent::FocusOut, why);
        QApplication::sendEvent(box, &out);
    };
    QWidget *arrow = w->SimAnisUpDown->findChildren<QToolButton *>().at(0);
    w->TrackTab->setCurrentIndex(trackview::TabOptions);
    int shown = 1;
    for (QWidget *box : {static_cast<QWidget *>(w->RunsDisplayed), arrow}) {
        SCOPED_TRACE(box->objectName().toStdString());
        ++shown;
        w->RunsDisplayed->setText(QString::number(shown));
        emit w->RunsDisplayed->textEdited(QString::number(shown));
        for (const Qt::FocusReason away : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason})
            leave(box, away);
        EXPECT_EQ(m.RunSlotCount, shown - 1);
        leave(box, Qt::TabFocusReason);
        EXPECT_EQ(m.RunSlotCount, shown);
    }

    w->TrackTab->setCurrentIndex(trackview::TabMap);
    QLineEdit *jump = w->SlotRows[0].JumpToTime;
    ASSERT_NE(jump, nullptr);
    jump->setText("99999");
    emit jump->textEdited("99999");
    for (const Qt::FocusReason away : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason})
        leave(jump, away);
    EXPECT_EQ(jump->text(), "99999");
    leave(jump, Qt::MouseFocusReason);
    EXPECT_NE(jump->text(), "99999") << "held within the run's times";
}

namespace {

// How far the driven paths reach past the map's edges, in map twips (0
// when the whole track shows).
float outsideTheMap(AppContext &ctx, const trackview::TrackMap &m, const draw::DrawSurface &map)
{
    const trackview::MapTransform t(m.View, map.ScaleWidth, map.ScaleHeight, false);
    const float *x = ctx.store.RunData.column(ctx.vars.column(ch::PositionX));
    const float *y = ctx.store.RunData.column(ctx.vars.column(ch::PositionY));
    float worst = 0;
    for (int32_t r = 1; r <= ctx.store.RunData.lastRow(); ++r) {
        const float sx = t.XPos2Screen(x[r], y[r]), sy = t.YPos2Screen(x[r], y[r]);
        worst = std::max({worst, -sx, sx - map.ScaleWidth, -sy, sy - map.ScaleHeight});
    }
    return worst;
}

} // namespace

// The whole track stays in view when the window is maximised, restored and
// reshaped, when a playback slot is added and when a new run comes in.
TEST_F(TrackMapWindowTest, TheWholeTrackStaysInView)
{
    frmTrackMap *w = open();
    ASSERT_NE(w, nullptr);
    trackview::TrackMap &m = w->trackMap();
    QMdiSubWindow *sub = main->mdiArea()->subWindowList().at(0);
    const float slack = 30; // two pixels
    const auto shown = [&](const char *what) {
        QApplication::processEvents();
        EXPECT_LE(outsideTheMap(ctx(), m, w->map()), slack) << what;
    };
    w->ShowWholeTrack->click();
    shown("fitted");
    sub->showMaximized();
    shown("maximised");
    sub->showNormal();
    shown("restored");
    sub->resize(sub->width() * 2 / 3, sub->height());
    shown("narrowed");
    sub->resize(sub->width() * 3 / 2, sub->height() / 2 + 150);
    shown("flattened");
    w->RunsDisplayed->setText("3");
    emit w->RunsDisplayed->textEdited("3");
    w->trackMap().RunsDisplayed_LostFocus();
    shown("three slots");
    addPathRun(ctx(), 500, "Far", [](int32_t j, float &x, float &y) {
        x = 1500 + j;
        y = -2000 - j;
    });
    CheckInternalDataStillValid(ctx());
    shown("a new run");
}

// The scale box moves off the map's bottom left corner while the path runs
// there, to a corner where it hides nothing, and comes back once the corner
// is free.
TEST_F(TrackMapWindowTest, TheScaleBoxHidesNoPathWhereItCanHelpIt)
{
    frmTrackMap *w = open();
    ASSERT_NE(w, nullptr);
    const auto hiddenAt = [&](QPoint at) {
        const QImage picture = w->Map->persistentImage();
        const QRect under = QRect(at, w->ScaleFrame->size()).intersected(picture.rect());
        int n = 0;
        for (int y = under.top(); y <= under.bottom(); ++y)
            for (int x = under.left(); x <= under.right(); ++x)
                n += (picture.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
        return n;
    };
    QApplication::processEvents();
    const QPoint bottomLeft(0, w->Map->height() - w->ScaleFrame->height());
    ASSERT_GT(hiddenAt(bottomLeft), 0) << "the fitted circuit runs through the corner";
    EXPECT_NE(w->ScaleFrame->pos(), bottomLeft);
    EXPECT_EQ(hiddenAt(w->ScaleFrame->pos()), 0);

    for (int k = 0; k < 3; ++k)
        w->ZoomOut->click();
    QApplication::processEvents();
    EXPECT_EQ(hiddenAt(bottomLeft), 0);
    EXPECT_EQ(w->ScaleFrame->pos(), bottomLeft);
}

TEST_F(TrackMapWindowTest, AUserAddsAndDeletesAMarkerWithTheMouse)
{
    frmTrackMap *w = open();
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    // A line across the track where run 1 starts, 40 m each side of it.
    trackview::TrackMap &m = w->trackMap();
    const float *x = col(ctx(), ch::PositionX), *y = col(ctx(), ch::PositionY);
    const int32_t row = ctx().store.run(1).RunStart + 3000;
    const trackview::MapTransform tr = m.transform();
    const auto toPixel = [&](float dx, float dy) {
        const float sx = tr.XPos2Screen(x[row] + dx, y[row] + dy), sy = tr.YPos2Screen(x[row] + dx, y[row] + dy);
        const draw::DrawSurface &s = w->Map->surface();
        return QPoint(int(sx / s.ScaleWidth * w->Map->width()), int(sy / s.ScaleHeight * w->Map->height()));
    };
    const float dx = x[row + 1] - x[row], dy = y[row + 1] - y[row];
    const float len = std::hypot(dx, dy);
    const QPoint from = toPixel(-dy / len * 40, dx / len * 40), to = toPixel(dy / len * 40, -dx / len * 40);

    w->AddNewNode->click();
    EXPECT_EQ(w->Map->cursor().shape(), Qt::CrossCursor);
    leftButton(w->Map, QEvent::MouseButtonPress, from);
    okTheMarkerDialogWhenShown();
    leftButton(w->Map, QEvent::MouseButtonRelease, to);
    const TrackMarker &marker = ctx().store.TrackMarkers[1];
    EXPECT_EQ(marker.Name, "#Marker 1") << "the first marker is offered as the lap marker";
    ASSERT_EQ(marker.Crossings.items.size(), 4u);
    for (int r = 1; r <= 3; ++r)
        EXPECT_GE(marker.Crossings.items[size_t(r)].Count, 2) << "run " << r;
    EXPECT_EQ(w->Map->cursor().shape(), Qt::ArrowCursor);
    EXPECT_GT(pixelsOf(w->Map->persistentImage(), 0x00FF00), 50) << "the marker is drawn in green";

    w->DeleteNode->click();
    t.prompts().answers = {Answer::Yes};
    leftButton(w->Map, QEvent::MouseButtonPress, from + QPoint(2, 1));
    leftButton(w->Map, QEvent::MouseButtonRelease, from + QPoint(2, 1));
    EXPECT_TRUE(marker.Name.isEmpty());
    EXPECT_EQ(t.prompts().shown.filter("ask:").size(), 1);
    EXPECT_EQ(pixelsOf(w->Map->persistentImage(), 0x00FF00), 0);
}

// Settings kept in an analysis file reopen the window as it was.
TEST_F(TrackMapWindowTest, ReopensFromItsSavedSettings)
{
    frmTrackMap *w = open();
    ASSERT_NE(w, nullptr);
    w->trackMap().setRunsDisplayed("2");
    w->trackMap().ReGenerateAniControls();
    w->RotateCW->click();
    w->ZoomOut->click();
    // A size the test's screen (800 pixels square) shows whole: a kept size
    // larger than the screen comes back as the screen's.
    w->parentWidget()->resize(760, 560);
    QApplication::processEvents();
    const auto saved = std::any_cast<runfile::TrackMapViewState>(w->viewState());
    w->closeWindow();
    QApplication::processEvents();

    ManagedWindow *again = ctx().hooks.openWindow(ctx(), "frmTrackMap", 0);
    ASSERT_NE(again, nullptr);
    again->applyViewState(saved);
    QApplication::processEvents();
    auto restored = std::any_cast<runfile::TrackMapViewState>(again->viewState());
    EXPECT_EQ(restored.RunSlotCount, 2);
    EXPECT_FLOAT_EQ(restored.MapRotation, saved.MapRotation);
    EXPECT_NEAR(restored.ViewScale, saved.ViewScale, saved.ViewScale * 1e-5);
    EXPECT_FLOAT_EQ(restored.MapCentreX, saved.MapCentreX);
    EXPECT_NEAR(restored.Placement.Width, saved.Placement.Width, 20);
}

// A graph of speed against time and the track map with two slots, jumped to
// 60 s and 95 s into their runs: Play on the all-slots row moves both marks
// round the map at 100 rows a second of the clock, in step, and the graph's
// cursor follows slot 0; a press in the graph
// puts a cursor on the map at the picked row until the release. With
// VELMORA_SHOT_DIR set, pictures of the program are saved there.
TEST_F(TrackMapWindowTest, PlayMovesTheMarksAndTheGraphCursorFollows)
{
    const QString shots = qEnvironmentVariable("VELMORA_SHOT_DIR");
    main->click("mnuGraphXYplot");
    auto *g = qobject_cast<frmGraphXY *>(main->mdiArea()->subWindowList().at(0)->widget());
    ASSERT_NE(g, nullptr);
    g->GraphTab->setCurrentIndex(graphs::TabSetup);
    g->SelYAxis[0]->showPopup(); // fills the list with the active channels
    g->SelYAxis[0]->hidePopup();
    const int speed = g->SelYAxis[0]->findText(ctx().vars.entry(ch::SpeedKph).Name);
    ASSERT_GE(speed, 0);
    g->SelYAxis[0]->setCurrentIndex(speed);
    emit g->SelYAxis[0]->activated(speed);
    g->GraphTab->setCurrentIndex(graphs::TabGraph);

    frmTrackMap *w = open();
    ASSERT_NE(w, nullptr);
    trackview::TrackMap &m = w->trackMap();
    w->TrackTab->setCurrentIndex(trackview::TabOptions);
    w->RunsDisplayed->setText("2");
    emit w->RunsDisplayed->textEdited("2");
    w->TrackTab->setCurrentIndex(trackview::TabMap);
    w->SlotRows[1].RunUpDown->findChildren<QToolButton *>().at(0)->click(); // slot 1 shows run 2
    main->mdiArea()->tileSubWindows();
    QApplication::processEvents();
    ASSERT_EQ(m.RunSlotCount, 2);
    ASSERT_NE(w->SlotRows[2].PlayButton, nullptr);

    // Slot 0 jumps to 60 s into its run, slot 1 to 95 s.
    for (const auto &[slot, time] : {std::pair{0, "60"}, std::pair{1, "95"}}) {
        w->SlotRows[size_t(slot)].JumpToTime->setText(time);
        emit w->SlotRows[size_t(slot)].JumpToTime->textEdited(time);
        w->SlotRows[size_t(slot)].JumpButton->click();
    }
    ASSERT_EQ(ctx().windows.AnimationIndex[0], 6000);
    ASSERT_EQ(ctx().windows.AnimationIndex[1], 9500);

    // The program's clock in real time (the test's clock moves only when told).
    QElapsedTimer clock;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [&] { t.services().clock.time = double(clock.nsecsElapsed()) / 1e9; });
    ticks.start(1);

    // Play every slot; 0.6 s later look, then press Stop.
    int32_t seen = -1;
    bool cursorShown = false;
    QTimer::singleShot(600, [&] {
        seen = ctx().windows.AnimationIndex[0];
        cursorShown = ctx().windows.GraphWindows.slot(g->formIndex()).CursorShown;
        if (!shots.isEmpty())
            main->grab().save(shots + "/playback.png");
        w->SlotRows[2].StopButton->click();
    });
    QTimer::singleShot(5000, [&] { w->SlotRows[2].StopButton->click(); }); // in case the first is lost
    clock.start();
    w->SlotRows[2].PlayButton->click(); // returns when no slot plays
    const double seconds = double(clock.elapsed()) / 1000;
    ticks.stop();
    EXPECT_FALSE(m.play.anyPlaying(2));
    const int32_t at = ctx().windows.AnimationIndex[0];
    EXPECT_GT(seen, 6020);
    EXPECT_LE(at, 6000 + seconds * 100 + 2) << "100 rows a second";
    EXPECT_GE(at, seen);
    EXPECT_NEAR(ctx().windows.AnimationIndex[1] - at, 3500, 1) << "the slots keep in step";
    EXPECT_EQ(w->SlotRows[0].PlayTime->text(), m.rows[0].PlayTime);
    EXPECT_EQ(w->SlotRows[0].PlayTime->text(), QString::number(m.play.PlaySeconds[0], 'f', 2));
    EXPECT_TRUE(cursorShown);
    EXPECT_TRUE(m.VehicleMarksDrawn);

    // The graph's cursor stands at slot 0's row: drawing it again there
    // takes it away, and once more puts it back.
    const int32_t row = m.slotDataRow(0);
    const QImage withCursor = g->GraphBox->persistentImage().copy();
    g->UpDateGraphAni(row, 1, 0, graphs::CursorOnly);
    EXPECT_NE(g->GraphBox->persistentImage(), withCursor);
    g->UpDateGraphAni(row, 1, 0, graphs::CursorOnly);
    EXPECT_EQ(g->GraphBox->persistentImage(), withCursor);

    // A press in the middle of the plot: a cursor on the map at the picked
    // row, gone again with the release.
    const QImage mapBefore = w->Map->screenImage().copy();
    const QPoint middle(g->GraphBox->width() / 2, g->GraphBox->height() / 2);
    leftButton(g->GraphBox, QEvent::MouseButtonPress, middle);
    const QImage mapPicked = w->Map->screenImage().copy();
    EXPECT_NE(mapPicked, mapBefore);
    if (!shots.isEmpty())
        main->grab().save(shots + "/graph_pick.png");
    leftButton(g->GraphBox, QEvent::MouseButtonRelease, middle);
    EXPECT_EQ(w->Map->screenImage(), mapBefore);
}

// The window closed while it plays (its close box, or the program's end):
// the loop ends at once and nothing of the window is touched after.
TEST_F(TrackMapWindowTest, ClosingTheWindowDuringPlaybackEndsTheLoop)
{
    frmTrackMap *w = open();
    ASSERT_NE(w, nullptr);
    QElapsedTimer clock;
    clock.start();
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] { t.services().clock.time = double(clock.nsecsElapsed()) / 1e9; });
    ticks.start(1);
    const QPointer<frmTrackMap> window(w);
    QTimer::singleShot(200, [&] {
        if (window)
            window->closeWindow();
    });
    QTimer::singleShot(5000, [&] {
        if (window)
            window->trackMap().StopButton_Click(1);
    });
    leftButton(w->SlotRows[0].PlayButton, QEvent::MouseButtonPress, QPoint(4, 4));
    leftButton(w->SlotRows[0].PlayButton, QEvent::MouseButtonRelease, QPoint(4, 4)); // plays until closed
    EXPECT_LT(clock.elapsed(), 4000);
    QApplication::processEvents();
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(ctx().windows.TrackMapOpen());
}
