/*
 * Tests the main window. The menu bar is compared with the menu table that EnableBuildMenus fills
 * for each family and vehicle. Items are enabled only when a window factory in MainWindowParts or
 * a context hook stands behind them. Graph windows are numbered by the lowest free slot, single
 * windows are reused through ctx.windows registration, the user graph list is rebuilt through
 * hooks, and closing asks first when raw data is loaded. The test window classes take part in the
 * slot and registration bookkeeping that the main window relies on.
 */
#include "core/MenuModel.h"
#include "core/ui/frmKvMsgBox.h"
#include "core/ui/frmMain.h"
#include "core/ui/ScreenTwips.h"
#include "support/TestApplication.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QDialog>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// The menu bar as the user sees it, in the form MenuModel::visibleText gives.
QStringList visibleMenus(const QMenuBar *bar)
{
    // Builds one line per visible top-level menu, "Caption: item | - | item", with separators as
    // "-" and hidden items left out, so it can be compared with MenuModel::visibleText.
    QStringList lines;
    for (QAction *top : bar->actions()) {
        // Hidden top-level actions, and those without a submenu, give no line.
        if (!top->isVisible() || !top->menu())
            continue;
        QStringList shown;
        for (QAction *a : top->menu()->actions())
            if (a->isVisible())
                shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
        lines << top->text() + ": " + shown.join(" | ");
    }
    return lines;
}

// A numbered graph window that captions itself from its slot and frees it on close.
class FakeGraph : public QWidget, public ManagedWindow {
public:
    // The slot is taken from ctx.windows.NewWindowIndex as it stands when the factory runs, so the
    // caption shows the number the main window picked.
    FakeGraph(AppContext &ctx) : m_ctx(ctx), slot(ctx.windows.NewWindowIndex)
    {
        setObjectName("frmGraphXY");
        setWindowTitle("Graph " + QString::number(slot));
        // Closing destroys the widget, so the destructor releases the slot and a later graph can
        // take it.
        setAttribute(Qt::WA_DeleteOnClose);
    }
    ~FakeGraph() override { m_ctx.windows.GraphWindows.release(slot); }
    void closeWindow() override { close(); }

private:
    AppContext &m_ctx;

public:
    int32_t slot;
};

// A single window that registers itself while it exists.
class FakeTrackMap : public QWidget, public ManagedWindow {
public:
    explicit FakeTrackMap(AppContext &ctx) : m_ctx(ctx)
    {
        setObjectName("frmTrackMap");
        // Registering under "frmTrackMap" lets a second request find this window instead of
        // calling the factory again.
        ctx.windows.registerWindow("frmTrackMap", this);
    }
    // Unregistering in the destructor keeps no pointer to a destroyed window in the registry.
    ~FakeTrackMap() override { m_ctx.windows.unregisterWindow("frmTrackMap", this); }
    void closeWindow() override { close(); }

private:
    AppContext &m_ctx;
};

MainWindowParts withGraphs()
{
    MainWindowParts parts;
    // Only the XY graph has a factory here, so its item and button are usable while items without
    // one stay disabled.
    parts.windows["frmGraphXY"] = [](AppContext &ctx, QWidget *) -> QWidget * { return new FakeGraph(ctx); };
    return parts;
}

} // namespace

