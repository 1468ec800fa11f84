#include "../trackview/MapRuns.h"
#include "common/MathRoutines.h"
#include "common/drawing/ui/PictureBox.h"
#include "core/ConfigFiles.h"
#include "core/Refresh.h"
#include "core/RunStore.h"
#include "core/SelectVariables.h"
#include "core/SlotColours.h"
#include "core/ui/ScreenTwips.h"
#include "core/ui/frmMain.h"
#include "graphs/ui/GraphWindows.h"
#include "graphs/ui/frmGraphXY.h"
#include "processing/ProcessDriver.h"
#include "runfiles/AnalysisFile.h"
#include "runfiles/LoadDataOps.h"
#include "support/TestApplication.h"
#include "track/ui/ChildPlacement.h"
#include "trackview/ui/TrackMapWindows.h"
#include "trackview/ui/frmMiniMap.h"
#include "trackview/ui/frmTrackMap.h"
#include "trackview/ui/frmValueTable.h"
#include "trackview/ui/frmVirtualDash.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace {

// The main window with the graphs, the track map and its companion windows
// over two runs of the simulated car. With VELMORA_SHOT_DIR set, pictures of
// the windows are saved there.
class CursorWindowsTest : public ::testing::Test {
protected:
    TestContext t;
    MainWindowParts parts;
    std::unique_ptr<frmMain> main;
    const QString shots = qEnvironmentVariable("VELMORA_SHOT_DIR");

    AppContext &ctx() { return t.ctx(); }
    void SetUp() override
    {
        ensureApplication();
        activateTrackChannels(ctx(), {ch::AccelLong});
        addSyntheticRuns(ctx(), 2);
        installAnalysisFileHooks(ctx());
        installGraphWindows(ctx(), parts);
        installTrackMapWindow(ctx(), parts);
        startMain();
    }
    void TearDown() override
    {
        if (main)
            main->mdiArea()->closeAllSubWindows();
        QApplication::processEvents();
        main.reset();
    }
    void startMain()
    {
        main = std::make_unique<frmMain>(ctx(), parts);
        main->load();
        main->resize(1400, 1000);
        main->show();
        QApplication::processEvents();
    }
    template <class Window>
    Window *loaded(const char *name)
    {
        return dynamic_cast<Window *>(ctx().windows.loaded(QString::fromLatin1(name)));
    }
    static void leftButton(QWidget *w, QEvent::Type type, QPoint at)
    {
        static const QPointingDevice mouse(QStringLiteral("test mouse"), 3, QInputDevice::DeviceType::Mouse,
                                           QPointingDevice::PointerType::Generic,
                                           QInputDevice::Capability::Position, 1, 3);
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier, &mouse);
        QApplication::sendEvent(w, &e);
    }
    // Chooses an entry of a list the way the user does: opened (which fills
    // it), then picked.
    static void choose(QComboBox *box, const QString &text)
    {
        box->showPopup();
        box->hidePopup();
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    static QColor textColour(QTableWidget *grid, int row, int col)
    {
        return grid->item(row, col) ? grid->item(row, col)->foreground().color() : QColor();
    }
    static QString text(QTableWidget *grid, int row, int col)
    {
        return grid->item(row, col) ? grid->item(row, col)->text() : QString();
    }
    void shoot(QWidget *w, const char *name)
    {
        if (!shots.isEmpty())
            w->grab().save(shots + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }
};

} // namespace

