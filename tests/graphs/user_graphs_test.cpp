#include "UserGraphBytes.h"

#include "core/MainWindow.h"
#include "graphs/UserGraphs.h"
#include "runfiles/ViewBlocks.h"
#include "support/FakeMainWindow.h"
#include "support/FileSizeLimit.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

using namespace graphs;
using runfile::BarChartViewState;
using runfile::GraphViewState;

namespace {

// A result window that keeps its settings as an analysis file would.
class StoredViewWindow : public ManagedWindow {
public:
    explicit StoredViewWindow(std::any s) : state(std::move(s)) {}
    std::any state;
    int refreshes = 0;
    std::any viewState() const override { return state; }
    void applyViewState(const std::any &s) override { state = s; }
    void refresh() override { ++refreshes; }
    void closeWindow() override {}
};

GraphViewState speedTrace()
{
    GraphViewState s;
    s.JoinPoints = true;
    s.MainTitle = "Speed against time";
    s.Placement = {300, 200, 7000, 5000, runfile::StateNormal};
    s.Series[0].ActivateYAxis = true;
    s.Series[0].SelYAxis = "Speed [kph]";
    s.Series[0].SelXAxis = "Time [s]";
    s.Series[0].AxisRun = "2";
    return s;
}

BarChartViewState gearBars()
{
    BarChartViewState s;
    s.DisplayVar = "Gear [-]";
    s.BinCount = "6";
    s.ShowBars = true;
    s.Series[0].AxisEnabled = true;
    s.Series[0].AxisRun = "1";
    return s;
}

// The program's parts that user graphs meet: the main window's menus, a graph
// window in slot 1, windows opened through the openWindow hook.
class Rig {
public:
    TestContext t;
    FakeMainWindow main{t.ctx()};
    StoredViewWindow graphWindow{speedTrace()};
    std::vector<std::unique_ptr<StoredViewWindow>> opened;
    QStringList openedAs; // "class slot"

    Rig()
    {
        installUserGraphHooks(ctx());
        ctx().windows.GraphWindows.take(1, &graphWindow);
        ctx().hooks.openWindow = [this](AppContext &, const QString &cls, int32_t slot) -> ManagedWindow * {
            openedAs << cls + " " + QString::number(slot);
            opened.push_back(std::make_unique<StoredViewWindow>(
                cls == "frmGraphXY" ? std::any(GraphViewState{}) : std::any(BarChartViewState{})));
            return opened.back().get();
        };
    }
    AppContext &ctx() { return t.ctx(); }
    QString path() { return ctx().paths.GraphDefsPath; }
    QByteArray file() { return TempDir::read(path()); }
    void setFile(const QByteArray &bytes) { t.write(QDir(t.root()).relativeFilePath(path()), bytes); }
    // Define User Graph on the window in slot 1 of the graphs, the name typed (nullopt: Cancel).
    void add(const std::optional<QString> &typed)
    {
        t.prompts().inputs.push_back(typed);
        AddUserGraph(ctx(), 1, kUserGraphXY);
    }
    // The graph items of the Results menu that show, in order.
    QStringList menu() const
    {
        QStringList out;
        for (const TopMenu &m : main.menus.menus)
            for (const MenuEntry &e : m.items)
                if (e.name == "mnuUserGraphs" && e.index > 0 && e.visible)
                    out << e.caption;
        return out;
    }
    bool separatorShown() const { return main.menus.findElement("mnuUserGraphs", 0)->visible; }
};

QStringList numbered(int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("G%1").arg(i);
    return out;
}

QByteArray fileOf(const QStringList &names)
{
    QByteArray out;
    for (const QString &n : names)
        out += ugbytes::graph(n);
    return out;
}

} // namespace