TEST(frmMain, MenuBarMatchesTheMenuTableOfTheBuild)
{
    ensureApplication();
    // Four families times four vehicles gives 16 builds, each compared with its own menu table.
    for (const Family family : {Family::TK40, Family::TK7, Family::KW60, Family::KM60}) {
        for (const Vehicle vehicle : {Vehicle::Car, Vehicle::Kart, Vehicle::Bike, Vehicle::Boat}) {
            TestContext t(family, vehicle);
            frmMain main(t.ctx());
            main.load();
            MenuModel expected;
            EnableBuildMenus(t.ctx(), expected);
            EXPECT_EQ(visibleMenus(main.menuBar()), expected.visibleText())
                << familyPrefix(family).toStdString() << " " << int(vehicle);
            // load() also registers the main window under "frmMain".
            EXPECT_EQ(t.ctx().windows.loaded("frmMain"), &main);
        }
    }
    TestContext t(Family::KM60, Vehicle::Kart);
    frmMain main(t.ctx());
    main.load();
    // The title joins vehicle, family and version, here "Kart/KM60/1.0.0".
    EXPECT_EQ(main.windowTitle(), "Kv Analysis - Kart/KM60/1.0.0");
    const QList<QAction *> buttons = main.toolbar()->actions();
    ASSERT_EQ(buttons.size(), 9);
    EXPECT_EQ(buttons[0]->property("ToolbarButtonId").toString(), "open");
    EXPECT_EQ(buttons[0]->toolTip(), "load a run file from disk");
}

TEST(frmMain, ItemsWithNothingBehindThemAreDisabled)
{
    ensureApplication();
    TestContext t;
    frmMain main(t.ctx(), withGraphs());
    main.load();
    EXPECT_FALSE(main.item("mnuTrackMap")->isEnabled());
    EXPECT_FALSE(main.item("mnuFileLoadRun")->isEnabled()); // no loader in this program yet
    EXPECT_TRUE(main.item("mnuGraphXYplot")->isEnabled());
    EXPECT_TRUE(main.item("mnuFileExit")->isEnabled());
    EXPECT_TRUE(main.item("mnuHelpContents")->isEnabled());

    // A window made only in some builds leaves its item disabled elsewhere.
    for (const auto &[family, enabled] : {std::pair{Family::TK40, true}, {Family::KM60, false}}) {
        TestContext b(family);
        MainWindowParts parts;
        // A factory alone is not enough: builtFor checks HardwareTK40, so the item is enabled for
        // TK40 and disabled for KM60, even though the factory returns nullptr.
        parts.windows["frmDownloadControl"] = [](AppContext &, QWidget *) -> QWidget * { return nullptr; };
        parts.builtFor["frmDownloadControl"] = [](const AppContext &c) { return c.flags.HardwareTK40; };
        frmMain built(b.ctx(), parts);
        built.load();
        EXPECT_EQ(built.item("mnuLoggerDownload")->isEnabled(), enabled) << familyPrefix(family).toStdString();
    }

    // Define User Graph needs the user graphs' store.
    EXPECT_FALSE(main.item("mnuAddUserGraph")->isEnabled());
    {
        TestContext b;
        // Setting the hook, even to a body that does nothing, is what enables Define User Graph.
        b.ctx().hooks.AddUserGraph = [](AppContext &, int32_t, int32_t) {};
        frmMain withStore(b.ctx(), withGraphs());
        withStore.load();
        EXPECT_TRUE(withStore.item("mnuAddUserGraph")->isEnabled());
    }

    // Enabling an item asks for it; it still needs something behind it.
    main.changeControl("mnuTrackMap", -1, ControlChange::Enable);
    EXPECT_FALSE(main.item("mnuTrackMap")->isEnabled());
    main.changeControl("mnuGraphXYplot", -1, ControlChange::Disable);
    EXPECT_FALSE(main.item("mnuGraphXYplot")->isEnabled());
    main.changeControl("mnuGraphXYplot", -1, ControlChange::Enable);
    EXPECT_TRUE(main.item("mnuGraphXYplot")->isEnabled());

    // A disabled button's image is faded, also where the image is grey ink
    // (the run manager's), so it never looks usable.
    QStringList disabled;
    for (QAction *button : main.toolbar()->actions()) {
        const QString id = button->property("ToolbarButtonId").toString();
        if (!button->isEnabled())
            disabled << id;
        // Each icon is rendered in the mode that matches its state. A faded image has no pixel
        // with alpha above 128, while an enabled one has at least one.
        const QImage shown = button->icon().pixmap(24, button->isEnabled() ? QIcon::Normal : QIcon::Disabled).toImage();
        int strongest = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                strongest = std::max(strongest, qAlpha(shown.pixel(x, y)));
        EXPECT_EQ(strongest > 128, button->isEnabled()) << id.toStdString();
    }
    EXPECT_TRUE(disabled.contains("RM") && !disabled.contains("help")) << disabled.join(' ').toStdString();

    main.changeControl("MnuExportRaw", -1, ControlChange::Hide);
    EXPECT_FALSE(main.item("MnuExportRaw")->isVisible());
    // The disable and enable calls go through the context only, yet they reach this window's
    // toolbar and menus.
    DisableMainMenus(t.ctx());
    EXPECT_FALSE(main.toolbar()->isEnabled());
    EXPECT_FALSE(main.item("mnuFile")->isEnabled());
    EnableMainMenus(t.ctx());
    EXPECT_TRUE(main.toolbar()->isEnabled());
    EXPECT_TRUE(main.item("mnuHelp")->isEnabled());
}