// A user plays both runs in two display slots with both dashboards, the mini
// map and the value table open: the needles move, the value columns 1 and 2
// fill in black and red, and a pick in a graph moves the mini map's mark and
// writes the graph's column. An analysis file saved and loaded again brings
// the dashboards back in their slots.
TEST_F(CursorWindowsTest, PlaybackAndPicksReachEveryWindow)
{
    main->click("mnuGraphXYplot");
    auto *g = qobject_cast<frmGraphXY *>(main->mdiArea()->subWindowList().at(0)->widget());
    ASSERT_NE(g, nullptr);
    g->GraphTab->setCurrentIndex(graphs::TabSetup);
    choose(g->SelYAxis[0], ctx().vars.entry(ch::SpeedKph).Name);
    g->GraphTab->setCurrentIndex(graphs::TabGraph);

    main->click("mnuShowMiniMap");
    main->click("mnuShowValueTable");
    QApplication::processEvents();
    auto *mini = loaded<frmMiniMap>("frmMiniMap");
    auto *table = loaded<frmValueTable>("frmValueTable");
    ASSERT_NE(mini, nullptr);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(mini->windowTitle(), "Mini Track Map");
    EXPECT_EQ(table->windowTitle(), "Variable Values Table");
    EXPECT_EQ(mini->miniMap().DisplayedRun, 1) << "activated on opening";

    main->click("mnuTrackMap");
    auto *w = loaded<frmTrackMap>("frmTrackMap");
    ASSERT_NE(w, nullptr);
    trackview::TrackMap &m = w->trackMap();
    w->TrackTab->setCurrentIndex(trackview::TabOptions);
    w->RunsDisplayed->setText("2");
    emit w->RunsDisplayed->textEdited("2");
    choose(w->DashVar[0], ctx().vars.entry(ch::SpeedKph).Name);
    choose(w->DashVar[1], ctx().vars.entry(ch::AccelLat).Name);
    choose(w->DashVar[2], ctx().vars.entry(ch::AccelLong).Name);
    choose(w->DashVar[3], ctx().vars.entry(ch::Time).Name);
    w->ShowDash->click();
    w->TrackTab->setCurrentIndex(trackview::TabMap);
    w->SlotRows[1].RunUpDown->findChildren<QToolButton *>().at(0)->click(); // slot 1 shows run 2
    ASSERT_EQ(m.RunSlotCount, 2);
    std::array<frmVirtualDash *, 2> dash{};
    for (size_t s = 0; s < 2; ++s) {
        ASSERT_TRUE(ctx().windows.DashWindows[s].Open);
        dash[s] = dynamic_cast<frmVirtualDash *>(ctx().windows.DashWindows[s].Form);
        ASSERT_NE(dash[s], nullptr);
        EXPECT_EQ(dash[s]->dash().SlotIndex, int(s));
        EXPECT_EQ(dash[s]->backColour(), KvColorIndex(ctx(), int(s), false));
    }
    EXPECT_EQ(dash[1]->windowTitle(), "Virtual Dashboard: Lap run 2");
    EXPECT_EQ(dash[0]->dash().Dials[0].Column, ctx().vars.column(ch::SpeedKph));
    // Its load gave it 7000 x 3000 twips.
    EXPECT_NEAR(pixelsToTwipsX(dash[0], trackui::frameOf(dash[0])->width()), 7000, 20);
    main->mdiArea()->tileSubWindows();
    QApplication::processEvents();

    for (const auto &[slot, time] : {std::pair{0, "60"}, std::pair{1, "95"}}) {
        w->SlotRows[size_t(slot)].JumpToTime->setText(time);
        emit w->SlotRows[size_t(slot)].JumpToTime->textEdited(time);
        w->SlotRows[size_t(slot)].JumpButton->click();
    }
    const QImage before = dash[0]->Picture->screenImage().copy();

    // Three ticks of the test's clock, 20 ms each, then Stop: each tick
    // ends one of the loop's waits (20 ms of the real clock at most) and
    // moves the slots on by two rows.
    int frames = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        t.services().clock.time += 0.02;
        if (++frames == 3)
            w->SlotRows[2].StopButton->click();
    });
    ticks.start(25);
    QTimer::singleShot(5000, w, [w] { w->SlotRows[2].StopButton->click(); }); // in case a tick is lost
    w->SlotRows[2].PlayButton->click(); // returns when no slot plays
    ticks.stop();
    EXPECT_GE(ctx().windows.AnimationIndex[0], 6002);
    EXPECT_LE(ctx().windows.AnimationIndex[0], 6008);
    QApplication::processEvents();

    // The needles moved; the faces stayed in the persistent picture.
    const QImage after = dash[0]->Picture->screenImage().copy();
    EXPECT_NE(after, before);
    EXPECT_NE(after, dash[0]->Picture->persistentImage());
    EXPECT_EQ(dash[0]->dash().LastRow, m.slotDataRow(0));
    EXPECT_EQ(dash[1]->dash().LastRow, m.slotDataRow(1));

    // Value columns 1 and 2 of two, black and red, at the slots' rows.
    QTableWidget *grid = table->ValuesGrid;
    ASSERT_EQ(grid->columnCount(), 3);
    const int speed = 3; // time, the two accelerations, then speed
    ASSERT_EQ(text(grid, speed, 0), ctx().vars.entry(ch::SpeedKph).Name);
    const float *kph = col(ctx(), ch::SpeedKph);
    EXPECT_EQ(text(grid, speed, 1), kv::FormToSD(kph[m.slotDataRow(0)], 4));
    EXPECT_EQ(text(grid, speed, 2), kv::FormToSD(kph[m.slotDataRow(1)], 4));
    EXPECT_EQ(textColour(grid, speed, 1), QColor(Qt::black));
    EXPECT_EQ(textColour(grid, speed, 2), QColor(Qt::red));
    shoot(main.get(), "playback");
    shoot(dash[0], "dashboard");
    shoot(table, "value_table");

    // A pick in the graph marks the mini map and writes the graph's one
    // column into the table.
    const QImage mapBefore = mini->Map->persistentImage().copy();
    const QPoint middle(g->GraphBox->width() / 2, g->GraphBox->height() / 2);
    leftButton(g->GraphBox, QEvent::MouseButtonPress, middle);
    EXPECT_NE(mini->Map->persistentImage(), mapBefore);
    EXPECT_EQ(grid->columnCount(), 2);
    EXPECT_FALSE(text(grid, speed, 1).isEmpty());
    shoot(mini, "mini_map");
    leftButton(g->GraphBox, QEvent::MouseButtonRelease, middle);
    EXPECT_EQ(mini->Map->persistentImage(), mapBefore) << "the release takes the mark away";

    // The dashboards come back from an analysis file in their slots (one
    // raw record a run lays the runs over the raw data as the file wants).
    RunStore &store = ctx().store;
    ASSERT_TRUE(PreserveRawData(ctx(), store.NumRuns - 1));
    for (int32_t r = 1; r <= store.NumRuns; ++r)
        store.run(r).RawStart = store.run(r).RawEnd = r - 1;
    const QString file = t.root() + "/analysis.run";
    ASSERT_TRUE(SaveAllDataToFile(ctx(), file));
    ClearCurrentRun(ctx(), true);
    QApplication::processEvents();
    EXPECT_FALSE(ctx().windows.DashWindows[0].Open);
    EXPECT_EQ(ctx().windows.DashWindows[0].Form, nullptr);
    ASSERT_TRUE(LoadProcessedDataFromFile(ctx(), file));
    QApplication::processEvents();
    for (size_t s = 0; s < 2; ++s) {
        ASSERT_TRUE(ctx().windows.DashWindows[s].Open) << s;
        auto *again = dynamic_cast<frmVirtualDash *>(ctx().windows.DashWindows[s].Form);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->dash().SlotIndex, int(s));
        EXPECT_EQ(again->windowTitle(), QStringLiteral("Virtual Dashboard: Lap run %1").arg(s + 1));
        EXPECT_EQ(again->backColour(), KvColorIndex(ctx(), int(s), false));
        EXPECT_EQ(again->dash().Dials[0].Column, ctx().vars.column(ch::SpeedKph));
    }

    // Hide Dashboard(s) closes both; the slots let go of them.
    auto *map = loaded<frmTrackMap>("frmTrackMap");
    ASSERT_NE(map, nullptr);
    map->HideDash->click();
    QApplication::processEvents();
    EXPECT_FALSE(ctx().windows.DashWindows[0].Open);
    EXPECT_FALSE(ctx().windows.DashWindows[1].Open);
    EXPECT_EQ(ctx().windows.DashWindows[1].Form, nullptr) << "the window is gone";
}

