/*
 * Tests the measurements table logic, TrackMeasurements, which fills a TableGrid and calls back
 * through a view interface, and also tests the AddMeasurementForm dialog logic. FakeView records
 * each callback instead of showing anything. CountingRequester counts graph cell requests so that
 * the graph and highlight paths can run to the end. The Window fixture builds one timed run with a
 * lap marker "#L" and a marker "A". Form_Load must run before the grid holds any measurement. The
 * selection slots are three-entry arrays of order, row and column; kOrder and kColumn index them,
 * and -1 in the order entry marks a free slot.
 */
#include "track/AddMeasurement.h"
#include "track/CellSelections.h"
#include "track/RegenMeasurementsTable.h"
#include "track/TrackMeasurements.h"

#include "TableRuns.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>
#include <vector>

using namespace track;

namespace {

// Each override only records that it was called, so tests assert on the counts and arguments.
class FakeView : public TrackMeasurementsView {
public:
    int gridChanges = 0;
    std::vector<bool> frames;
    int menus = 0;
    std::vector<int32_t> dialogs; // columns the dialog was shown for
    // By default the dialog reports a cancel. Tests replace this to act as the user pressing OK.
    std::function<bool(int32_t)> dialog = [](int32_t) { return false; };
    QString clipboard;

    void gridChanged() override { ++gridChanges; }
    void showGeneratingFrame(bool shown) override { frames.push_back(shown); }
    void popUpResultsMenu() override { ++menus; }
    bool showAddMeasurement(int32_t column) override
    {
        dialogs.push_back(column);
        return dialog(column);
    }
    void setClipboardText(const QString &text) override { clipboard = text; }
};

// startRequest and showRequestedWindow do nothing; RequestGraph only counts cells.
class CountingRequester : public GraphRequester {
public:
    int cells = 0;
    void startRequest() override {}
    // The comma expression increments the count, then returns 0.
    int32_t RequestGraph(const CellRequest &) override { return ++cells, 0; }
    void showRequestedWindow(int32_t) override {}
};

// A table over one run of three laps, the lap marker "#L" and a marker "A".
struct Window {
    // Declaration order matters: ctx refers into t, and logic takes ctx, view and grid. Members
    // are initialised top to bottom, so each must follow what it uses.
    TestContext t;
    AppContext &ctx = t.ctx();
    TableGrid grid;
    FakeView view;
    TrackMeasurements logic{ctx, view, grid};

    // Crossings for "#L" are at 0, 1000, 2000 and 3000, and for "A" at 500, 1500 and 2500. A time
    // "Change in" from "#L" to "A" is expected to read 5.000.
    Window()
    {
        activateTrackChannels(ctx);
        addTimedRuns(ctx, {4000});
        setCrossings(ctx, 1, "#L", {{0, 1000, 2000, 3000}});
        setCrossings(ctx, 2, "A", {{500, 1500, 2500}});
    }
    // Fills definition i with the given kind over the time channel, from "#L" to "A".
    void def(int i, const QString &kind)
    {
        ctx.store.MeasurementDefs[size_t(i)] = {kind, ctx.vars.entry(ch::Time).Name, "#L", "A"};
    }
    // Frees every slot, then fills slots 1, 2, … in list order, so slot numbers in expectations
    // follow that order.
    void select(std::initializer_list<std::array<int32_t, 3>> marked)
    {
        CellSelections &s = ctx.store.MeasurementSelections;
        freeAllSelections(s);
        int i = 1;
        for (const auto &slot : marked)
            s[size_t(i++)] = slot;
    }
    std::array<int32_t, 3> slot(int i) const { return ctx.store.MeasurementSelections[size_t(i)]; }
    QStringList notices() { return t.prompts().texts(); }
};

} // namespace

// Form_Load() frees the marks, leaving slot 1 as {-1, 0, 0}; Form_Load(true) keeps them.
TEST(TrackMeasurements, LoadBuildsTheTableAndFreesTheMarks)
{
    Window w;
    w.def(1, "Change in");
    w.select({{{1, 2, 1}}});
    w.logic.Form_Load();
    // 101 columns: column 0 plus measurement and sector columns 1 to 100.
    EXPECT_EQ(w.grid.cols(), 101);
    EXPECT_EQ(w.grid.rowHeight(0), 800);
    EXPECT_EQ(w.grid.text(2, 1), "5.000");
    EXPECT_EQ(w.slot(1), (std::array<int32_t, 3>{-1, 0, 0}));
    EXPECT_FALSE(w.grid.isMarked(2, 1));

    // Reopened by an analysis file: the file's marks stay and show.
    w.select({{{1, 2, 1}}});
    w.logic.Form_Load(true);
    EXPECT_EQ(w.slot(1), (std::array<int32_t, 3>{1, 2, 1}));
    EXPECT_TRUE(w.grid.isMarked(2, 1));
}

