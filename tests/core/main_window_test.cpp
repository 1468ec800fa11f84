/*
 * Tests the main window's shut-down, window bookkeeping and menu handlers through FakeMainWindow
 * and TestContext, whose prompt service records each question and message and replies from a
 * scripted answer list. The shut-down cases vary how closing starts, whether runs are loaded and
 * how saving goes. Later tests check that small-window placement is written to the analysis config
 * and reopened, that OpenWindowInSlot hands out the lowest free slot, and how Clear All, the
 * user-graph item and help behave.
 */
#include "common/KvError.h"
#include "core/ConfigFiles.h"
#include "core/MainWindow.h"
#include "support/FakeMainWindow.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

namespace {

// A child window that frees its registration or slot when it closes.
class ChildWindow : public ManagedWindow {
public:
    // With a slot list, the window reads its slot from NewWindowIndex while OpenWindowInSlot is
    // building it; the captions checked below match the numbers OpenWindowInSlot returns. Without
    // a list, the window registers itself under its name in the context's window registry.
    ChildWindow(AppContext &ctx, QString name, WindowSlotList *list = nullptr)
        : m_ctx(ctx), m_name(std::move(name)), m_list(list)
    {
        if (m_list) {
            slot = ctx.windows.NewWindowIndex;
            caption = m_name + " " + QString::number(slot);
        } else {
            ctx.windows.registerWindow(m_name, this);
        }
    }
    // Closing gives back whatever the window took, so a later OpenWindowInSlot can reuse the slot,
    // or the name no longer maps to this window.
    void closeWindow() override
    {
        closed = true;
        if (m_list)
            m_list->release(slot);
        else
            m_ctx.windows.unregisterWindow(m_name, this);
    }
    int32_t slot = 0;
    QString caption;
    bool closed = false;

private:
    AppContext &m_ctx;
    QString m_name;
    WindowSlotList *m_list;
};

// This is the exact text the prompt service records for the quit question; the ask prefix marks a
// question, as opposed to a message.
const QString kQuestion = "ask: Do you want to save the run analysis before quitting?";

} // namespace

TEST(MainWindowShutDown, SaveQuestionAndOutcome)
{
    enum class Via { Exit, CloseBox, Program };
    enum class Save { None, Succeeds, Fails };
    struct Case {
        const char *what;
        bool runsLoaded;
        Via via;
        Answer answer;
        Save save;
        bool closes;
        int questions;
        bool saved;
        bool notice = false; // that the analysis could not be saved
    };
    // Each row gives how closing starts, the scripted answer, and what the save hook reports, with
    // None meaning no hook is set. A failed save keeps the window open; with no hook, Yes shows
    // the could-not-be-saved notice and the window stays open.
    const Case cases[] = {
        {"no runs: closes at once", false, Via::CloseBox, Answer::Cancel, Save::None, true, 0, false},
        {"exit, cancel", true, Via::Exit, Answer::Cancel, Save::Succeeds, false, 1, false},
        {"exit, no: one question only", true, Via::Exit, Answer::No, Save::Succeeds, true, 1, false},
        {"exit, yes, saved", true, Via::Exit, Answer::Yes, Save::Succeeds, true, 1, true},
        {"close box, cancel", true, Via::CloseBox, Answer::Cancel, Save::Succeeds, false, 1, false},
        {"close box, yes, saved", true, Via::CloseBox, Answer::Yes, Save::Succeeds, true, 1, true},
        {"close box, yes, save cancelled or failed", true, Via::CloseBox, Answer::Yes, Save::Fails, false, 1, true},
        {"exit, yes, no way to save", true, Via::Exit, Answer::Yes, Save::None, false, 1, false, true},
        {"closed by the program: no question", true, Via::Program, Answer::Cancel, Save::Succeeds, true, 0, false},
    };
    for (const Case &c : cases) {
        TestContext t;
        FakeMainWindow main(t.ctx());
        main.load();
        if (c.runsLoaded) {
            // Eleven raw rows make RawDataLoaded true; ten do not, as the next test shows.
            ASSERT_TRUE(t.ctx().store.RawData.resize(11));
        }
        t.prompts().answers = {c.answer};
        bool saved = false;
        if (c.save != Save::None)
            t.ctx().hooks.SaveAnalysis = [&](AppContext &) { saved = true; return c.save == Save::Succeeds; };

        switch (c.via) {
        case Via::Exit: mnuFileExit_Click(t.ctx(), main); break;
        case Via::CloseBox: main.userClose(); break;
        case Via::Program: main.closeFromCode(); break;
        }
        EXPECT_EQ(main.closed, c.closes) << c.what;
        EXPECT_EQ(t.prompts().shown.count(kQuestion), c.questions) << c.what;
        EXPECT_EQ(saved, c.saved) << c.what;
        // Staying open keeps the runs; closing clears the store and closes every window.
        EXPECT_EQ(RawDataLoaded(t.ctx()), c.runsLoaded && !c.closes) << c.what;
        // A close calls closeAll exactly once; staying open never calls it.
        EXPECT_EQ(main.closeAllCalls, c.closes ? 1 : 0) << c.what;
        EXPECT_EQ(t.prompts().texts().filter("could not be saved").size(), c.notice ? 1 : 0) << c.what;
    }
}