// The mini map and the value table are marked " (active)" in the Window
// menu while open, keep their places through a shut-down and reopen there
// at the next start (also while events run during the reopening); a value
// table dragged taller than its rows snaps back.
TEST_F(CursorWindowsTest, TheSmallWindowsReopenWhereTheyWere)
{
    main->click("mnuShowMiniMap");
    main->click("mnuShowValueTable");
    auto *mini = loaded<frmMiniMap>("frmMiniMap");
    auto *table = loaded<frmValueTable>("frmValueTable");
    ASSERT_NE(mini, nullptr);
    ASSERT_NE(table, nullptr);
    QApplication::processEvents();
    mnuWindow_Click(ctx(), *main);
    EXPECT_TRUE(main->itemCaption("mnuShowMiniMap").endsWith(" (active)"));
    EXPECT_TRUE(main->itemCaption("mnuShowValueTable").endsWith(" (active)"));

    QWidget *tableFrame = trackui::frameOf(table);
    tableFrame->setGeometry(500, 20, 300, 2000);
    QApplication::processEvents();
    const double rows = ctx().vars.NumVars * table->table().ValuesGrid.rowHeight(0) + 160;
    EXPECT_NEAR(pixelsToTwipsY(table, tableFrame->height()), rows, 20) << "snapped to its rows";
    trackui::frameOf(mini)->setGeometry(40, 60, 250, 220);
    QApplication::processEvents();
    shoot(mini, "mini_map_alone");
    const TwipsRect miniPlace = trackui::placeOf(mini), tablePlace = trackui::placeOf(table);

    t.prompts().answers = {Answer::No};
    main->click("mnuFileExit");
    QApplication::processEvents();
    EXPECT_FALSE(ctx().windows.MiniMapShown());
    EXPECT_FALSE(ctx().windows.ValueTableShown());
    const QString &cfg = ctx().paths.AnalysisCfgPath;
    EXPECT_EQ(GetConfig(ctx(), cfg, "ShowMiniMaps"), 1.0f);
    EXPECT_EQ(GetConfig(ctx(), cfg, "ShowValueTable"), 1.0f);

    // Started again with yields that let events run, as the program's own
    // do: the two windows reopen with the main window without bringing it down.
    main.reset();
    t.services().events.onYield = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    startMain();
    mini = loaded<frmMiniMap>("frmMiniMap");
    table = loaded<frmValueTable>("frmValueTable");
    ASSERT_NE(mini, nullptr);
    ASSERT_NE(table, nullptr);
    const TwipsRect miniBack = trackui::placeOf(mini), tableBack = trackui::placeOf(table);
    EXPECT_NEAR(miniBack.left, miniPlace.left, 15);
    EXPECT_NEAR(miniBack.top, miniPlace.top, 15);
    EXPECT_NEAR(miniBack.width, miniPlace.width, 15);
    EXPECT_NEAR(tableBack.height, tablePlace.height, 15);
    EXPECT_NEAR(tableBack.left, tablePlace.left, 15);

    // A kept size of 0 opens the window at its own size.
    mini->closeWindow();
    QApplication::processEvents();
    writeWindowPlace(ctx(), "MiniMap", TwipsRect{0, 0, 0, 0});
    main->click("mnuShowMiniMap");
    mini = loaded<frmMiniMap>("frmMiniMap");
    ASSERT_NE(mini, nullptr);
    EXPECT_NEAR(trackui::placeOf(mini).width, 3600, 20);
}

