#include "SyntheticLaps.h"

#include "core/Lookups.h"
#include "core/Refresh.h"
#include "core/Startup.h"
#include "core/ui/QtStartup.h"
#include "core/ui/ScreenTwips.h"
#include "core/ui/QtServices.h"
#include "core/ui/frmMain.h"
#include "runfiles/AnalysisFile.h"
#include "runfiles/ViewBlocks.h"
#include "support/ModalDialogs.h"
#include "support/TestApplication.h"
#include "track/CellSelections.h"
#include "track/RegenMeasurementsTable.h"
#include "track/SectorsAndLaps.h"
#include "track/ui/ChildPlacement.h"
#include "track/ui/FrmLapAndSectorTimes.h"
#include "core/ui/TableGridView.h"
#include "track/ui/TrackWindows.h"
#include "track/ui/frmAddMeasurement.h"
#include "track/ui/frmTrackMeasurements.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <functional>

using namespace track;

namespace {

// "Lap 3, 62.41s (f)" -> 62.41; -1 for any other text.
double lapSeconds(const QString &label, int lap)
{
    static const QRegularExpression pattern(QStringLiteral("^Lap (\\d+), (\\d+\\.\\d\\d)s( \\(f\\))?$"));
    const QRegularExpressionMatch m = pattern.match(label);
    if (!m.hasMatch() || m.captured(1).toInt() != lap)
        return -1;
    return m.captured(2).toDouble();
}

// Measurement 1: the top speed of each lap. The lap marker's name, empty
// when the run has no lap marker.
QString measureTopSpeedPerLap(AppContext &ctx)
{
    const int lap = CheckForLapMarker(ctx);
    if (lap <= 0)
        return {};
    const QString lapName = ctx.store.TrackMarkers[size_t(lap)].Name;
    ctx.store.MeasurementDefs[1] = {"Maximum of", ctx.vars.entry(ch::SpeedKph).Name, lapName, lapName};
    return lapName;
}

// The first pass at or after a moment (less a little, for a marker the car
// passes at the same moment as another); -1 when there is none.
double passFrom(const std::vector<double> &passes, double from)
{
    for (double p : passes)
        if (p >= from - 0.1)
            return p;
    return -1;
}

} // namespace

// The lap and sector times of a processed synthetic run: one row per lap
// between passes of the automatic lap marker, each within 0.02 s of the
// simulated car's own time between two passes of that marker's line, and
// each sector's time likewise (within 0.025 s) between the passes of its
// markers.
TEST(FrmLapAndSectorTimesWindow, ShowsEveryLapAndSectorOfASyntheticRunAsTheCarDroveThem)
{
    ensureApplication();
    SyntheticLaps s;
    s.load();
    AppContext &ctx = s.ctx();
    ASSERT_EQ(ctx.store.NumRuns, 1) << s.t.prompts().texts().join('\n').toStdString();
    const int lap = CheckForLapMarker(ctx);
    ASSERT_GT(lap, 0);
    ASSERT_FALSE(ctx.store.MeasurementDefs[90].Kind.isEmpty()) << "no automatic sectors";
    s.frameOf(1);

    FrmLapAndSectorTimes w(ctx);
    EXPECT_EQ(ctx.windows.loaded("FrmLapAndSectorTimes"), &w);
    EXPECT_EQ(w.windowTitle(), "Lap And Sector Times");
    const TableGrid &grid = w.grid();
    const std::vector<double> lapPasses = s.passes(ctx.store.TrackMarkers[size_t(lap)]);
    ASSERT_GE(lapPasses.size(), 4u) << "out lap, three timed laps";

    EXPECT_EQ(grid.text(1, 0), "Run \"" + ctx.store.run(1).Name + "\"");
    const int laps = int(lapPasses.size()) - 1;
    EXPECT_EQ(grid.text(2 + laps, 0), "") << "one row per lap, then none";
    int sectors = 0;
    for (int i = 90; i <= 100 && !ctx.store.MeasurementDefs[size_t(i)].Kind.isEmpty(); ++i)
        ++sectors;
    EXPECT_GE(sectors, 2);
    for (int k = 1; k <= laps; ++k) {
        SCOPED_TRACE("lap " + std::to_string(k));
        const double truth = lapPasses[size_t(k)] - lapPasses[size_t(k - 1)];
        EXPECT_NEAR(lapSeconds(grid.text(1 + k, 0), k), truth, 0.02) << grid.text(1 + k, 0).toStdString();
        double total = 0;
        for (int i = 90; i < 90 + sectors; ++i) {
            const MeasurementDef &d = ctx.store.MeasurementDefs[size_t(i)];
            const std::vector<double> starts = s.passes(ctx.store.TrackMarkers[size_t(FindTrackMarkerIndex(ctx, d.StartMarker))]);
            const std::vector<double> ends = s.passes(ctx.store.TrackMarkers[size_t(FindTrackMarkerIndex(ctx, d.EndMarker))]);
            const double from = passFrom(starts, lapPasses[size_t(k - 1)]);
            const double to = passFrom(ends, from + 0.5);
            ASSERT_GT(from, 0);
            ASSERT_GT(to, 0);
            const QString cell = grid.text(1 + k, i);
            // A sector ends where the map's path, not the car's, crosses a
            // marker: half a metre along the track at the second marker here,
            // 0.016 s at 31 m/s, beside the 0.01 s of a row.
            EXPECT_NEAR(cell.toDouble(), to - from, 0.025) << d.Kind.toStdString() << ": " << cell.toStdString();
            total += cell.toDouble();
        }
        EXPECT_NEAR(total, truth, 0.02);
    }

    // Closing keeps the place for next time and unregisters the window.
    w.close();
    EXPECT_FALSE(ctx.windows.LapSectorTimesShown());
    EXPECT_GT(readLapSectorTimesPlace(ctx).width, 0);
}

