#include "ExplorerFakes.h"
#include "SummaryRuns.h"
#include "common/KvError.h"
#include "core/RunStore.h"
#include "results/SummaryViews.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

using namespace results;

namespace {

class Explorer : public ExplorerTest {
protected:
    void doubleClick(const QString &key)
    {
        view.pick(key); // a double-click comes after its click
        logic.RunTree_DblClick();
    }
    std::vector<std::string> shownFor(const QByteArray &record)
    {
        kv::TableGrid expected;
        fillResultsView(SummaryRecord(record), expected, ".");
        return rowTexts(expected);
    }
};

} // namespace

// Each leaf shows its own run, found by the digits of its key: a run of
// another kind between two quarter miles is not listed, yet the second
// quarter mile's leaves name run 3. Header and run nodes keep what shows.
TEST_F(Explorer, LeavesShowTheirRun)
{
    load(summaryList({summaryRun(quarterMile()), summaryRun(recordBytes(96, {{0, {9}}})),
                      summaryRun(quarterMile(0xD3), "third")}));
    EXPECT_EQ(view.treeChanges, 1);
    EXPECT_EQ(view.area, ResultsArea::Hidden);

    view.pick("Data2");
    EXPECT_EQ(view.area, ResultsArea::Grid);
    EXPECT_EQ(rowTexts(grid), shownFor(quarterMile(0xD3)));
    EXPECT_EQ(grid.text(7, 1), "12.35 s");

    view.pick("CarDetails0");
    EXPECT_EQ(view.area, ResultsArea::Grid);
    EXPECT_EQ(grid.rows(), 10);
    EXPECT_EQ(grid.cols(), 2);

    view.pick("Notes2");
    EXPECT_EQ(view.area, ResultsArea::Notes);
    EXPECT_EQ(view.notesBox, "third");
    EXPECT_EQ(logic.notesRun(), 3);

    const std::vector<std::string> vehicle = rowTexts(grid);
    for (const char *keepsWhatShows : {"QMile", "QM Run0", "Data9", "Notes7", ""}) {
        view.pick(keepsWhatShows);
        EXPECT_EQ(view.area, ResultsArea::Notes) << keepsWhatShows;
        EXPECT_EQ(logic.notesRun(), 3) << keepsWhatShows;
        EXPECT_EQ(rowTexts(grid), vehicle) << keepsWhatShows;
    }
    EXPECT_TRUE(t.prompts().shown.isEmpty());
}

TEST_F(Explorer, EmptyListShowsNothing)
{
    load(summaryList({}));
    EXPECT_EQ(logic.tree().size(), 3u);
    for (const char *key : {"QMile", "BSpeeds", "ODist", "Data0"}) {
        doubleClick(key);
        EXPECT_EQ(view.area, ResultsArea::Hidden) << key;
    }
    EXPECT_TRUE(view.windows.empty());
    EXPECT_EQ(view.gridChanges, 0);
}

// Picks are ignored while the tree is rebuilt and while the copy runs;
// the grid is enabled again afterwards, also after a failure.
TEST_F(Explorer, BusyFlagKeepsPicksOutDuringRebuildAndCopy)
{
    load(summaryList({summaryRun(quarterMile())}));
    int triedWhileBusy = 0;
    view.whileBusy = [&] {
        ++triedWhileBusy;
        EXPECT_FALSE(view.gridEnabled);
        view.selected = "Data0";
        logic.RunTree_Click();
        logic.RunTree_DblClick();
    };
    logic.RefreshRunTree();
    logic.CopyDataToExcelbtn_Click();
    EXPECT_EQ(triedWhileBusy, 2);
    EXPECT_EQ(view.area, ResultsArea::Hidden);
    EXPECT_TRUE(view.windows.empty());
    EXPECT_TRUE(view.gridEnabled);

    view.whileBusy = [] { throw KvError(KvError::SubscriptOutOfRange, "out"); };
    logic.RefreshRunTree();
    logic.CopyDataToExcelbtn_Click();
    EXPECT_TRUE(view.gridEnabled);
    EXPECT_TRUE(logic.gridEnabled());
}