// A pick on the track map (the mouse pressed and released on the map) leaves
// its mark on the mini map, at the nearest point of the last slot's run; the
// next pick moves the mark, and a redraw of the mini map clears it for good.
TEST_F(CursorWindowsTest, APickOnTheTrackMapStaysMarkedOnTheMiniMap)
{
    main->click("mnuShowMiniMap");
    main->click("mnuTrackMap");
    QApplication::processEvents();
    auto *mini = loaded<frmMiniMap>("frmMiniMap");
    auto *w = loaded<frmTrackMap>("frmTrackMap");
    ASSERT_NE(mini, nullptr);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(mini->miniMap().DisplayedRun, 1);
    const trackview::MapTransform tr = w->trackMap().transform();
    const float *x = col(ctx(), ch::PositionX), *y = col(ctx(), ch::PositionY);
    // The map's pixel of a row of run 1.
    const auto pixelOf = [&](int32_t offset) {
        const int32_t row = ctx().store.run(1).RunStart + offset;
        const draw::DrawSurface &s = w->Map->surface();
        return QPoint(int(tr.XPos2Screen(x[row], y[row]) / s.ScaleWidth * w->Map->width()),
                      int(tr.YPos2Screen(x[row], y[row]) / s.ScaleHeight * w->Map->height()));
    };
    const auto pick = [&](QPoint at) {
        leftButton(w->Map, QEvent::MouseButtonPress, at);
        leftButton(w->Map, QEvent::MouseButtonRelease, at);
        QApplication::processEvents();
        return mini->Map->persistentImage().copy();
    };
    const QImage plain = mini->Map->persistentImage().copy();

    const QImage first = pick(pixelOf(2000));
    EXPECT_NE(first, plain) << "the mark stays when the mouse is released";
    shoot(mini, "mini_map_picked");
    const QImage second = pick(pixelOf(6000));
    EXPECT_NE(second, plain);
    EXPECT_NE(second, first);
    EXPECT_EQ(pick(pixelOf(2000)), first) << "one mark at a time";

    mini->refresh();
    EXPECT_EQ(mini->Map->persistentImage(), plain);
    EXPECT_EQ(pick(pixelOf(6000)), second) << "nothing of the pick before the redraw comes back";
}