// The Graph button's checks, in slot order; without a graph window to fill
// a passing check goes no further.
TEST(TrackMeasurements, GraphChecksTheMarks)
{
    // The checks run in this order: nothing marked, marks in more than one column, and a single
    // cell in a "Value of" column. The last case passes every check. Because w.logic has no
    // requester, no generating frame is ever shown.
    const struct {
        std::vector<std::array<int32_t, 3>> marked;
        const char *notice;
    } cases[] = {
        {{}, "Please select the data to be graphed"},
        {{{1, 2, 1}, {2, 3, 2}}, "All the selected cells must be in a single column"},
        {{{1, 2, 3}}, "You cannot plot a graph of a single measured value"},
        {{{2, 2, 1}, {1, 3, 1}}, nullptr},
    };
    for (const auto &c : cases) {
        Window w;
        w.def(1, "Average of");
        w.def(2, "Change in");
        w.def(3, "Value of");
        w.logic.Form_Load();
        CellSelections &s = w.ctx.store.MeasurementSelections;
        int i = 1;
        for (const auto &slot : c.marked)
            s[size_t(i++)] = slot;
        w.logic.GenerateGraph_Click();
        EXPECT_EQ(w.notices(), c.notice ? QStringList{c.notice} : QStringList{});
        EXPECT_TRUE(w.view.frames.empty());
    }

    Window w;
    CountingRequester requester;
    // A second logic over the same view and grid, given a requester so the graph path runs
    // through. The frame is shown and then hidden around the two requests.
    TrackMeasurements logic(w.ctx, w.view, w.grid, &requester);
    w.def(1, "Average of");
    logic.Form_Load();
    w.select({{1, 2, 1}, {2, 3, 1}});
    logic.GenerateGraph_Click();
    EXPECT_EQ(requester.cells, 2);
    EXPECT_EQ(w.view.frames, std::vector<bool>({true, false}));
}

TEST(TrackMeasurements, HighlightWithoutMarksStillClearsTheHighlights)
{
    Window w;
    w.logic.Form_Load();
    // Section 3 is active before the click, to show that the click clears highlights even when it
    // stops at the notice.
    w.ctx.store.HighlightedSections[3].Active = true;
    w.logic.HighLightOnMap_Click();
    EXPECT_EQ(w.notices(), QStringList{"Please select some data to be highlighted on the track map"});
    EXPECT_FALSE(w.ctx.store.HighlightedSections[3].Active);
}

// The open track map draws again after a highlight rebuild and after the
// marks are cleared, reached through the window registry.
TEST(TrackMeasurements, TheTrackMapRedrawsAfterHighlightsAndClearedMarks)
{
    // Registered as "frmTrackMap" so the logic finds it through ctx.windows; refresh only counts
    // redraws.
    struct Map : ManagedWindow {
        int redrawn = 0;
        void refresh() override { ++redrawn; }
        void closeWindow() override {}
    } map;
    Window w;
    CountingRequester requester;
    TrackMeasurements logic(w.ctx, w.view, w.grid, &requester);
    w.def(1, "Average of");
    logic.Form_Load();
    w.ctx.windows.registerWindow("frmTrackMap", &map);
    w.select({{1, 2, 1}, {2, 3, 1}});
    logic.HighLightOnMap_Click();
    EXPECT_EQ(requester.cells, 2);
    EXPECT_EQ(map.redrawn, 1);
    logic.ClearSelections_Click();
    EXPECT_EQ(map.redrawn, 2);
    // Drops the registration so the registry no longer points at map.
    w.ctx.windows.unregisterWindow("frmTrackMap", &map);
}

