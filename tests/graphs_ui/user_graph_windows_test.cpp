/*
 * Drives the main window's user-graph menus. A graph window's settings are stored as records in
 * the graph definitions file, reopened from menu items and removed through frmDeleteUserGraph.
 * Each stored graph takes 203*128 bytes of the file, and the menu items from 1 upward follow the
 * records in file order. setFile writes raw records and refreshes the menus, so a test can start
 * from any file. A dialog opened by a menu click blocks that click, so the code that works it is
 * registered with whenModalShows before the click.
 */
#include "../graphs/UserGraphBytes.h"
#include "GraphWindowsFixture.h"
#include "core/ui/ScreenTwips.h"
#include "core/ui/frmMain.h"
#include "graphs/UserGraphs.h"
#include "graphs/ui/GraphWindows.h"
#include "graphs/ui/frmDeleteUserGraph.h"
#include "graphs/ui/frmGraphXY.h"
#include "graphs/ui/frmHistoGraph.h"
#include "runfiles/ViewBlocks.h"
#include "support/ModalDialogs.h"
#include "support/TestApplication.h"
#include "support/UserInput.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

using runfile::GraphViewState;

// The main window on the graph fixture's runs, with the graph windows and
// the user graphs installed.
class UserGraphWindows : public GraphWindowsFixture {
protected:
    void installMore(MainWindowParts &parts) override { installUserGraphs(t.ctx(), parts); }
    // The open child windows of that class, others left out.
    template <class Window>
    std::vector<Window *> children() const
    {
        // Walks the MDI area's sub-windows in list order, so at(i) is the i-th open window of that
        // class.
        std::vector<Window *> out;
        for (QMdiSubWindow *sub : main->mdiArea()->subWindowList())
            if (auto *w = qobject_cast<Window *>(sub->widget()))
                out.push_back(w);
        return out;
    }
    QString path() { return t.ctx().paths.GraphDefsPath; }
    QByteArray file() { return TempDir::read(path()); }
    void setFile(const QByteArray &bytes)
    {
        // t.write takes a path under the test root, hence the relative path. The menu refresh
        // after it keeps graphItem in step with the new file.
        t.write(QDir(t.root()).relativeFilePath(path()), bytes);
        graphs::RefreshUserGraphMenus(t.ctx());
    }
    QAction *graphItem(int k) { return main->item("mnuUserGraphs", k); }
    // Picks an entry of a drop-down list as the user does.
    static void pick(DropDownList *list, const QString &entry)
    {
        // hidePopup right after keeps no popup open. The index is then set and activated is
        // emitted by hand, since setCurrentIndex alone does not emit activated.
        list->showPopup(); // fills the list with the active channels
        list->hidePopup();
        const int i = list->findText(entry);
        // A missing entry fails the test and returns from pick only.
        ASSERT_GE(i, 0) << entry.toStdString();
        list->setCurrentIndex(i);
        emit list->activated(i);
    }
    // The settings without the window's place, which pixels round.
    static GraphViewState settings(const QWidget *w)
    {
        auto s = std::any_cast<GraphViewState>(dynamic_cast<const ManagedWindow *>(w)->viewState());
        // Cleared so windows at different places compare equal; any_cast throws if the window's
        // state is of another type.
        s.Placement = {};
        return s;
    }
};

} // namespace