// Show Dashboard(s) in a main window little wider than the track map: the
// main window's area would put the new dashboard partly past its right
// edge, its small dials out of sight; it opens wholly inside the area, at
// its own size.
TEST_F(CursorWindowsTest, ANewDashboardOpensInsideTheMainWindow)
{
    main->resize(1150, 800);
    QApplication::processEvents();
    main->click("mnuTrackMap");
    auto *w = loaded<frmTrackMap>("frmTrackMap");
    ASSERT_NE(w, nullptr);
    w->TrackTab->setCurrentIndex(trackview::TabOptions);
    choose(w->DashVar[0], ctx().vars.entry(ch::SpeedKph).Name);
    choose(w->DashVar[2], ctx().vars.entry(ch::AccelLong).Name);
    w->ShowDash->click();
    QApplication::processEvents();
    auto *dash = dynamic_cast<frmVirtualDash *>(ctx().windows.DashWindows[0].Form);
    ASSERT_NE(dash, nullptr);
    const QRect area = main->mdiArea()->viewport()->rect();
    const QRect frame = trackui::frameOf(dash)->geometry();
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_NEAR(pixelsToTwipsX(dash, frame.width()), 7000, 20);
    shoot(main.get(), "dashboard_inside");
}

namespace {

// The TK40 example run loaded and processed as File > Load Run Data does it,
// with the graphs and the track map in the main window.
class DashboardWindowsTest : public CursorWindowsTest {
protected:
    void SetUp() override
    {
        ensureApplication();
        AppContext &c = ctx();
        SetAvailableVars(c);
        installRunFileHooks(c);
        installProcessingHooks(c);
        installGraphWindows(c, parts);
        installTrackMapWindow(c, parts);
        ClearCurrentRun(c, true);
        t.prompts().defaultAnswer = Answer::Yes;
        LoadDataFromFile(c, QStringLiteral(VELMORA_EXAMPLES "/tk40_seed1.run"));
        ASSERT_EQ(c.store.NumRuns, 1) << t.prompts().texts().join('\n').toStdString();
        ASSERT_TRUE(c.vars.active(ch::SpeedKph));
        startMain();
        main->resize(1200, 700);
        QApplication::processEvents();
    }
    frmTrackMap *trackMap() { return dynamic_cast<frmTrackMap *>(ctx().windows.loaded("frmTrackMap")); }
    // The track map's Options, a dial's channel chosen, back to the map.
    void chooseDial(size_t dial, int channel)
    {
        frmTrackMap *map = trackMap();
        map->TrackTab->setCurrentIndex(trackview::TabOptions);
        choose(map->DashVar[dial], ctx().vars.entry(channel).Name);
        map->TrackTab->setCurrentIndex(trackview::TabMap);
        QApplication::processEvents();
    }
    // The track map with the four dials chosen and the dashboard shown.
    frmVirtualDash *showDashboard(const std::array<int, 4> &channels)
    {
        main->click("mnuTrackMap");
        frmTrackMap *map = trackMap();
        if (!map)
            return nullptr;
        for (size_t i = 0; i < 4; ++i)
            chooseDial(i, channels[i]);
        map->ShowDash->click();
        QApplication::processEvents();
        return dynamic_cast<frmVirtualDash *>(ctx().windows.DashWindows[0].Form);
    }
    // Data > Select Variables with the channel switched on or off, OK, and
    // the runs reprocessed.
    void switchChannel(int channel, bool on)
    {
        SelectVariablesModel select;
        select.fill(ctx());
        bool found = false;
        for (SelectVariablesModel::Entry &e : select.entries)
            if (e.name == ctx().vars.entry(channel).Name) {
                e.selected = on;
                found = true;
            }
        ASSERT_TRUE(found) << ctx().vars.entry(channel).Name.toStdString();
        t.prompts().defaultAnswer = Answer::Ok;
        ASSERT_TRUE(select.Okay_Click(ctx()));
        QApplication::processEvents();
        ASSERT_EQ(ctx().vars.active(channel), on);
    }
    // The slot played to a time: its row goes to the dashboard.
    void jumpTo(const QString &seconds)
    {
        frmTrackMap *map = trackMap();
        map->SlotRows[0].JumpToTime->setText(seconds);
        emit map->SlotRows[0].JumpToTime->textEdited(seconds);
        map->SlotRows[0].JumpButton->click();
        QApplication::processEvents();
    }
};

// The dashboard's picture is at least its least size and its dials lie
// inside it, apart.
void expectWholeAndApart(frmVirtualDash *dash)
{
    EXPECT_GE(dash->width(), dash->minimumSizeHint().width());
    EXPECT_GE(dash->height(), dash->minimumSizeHint().height());
    draw::DrawSurface &s = dash->Picture->surface();
    const QSizeF least = trackview::leastDashPicture(s);
    EXPECT_GE(s.ScaleWidth, least.width());
    EXPECT_GE(s.ScaleHeight, least.height());
    const QRectF picture(0, 0, s.ScaleWidth, s.ScaleHeight);
    std::array<QRectF, 4> dials;
    for (size_t i = 0; i < 4; ++i) {
        const trackview::DialRecord &d = dash->dash().Dials[i];
        dials[i] = QRectF(d.CentreX - d.Radius, d.CentreY - d.Radius, 2 * d.Radius, 2 * d.Radius);
        EXPECT_TRUE(picture.contains(dials[i])) << i;
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(dials[i].intersects(dials[j])) << i << " and " << j;
    }
}

} // namespace