TEST(MainWindowShutDown, RawDataOfTenRowsIsNoRun)
{
    TestContext t;
    ASSERT_TRUE(t.ctx().store.RawData.resize(10));
    EXPECT_FALSE(RawDataLoaded(t.ctx()));
    ASSERT_TRUE(t.ctx().store.RawData.resize(11));
    EXPECT_TRUE(RawDataLoaded(t.ctx()));
}

TEST(MainWindowShutDown, SmallWindowsAreRememberedAndReopened)
{
    TestContext t;
    const QString cfg = t.ctx().paths.AnalysisCfgPath;
    {
        FakeMainWindow main(t.ctx());
        main.load();
        ChildWindow miniMap(t.ctx(), "frmMiniMap");
        // This is the placement in twips that the fake main window reports for the mini map;
        // shut-down stores it as MiniMapLeft, MiniMapTop, MiniMapWidth and MiniMapHeight.
        main.places["frmMiniMap"] = TwipsRect{120, 240, 3000, 2500};
        ASSERT_TRUE(main.userClose());
        EXPECT_TRUE(miniMap.closed);
    }
    EXPECT_EQ(GetConfig(t.ctx(), cfg, "ShowMiniMaps"), 1.0f);
    EXPECT_EQ(GetConfig(t.ctx(), cfg, "MiniMapLeft"), 120.0f);
    EXPECT_EQ(GetConfig(t.ctx(), cfg, "MiniMapTop"), 240.0f);
    EXPECT_EQ(GetConfig(t.ctx(), cfg, "MiniMapWidth"), 3000.0f);
    EXPECT_EQ(GetConfig(t.ctx(), cfg, "MiniMapHeight"), 2500.0f);
    // The value table was never open, so it is stored as not shown and no position is written for
    // it.
    EXPECT_EQ(GetConfig(t.ctx(), cfg, "ShowValueTable"), 0.0f);
    EXPECT_FALSE(TempDir::read(cfg).contains("ValueTableLeft"));

    // A Show flag of 2 does not reopen the lap/sector window, so only the mini map, stored with 1,
    // comes back.
    SetConfig(t.ctx(), cfg, "ShowLapSectorTimes", 2); // only 1 reopens
    FakeMainWindow next(t.ctx());
    next.load();
    EXPECT_EQ(next.opened, QStringList{"frmMiniMap"});
}