// Define User Graph: the name first, the duplicate before the maximum, each a
// scan of its own; nothing is stored unless every check passes, and the menu
// list is rebuilt from the file whatever happened.
TEST(AddUserGraph, Rules)
{
    const QString tooLong(125, 'n');
    const QString longest(124, 'n');
    struct Case {
        const char *what;
        QStringList stored;
        std::optional<QString> typed;
        QString axisTitle; // of the window's third series
        QString notice;    // empty: none
        bool added;
    };
    const Case cases[] = {
        {"24 stored, the 25th", numbered(24), "New", {}, {}, true},
        {"25 stored, a new name", numbered(25), "New", {}, maximumGraphsNotice(), false},
        {"25 stored, a stored name", numbered(25), "G7", {}, kGraphExistsNotice, false},
        {"empty name", {"A"}, "", {}, {}, false},
        {"cancelled", {"A"}, std::nullopt, {}, {}, false},
        {"letter case differs", {"Lap"}, "lap", {}, {}, true},
        {"the same name", {"Lap"}, "Lap", {}, kGraphExistsNotice, false},
        {"blanks kept", {"Lap"}, "  Lap ", {}, {}, true},
        {"names that store alike", {"Lap ?"}, QString("Lap ") + QChar(0x03A9), {}, kGraphExistsNotice, false},
        {"124-byte name", {}, longest, {}, {}, true},
        {"125-byte name", {}, tooLong, {}, kGraphTextTooLongNotice, false},
        {"125-byte axis title", {}, "T", tooLong, kGraphTextTooLongNotice, false},
        {"the marker as axis title", {}, "T", kGraphStartMarker, kGraphTitleIsMarkerNotice, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.main.load();
        rig.setFile(fileOf(c.stored));
        // A stale menu item shows that the list is rebuilt in every case.
        rig.main.menus.createElement("mnuUserGraphs", 1);
        rig.main.menus.setElementCaption("mnuUserGraphs", 1, "stale");
        rig.main.menus.setElementVisible("mnuUserGraphs", 1, true);
        auto state = speedTrace();
        state.Series[2].AxisTitle = c.axisTitle;
        rig.graphWindow.state = state;

        rig.add(c.typed);

        EXPECT_EQ(rig.t.prompts().shown.first(), "input: Please Enter A Name For This Graph");
        EXPECT_EQ(rig.t.prompts().texts(), c.notice.isEmpty() ? QStringList() : QStringList{c.notice});
        QStringList expected = c.stored;
        if (c.added)
            expected << *c.typed;
        EXPECT_EQ(ugbytes::names(rig.file()), expected);
        EXPECT_EQ(rig.file().size(), qsizetype(expected.size()) * 203 * 128);
        EXPECT_EQ(rig.file().left(fileOf(c.stored).size()), fileOf(c.stored));
        EXPECT_EQ(rig.menu(), expected);
        if (c.added) {
            const GraphScan scan = scanGraphDefs(rig.file());
            EXPECT_EQ(scan.graphs.back().kind(), kUserGraphXY);
            EXPECT_EQ(graphBlock(rig.file(), scan.graphs.back()), runfile::graphBlockValues(state));
        }
    }
}

TEST(AddUserGraph, BarChartAndAMissingFile)
{
    Rig rig;
    QFile::remove(rig.path());
    EXPECT_EQ(CheckGraphExists(rig.ctx(), "Bars"), 0);
    StoredViewWindow bars(gearBars());
    rig.ctx().windows.BarChartWindows.take(2, &bars);
    rig.t.prompts().inputs.push_back("Bars");
    AddUserGraph(rig.ctx(), 2, kUserGraphBarChart);
    EXPECT_EQ(rig.file(), graphRecords(kUserGraphBarChart, "Bars", runfile::barChartBlockValues(gearBars())));
    EXPECT_EQ(CheckGraphExists(rig.ctx(), "Bars"), -1);
    EXPECT_EQ(CheckGraphExists(rig.ctx(), "Other"), 2);
}

// Every rewrite is whole or nothing: a failure keeps the file byte for byte
// and says so; the scratch file of earlier versions plays no part.
TEST(UserGraphFailures, FailedWritesKeepTheFile)
{
    struct Case {
        const char *what;
        std::function<std::shared_ptr<void>(Rig &)> breakIt; // the failure while the result lives
    };
    std::vector<Case> cases = {
        {"write failing midway", [](Rig &) { return std::make_shared<FileSizeLimit>(10 * 1024); }},
    };
    // Permissions do not hold a privileged process back from a folder.
    if (geteuid() != 0)
        cases.push_back({"read-only folder", [](Rig &rig) {
                             const QString folder = QFileInfo(rig.path()).absolutePath();
                             QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
                             return std::shared_ptr<void>(nullptr, [folder](void *) {
                                 QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                   QFileDevice::ExeOwner);
                             });
                         }});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.main.load();
        const QByteArray before = fileOf({"A", "B"});
        rig.setFile(before);
        {
            const auto broken = c.breakIt(rig);
            rig.add("C");
            DeleteUserGraph remove(rig.ctx());
            ASSERT_TRUE(remove.Form_Load());
            remove.DeleteUserGraphBtn_Click(1);
        }
        EXPECT_EQ(rig.t.prompts().texts(), QStringList({kGraphsNotSavedNotice, kGraphsNotSavedNotice}));
        EXPECT_EQ(rig.file(), before);
        EXPECT_EQ(rig.menu(), QStringList({"A", "B"}));
        EXPECT_EQ(QDir(QFileInfo(rig.path()).absolutePath()).entryList(QDir::Files).filter("GraphDefs"),
                  QStringList{QFileInfo(rig.path()).fileName()})
            << "no temporary file is left";
    }
}