TEST(TrackMeasurements, ClearAsksAndEmptiesTheMeasurementsOnly)
{
    Window w;
    w.def(1, "Change in");
    w.def(90, "Sector 1");
    w.logic.Form_Load();
    w.select({{1, 2, 1}, {2, 2, 95}});
    const auto defs = w.ctx.store.MeasurementDefs;

    // The queued Cancel makes the confirmation fail, so no definition changes.
    w.t.services().prompts.answers = {Answer::Cancel};
    w.logic.ClearAllMeasurements_Click();
    EXPECT_EQ(w.ctx.store.MeasurementDefs, defs);
    EXPECT_EQ(w.t.services().prompts.shown.back(), "ask: Are you sure you want to clear all measurements");

    w.t.services().prompts.answers = {Answer::Ok};
    w.logic.ClearAllMeasurements_Click();
    EXPECT_EQ(w.ctx.store.MeasurementDefs[1], MeasurementDef{});
    // Column 90 holds a sector, which survives the clear.
    EXPECT_EQ(w.ctx.store.MeasurementDefs[90], defs[90]);
    EXPECT_EQ(w.grid.text(0, 1), "");
    // The mark in the emptied column is gone; the other is the only one now.
    EXPECT_EQ(w.slot(1), (std::array<int32_t, 3>{-1, -1, -1}));
    EXPECT_EQ(w.slot(2), (std::array<int32_t, 3>{1, 2, 95}));
}

// Adding on an occupied column inserts an empty one before it: the later
// measurements and their marks move right; the sectors stay.
TEST(TrackMeasurements, AddOnAnOccupiedColumnInserts)
{
    // Measurements fill columns 1 to 40, with a sector at 90. Inserting at 5 shifts 5 through 40
    // to 6 through 41. The marks at columns 5 and 40 move to 6 and 41, and the mark at 3 stays.
    Window w;
    for (int i = 1; i <= 40; ++i)
        w.ctx.store.MeasurementDefs[size_t(i)] = {"Change in", QString::number(i), "#L", "A"};
    w.def(90, "Sector 1");
    w.logic.Form_Load();
    w.select({{1, 2, 3}, {2, 2, 5}, {3, 3, 40}});
    const auto before = w.ctx.store.MeasurementDefs;
    w.grid.Col = 5;
    w.logic.AddMeasurement();
    const auto &after = w.ctx.store.MeasurementDefs;
    EXPECT_EQ(after[5], MeasurementDef{});
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(after[size_t(i)], before[size_t(i)]);
    for (int i = 5; i <= 40; ++i)
        EXPECT_EQ(after[size_t(i + 1)], before[size_t(i)]);
    EXPECT_EQ(after[90], before[90]);
    EXPECT_EQ(w.slot(1)[kColumn], 3);
    EXPECT_EQ(w.slot(2)[kColumn], 6);
    EXPECT_EQ(w.slot(3)[kColumn], 41);
    EXPECT_TRUE(w.grid.isMarked(3, 41));
    EXPECT_EQ(w.grid.Col, 5);
    EXPECT_TRUE(w.view.dialogs.empty());

    // A measurement in the last column would be pushed out: refused.
    w.ctx.store.MeasurementDefs[89] = {"Change in", "x", "#L", "A"};
    // Snapshot of every definition, so a refusal shows as no change at all.
    const auto full = w.ctx.store.MeasurementDefs;
    w.grid.Col = 6;
    w.logic.AddMeasurement();
    EXPECT_EQ(w.ctx.store.MeasurementDefs, full);
    EXPECT_EQ(w.notices(), QStringList{"The table is full, delete a measurement before inserting another"});
}

TEST(TrackMeasurements, AddOnAnEmptyColumnOpensTheDialogForThatColumn)
{
    Window w;
    w.logic.Form_Load();
    // Acts as the user: OK writes the definition for the column passed in, and returning true lets
    // AddMeasurement go on to fill that column.
    w.view.dialog = [&](int32_t column) {
        AddMeasurementForm(w.ctx, column).OkayButton_Click("Change in", w.ctx.vars.entry(ch::Time).Name, "#L", "A");
        return true;
    };
    w.grid.Col = 7;
    w.logic.AddMeasurement();
    EXPECT_EQ(w.view.dialogs, std::vector<int32_t>({7}));
    EXPECT_EQ(w.grid.text(0, 7), "Change in " + w.ctx.vars.entry(ch::Time).Name + " from #L to A");
    EXPECT_EQ(w.grid.text(2, 7), "5.000");

    // Only the measurement columns answer the column menu.
    w.grid.Col = 95;
    w.logic.AddMeasurement();
    w.logic.DeleteMeasurement();
    EXPECT_EQ(w.view.dialogs.size(), 1u);

    // Without any marker there is nothing to measure between.
    for (TrackMarker &m : w.ctx.store.TrackMarkers)
        m.Name.clear();
    w.logic.ReprocessStats_Click();
    w.grid.Col = 8;
    w.logic.AddMeasurement();
    EXPECT_EQ(w.view.dialogs.size(), 1u);
    EXPECT_EQ(w.notices(), QStringList{"There are no track markers available to base maeasurements on"});
}