// The copy reads the grid, whatever the results area shows; Ctrl+C in the
// grid is the button, other keys copy nothing.
TEST_F(Explorer, CopyPutsTheGridOnTheClipboard)
{
    load(summaryList({summaryRun(quarterMile(), "notes")}));
    view.pick("CarDetails0");
    logic.CopyDataToExcelbtn_Click();
    EXPECT_EQ(view.clipboard, CopyDataText(grid));
    EXPECT_EQ(view.clipboard.count("\r\n"), 10) << "one cell selected: the whole grid";
    EXPECT_TRUE(view.clipboard.endsWith("Smoothing Factor \t0\r\n"));

    view.pick("Notes0");
    view.clipboard.clear();
    logic.ResultsFlexGrid_KeyPress('a');
    EXPECT_TRUE(view.clipboard.isEmpty());
    logic.ResultsFlexGrid_KeyPress(3);
    EXPECT_EQ(view.clipboard.count("\r\n"), 10) << "the notes box shows, the grid is copied";
}

// The notes box writes to the run it was filled for, at every change.
TEST_F(Explorer, NotesBelongToTheRunTheyWereShownFor)
{
    load(summaryList({summaryRun(quarterMile()), summaryRun(quarterMile(0xD3)), summaryRun(overDistance(), "3rd")}));
    view.pick("Notes1");
    EXPECT_EQ(view.notesBox, "");
    view.type("Cold tyres\nwet patch at the start");
    view.pick("Notes2");
    EXPECT_EQ(view.notesBox, "3rd");
    view.pick("QMile"); // the box stays, and so does its run
    view.type("3rd, edited");
    view.pick("Notes1");
    EXPECT_EQ(view.notesBox, "Cold tyres\r\nwet patch at the start");
    EXPECT_EQ(list()[1].Name, "");
    EXPECT_EQ(list()[2].Name, "Cold tyres\r\nwet patch at the start") << "kept with the system's line breaks";
    EXPECT_EQ(list()[3].Name, "3rd, edited");

    // Run 2 goes from outside while its notes show; the rebuild that
    // follows leaves the box bound to no run.
    list().erase(list().begin() + 2);
    logic.RefreshRunTree();
    view.type("typed after the delete");
    EXPECT_EQ(list()[1].Name, "");
    EXPECT_EQ(list()[2].Name, "3rd, edited");
    EXPECT_EQ(logic.notesRun(), 0);
}

// Notes up to what the analysis file keeps (65535 bytes) are taken; more is
// refused and the box shows the notes as they were.
TEST_F(Explorer, NotesBeyondWhatTheFileKeepsAreRefused)
{
    load(summaryList({summaryRun(quarterMile(), "kept")}));
    view.pick("Notes0");
    const QString longest(int(kMaxNotesBytes), QLatin1Char('a'));
    view.type(longest);
    EXPECT_EQ(list()[1].Name, longest);
    view.type(longest + QLatin1Char('a'));
    EXPECT_EQ(list()[1].Name, longest);
    EXPECT_EQ(view.notesBox, longest);
    // Outside the 8-bit set the notes are kept in UTF-8: three bytes a character.
    view.type(QString(int(kMaxNotesBytes / 3) + 1, QChar(0x65E5)));
    EXPECT_EQ(list()[1].Name, longest);
}