TEST(UserGraphFailures, AStaleScratchFileNeverReachesTheFile)
{
    Rig rig;
    rig.setFile(fileOf({"A"}));
    const QByteArray stale = fileOf({"Stale", "Older"}) + QByteArray(900, '\x07');
    rig.t.write(QDir(rig.t.root()).relativeFilePath(rig.ctx().paths.TempFilePath), stale);
    rig.add("B");
    EXPECT_EQ(rig.file(), fileOf({"A"}) + graphRecords(kUserGraphXY, "B", runfile::graphBlockValues(speedTrace())));
    DeleteUserGraph remove(rig.ctx());
    ASSERT_TRUE(remove.Form_Load());
    remove.DeleteUserGraphBtn_Click(1);
    EXPECT_EQ(ugbytes::names(rig.file()), QStringList{"B"});
    EXPECT_EQ(rig.file().size(), 203 * 128);
}

TEST(UserGraphMenu, CaptionsInFileOrderAndTheSeparatorStays)
{
    Rig rig;
    EXPECT_FALSE(rig.separatorShown());
    rig.setFile(fileOf({"Speed trace", " b ", "Lap"}));
    rig.main.load(); // the main window's load lists the stored graphs
    EXPECT_EQ(rig.menu(), QStringList({"Speed trace", " b ", "Lap"}));
    EXPECT_TRUE(rig.separatorShown());

    rig.setFile(fileOf({"Lap"}));
    RefreshUserGraphMenus(rig.ctx());
    EXPECT_EQ(rig.menu(), QStringList{"Lap"});
    EXPECT_EQ(rig.main.menus.findElement("mnuUserGraphs", 2), nullptr);

    rig.setFile({});
    RefreshUserGraphMenus(rig.ctx());
    EXPECT_EQ(rig.menu(), QStringList());
    EXPECT_TRUE(rig.separatorShown()) << "once shown it stays";

    // A file from elsewhere with more graphs than the writer keeps (5,000
    // without blocks took seconds to list): the menu lists the first 25,
    // and none stays behind when the file shrinks.
    for (const QByteArray &many : {fileOf(numbered(27)), ugbytes::smallGraphs(5000)}) {
        rig.setFile(many);
        RefreshUserGraphMenus(rig.ctx());
        EXPECT_EQ(rig.menu(), numbered(25));
        EXPECT_EQ(rig.main.menus.findElement("mnuUserGraphs", 26), nullptr);
    }
    rig.setFile(fileOf({"G1"}));
    RefreshUserGraphMenus(rig.ctx());
    EXPECT_EQ(rig.menu(), QStringList{"G1"});
}

// Opening a stored graph: the first free slot of its list, the stored
// settings, then its draw call.
TEST(GenerateUserGraph, OpensInTheFirstFreeSlotWithTheStoredSettings)
{
    Rig rig;
    StoredViewWindow two{GraphViewState{}}, three{GraphViewState{}};
    WindowSlotList &graphs = rig.ctx().windows.GraphWindows;
    graphs.take(2, &two);
    graphs.take(3, &three);
    graphs.release(3);
    BarChartViewState bars = gearBars();
    rig.setFile(graphRecords(kUserGraphXY, "Speed trace", runfile::graphBlockValues(speedTrace())) +
                graphRecords(kUserGraphBarChart, "Gears", runfile::barChartBlockValues(bars)));
    rig.main.load();

    mnuUserGraphs_Click(rig.ctx(), rig.main, 1); // "Speed trace"
    GenerateUserGraph(rig.ctx(), "Speed trace"); // slots 1 to 3 now taken
    GenerateUserGraph(rig.ctx(), "Gears");
    EXPECT_EQ(rig.openedAs, QStringList({"frmGraphXY 3", "frmGraphXY 4", "frmHistoGraph 1"}));
    ASSERT_EQ(rig.opened.size(), 3u);
    EXPECT_EQ(graphs.slot(3).Form, rig.opened[0].get());
    EXPECT_EQ(graphs.slot(4).Form, rig.opened[1].get());
    EXPECT_EQ(rig.ctx().windows.BarChartWindows.slot(1).Form, rig.opened[2].get());
    EXPECT_EQ(std::any_cast<GraphViewState>(rig.opened[0]->state), speedTrace());
    EXPECT_EQ(std::any_cast<GraphViewState>(rig.opened[1]->state), speedTrace());
    EXPECT_EQ(std::any_cast<BarChartViewState>(rig.opened[2]->state), bars);
    for (const auto &w : rig.opened)
        EXPECT_EQ(w->refreshes, 1);
    EXPECT_TRUE(rig.t.prompts().shown.isEmpty());
}

