#include "../trackview/MapRuns.h"
#include "common/drawing/ui/PictureBox.h"
#include "core/ui/TableGridView.h"
#include "core/ui/frmMain.h"
#include "graphs/ui/GraphWindows.h"
#include "support/TestApplication.h"
#include "track/ui/ChildPlacement.h"
#include "track/ui/FrmLapAndSectorTimes.h"
#include "trackview/ui/TrackMapWindows.h"
#include "trackview/ui/frmMiniMap.h"
#include "trackview/ui/frmValueTable.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

namespace {

// The main window with two graphs tiled side by side and the first one
// maximised, as a user leaves it before opening the small windows from the
// Window menu.
class MaximisedAreaTest : public ::testing::Test {
protected:
    TestContext t;
    MainWindowParts parts;
    std::unique_ptr<frmMain> main;
    QMdiSubWindow *graph = nullptr;

    AppContext &ctx() { return t.ctx(); }
    QMdiArea *area() const { return main->mdiArea(); }
    void SetUp() override
    {
        ensureApplication();
        activateTrackChannels(ctx());
        addSyntheticRuns(ctx(), 1);
        installGraphWindows(ctx(), parts);
        installTrackMapWindow(ctx(), parts);
        main = std::make_unique<frmMain>(ctx(), parts);
        main->load();
        main->resize(1400, 1000);
        main->show();
        QApplication::processEvents();
        main->item(QStringLiteral("mnuGraphXYplot"))->trigger();
        graph = area()->activeSubWindow();
        main->item(QStringLiteral("mnuGraphXYplot"))->trigger();
        main->item(QStringLiteral("mnuWindowTileVertical"))->trigger();
        QApplication::processEvents();
        ASSERT_NE(graph, nullptr);
        maximiseGraph();
    }
    void TearDown() override
    {
        if (main)
            area()->closeAllSubWindows();
        QApplication::processEvents();
        main.reset();
    }
    // The first graph active and maximised, as its title bar's button leaves it.
    void maximiseGraph()
    {
        area()->setActiveSubWindow(graph);
        graph->showMaximized();
        QApplication::processEvents();
        ASSERT_TRUE(graph->isMaximized());
        ASSERT_EQ(area()->activeSubWindow(), graph);
    }
    QWidget *loaded(const char *className) { return dynamic_cast<QWidget *>(ctx().windows.loaded(className)); }

    // The window shows whole in front, with its title bar, as the active
    // window, over a still maximised graph; what the area shows at its
    // centre is the window, which takes the click there.
    void expectWholeInFront(QWidget *window)
    {
        ASSERT_NE(window, nullptr);
        auto *frame = qobject_cast<QMdiSubWindow *>(trackui::frameOf(window));
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(area()->activeSubWindow(), frame);
        EXPECT_TRUE(frame->isVisible());
        EXPECT_FALSE(frame->isMaximized());
        EXPECT_TRUE(graph->isMaximized()) << "the graph keeps its state behind the new window";

        const QRect inside = area()->viewport()->rect();
        const QRect g = frame->geometry();
        EXPECT_TRUE(inside.contains(g)) << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
        EXPECT_LT(g.width(), inside.width()) << "not a strip across the area";
        const int titleBar = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
        EXPECT_GE(window->y(), titleBar) << "a title bar to move it by";
        EXPECT_GE(window->width(), window->minimumSizeHint().width());
        EXPECT_GE(window->height(), window->minimumSizeHint().height());

        QWidget *viewport = area()->viewport();
        QWidget *hit = viewport->childAt(window->mapTo(viewport, window->rect().center()));
        EXPECT_TRUE(hit == window || window->isAncestorOf(hit))
            << "the click lands in " << (hit ? hit->objectName().toStdString() : "nothing");
    }
};

struct ToolWindow {
    const char *item;
    const char *className;
};

const ToolWindow kToolWindows[] = {
    {"mnuShowValueTable", "frmValueTable"},
    {"MnuLapSectorTimes", "FrmLapAndSectorTimes"},
    {"mnuShowMiniMap", "frmMiniMap"},
};

// Each widget of the window fills what it is designed to fill.
void expectLaidOut(QWidget *window)
{
    if (auto *table = dynamic_cast<frmValueTable *>(window)) {
        EXPECT_EQ(table->ValuesGrid->size(), table->size());
    } else if (auto *laps = dynamic_cast<FrmLapAndSectorTimes *>(window)) {
        const QRect button = laps->CmdGenerateGraph->geometry();
        EXPECT_TRUE(laps->rect().contains(button)) << "the graph button shows whole";
        EXPECT_GE(button.height(), laps->CmdGenerateGraph->minimumSizeHint().height());
        EXPECT_EQ(laps->LapAndSectorsGrid->size(), laps->size());
    } else if (auto *mini = dynamic_cast<frmMiniMap *>(window)) {
        EXPECT_EQ(mini->Map->size(), mini->size());
    }
}

} // namespace

// Each small window of the Window menu, opened while a graph is maximised,
// shows whole in front of it as a normal window with its title bar and
// takes the click at its centre; chosen again after the graph came to the
// front, it comes back the same way. The lap and sector times keep their
// shape through Clear All Analysis.
TEST_F(MaximisedAreaTest, TheWindowMenusWindowsOpenWholeInFrontOfAMaximisedGraph)
{
    for (const ToolWindow &w : kToolWindows) {
        SCOPED_TRACE(w.className);
        maximiseGraph();
        main->item(QString::fromLatin1(w.item))->trigger();
        QApplication::processEvents();
        QWidget *window = loaded(w.className);
        expectWholeInFront(window);
        expectLaidOut(window);
    }
    for (const ToolWindow &w : kToolWindows) {
        SCOPED_TRACE(std::string("again: ") + w.className);
        maximiseGraph();
        main->item(QString::fromLatin1(w.item))->trigger();
        QApplication::processEvents();
        expectWholeInFront(loaded(w.className));
    }

    maximiseGraph();
    main->item(QStringLiteral("MnuLapSectorTimes"))->trigger();
    t.prompts().answers = {Answer::Yes};
    main->item(QStringLiteral("ClearAll"))->trigger();
    QApplication::processEvents();
    QWidget *laps = loaded("FrmLapAndSectorTimes");
    ASSERT_NE(laps, nullptr);
    auto *frame = trackui::frameOf(laps);
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_LT(frame->width(), area()->viewport()->width());
    EXPECT_GE(laps->y(), frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame));
    expectLaidOut(laps);
}