// The window opens where it was, at the size it had; a stored size of 0 or a
// place off every screen gives the default size and the top left corner.
TEST(FrmLapAndSectorTimesWindow, OpensAtItsStoredPlace)
{
    ensureApplication();
    TestContext t;
    AppContext &ctx = t.ctx();
    writeLapSectorTimesPlace(ctx, {1500, 1200, 6000, 9000});
    {
        FrmLapAndSectorTimes w(ctx);
        w.show();
        const TwipsRect p = trackui::placeOf(&w);
        EXPECT_NEAR(p.left, 1500, 15);
        EXPECT_NEAR(p.top, 1200, 15);
        EXPECT_NEAR(p.width, 6000, 15);
        EXPECT_LT(p.height, 9000); // shrunk to its table (no runs: three rows)
        // The graph button covers the label column's header; column 90
        // takes the width beside it.
        EXPECT_EQ(w.CmdGenerateGraph->width(), w.LapAndSectorsGrid->toPixelsX(w.grid().colWidth(0)));
        EXPECT_EQ(w.CmdGenerateGraph->text(), "graph");
        EXPECT_NEAR(w.LapAndSectorsGrid->toPixelsX(w.grid().colWidth(0) + w.grid().colWidth(90)), w.width(), 1);
        EXPECT_EQ(w.grid().colWidth(91), 0);
        w.close();
    }
    writeLapSectorTimesPlace(ctx, {-9e6f, 9e6f, 0, 0});
    FrmLapAndSectorTimes w(ctx);
    w.show();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(trackui::frameOf(&w)->frameGeometry().topLeft(), area.topLeft());
    EXPECT_GT(w.width(), 200);
}

TEST(frmTrackMeasurementsWindow, OpensOnASyntheticRunAndRebuildsThroughTheRefresh)
{
    ensureApplication();
    SyntheticLaps s(2);
    s.load();
    AppContext &ctx = s.ctx();
    const QString lapName = measureTopSpeedPerLap(ctx);
    ASSERT_FALSE(lapName.isEmpty());

    frmTrackMeasurements w(ctx);
    EXPECT_EQ(w.windowTitle(), "Measurements");
    EXPECT_TRUE(ctx.windows.MeasurementsTableOpen());
    EXPECT_EQ(w.ReprocessStats->text(), "Update");
    EXPECT_EQ(w.HighLightOnMap->toolTip(), "Highlight The Data On The Trackmap");
    EXPECT_TRUE(w.GeneratingGraphsFrame->isHidden());
    TableGridView *grid = w.BPGrid;
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              "Maximum of " + ctx.vars.entry(ch::SpeedKph).Name + " from " + lapName + " to " + lapName);
    EXPECT_EQ(grid->model()->headerData(1, Qt::Vertical, Qt::DisplayRole).toString().left(6), "Lap 1,");
    const double fastest = grid->model()->index(1, 0).data().toString().toDouble();
    EXPECT_GT(fastest, 100); // km/h on the fastest point of a lap
    // A marked cell shows red with white text.
    w.logic().BPGrid_MouseDown(2, 1, 2, 1);
    EXPECT_EQ(grid->model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(grid->model()->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));

    // The refresh hook rebuilds the table from the store.
    ctx.store.MeasurementDefs[1] = MeasurementDef{};
    CheckInternalDataStillValid(ctx);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "");
    EXPECT_EQ(grid->model()->index(1, 0).data().toString(), "");

    w.close();
    EXPECT_FALSE(ctx.windows.MeasurementsTableOpen());
}