// A user sets up a graph of speed on run 2, stores it as "Speed trace",
// closes it, opens it again from the Results menu and then removes it.
TEST_F(UserGraphWindows, StoreReopenAndRemoveAGraph)
{
    main->click("mnuGraphXYplot");
    frmGraphXY *g = children<frmGraphXY>().at(0);
    g->GraphTab->setCurrentIndex(graphs::TabSetup);
    pick(g->SelYAxis[0], "Speed [kph]");
    pick(g->SelXAxis[0], "Time [s]");
    // Steps series 0 from the first run to the second, hence Second here and AxisRun 2 below.
    g->AxisRunUp[0]->click();
    ASSERT_EQ(g->AxisRunName[0]->text(), "Second");
    g->MainTitle->setText("Speed trace");
    // setText does not emit textEdited, so the signal is emitted here as typing would emit it.
    emit g->MainTitle->textEdited("Speed trace");
    g->GraphTab->setCurrentIndex(graphs::TabGraph);
    const GraphViewState stored = settings(g);
    EXPECT_EQ(stored.Series[0].AxisRun, "2");

    // Answers the name prompt that Add User Graph shows.
    t.prompts().inputs = {QStringLiteral("Speed trace")};
    main->click("mnuAddUserGraph");
    // One stored graph makes the file a single record of 203*128 bytes.
    EXPECT_EQ(file().size(), 203 * 128);
    ASSERT_TRUE(graphItem(1));
    EXPECT_EQ(graphItem(1)->text(), "Speed trace");
    EXPECT_TRUE(graphItem(1)->isVisible());
    EXPECT_TRUE(graphItem(0)->isVisible());

    g->closeWindow();
    // Lets the closed window go before the windows are counted.
    QApplication::processEvents();
    ASSERT_TRUE(children<frmGraphXY>().empty());
    graphItem(1)->trigger();
    const auto reopened = children<frmGraphXY>();
    ASSERT_EQ(reopened.size(), 1u);
    EXPECT_EQ(reopened[0]->windowTitle(), "Speed trace"); // the stored title
    EXPECT_EQ(reopened[0]->formIndex(), 1);
    EXPECT_EQ(settings(reopened[0]), stored);
    EXPECT_EQ(reopened[0]->graph().AxisSettings[0].NumPoints, 499); // run 2 drawn

    // Registered before the click, because the modal dialog blocks main->click until it closes.
    whenModalShows([](QWidget *dialog) {
        auto *d = qobject_cast<frmDeleteUserGraph *>(dialog);
        ASSERT_TRUE(d);
        ASSERT_EQ(d->rows(), 1);
        EXPECT_EQ(d->UserGraphNameLbl[1]->text(), "Speed trace");
        d->DeleteUserGraphBtn[1]->click();
    });
    main->click("mnuRemoveUserGraph");
    // Removing the only graph empties the file but keeps it.
    EXPECT_TRUE(QFileInfo::exists(path()));
    EXPECT_EQ(file().size(), 0);
    EXPECT_EQ(graphItem(1), nullptr);
    EXPECT_TRUE(graphItem(0)->isVisible());
    EXPECT_TRUE(t.prompts().texts().isEmpty());
}

// Two records are written straight to the file: an XY graph and a bar chart. Three new XY windows
// are opened and the third is closed. The stored XY graph is then opened twice and takes the
// titles Graph 3 and Graph 4, the freed number first.
TEST_F(UserGraphWindows, AStoredGraphTakesTheFirstFreeSlot)
{
    GraphViewState v;
    v.Series[0].ActivateYAxis = true;
    v.Series[0].SelYAxis = "Engine Speed [rpm]";
    v.Series[0].SelXAxis = "Time [s]";
    v.Series[0].AxisRun = "1";
    v.JoinPoints = true;
    runfile::BarChartViewState bars;
    bars.DisplayVar = "Gear [-]";
    bars.BinCount = "6";
    bars.ShowBars = true;
    bars.Series[0].AxisEnabled = true;
    bars.Series[0].AxisRun = "1";
    setFile(graphs::graphRecords(graphs::kUserGraphXY, "Revs", runfile::graphBlockValues(v)) +
            graphs::graphRecords(graphs::kUserGraphBarChart, "Gears", runfile::barChartBlockValues(bars)));

    for (int i = 0; i < 3; ++i)
        main->click("mnuGraphXYplot");
    // Frees the third number; processEvents lets the window go before the next trigger.
    children<frmGraphXY>().at(2)->closeWindow();
    QApplication::processEvents();
    graphItem(1)->trigger();
    graphItem(1)->trigger();
    QStringList titles;
    for (frmGraphXY *w : children<frmGraphXY>())
        titles << w->windowTitle();
    EXPECT_EQ(titles, QStringList({"Graph 1", "Graph 2", "Graph 3", "Graph 4"}));
    frmGraphXY *third = children<frmGraphXY>().at(2);
    // Both windows come from the same record, so their settings match each other, and series 0
    // matches what was written.
    EXPECT_EQ(settings(third), settings(children<frmGraphXY>().at(3)));
    EXPECT_EQ(settings(third).Series[0], v.Series[0]);

    // Item 2 is the second record, the bar chart, which opens as a frmHistoGraph.
    graphItem(2)->trigger();
    const auto charts = children<frmHistoGraph>();
    ASSERT_EQ(charts.size(), 1u);
    EXPECT_EQ(charts[0]->windowTitle(), "Bar Chart 1");
    auto back = std::any_cast<runfile::BarChartViewState>(charts[0]->viewState());
    back.Placement = {};
    EXPECT_EQ(back, bars);
}