// A double-click opens a summary text window in the first free slot with a
// copy of what the results area shows, captioned by the leaf and its run.
TEST_F(Explorer, DoubleClicksOpenTextWindowsInFreeSlots)
{
    load(summaryList({summaryRun(quarterMile()), summaryRun(betweenSpeeds(), "Notes of\r\nrun 2"),
                      summaryRun(overDistance())}));
    WindowSlotList &textSlots = t.ctx().windows.SummaryTextWindows;

    doubleClick("Data0");
    doubleClick("Data0");
    ASSERT_EQ(view.windows.size(), 2u);
    FakeTextWindow &first = *view.windows[0];
    EXPECT_EQ(first.slot, 1);
    EXPECT_EQ(view.windows[1]->slot, 2);
    EXPECT_EQ(textSlots.slot(2).Form, view.windows[1].get());
    EXPECT_EQ(first.caption, "Data, 12.34 @ 110.7");
    EXPECT_TRUE(first.gridShown);
    EXPECT_EQ(rowTexts(first.grid), rowTexts(grid));
    for (int32_t c = 0; c < grid.cols(); ++c) {
        EXPECT_EQ(first.grid.colWidth(c), grid.colWidth(c)) << c;
        for (int32_t r = 0; r < grid.rows(); ++r)
            EXPECT_EQ(first.grid.alignment(r, c), grid.alignment(r, c)) << r << "," << c;
    }
    EXPECT_EQ(grid.Row, grid.rows() - 1) << "the explorer's grid ends with its last cell current";
    EXPECT_EQ(grid.ColSel, grid.cols() - 1);

    first.close();
    EXPECT_TRUE(textSlots.slot(1).Free);
    EXPECT_EQ(textSlots.slot(1).Form, nullptr);
    doubleClick("Notes1");
    ASSERT_EQ(view.windows.size(), 3u);
    EXPECT_EQ(view.windows[2]->slot, 1) << "the freed slot is taken again";
    EXPECT_EQ(view.windows[2]->caption, "User Notes, 30 - 70 in 4.56");
    EXPECT_FALSE(view.windows[2]->gridShown);
    EXPECT_EQ(view.windows[2]->text, "Notes of\r\nrun 2");
    doubleClick("CarDetails2");
    EXPECT_EQ(view.windows[3]->caption, "Car Details, 402 in 13.43");
    EXPECT_EQ(view.windows[3]->slot, 3);
    EXPECT_EQ(view.windows[3]->grid.rows(), 10);

    for (const char *opensNothing : {"QMile", "OD Run2", ""})
        doubleClick(opensNothing);
    EXPECT_EQ(view.windows.size(), 4u);

    // Clearing the whole store closes them and leaves one free slot.
    ClearCurrentRun(t.ctx(), true);
    for (const auto &w : view.windows)
        EXPECT_TRUE(w->closed);
    EXPECT_EQ(textSlots.count(), 1);
    EXPECT_TRUE(textSlots.slot(1).Free);
}

// The new window is filled after one turn of the event loop; one closed
// meanwhile is left alone.
TEST_F(Explorer, WindowClosedWhileEventsRunIsNotFilled)
{
    load(summaryList({summaryRun(quarterMile())}));
    t.services().events.onYield = [&] {
        if (!view.windows.empty())
            view.windows.back()->close();
    };
    const int yields = t.services().events.yields;
    doubleClick("Data0");
    EXPECT_EQ(t.services().events.yields, yields + 1);
    ASSERT_EQ(view.windows.size(), 1u);
    EXPECT_TRUE(view.windows[0]->caption.isEmpty());
    EXPECT_EQ(view.windows[0]->grid.rows(), 0);
}

TEST(SummaryExplorerLayout, ControlsFollowTheInnerSize)
{
    const struct {
        double w, h;
        TwipsBox tree, grid, notes;
    } cases[] = {
        {10000, 6000, {100, 400, 4000, 5500}, {4300, 385, 5600, 5530}, {4300, 400, 5600, 5500}},
        {4000, 480, {100, 400, 4000, 0}, {4300, 385, 0, 10}, {4300, 400, 0, 0}},
        {0, 0, {100, 400, 4000, 0}, {4300, 385, 0, 0}, {4300, 400, 0, 0}},
    };
    for (const auto &c : cases) {
        const SummaryExplorerLayout l = layOutSummaryExplorer(c.w, c.h);
        EXPECT_EQ(l.RunTree, c.tree) << c.w << " x " << c.h;
        EXPECT_EQ(l.ResultsFlexGrid, c.grid) << c.w << " x " << c.h;
        EXPECT_EQ(l.ResultsTxt, c.notes) << c.w << " x " << c.h;
    }
}