TEST(frmAddMeasurementWindow, EndMarkerOnlyForKindsThatNeedOne)
{
    ensureApplication();
    TestContext t;
    AppContext &ctx = t.ctx();
    SetAvailableVars(ctx);
    ctx.store.TrackMarkers[1].Name = "#Start";
    ctx.store.TrackMarkers[4].Name = "Hairpin";
    frmAddMeasurement d(ctx, 6);
    EXPECT_EQ(d.windowTitle(), "Add Measurement");
    EXPECT_EQ(d.MeasMode->currentText(), "Value of");
    EXPECT_EQ(d.MeasMode->count(), 8);
    EXPECT_FALSE(d.EndNode->isVisibleTo(&d));
    EXPECT_FALSE(d.Label2->isVisibleTo(&d));
    EXPECT_EQ(d.Label2->text(), "Until");
    EXPECT_EQ(d.StartNode->itemText(0), "#Start");
    EXPECT_EQ(d.EndNode->count(), 2);

    d.MeasMode->setCurrentText("Average of");
    EXPECT_TRUE(d.EndNode->isVisibleTo(&d));
    d.EndNode->setCurrentText("Hairpin");
    d.MeasMode->setCurrentText("Value of");
    EXPECT_FALSE(d.EndNode->isVisibleTo(&d));
    d.OkayButton->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    const MeasurementDef &def = ctx.store.MeasurementDefs[6];
    EXPECT_EQ(def.Kind, "Value of");
    EXPECT_EQ(def.StartMarker, "#Start");
    EXPECT_EQ(def.EndMarker, "");
}

// Both windows open from their menu items; an analysis file keeps the
// measurement table's place and its marked cells, and reopens it.
TEST(TableWindowsInTheMainWindow, OpenFromTheMenusAndComeBackWithTheAnalysisFile)
{
    ensureApplication();
    SyntheticLaps s(2);
    s.load();
    AppContext &ctx = s.ctx();
    installAnalysisFileHooks(ctx);
    installTrackWindowHooks(ctx);
    MainWindowParts parts;
    addTrackWindows(parts);
    frmMain main(ctx, parts);
    main.load();
    main.resize(1200, 900);
    main.show();

    main.click("MnuLapSectorTimes");
    main.click("Table");
    auto *table = dynamic_cast<frmTrackMeasurements *>(ctx.windows.loaded("frmTrackMeasurements"));
    ASSERT_NE(table, nullptr);
    ASSERT_NE(ctx.windows.loaded("FrmLapAndSectorTimes"), nullptr);
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 2);
    trackui::frameOf(table)->setGeometry(30, 40, 500, 300);
    table->logic().BPGrid_MouseDown(3, 1, 3, 1);
    const auto placed = std::any_cast<runfile::MeasurementsTableViewState>(table->viewState()).Placement;

    const QString file = s.t.root() + "/analysis.run";
    ASSERT_TRUE(SaveAllDataToFile(ctx, file));
    ClearCurrentRun(ctx, true);
    QApplication::processEvents();
    EXPECT_FALSE(ctx.windows.MeasurementsTableOpen());
    ASSERT_TRUE(LoadProcessedDataFromFile(ctx, file));

    table = dynamic_cast<frmTrackMeasurements *>(ctx.windows.loaded("frmTrackMeasurements"));
    ASSERT_NE(table, nullptr);
    const auto back = std::any_cast<runfile::MeasurementsTableViewState>(table->viewState()).Placement;
    EXPECT_NEAR(back.Left, placed.Left, 15);
    EXPECT_NEAR(back.Top, placed.Top, 15);
    EXPECT_NEAR(back.Width, placed.Width, 15);
    EXPECT_NEAR(back.Height, placed.Height, 15);
    EXPECT_EQ(ctx.store.MeasurementSelections[1], (std::array<int32_t, 3>{1, 3, 1}));
    EXPECT_TRUE(table->BPGrid->grid().isMarked(3, 1));

    // Shutting down keeps the lap window's place and that it was open.
    s.t.prompts().answers = {Answer::No};
    main.click("mnuFileExit");
    EXPECT_EQ(GetConfig(ctx, ctx.paths.AnalysisCfgPath, "ShowLapSectorTimes"), 1.0f);
    EXPECT_GT(readLapSectorTimesPlace(ctx).width, 0);
}