TEST(OpenWindowInSlot, ReusesTheLowestFreeSlot)
{
    TestContext t;
    WindowSlotList &graphs = t.ctx().windows.GraphWindows;
    std::vector<std::unique_ptr<ChildWindow>> made;
    auto open = [&] {
        return OpenWindowInSlot(t.ctx(), graphs, [&] {
            made.push_back(std::make_unique<ChildWindow>(t.ctx(), "Graph", &graphs));
            return made.back().get();
        });
    };
    // Slots are numbered from 1. Closing the second window frees slot 2, which the next open takes
    // before a new slot 4 is added.
    EXPECT_EQ(open(), 1);
    EXPECT_EQ(open(), 2);
    EXPECT_EQ(open(), 3);
    made[1]->closeWindow();
    EXPECT_EQ(open(), 2);
    EXPECT_EQ(made.back()->caption, "Graph 2");
    EXPECT_EQ(open(), 4);
    EXPECT_EQ(made.back()->caption, "Graph 4");
    EXPECT_EQ(graphs.count(), 4);

    // A window that cannot be made leaves its slot free.
    made[0]->closeWindow();
    // A factory returning null gives 0, and a throwing factory passes its KvError on; in both
    // cases slot 1, freed just before, stays free.
    EXPECT_EQ(OpenWindowInSlot(t.ctx(), graphs, [] { return nullptr; }), 0);
    EXPECT_TRUE(graphs.slot(1).Free);
    EXPECT_THROW(OpenWindowInSlot(t.ctx(), graphs, []() -> ManagedWindow * { throw KvError(7, "Out of memory"); }),
                 KvError);
    EXPECT_TRUE(graphs.slot(1).Free);
}

TEST(MainWindowMenus, ClearAllAsksFirst)
{
    for (const Answer a : {Answer::No, Answer::Yes}) {
        TestContext t;
        ASSERT_TRUE(t.ctx().store.RawData.resize(50));
        t.prompts().answers = {a};
        // No keeps the loaded data; Yes clears it.
        ClearAll_Click(t.ctx());
        EXPECT_EQ(t.prompts().shown.first(),
                  "ask: This will clear all raw and processed run data, do you wish to continue?");
        EXPECT_EQ(RawDataLoaded(t.ctx()), a == Answer::No);
    }
}

TEST(MainWindowMenus, DefineUserGraphOnlyForGraphsAndBarCharts)
{
    TestContext t;
    std::vector<std::pair<int, int>> stored;
    t.ctx().hooks.AddUserGraph = [&](AppContext &, int32_t index, int32_t type) { stored.emplace_back(index, type); };
    // Only frmHistoGraph and frmGraphXY are passed to the hook, the histogram as type 2 and the XY
    // graph as type 1, each with the caller's index. Any other name, the empty one included, shows
    // the notice once.
    mnuAddUserGraph_Click(t.ctx(), "frmTrackMap", 0);
    mnuAddUserGraph_Click(t.ctx(), "", 0);
    mnuAddUserGraph_Click(t.ctx(), "frmHistoGraph", 3);
    mnuAddUserGraph_Click(t.ctx(), "frmGraphXY", 2);
    EXPECT_EQ(t.prompts().texts(), QStringList(2, "Only graphs And bar charts can be added to the user list"));
    EXPECT_EQ(stored, (std::vector<std::pair<int, int>>{{3, 2}, {2, 1}}));
}

TEST(MainWindowMenus, HelpOpensTheHelpFileAndShowsAnErrorOnTheWay)
{
    TestContext t;
    ShowHelp(t.ctx(), HelpPage::Contents);
    ShowHelp(t.ctx(), HelpPage::Index);
    const QString help = t.ctx().paths.HelpFilePath;
    // The help file is opened at the anchor of the requested page.
    EXPECT_EQ(t.services().help.opened, (QStringList{help + "#contents", help + "#index"}));
    EXPECT_TRUE(t.prompts().shown.isEmpty());

    class BrokenHelp : public HelpViewer {
        // This viewer throws on every request; ShowHelp catches the error and shows its
        // description as a message instead of letting it escape.
        bool show(const QString &, HelpPage) override { throw KvError(53, "File not found"); }
    } broken;
    ScriptedServices s;
    Services services = s.services();
    services.help = &broken;
    AppContext ctx(services);
    ShowHelp(ctx, HelpPage::Contents);
    EXPECT_EQ(s.prompts.shown, QStringList{"message: File not found"});
}