TEST(frmMain, GraphWindowsTakeTheLowestFreeSlot)
{
    ensureApplication();
    TestContext t;
    frmMain main(t.ctx(), withGraphs());
    main.load();
    auto titles = [&] {
        QStringList out;
        for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
            out << sub->widget()->windowTitle();
        return out;
    };
    // Two menu clicks and the "XY" button each open a graph, taking slots 1, 2 and 3.
    main.click("mnuGraphXYplot");
    main.click("mnuGraphXYplot");
    main.Toolbar1_ButtonClick("XY");
    EXPECT_EQ(titles(), (QStringList{"Graph 1", "Graph 2", "Graph 3"}));
    main.mdiArea()->subWindowList().at(1)->close();
    QApplication::processEvents();
    // Closing Graph 2 freed slot 2, so the next graph takes 2 and the one after it takes 4.
    // Sub-windows stay in creation order.
    main.click("mnuGraphXYplot");
    main.click("mnuGraphXYplot");
    EXPECT_EQ(titles(), (QStringList{"Graph 1", "Graph 3", "Graph 2", "Graph 4"}));
}

TEST(frmMain, SingleWindowIsBroughtToTheFrontNotMadeTwice)
{
    ensureApplication();
    TestContext t;
    int made = 0;
    MainWindowParts parts;
    parts.windows["frmTrackMap"] = [&made](AppContext &ctx, QWidget *) -> QWidget * {
        ++made;
        return new FakeTrackMap(ctx);
    };
    frmMain main(t.ctx(), parts);
    main.load();
    main.click("mnuTrackMap");
    // The menu item and the "map" button lead to the same window: the second request finds it
    // registered, so the factory runs once.
    main.Toolbar1_ButtonClick("map");
    EXPECT_EQ(made, 1);
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 1);
}