namespace {

// A left button press or release on a widget, from a mouse of the test's
// own: the application's would outlive the application made on first use
// and fail at exit.
void leftMouse(QWidget *on, QEvent::Type type, const QPoint &at)
{
    const QPointingDevice mouse(QStringLiteral("test mouse"), 2, QInputDevice::DeviceType::Mouse,
                                QPointingDevice::PointerType::Generic, QInputDevice::Capability::Position, 1, 3);
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent e(type, QPointF(at), QPointF(on->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier, &mouse);
    QApplication::sendEvent(on, &e);
}

void leftClick(QWidget *on, const QPoint &at)
{
    leftMouse(on, QEvent::MouseButtonPress, at);
    leftMouse(on, QEvent::MouseButtonRelease, at);
}

} // namespace

// A left press on a column's header selects the column and pops the column
// menu up; its Delete Measurement empties that column.
TEST(frmTrackMeasurementsWindow, HeaderPressOpensTheColumnMenu)
{
    ensureApplication();
    TestContext t;
    AppContext &ctx = t.ctx();
    SetAvailableVars(ctx);
    ctx.store.MeasurementDefs[2] = {"Change in", ctx.vars.entry(ch::Time).Name, "A", "B"};
    frmTrackMeasurements w(ctx);
    w.show();
    QHeaderView *header = w.BPGrid->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(1) + 5, 5);
    leftMouse(header->viewport(), QEvent::MouseButtonPress, at);
    QString shown;
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction *a : menu->actions())
        shown += a->text() + ";";
    menu->findChild<QAction *>("MnuDel")->trigger();
    menu->close();
    EXPECT_EQ(shown, "Add New Measurement;Delete Measurement;");
    EXPECT_EQ(ctx.store.MeasurementDefs[2], MeasurementDef{});
    EXPECT_EQ(w.BPGrid->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "");
}


// Each click on the measurement grid acts on the cell under the pointer at
// that click: after a header press selected a whole column, or a row label
// a whole row, a click on one of its cells marks that cell (no column menu,
// not ignored), and a second click on it takes the mark away.
TEST(frmTrackMeasurementsWindow, EachClickActsOnTheCellUnderThePointer)
{
    ensureApplication();
    SyntheticLaps s(2);
    s.load();
    AppContext &ctx = s.ctx();
    ASSERT_FALSE(measureTopSpeedPerLap(ctx).isEmpty());
    frmTrackMeasurements w(ctx);
    w.show();
    TableGridView *grid = w.BPGrid;
    const auto cellAt = [grid](int gridRow, int gridCol) {
        const TableGridModel *m = grid->gridModel();
        return grid->visualRect(m->index(m->viewRow(gridRow), m->viewCol(gridCol))).center();
    };
    const auto marked = [&ctx](int row, int col) {
        for (size_t k = 1; k <= 5; ++k) {
            const auto &slot = ctx.store.MeasurementSelections[k];
            if (slot[0] > 0 && slot[1] == row && slot[2] == col)
                return true;
        }
        return false;
    };
    const auto closeMenu = [] {
        if (QWidget *menu = QApplication::activePopupWidget())
            menu->close();
    };

    const struct {
        const char *before;
        std::function<void()> press;
        int row, col;
    } cases[] = {
        {"a press on the column's header",
         [&] {
             QHeaderView *top = grid->horizontalHeader();
             const QPoint at(top->sectionViewportPosition(0) + top->sectionSize(0) / 2, 5);
             leftMouse(top->viewport(), QEvent::MouseButtonPress, at);
             ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "the column menu";
             closeMenu();
             leftMouse(top->viewport(), QEvent::MouseButtonRelease, at);
         },
         2, 1},
        {"a press on the row's label",
         [&] {
             QHeaderView *left = grid->verticalHeader();
             const QPoint at(5, left->sectionViewportPosition(2) + left->sectionSize(2) / 2);
             leftClick(left->viewport(), at);
         },
         3, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before);
        c.press();
        leftClick(grid->viewport(), cellAt(c.row, c.col));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no column menu for one cell";
        closeMenu();
        EXPECT_TRUE(marked(c.row, c.col));
        EXPECT_TRUE(w.BPGrid->grid().isMarked(c.row, c.col));
        leftClick(grid->viewport(), cellAt(c.row, c.col));
        EXPECT_FALSE(marked(c.row, c.col)) << "the second click takes the mark away";
    }
}

