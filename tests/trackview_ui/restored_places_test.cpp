#include "../trackview/MapRuns.h"
#include "core/ConfigFiles.h"
#include "core/RunStore.h"
#include "core/ui/frmMain.h"
#include "graphs/ui/GraphWindows.h"
#include "results/ui/PerformanceTableWindows.h"
#include "results/ui/SummaryWindows.h"
#include "runfiles/AnalysisFile.h"
#include "runfiles/ViewBlocks.h"
#include "support/TestApplication.h"
#include "track/LapSectorTimes.h"
#include "track/ui/ChildPlacement.h"
#include "track/ui/TrackWindows.h"
#include "trackview/ui/TrackMapWindows.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

using namespace runfile;

namespace {

// Qt's warnings while a file's windows open and paint.
QStringList warnings;
void keepWarning(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings << text;
}

// Places a damaged or hostile file may hold: millions of twips (a window of
// hundreds of thousands of pixels, which cannot make its picture), the
// largest singles there are, and a window far off the screen.
const struct {
    const char *what;
    WindowPlacement place;
} kHostilePlaces[] = {
    {"millions of twips", {2e6f, 3e6f, 5e6f, 4e6f, StateNormal}},
    {"the largest singles", {-3.4e38f, 3.4e38f, 3.4e38f, 3.4e38f, StateNormal}},
    {"a sound size far away", {-9e7f, 9e7f, 4000, 3000, StateNormal}},
};

// The main window with every result window an analysis file reopens, over
// one run of the simulated car.
class RestoredPlacesTest : public ::testing::Test {
protected:
    TestContext t;
    MainWindowParts parts;
    std::unique_ptr<frmMain> main;
    QtMessageHandler previousHandler = nullptr;

    AppContext &ctx() { return t.ctx(); }
    void SetUp() override
    {
        ensureApplication();
        activateTrackChannels(ctx(), {ch::AccelLong});
        addSyntheticRuns(ctx(), 1);
        installAnalysisFileHooks(ctx());
        installGraphWindows(ctx(), parts);
        installTrackMapWindow(ctx(), parts);
        installTrackWindowHooks(ctx());
        addPerformanceTableWindow(parts);
        installPerformanceTableHooks(ctx());
        installSummaryWindows(ctx(), parts);
        main = std::make_unique<frmMain>(ctx(), parts);
        main->load();
        main->resize(780, 560);
        main->show();
        QApplication::processEvents();
        warnings.clear();
        previousHandler = qInstallMessageHandler(keepWarning);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        main->mdiArea()->closeAllSubWindows();
        QApplication::processEvents();
        main.reset();
    }
    QString name(int channel) { return ctx().vars.entry(channel).Name; }

    // An analysis file whose every window block holds the place.
    QString fileWithPlaces(const WindowPlacement &place, const QString &fileName)
    {
        WindowRegistry &w = ctx().windows;
        GraphViewState graph;
        graph.Series[0].ActivateYAxis = true;
        graph.Series[0].SelYAxis = name(ch::SpeedKph);
        graph.Series[0].SelXAxis = name(ch::Time);
        graph.Series[0].AxisRun = QStringLiteral("1");
        graph.Placement = place;
        w.GraphWindows.slot(1).Free = false;
        w.GraphWindows.slot(1).PendingState = graph;
        BarChartViewState bars;
        bars.DisplayVar = name(ch::SpeedKph);
        bars.Series[0].AxisEnabled = true;
        bars.Series[0].AxisRun = QStringLiteral("1");
        bars.Placement = place;
        w.BarChartWindows.slot(1).Free = false;
        w.BarChartWindows.slot(1).PendingState = bars;
        TrackMapViewState map;
        map.RunSlotCount = 1;
        map.RunToDisplay[0] = QStringLiteral("1");
        map.DashVar = {name(ch::SpeedKph), name(ch::AccelLat), name(ch::AccelLong), name(ch::Time)};
        map.Placement = place;
        w.PendingStates[QStringLiteral("frmTrackMap")] = map;
        DashboardViewState dash;
        dash.Caption = QStringLiteral("Virtual Dashboard: Lap run 1");
        dash.Placement = place;
        w.DashWindows[0].PendingState = dash;
        w.PendingStates[QStringLiteral("frmPerformanceTable")] = PerformanceTableViewState{{}, {}, {}, {}, place};
        w.PendingStates[QStringLiteral("frmTrackMeasurements")] = MeasurementsTableViewState{place};
        w.PendingStates[QStringLiteral("frmKm60SummaryData")] = SummaryResultsViewState{place};

        // One raw record a run lays the run over the raw data as the file wants.
        EXPECT_TRUE(PreserveRawData(ctx(), 0));
        ctx().store.run(1).RawStart = ctx().store.run(1).RawEnd = 0;
        const QString file = t.root() + QLatin1Char('/') + fileName;
        EXPECT_TRUE(SaveAllDataToFile(ctx(), file));
        return file;
    }