TEST(GenerateUserGraph, WhatOpensNothing)
{
    QByteArray unknownKind = fileOf({"Odd"});
    unknownKind.replace(128, 4, QByteArray::fromHex("02000700"));
    QByteArray damagedBlock = fileOf({"Damaged"});
    damagedBlock[20 * 128] = 0x31;
    const std::pair<const char *, QByteArray> cases[] = {
        {"Missing", fileOf({"Speed trace"})},
        {"Odd", unknownKind},
        {"Damaged", damagedBlock},
        {"Speed trace", QByteArray()},
    };
    for (const auto &[name, file] : cases) {
        SCOPED_TRACE(name);
        Rig rig;
        rig.setFile(file);
        GenerateUserGraph(rig.ctx(), name);
        EXPECT_TRUE(rig.openedAs.isEmpty());
        EXPECT_TRUE(rig.t.prompts().shown.isEmpty());
        EXPECT_EQ(rig.ctx().windows.GraphWindows.count(), 1);
    }

    // A window the program cannot make frees its slot again.
    Rig rig;
    rig.setFile(fileOf({"Speed trace"}));
    rig.ctx().hooks.openWindow = [](AppContext &, const QString &, int32_t) -> ManagedWindow * { return nullptr; };
    GenerateUserGraph(rig.ctx(), "Speed trace");
    EXPECT_TRUE(rig.ctx().windows.GraphWindows.slot(2).Free);
}

// A name is never searched for markers, so a graph may carry the start
// marker's text as its name: it opens with all of its settings and goes
// whole, the graph after it kept byte for byte.
TEST(GenerateUserGraph, AGraphNamedAsTheMarkerOpensAndGoesWhole)
{
    Rig rig;
    rig.main.load();
    rig.add(kGraphStartMarker);
    rig.add("After");
    ASSERT_EQ(rig.menu(), QStringList({kGraphStartMarker, "After"}));

    GenerateUserGraph(rig.ctx(), kGraphStartMarker);
    ASSERT_EQ(rig.opened.size(), 1u);
    EXPECT_EQ(std::any_cast<GraphViewState>(rig.opened[0]->state), speedTrace());

    DeleteUserGraph remove(rig.ctx());
    ASSERT_TRUE(remove.Form_Load());
    remove.DeleteUserGraphBtn_Click(1);
    EXPECT_EQ(rig.file(), graphRecords(kUserGraphXY, "After", runfile::graphBlockValues(speedTrace())));
}

TEST(DeleteUserGraph, ListsTheGraphsAndRemovesTheOneClicked)
{
    Rig rig;
    const QByteArray a = ugbytes::graph("A"), b = ugbytes::graph("B"), c = ugbytes::graph("C");
    rig.setFile(a + b + c);
    DeleteUserGraph remove(rig.ctx());
    ASSERT_TRUE(remove.Form_Load());
    EXPECT_EQ(remove.names(), QStringList({"A", "B", "C"}));
    remove.DeleteUserGraphBtn_Click(2);
    EXPECT_EQ(rig.file(), a + c);
    EXPECT_TRUE(rig.t.prompts().shown.isEmpty());

    // Nothing stored, whether the file is empty or missing: the notice once.
    for (bool missing : {false, true}) {
        Rig none;
        if (missing)
            QFile::remove(none.path());
        DeleteUserGraph empty(none.ctx());
        EXPECT_FALSE(empty.Form_Load());
        EXPECT_EQ(none.t.prompts().texts(), QStringList{kNoUserGraphsNotice});
        EXPECT_EQ(QFileInfo::exists(none.path()), !missing);
    }
}