// Clear asks first; OK in the real question clears every measurement,
// Cancel keeps them.
TEST(frmTrackMeasurementsWindow, ClearAsksAndOkClears)
{
    ensureApplication();
    QtPrompts prompts;
    for (const auto &[pressed, cleared] : {std::pair{QMessageBox::Ok, true}, {QMessageBox::Cancel, false}}) {
        TestContext t(prompts);
        AppContext &ctx = t.ctx();
        SetAvailableVars(ctx);
        const MeasurementDef speed{"Maximum of", ctx.vars.entry(ch::SpeedKph).Name, "A", "B"};
        ctx.store.MeasurementDefs[1] = speed;
        ctx.store.MeasurementDefs[7] = speed;
        frmTrackMeasurements w(ctx);
        w.show();
        pressWhenAsked(pressed);
        w.ClearAllMeasurements->click();
        EXPECT_EQ(ctx.store.MeasurementDefs[1].Kind.isEmpty(), cleared);
        EXPECT_EQ(ctx.store.MeasurementDefs[7].Kind.isEmpty(), cleared);
        EXPECT_EQ(w.BPGrid->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty(), cleared);
    }
}

// The tables' graph buttons send the marked cells to the graph requester:
// without one installed they are disabled, with one enabled, whether the
// window opens from its menu item or from an analysis file.
TEST(TableWindowsInTheMainWindow, GraphButtonsNeedAGraphRequester)
{
    ensureApplication();
    struct Requester : GraphRequester {
        void startRequest() override {}
        int32_t RequestGraph(const CellRequest &) override { return 0; }
        void showRequestedWindow(int32_t) override {}
    } requester;
    for (GraphRequester *installed : {static_cast<GraphRequester *>(nullptr), static_cast<GraphRequester *>(&requester)}) {
        SCOPED_TRACE(installed ? "with a requester" : "without");
        const bool enabled = installed != nullptr;
        TestContext t;
        AppContext &ctx = t.ctx();
        SetAvailableVars(ctx);
        installTrackWindowHooks(ctx, installed);
        MainWindowParts parts;
        addTrackWindows(parts, installed);
        frmMain main(ctx, parts);
        main.load();
        main.show();
        main.click("MnuLapSectorTimes");
        main.click("Table");
        auto *lap = dynamic_cast<FrmLapAndSectorTimes *>(ctx.windows.loaded("FrmLapAndSectorTimes"));
        auto *table = dynamic_cast<frmTrackMeasurements *>(ctx.windows.loaded("frmTrackMeasurements"));
        ASSERT_NE(lap, nullptr);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(lap->CmdGenerateGraph->isEnabled(), enabled);
        EXPECT_EQ(table->GenerateGraph->isEnabled(), enabled);
        EXPECT_EQ(table->HighLightOnMap->isEnabled(), enabled);
        EXPECT_TRUE(table->ClearSelections->isEnabled());

        table->closeWindow();
        QApplication::processEvents();
        auto *fromFile = dynamic_cast<frmTrackMeasurements *>(ctx.hooks.openWindow(ctx, "frmTrackMeasurements", 0));
        ASSERT_NE(fromFile, nullptr);
        EXPECT_EQ(fromFile->GenerateGraph->isEnabled(), enabled);
        EXPECT_EQ(fromFile->HighLightOnMap->isEnabled(), enabled);
        main.mdiArea()->closeAllSubWindows();
        QApplication::processEvents();
    }
}

namespace {

// The height that shows a table's header row and its first two rows.
int headerAndTwoRows(const TableGridView *grid)
{
    return grid->horizontalHeader()->height() + grid->rowHeight(0) + grid->rowHeight(1);
}

} // namespace