    // A window's frame on the screen: within the screen's size, and showing
    // on it.
    static void expectOnScreen(QWidget *window, const char *what)
    {
        SCOPED_TRACE(what);
        QWidget *frame = trackui::frameOf(window);
        const QRect screen = frame->screen()->availableGeometry();
        const QRect place = frame->isWindow() ? frame->frameGeometry()
                                              : QRect(frame->parentWidget()->mapToGlobal(frame->pos()), frame->size());
        EXPECT_LE(place.width(), screen.width());
        EXPECT_LE(place.height(), screen.height());
        EXPECT_TRUE(place.intersects(screen)) << place.x() << "," << place.y();
    }
};

} // namespace

// An analysis file whose window blocks hold places no screen can show: each
// window reopens within the screen and paints, without a warning.
TEST_F(RestoredPlacesTest, WindowsFromAHostileAnalysisFileFitTheScreen)
{
    QStringList files;
    for (const auto &c : kHostilePlaces)
        files << fileWithPlaces(c.place, QString::number(files.size()) + QStringLiteral(".run"));
    for (qsizetype i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(kHostilePlaces[i].what);
        ASSERT_TRUE(LoadProcessedDataFromFile(ctx(), files[i]));
        QApplication::processEvents();

        const WindowRegistry &w = ctx().windows;
        const std::pair<const char *, ManagedWindow *> windows[] = {
            {"graph", w.GraphWindows.slot(1).Form},
            {"bar chart", w.BarChartWindows.slot(1).Form},
            {"track map", w.loaded(QStringLiteral("frmTrackMap"))},
            {"dashboard", w.DashWindows[0].Form},
            {"performance table", w.loaded(QStringLiteral("frmPerformanceTable"))},
            {"measurements table", w.loaded(QStringLiteral("frmTrackMeasurements"))},
            {"summary results", w.loaded(QStringLiteral("frmKm60SummaryData"))},
        };
        for (const auto &[what, form] : windows) {
            auto *window = dynamic_cast<QWidget *>(form);
            ASSERT_NE(window, nullptr) << what;
            expectOnScreen(window, what);
        }
        EXPECT_TRUE(warnings.isEmpty()) << warnings.size() << " warnings, the first: "
                                        << warnings.value(0).toStdString();
        warnings.clear();
    }
}

// The mini map, the value table and the lap and sector times keep their
// places in the configuration: places no screen can show open within it.
TEST_F(RestoredPlacesTest, SmallWindowsFromHostileConfigurationFitTheScreen)
{
    for (const auto &c : kHostilePlaces) {
        SCOPED_TRACE(c.what);
        const WindowPlacement &p = c.place;
        const TwipsRect place{p.Left, p.Top, p.Width, p.Height};
        writeWindowPlace(ctx(), QStringLiteral("MiniMap"), place);
        writeWindowPlace(ctx(), QStringLiteral("ValueTable"), place);
        track::writeLapSectorTimesPlace(ctx(), place);
        const std::pair<const char *, const char *> windows[] = {
            {"mnuShowMiniMap", "frmMiniMap"},
            {"mnuShowValueTable", "frmValueTable"},
            {"MnuLapSectorTimes", "FrmLapAndSectorTimes"},
        };
        for (const auto &[item, className] : windows) {
            main->click(QString::fromLatin1(item));
            QApplication::processEvents();
            auto *window = dynamic_cast<QWidget *>(ctx().windows.loaded(QString::fromLatin1(className)));
            ASSERT_NE(window, nullptr) << className;
            expectOnScreen(window, className);
            dynamic_cast<ManagedWindow *>(window)->closeWindow();
            QApplication::processEvents();
        }
        EXPECT_TRUE(warnings.isEmpty()) << warnings.size() << " warnings, the first: "
                                        << warnings.value(0).toStdString();
        warnings.clear();
    }
}