// The stored user graphs below Remove User Graph: listed as the window
// loads, each element opening the graph its caption names, and listed again
// after the remove dialog, however it closed.
TEST(frmMain, UserGraphListOnTheResultsMenu)
{
    ensureApplication();
    TestContext t;
    QStringList listed = {"Speed trace", "Lap"};
    int refreshes = 0;
    QStringList generated;
    // The hook removes elements from 1 upward, through at least 24 and for as long as removal
    // succeeds, then creates one element per listed name with its caption.
    t.ctx().hooks.RefreshUserGraphMenus = [&](AppContext &, MenuControls &m) {
        ++refreshes;
        for (int k = 1; m.removeElement("mnuUserGraphs", k) || k < 25; ++k) {
        }
        for (int k = 1; k <= listed.size(); ++k) {
            m.createElement("mnuUserGraphs", k);
            m.setElementCaption("mnuUserGraphs", k, listed[k - 1]);
            m.setElementVisible("mnuUserGraphs", k, true);
            // Element 0 is made visible and shows as the "-" after Remove User Graph, which
            // remains even when nothing is listed.
            m.setElementVisible("mnuUserGraphs", 0, true);
        }
    };
    t.ctx().hooks.GenerateUserGraph = [&](AppContext &, const QString &name) { generated << name; };
    MainWindowParts parts;
    parts.windows["frmDeleteUserGraph"] = [](AppContext &, QWidget *owner) -> QWidget * {
        auto *d = new QDialog(owner);
        // The dialog rejects itself once the event loop runs, showing that the list is rebuilt
        // after a rejected close too.
        QTimer::singleShot(0, d, &QDialog::reject);
        return d;
    };
    frmMain main(t.ctx(), parts);
    main.load();
    EXPECT_EQ(refreshes, 1);
    // Index 4 is the Results menu among the visible top-level menus of this default build.
    auto results = [&] { return visibleMenus(main.menuBar())[4]; };
    EXPECT_TRUE(results().endsWith("Remove User Graph | - | Speed trace | Lap")) << results().toStdString();

    // Each element opens the graph its caption names: triggering 2 and then 1 gives "Lap" and then
    // "Speed trace".
    main.item("mnuUserGraphs", 2)->trigger();
    main.item("mnuUserGraphs", 1)->trigger();
    EXPECT_EQ(generated, QStringList({"Lap", "Speed trace"}));

    listed = {"Lap"};
    main.click("mnuRemoveUserGraph");
    EXPECT_EQ(refreshes, 2);
    EXPECT_TRUE(results().endsWith("Remove User Graph | - | Lap")) << results().toStdString();
    // After the rebuild with one name, element 2 no longer exists rather than being hidden.
    EXPECT_EQ(main.item("mnuUserGraphs", 2), nullptr);
    main.item("mnuUserGraphs", 1)->trigger();
    EXPECT_EQ(generated.last(), "Lap");

    listed.clear();
    main.click("mnuRemoveUserGraph");
    EXPECT_TRUE(results().endsWith("Remove User Graph | -")) << results().toStdString();
}

TEST(frmMain, CloseBoxCancelKeepsTheWindowAndItsRuns)
{
    ensureApplication();
    TestContext t;
    frmMain main(t.ctx());
    main.load();
    main.show();
    // Loaded raw data makes closing ask a question first.
    ASSERT_TRUE(t.ctx().store.RawData.resize(100));
    // Cancel stops the close and keeps the runs. The later No lets the window close and unloads
    // them.
    t.prompts().answers = {Answer::Cancel};
    main.close();
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(RawDataLoaded(t.ctx()));
    t.prompts().answers = {Answer::No};
    main.click("mnuFileExit");
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(RawDataLoaded(t.ctx()));
    // Each of the two close attempts asked exactly once.
    EXPECT_EQ(t.prompts().shown.size(), 2);
}

TEST(frmKvMsgBox, OneShortLineSizesTheWindowToIt)
{
    ensureApplication();
    frmKvMsgBox box;
    box.setText("File not found");
    // Expected sizes are whole line spacings of the message font plus twip distances converted for
    // the vertical axis.
    const int line = QFontMetrics(box.MsgText->font()).lineSpacing();
    EXPECT_EQ(box.windowTitle(), "Error Report");
    EXPECT_EQ(box.displayedLines(), 1);
    EXPECT_EQ(box.MsgText->height(), line);
    // The OK button sits 300 twips below a one-line text, and the window is 1200 twips taller than
    // the text.
    EXPECT_EQ(box.OkButton->y(), line + twipsToPixelsY(&box, 300));
    EXPECT_EQ(box.height(), line + twipsToPixelsY(&box, 1200));

    // The text wraps and "\r\n" starts a second paragraph; the text box grows to exactly the
    // number of displayed lines.
    box.setText(QString("A long notice that wraps. ").repeated(20) + "\r\nand a second paragraph");
    EXPECT_GT(box.displayedLines(), 3);
    EXPECT_EQ(box.MsgText->height(), box.displayedLines() * line);
}