// The dialog's rows at their twips, Cancel below them; Cancel and the close
// box leave the file byte for byte.
TEST_F(UserGraphWindows, RemoveDialogRowsAndCancel)
{
    // Names with an ampersand and with markup check that the labels hold the names as stored.
    const QByteArray three = graphs::graphRecords(graphs::kUserGraphXY, "A & B", runfile::graphBlockValues({})) +
                             graphs::graphRecords(graphs::kUserGraphXY, "<b>Lap</b>", runfile::graphBlockValues({})) +
                             graphs::graphRecords(graphs::kUserGraphBarChart, "Gears", runfile::barChartBlockValues({}));
    for (int n : {1, 3}) {
        SCOPED_TRACE(n);
        // Keeps the first n records: n of 1 gives one row, and n of 3 gives all three.
        setFile(three.left(n * 203 * 128));
        // Built directly rather than through the menu, so its layout can be read without a modal
        // loop.
        frmDeleteUserGraph d(t.ctx(), main.get());
        ASSERT_EQ(d.rows(), n);
        auto twipsTop = [&](const QWidget *w) { return pixelsToTwipsY(&d, w->y()); };
        auto twipsLeft = [&](const QWidget *w) { return pixelsToTwipsX(&d, w->x()); };
        for (int row = 1; row <= n; ++row) {
            // Rows are 480 twips apart. Row 1's label sits at 240 and its Delete button 120 twips
            // higher, at 120; row 3's label sits at 1200. The 15 twips allow for pixel rounding.
            EXPECT_NEAR(twipsTop(d.UserGraphNameLbl[row]), row * 480 - 240, 15);
            EXPECT_NEAR(twipsTop(d.DeleteUserGraphBtn[row]), row * 480 - 360, 15);
            EXPECT_NEAR(twipsLeft(d.DeleteUserGraphBtn[row]), 2640, 15);
            EXPECT_EQ(d.DeleteUserGraphBtn[row]->property("Index").toInt(), row);
        }
        // Cancel sits one row below the last: 2*480 = 960 for one row and 4*480 = 1920 for three.
        EXPECT_NEAR(twipsTop(d.CancelBtn), n == 1 ? 960 : 1920, 15);
        EXPECT_EQ(d.UserGraphNameLbl[1]->text(), "A & B");
        if (n == 3)
            EXPECT_EQ(d.UserGraphNameLbl[2]->text(), "<b>Lap</b>");
        // Index 0 holds controls that are never shown; rows count from 1.
        EXPECT_FALSE(d.UserGraphNameLbl[0]->isVisibleTo(&d));
        EXPECT_FALSE(d.DeleteUserGraphBtn[0]->isVisibleTo(&d));
        EXPECT_GT(d.height(), d.CancelBtn->geometry().bottom());
    }

    // Cancel and then the close box, with one menu click each; neither may change the file or the
    // menu.
    whenModalShows([](QWidget *dialog) { qobject_cast<frmDeleteUserGraph *>(dialog)->CancelBtn->click(); });
    main->click("mnuRemoveUserGraph");
    whenModalShows([](QWidget *dialog) { dialog->close(); });
    main->click("mnuRemoveUserGraph");
    EXPECT_EQ(file(), three);
    EXPECT_EQ(graphItem(3)->text(), "Gears");

    // The middle row: the later graph moves up.
    whenModalShows([](QWidget *dialog) { qobject_cast<frmDeleteUserGraph *>(dialog)->DeleteUserGraphBtn[2]->click(); });
    main->click("mnuRemoveUserGraph");
    // The second 203*128-byte block is cut out, and the third now follows the first.
    EXPECT_EQ(file(), three.left(203 * 128) + three.mid(2 * 203 * 128));
    EXPECT_EQ(graphItem(2)->text(), "Gears");
    EXPECT_EQ(graphItem(3), nullptr);
}