// Window > Cascade and Window > Tile Horizontal with the dashboard among six
// windows: the dashboard keeps its least size (Cascade gives it the size it
// opened with), its dials whole and apart.
TEST_F(DashboardWindowsTest, CascadeAndTileKeepTheDashboardsLeastSize)
{
    frmVirtualDash *dash = showDashboard({ch::SpeedKph, ch::Time, ch::AccelLong, ch::AccelLat});
    ASSERT_NE(dash, nullptr);
    const QSize first = dash->size();
    for (int k = 0; k < 3; ++k)
        main->click("mnuGraphXYplot");
    main->click("mnuShowMiniMap");
    QApplication::processEvents();
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 6);

    main->click("mnuWindowCascade");
    QApplication::processEvents();
    shoot(main.get(), "dashboard_cascade");
    expectWholeAndApart(dash);
    EXPECT_EQ(dash->size(), first) << "the size it opened with";

    // The tiles lie side by side, none over another, and together fill the area.
    const auto expectTiled = [&](bool bands) {
        const QList<QMdiSubWindow *> tiles = main->mdiArea()->subWindowList();
        int total = 0;
        for (qsizetype i = 0; i < tiles.size(); ++i) {
            total += bands ? tiles[i]->height() : tiles[i]->width();
            for (qsizetype j = 0; j < i; ++j)
                EXPECT_FALSE(tiles[i]->geometry().intersects(tiles[j]->geometry()))
                    << tiles[i]->windowTitle().toStdString() << " covers " << tiles[j]->windowTitle().toStdString();
        }
        const QSize area = main->mdiArea()->viewport()->size();
        EXPECT_EQ(total, bands ? area.height() : area.width());
    };
    main->click("mnuWindowTileHorizontal");
    QApplication::processEvents();
    shoot(main.get(), "dashboard_tiled");
    EXPECT_LT(main->mdiArea()->viewport()->height() / 6, dash->minimumSizeHint().height())
        << "a sixth of the area is less than the dashboard's least height";
    expectWholeAndApart(dash);
    expectTiled(true);

    main->click("mnuWindowTileVertical");
    QApplication::processEvents();
    expectWholeAndApart(dash);
    expectTiled(false);
}