TEST(TrackMeasurements, DeleteEmptiesTheColumnAndDropsItsMarks)
{
    Window w;
    // Only column 1 is deleted. Its mark is freed, while the mark in column 2 stays in slot 2.
    w.def(1, "Change in");
    w.def(2, "Change in");
    w.logic.Form_Load();
    w.select({{1, 2, 1}, {2, 3, 2}});
    w.grid.Col = 1;
    w.logic.DeleteMeasurement();
    EXPECT_EQ(w.ctx.store.MeasurementDefs[1], MeasurementDef{});
    EXPECT_EQ(w.ctx.store.MeasurementDefs[2].Kind, "Change in");
    EXPECT_EQ(w.slot(1)[kOrder], -1);
    EXPECT_EQ(w.slot(2), (std::array<int32_t, 3>{1, 3, 2}));
    EXPECT_EQ(w.grid.text(2, 1), "");
}

// A press on a single cell marks it; on a column header (the whole column)
// it opens the column menu; on a row label it does neither.
TEST(TrackMeasurements, PressesOnTheGrid)
{
    Window w;
    w.def(1, "Change in");
    w.logic.Form_Load();
    // Arguments are the start and end cells of the press. A single cell toggles its mark, so the
    // same press at the end unmarks it. A column from row 1 to the last row opens the menu only in
    // column 3, not in sector column 95. A full row does nothing.
    w.logic.BPGrid_MouseDown(2, 1, 2, 1);
    EXPECT_EQ(w.slot(1), (std::array<int32_t, 3>{1, 2, 1}));
    EXPECT_TRUE(w.grid.isMarked(2, 1));
    w.logic.BPGrid_MouseDown(1, 3, w.grid.rows() - 1, 3);
    EXPECT_EQ(w.view.menus, 1);
    w.logic.BPGrid_MouseDown(1, 95, w.grid.rows() - 1, 95);
    w.logic.BPGrid_MouseDown(3, 1, 3, 100);
    EXPECT_EQ(w.view.menus, 1);
    w.logic.BPGrid_MouseDown(2, 1, 2, 1);
    EXPECT_EQ(w.slot(1)[kOrder], -1);
    EXPECT_FALSE(w.grid.isMarked(2, 1));
}

TEST(TrackMeasurements, CopyGivesTheSelectedBlockAsTabbedLines)
{
    Window w;
    w.logic.Form_Load();
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 4; ++c)
            w.grid.setText(r, c, QStringLiteral("%1.%2").arg(r).arg(c));
    // The cursor and selection ends are given bottom-right first. The copied block still starts at
    // row 2, column 2, with tabs between cells and CRLF after every line, including the last.
    w.grid.Row = 3;
    w.grid.Col = 4;
    w.grid.RowSel = 2;
    w.grid.ColSel = 2;
    w.logic.BPGrid_Copy();
    EXPECT_EQ(w.view.clipboard, "2.2\t2.3\t2.4\r\n3.2\t3.3\t3.4\r\n");
}

// The add-measurement dialog's choices and what OK writes.
TEST(AddMeasurementForm, ListsAndDefinition)
{
    Window w;
    // The form is built for column 4. Markers are listed by name in slot order; the channels list
    // holds active channels only.
    AddMeasurementForm form(w.ctx, 4);
    EXPECT_EQ(form.kinds().first(), "Value of");
    EXPECT_EQ(form.kinds().size(), 8);
    EXPECT_EQ(form.markers(), QStringList({"#L", "A"}));
    EXPECT_TRUE(form.channels().contains(w.ctx.vars.entry(ch::Time).Name));
    int inactive = 1;
    // Finds the first named channel, counting from 1, that is not active.
    while (w.ctx.vars.active(inactive) || w.ctx.vars.entry(inactive).Name.isEmpty())
        ++inactive;
    EXPECT_FALSE(form.channels().contains(w.ctx.vars.entry(inactive).Name));
    EXPECT_FALSE(AddMeasurementForm::endMarkerShown("Value of"));
    EXPECT_TRUE(AddMeasurementForm::endMarkerShown("Average of"));
    // "Value of" hides the end marker, so the stored end marker is empty even though "A" was
    // passed.
    form.OkayButton_Click("Value of", "Time [s]", "#L", "A");
    EXPECT_EQ(w.ctx.store.MeasurementDefs[4], (MeasurementDef{"Value of", "Time [s]", "#L", ""}));
}