// A table window opens at its designed size, and Window > Cascade never
// makes one smaller than its header and first rows; the lap window keeps
// that size for next time.
TEST(TableWindowsInTheMainWindow, CascadeKeepsTheTablesHeaderAndFirstRows)
{
    ensureApplication();
    SyntheticLaps s(2);
    s.load();
    AppContext &ctx = s.ctx();
    ASSERT_FALSE(measureTopSpeedPerLap(ctx).isEmpty());
    MainWindowParts parts;
    addTrackWindows(parts);
    frmMain main(ctx, parts);
    main.load();
    main.resize(1200, 900);
    main.show();
    main.click("Table");
    main.click("MnuLapSectorTimes");
    QApplication::processEvents();
    auto *table = dynamic_cast<frmTrackMeasurements *>(ctx.windows.loaded("frmTrackMeasurements"));
    auto *times = dynamic_cast<FrmLapAndSectorTimes *>(ctx.windows.loaded("FrmLapAndSectorTimes"));
    ASSERT_NE(table, nullptr);
    ASSERT_NE(times, nullptr);
    EXPECT_NEAR(table->width(), table->BPGrid->toPixelsX(9270), 2);
    EXPECT_NEAR(table->height(), table->BPGrid->toPixelsY(5385), 2);

    main.click("mnuWindowCascade");
    QApplication::processEvents();
    EXPECT_GE(table->BPGrid->height(), headerAndTwoRows(table->BPGrid));
    EXPECT_GE(times->LapAndSectorsGrid->height(), headerAndTwoRows(times->LapAndSectorsGrid));
    EXPECT_GT(times->LapAndSectorsGrid->width(), times->CmdGenerateGraph->width());

    // Closed and opened again: as tall as it was.
    const int height = times->height();
    trackui::frameOf(times)->close();
    QApplication::processEvents();
    EXPECT_GE(readLapSectorTimesPlace(ctx).height, pixelsToTwipsY(&main, height));
    main.click("MnuLapSectorTimes");
    QApplication::processEvents();
    times = dynamic_cast<FrmLapAndSectorTimes *>(ctx.windows.loaded("FrmLapAndSectorTimes"));
    ASSERT_NE(times, nullptr);
    EXPECT_GE(times->LapAndSectorsGrid->height(), headerAndTwoRows(times->LapAndSectorsGrid));
    main.mdiArea()->closeAllSubWindows();
    QApplication::processEvents();
}

// The lap window open at the last shut-down comes back at start-up, before
// the analysis file named on the command line loads, and shows its laps.
TEST(FrmLapAndSectorTimesWindow, ReopenedAtStartUpShowsTheCommandLineFile)
{
    ensureApplication();
    SyntheticLaps s;
    s.load();
    AppContext &ctx = s.ctx();
    ASSERT_GT(CheckForLapMarker(ctx), 0);
    installAnalysisFileHooks(ctx);
    const QString file = s.t.root() + "/analysis.run";
    ASSERT_TRUE(SaveAllDataToFile(ctx, file));
    ClearCurrentRun(ctx, true);
    SetConfig(ctx, ctx.paths.AnalysisCfgPath, "ShowLapSectorTimes", 1);
    s.t.write("BuildOptions.cfg", "0,0,0");
    s.t.write("VelmoraHelp.chm", "ITSF");
    QFile marker(ctx.paths.FirstRunMarkerPath);
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    s.t.services().clock.stepPerRead = 0.05; // the banner's pause ends

    MainWindowParts parts;
    addTrackWindows(parts);
    QtStartupWindows windows(ctx, parts);
    ASSERT_TRUE(Main(ctx, s.t.programFolder(), "<f:" + file + ">", windows));
    ASSERT_EQ(ctx.store.NumRuns, 1) << s.t.prompts().shown.join('\n').toStdString();
    auto *times = dynamic_cast<FrmLapAndSectorTimes *>(ctx.windows.loaded("FrmLapAndSectorTimes"));
    ASSERT_NE(times, nullptr);
    EXPECT_TRUE(times->grid().text(2, 0).startsWith("Lap 1, ")) << times->grid().text(2, 0).toStdString();
    windows.mainWindow()->mdiArea()->closeAllSubWindows();
    QApplication::processEvents();
}