// A channel above the dial's channel switched on and off again, each time
// with the runs reprocessed (the channels' columns move): the dial still
// shows its channel at the slot's row. A channel switched off leaves its
// dial on "*No Data*"; switched on again, the dial shows it again. The
// caption follows the run's name.
TEST_F(DashboardWindowsTest, DialsFollowTheirChannelsThroughAReprocess)
{
    frmVirtualDash *dash = showDashboard({ch::SpeedKph, ch::Time, ch::AccelLong, ch::AccelLat});
    ASSERT_NE(dash, nullptr);
    const int above = ch::EngineSpeed;
    ASSERT_TRUE(ctx().vars.entry(above).Available);
    const trackview::DialRecord &dial = dash->dash().Dials[0];
    const auto expectDialShowsSpeed = [&](const char *when) {
        SCOPED_TRACE(when);
        const int32_t row = dash->dash().LastRow;
        EXPECT_EQ(row, trackMap()->trackMap().slotDataRow(0));
        EXPECT_EQ(dial.Column, ctx().vars.column(ch::SpeedKph));
        const float kph = ctx().store.RunData.at(row, ctx().vars.column(ch::SpeedKph));
        EXPECT_GT(kph, 20) << "the car is moving";
        EXPECT_FLOAT_EQ(dial.NeedleValue, kph * dial.Multiplier);
    };
    jumpTo("9.9");
    expectDialShowsSpeed("before");

    const bool wasOn = ctx().vars.active(above);
    for (bool on : {!wasOn, wasOn}) {
        switchChannel(above, on);
        jumpTo(on ? "30" : "45");
        expectDialShowsSpeed(on ? "on" : "off");
    }

    // A dial whose channel is switched off shows the no-data column.
    switchChannel(above, true);
    chooseDial(1, above);
    const trackview::DialRecord &engine = dash->dash().Dials[1];
    EXPECT_EQ(engine.Column, ctx().vars.column(above));
    switchChannel(above, false);
    EXPECT_EQ(engine.Column, ctx().vars.noDataColumn());
    EXPECT_EQ(engine.NeedleValue, 0);
    expectDialShowsSpeed("its neighbour's channel off");

    ctx().store.run(1).Name = QStringLiteral("Renamed run");
    CheckInternalDataStillValid(ctx());
    EXPECT_EQ(dash->windowTitle().toStdString(), "Virtual Dashboard: Renamed run");
}