// A file of thousands of graphs (hand-edited or damaged) would make the
// dialog far taller than the screen: it stays within the screen's free area
// with Cancel in it, and the list scrolls to the last row, whose Delete
// button is clear of the scroll bar and removes that graph.
TEST_F(UserGraphWindows, ManyGraphsScrollWithinTheScreen)
{
    setFile(ugbytes::smallGraphs(5000));
    bool checked = false;
    // checked is set only when every check above it passed. A dialog that never showed, or a
    // failed ASSERT, leaves it false.
    whenModalShows([&checked](QWidget *dialog) {
        // A failed check closes the dialog all the same.
        const auto close = qScopeGuard([dialog] {
            if (dialog->isVisible())
                dialog->close();
        });
        auto *d = qobject_cast<frmDeleteUserGraph *>(dialog);
        ASSERT_TRUE(d);
        ASSERT_EQ(d->rows(), 5000);
        // availableGeometry leaves out the screen's reserved areas, such as task bars.
        const QRect free = d->screen()->availableGeometry();
        EXPECT_TRUE(free.contains(d->frameGeometry()));
        // Maps a child's rectangle into dialog coordinates, so it can be compared with the
        // dialog's own rect and with the viewport's.
        const auto inDialog = [d](const QWidget *w) { return QRect(w->mapTo(d, QPoint(0, 0)), w->size()); };
        EXPECT_TRUE(d->rect().contains(inDialog(d->CancelBtn)));

        ASSERT_TRUE(d->RowList);
        QScrollBar *bar = d->RowList->verticalScrollBar();
        EXPECT_TRUE(bar->isVisible());
        // Scrolled to the end, so that the last row is in the viewport.
        bar->setValue(bar->maximum());
        // Index 5000 is the last row, since rows count from 1.
        QPushButton *last = d->DeleteUserGraphBtn[5000];
        const QRect shown = QRect(d->RowList->viewport()->mapTo(d, QPoint(0, 0)), d->RowList->viewport()->size());
        EXPECT_TRUE(shown.contains(inDialog(last)));
        checked = true;
        UserInput().click(last);
    });
    main->click("mnuRemoveUserGraph");
    EXPECT_TRUE(checked);
    // The file must equal the first 4999 records exactly.
    EXPECT_TRUE(file() == ugbytes::smallGraphs(4999)) << "G5000 alone removed";
}

TEST_F(UserGraphWindows, NothingStoredGivesTheNoticeAndNoDialog)
{
    // Runs first with the file as the fixture leaves it, then with the file deleted; each pass
    // must give the notice and no dialog.
    for (bool missing : {false, true}) {
        SCOPED_TRACE(missing);
        if (missing)
            QFile::remove(path());
        // Cleared so each pass sees only its own notices.
        t.prompts().shown.clear();
        // A dialog that showed would be closed here, and noted.
        bool shown = false;
        QTimer guard;
        // The timer polls every 50 ms while the click runs. A dialog that showed modally would
        // block the click, and closing it lets the test go on.
        guard.setInterval(50);
        QObject::connect(&guard, &QTimer::timeout, [&shown] {
            if (QWidget *dialog = QApplication::activeModalWidget()) {
                shown = true;
                dialog->close();
            }
        });
        guard.start();
        main->click("mnuRemoveUserGraph");
        EXPECT_FALSE(shown);
        EXPECT_EQ(t.prompts().texts(), QStringList{graphs::kNoUserGraphsNotice});
    }
}
