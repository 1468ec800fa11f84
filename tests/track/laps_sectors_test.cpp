#include "track/LapsSectors.h"

#include "TableRuns.h"
#include "core/Refresh.h"
#include "support/TestContext.h"
#include "track/SectorsAndLaps.h"
#include "track/TrackHooks.h"

#include <gtest/gtest.h>
#include <functional>
#include <optional>

using namespace track;

namespace {

// frmAddSector as a script: what the user leaves in the name box and the two
// lists (nullopt: the list as it opened), and whether OK is pressed.
struct SectorAnswer {
    std::optional<QString> name, start, end;
    bool ok = true;
};

class FakeAddSector : public AddSectorView {
public:
    QString nameText, startText, endText;
    QStringList names;
    QString openedName, openedStart, openedEnd; // as the dialog opened
    void setSectorNameText(const QString &text) override { openedName = nameText = text; }
    QString sectorNameText() const override { return nameText; }
    void setMarkerLists(const QStringList &list, int32_t start, int32_t end) override
    {
        names = list;
        openedStart = startText = start >= 0 ? list[start] : QString();
        openedEnd = endText = end >= 0 ? list[end] : QString();
    }
    QString startMarkerText() const override { return startText; }
    QString endMarkerText() const override { return endText; }
    void closeDialog() override {}
};

class FakeLapsView : public LapsSectorsView {
public:
    AppContext *ctx = nullptr;
    std::vector<SectorMenuItems> menus;
    std::optional<bool> closed;
    SectorAnswer answer;
    FakeAddSector shownAddSector; // as the last sector dialog opened

    void valuesChanged() override {}
    void gridChanged() override {}
    void popUpSectorMenu(const SectorMenuItems &items) override { menus.push_back(items); }
    void showAddSector(SectorChoice &choice) override
    {
        shownAddSector = FakeAddSector{};
        AddSector dialog(*ctx, shownAddSector, choice);
        dialog.Form_Load();
        if (answer.name)
            shownAddSector.nameText = *answer.name;
        if (answer.start)
            shownAddSector.startText = *answer.start;
        if (answer.end)
            shownAddSector.endText = *answer.end;
        if (answer.ok)
            dialog.OkayButton_Click();
        else
            dialog.CancelButton_Click();
    }
    void closeDialog(bool accepted) override { closed = accepted; }
};

struct Dialog {
    TestContext t;
    AppContext &ctx = t.ctx();
    FakeLapsView view;
    std::optional<LapsSectors> dialog;

    Dialog()
    {
        activateTrackChannels(ctx);
        installTrackHooks(ctx);
        view.ctx = &ctx;
    }
    LapsSectors &open()
    {
        dialog.emplace(ctx, view);
        dialog->Form_Load();
        return *dialog;
    }
    float key(const char *k) { return GetConfig(ctx, ctx.paths.AnalysisCfgPath, QString::fromLatin1(k)); }
    void setKey(const char *k, float v) { SetConfig(ctx, ctx.paths.AnalysisCfgPath, QString::fromLatin1(k), v); }
    MeasurementDef &def(int i) { return ctx.store.MeasurementDefs[size_t(i)]; }
    QString cell(int row, int col) const { return dialog->SectorDefinitionGrid.text(row, col); }
    void current(int row) { dialog->SectorDefinitionGrid.Row = row; }
    // Markers named in slots, without lines.
    void markers(std::initializer_list<std::pair<int, const char *>> named)
    {
        for (const auto &[slot, name] : named)
            ctx.store.TrackMarkers[size_t(slot)].Name = QString::fromLatin1(name);
    }
    // A run north along x = 0 at 72 km/h for 20 s, and the named markers
    // across it 10 m apart from y = 50 m, so the refresh keeps them.
    void crossedMarkers(std::initializer_list<std::pair<int, const char *>> named)
    {
        const int32_t r = addRun(ctx, 2000);
        const int32_t b = ctx.store.run(r).RunStart;
        for (int32_t j = 0; j < 2000; ++j) {
            col(ctx, ch::Time)[b + j] = float(j / 100.0);
            col(ctx, ch::SpeedKph)[b + j] = 72;
            col(ctx, ch::DistanceKm)[b + j] = float(j * 0.2 / 1000);
            col(ctx, ch::PositionY)[b + j] = float(j * 0.2);
        }
        float y = 50;
        for (const auto &[slot, name] : named) {
            TrackMarker &m = ctx.store.TrackMarkers[size_t(slot)];
            m.Name = QString::fromLatin1(name);
            m.X1 = -5;
            m.X2 = 5;
            m.Y1 = m.Y2 = y += 10;
        }
        CheckAllTrackMarkers(ctx);
    }
    // Two laps of the simulated circuit, positions from its true path.
    void addCircuitRun()
    {
        synth::ScenarioOptions o;
        o.seed = 4;
        o.timedLaps = 2;
        o.gpsHz = 10;
        addTruePathRun(ctx, synth::simulate(o));
    }
};

} // namespace

// Without stored options the boxes show 2 sectors and 2 m and both boxes are
// unticked; stored options are shown within their ranges.
TEST(FrmLapsSectors, OpensWithTheStoredOptionsWithinTheirRanges)
{
    Dialog d;
    LapsSectors &m = d.open();
    EXPECT_EQ(m.NumOfAutoSectorsTxt, "2");
    EXPECT_EQ(m.MarkerLengthTxt, "2");
    EXPECT_FALSE(m.AutoPlaceLapsCheck);
    EXPECT_FALSE(m.AutoPlaceSectorsCheck);

    d.setKey("AutoPlaceLaps", 1);
    d.setKey("AutoPlaceSectors", 1);
    d.setKey("NumOfAutoSectorsTxt", 12.7f);
    d.setKey("MarkerLengthTxt", 30.5f);
    d.open();
    EXPECT_EQ(m.NumOfAutoSectorsTxt, "10");
    EXPECT_EQ(m.MarkerLengthTxt, "30.5");
    EXPECT_TRUE(m.AutoPlaceLapsCheck);
    EXPECT_TRUE(m.AutoPlaceSectorsCheck);
}

// Ok clamps what was typed and stores it as typed otherwise; text without
// digits reads 0.
TEST(FrmLapsSectors, OkStoresTheOptionBoxesClamped)
{
    struct Case {
        const char *sectors, *length;
        float storedSectors, storedLength;
    };
    for (const Case &c : {Case{"12.7", "250", 10, 200}, Case{"3.7", "0.5", 3.7f, 2}, Case{"abc", "7,5", 2, 7.5f}}) {
        SCOPED_TRACE(c.sectors);
        Dialog d;
        LapsSectors &m = d.open();
        m.NumOfAutoSectorsTxt = QString::fromLatin1(c.sectors);
        m.MarkerLengthTxt = QString::fromLatin1(c.length);
        m.AutoPlaceSectorsCheck = true;
        m.OkayBtn_Click();
        EXPECT_EQ(d.view.closed, true);
        EXPECT_FLOAT_EQ(d.key("NumOfAutoSectorsTxt"), c.storedSectors);
        EXPECT_FLOAT_EQ(d.key("MarkerLengthTxt"), c.storedLength);
        EXPECT_EQ(d.key("AutoPlaceSectors"), 1);
        EXPECT_EQ(d.key("AutoPlaceLaps"), 0);
    }
}

// The grid is a working copy of definitions 90 to 99: Cancel keeps the
// definitions whatever the grid shows, Ok writes every row (empty rows as
// empty definitions) and never touches definition 100.
TEST(FrmLapsSectors, GridIsAWorkingCopyUntilOk)
{
    Dialog d;
    d.crossedMarkers({{1, "#Start"}, {2, "M1"}});
    d.def(90) = {"Sector 1", "Time [s]", "#Start", "M1"};
    d.def(91) = {"Sector 2", "Time [s]", "M1", "#Start"};
    d.def(100) = {"Last", "Time [s]", "M1", "M1"};
    const auto before = d.ctx.store.MeasurementDefs;

    LapsSectors &m = d.open();
    EXPECT_EQ(d.cell(1, 0), "Sector 2");
    EXPECT_EQ(d.cell(1, 2), "#Start");
    m.ClearAllSectorsBtn_Click();
    EXPECT_EQ(d.cell(0, 0), "");
    m.CancelBtn_Click();
    EXPECT_EQ(d.view.closed, false);
    EXPECT_EQ(d.ctx.store.MeasurementDefs, before);

    d.open().ClearAllSectorsBtn_Click();
    d.dialog->OkayBtn_Click();
    for (int i = 90; i <= 99; ++i)
        EXPECT_EQ(d.def(i), MeasurementDef{}) << i;
    EXPECT_EQ(d.def(100), before[100]);

    // A row written by the sector dialog becomes a definition of the time.
    d.open();
    d.current(3);
    d.view.answer = {QStringLiteral("Back straight"), QStringLiteral("M1"), QStringLiteral("#Start")};
    d.dialog->InsertSector();
    d.dialog->OkayBtn_Click();
    EXPECT_EQ(d.def(93), (MeasurementDef{"Back straight", d.ctx.vars.entry(ch::Time).Name, "M1", "#Start"}));
}

// The sector menu pops up for a left press in the name column only: Add on
// an empty row, Edit and Delete on a named one.
TEST(FrmLapsSectors, SectorMenuOffersWhatTheRowAllows)
{
    Dialog d;
    d.markers({{1, "A"}});
    d.def(90) = {"Sector 1", "Time [s]", "A", "A"};
    LapsSectors &m = d.open();
    struct Case {
        int row;
        bool left;
        double x;
        std::optional<SectorMenuItems> menu;
    };
    const Case cases[] = {
        {0, true, 100, SectorMenuItems{true, false, true}},
        {1, true, 1999, SectorMenuItems{false, true, false}},
        {1, true, 2000, std::nullopt},
        {0, false, 100, std::nullopt},
    };
    for (const Case &c : cases) {
        d.view.menus.clear();
        d.current(c.row);
        m.SectorDefinitionGrid_MouseDown(c.left, c.x);
        EXPECT_EQ(d.view.menus.size(), c.menu ? 1u : 0u) << c.row << " " << c.x;
        if (c.menu && !d.view.menus.empty()) {
            EXPECT_EQ(d.view.menus.front(), *c.menu) << c.row;
        }
    }
}

// Add proposes "Sector" and the row number with markers 1 and 2; Edit
// offers the row's own; Cancel, or a list left without a choice, leaves the
// row as it was; one marker as start and end is a sector over whole laps;
// Delete empties the row.
TEST(FrmLapsSectors, SectorDialogWritesTheCurrentRow)
{
    Dialog d;
    d.markers({{1, "#A"}, {2, "B"}, {4, "C"}});
    d.def(91) = {"Old", "Time [s]", "B", "C"};
    LapsSectors &m = d.open();

    d.current(5);
    d.view.answer = {std::nullopt, std::nullopt, std::nullopt, false};
    m.InsertSector();
    EXPECT_EQ(d.cell(5, 0), "") << "Cancel in the sector dialog";

    d.current(0);
    d.view.answer = {std::nullopt, std::nullopt, std::nullopt, true};
    m.InsertSector();
    EXPECT_EQ(d.view.shownAddSector.openedName, "Sector 0");
    EXPECT_EQ(d.view.shownAddSector.names, QStringList({"#A", "B", "C"}));
    EXPECT_EQ(QStringList({d.cell(0, 0), d.cell(0, 1), d.cell(0, 2)}), QStringList({"Sector 0", "#A", "B"}));

    d.current(1);
    d.view.answer = {QStringLiteral("New"), QStringLiteral("#A"), std::nullopt, false};
    m.EditSector();
    EXPECT_EQ(d.view.shownAddSector.openedStart, "B");
    EXPECT_EQ(d.view.shownAddSector.openedEnd, "C");
    EXPECT_EQ(d.cell(1, 0), "Old") << "cancelled";

    d.view.answer = {QStringLiteral("New"), QString(), std::nullopt, true};
    m.EditSector();
    EXPECT_EQ(QStringList({d.cell(1, 0), d.cell(1, 1), d.cell(1, 2)}), QStringList({"Old", "B", "C"}))
        << "a list without a choice names no marker";

    d.view.answer = {QStringLiteral("Laps"), QStringLiteral("#A"), QStringLiteral("#A"), true};
    m.EditSector();
    EXPECT_EQ(QStringList({d.cell(1, 0), d.cell(1, 1), d.cell(1, 2)}), QStringList({"Laps", "#A", "#A"}));

    // With only one marker the end list opens without a choice.
    d.markers({{2, ""}, {4, ""}});
    d.current(2);
    d.view.answer = {};
    m.InsertSector();
    EXPECT_EQ(d.view.shownAddSector.openedEnd, "");
    EXPECT_EQ(d.cell(2, 0), "");

    d.current(1);
    m.DeleteSector();
    EXPECT_EQ(QStringList({d.cell(1, 0), d.cell(1, 1), d.cell(1, 2)}), QStringList({"", "", ""}));
}

// The run box wraps: past the last run to 1, below 1 to the last run, and
// the run's name follows; the arrows step one run.
TEST(FrmLapsSectors, RunBoxWraps)
{
    Dialog d;
    addTimedRuns(d.ctx, {10, 10});
    d.ctx.store.run(2).Name = QStringLiteral("Second");
    LapsSectors &m = d.open();
    EXPECT_EQ(m.RunToDisplay, "1");
    EXPECT_EQ(m.AniRunNameTxt, "Run 1");
    const std::pair<const char *, const char *> typed[] = {{"2", "2"}, {"3", "1"}, {"0", "2"}, {"-4", "2"}, {"", "2"}};
    for (const auto &[text, shown] : typed) {
        m.RunToDisplay = QString::fromLatin1(text);
        m.RunToDisplay_Change();
        EXPECT_EQ(m.RunToDisplay, shown) << text;
    }
    EXPECT_EQ(m.AniRunNameTxt, "Second");
    m.RunUpDown_Change(1);
    EXPECT_EQ(m.RunToDisplay, "1");
    m.RunUpDown_Change(-1);
    EXPECT_EQ(m.RunToDisplay, "2");
}

// With no run loaded the "now" buttons change nothing: no notice, the
// boxes and the grid as they were.
TEST(FrmLapsSectors, NowButtonsWithoutARunChangeNothing)
{
    Dialog d;
    LapsSectors &m = d.open();
    m.NumOfAutoSectorsTxt = QStringLiteral("3.7");
    m.SectorDefinitionGrid.setText(0, 0, QStringLiteral("Typed"));
    m.AutoAddLapMarkerCmd_Click();
    m.AutoAddSectorsCmd_Click();
    EXPECT_EQ(m.NumOfAutoSectorsTxt, "3.7");
    EXPECT_EQ(d.cell(0, 0), "Typed");
    EXPECT_TRUE(d.t.prompts().shown.isEmpty()) << d.t.prompts().shown.join('\n').toStdString();
    EXPECT_EQ(CheckForLapMarker(d.ctx), -1);
}

// A run processed without Position X and Y has no track path to lay a
// marker across: each "now" button tells the user that the run has no
// track map and changes nothing (no marker without crossings, no sectors
// from "Start of Run" to "End of Run", the boxes and the grid as they were).
TEST(FrmLapsSectors, NowButtonsWithoutPositionsSayThereIsNoTrackMap)
{
    Dialog d;
    d.addCircuitRun();
    d.ctx.vars.entry(ch::PositionX).Active = false;
    d.ctx.vars.entry(ch::PositionY).Active = false;
    LapsSectors &m = d.open();
    m.MarkerLengthTxt = QStringLiteral("30.9");
    m.NumOfAutoSectorsTxt = QStringLiteral("3.7");
    m.SectorDefinitionGrid.setText(0, 0, QStringLiteral("Typed"));
    m.AutoAddLapMarkerCmd_Click();
    m.AutoAddSectorsCmd_Click();
    const QString noMap = "Track maps have not been calculated for this run, please check that the positional "
                          "variables are selected in the variable list";
    EXPECT_EQ(d.t.prompts().texts(), QStringList({noMap, noMap}));
    for (int slot = 1; slot <= 100; ++slot)
        EXPECT_TRUE(d.ctx.store.TrackMarkers[size_t(slot)].Name.isEmpty()) << slot;
    for (int def = 90; def <= 100; ++def)
        EXPECT_TRUE(d.def(def).Kind.isEmpty()) << def;
    EXPECT_EQ(m.MarkerLengthTxt, "30.9");
    EXPECT_EQ(m.NumOfAutoSectorsTxt, "3.7");
    EXPECT_EQ(d.cell(0, 0), "Typed");
}

// "Automatically add a new lap marker now" places the lap marker at once
// and the list then shows it, so Ok keeps it (the marker chosen before does
// not take the lap back); "Automatically add sectors now" cuts 3.7 to 3
// sectors, writes 3 back and shows the new definitions in the grid.
TEST(FrmLapsSectors, NowButtonsPlaceMarkersAtOnceAndOkKeepsThem)
{
    Dialog d;
    d.addCircuitRun();
    PlaceTrackMarkerAtSample(d.ctx, 1, 3000, 15, QStringLiteral("#Old"));
    CheckAllTrackMarkers(d.ctx);
    ASSERT_EQ(CheckForLapMarker(d.ctx), 1);
    LapsSectors &m = d.open();
    EXPECT_EQ(m.LapMarkerIndex, 0);
    m.MarkerLengthTxt = QStringLiteral("30.9");
    m.AutoAddLapMarkerCmd_Click();
    EXPECT_EQ(m.MarkerLengthTxt, "30");
    const int lap = CheckForLapMarker(d.ctx);
    ASSERT_GT(lap, 0) << d.t.prompts().shown.join('\n').toStdString();
    ASSERT_GE(m.LapMarkerIndex, 0);
    EXPECT_EQ("#" + m.LapMarkerEntries[m.LapMarkerIndex], d.ctx.store.TrackMarkers[size_t(lap)].Name);

    m.NumOfAutoSectorsTxt = QStringLiteral("3.7");
    m.AutoAddSectorsCmd_Click();
    EXPECT_EQ(m.NumOfAutoSectorsTxt, "3");
    EXPECT_EQ(d.cell(0, 0), "Sector 1");
    EXPECT_EQ(d.cell(2, 0), "Sector 3");
    EXPECT_EQ(d.cell(3, 0), "");
    EXPECT_EQ(d.cell(0, 1), d.ctx.store.TrackMarkers[size_t(lap)].Name);

    m.OkayBtn_Click();
    EXPECT_EQ(CheckForLapMarker(d.ctx), lap);
    EXPECT_EQ(d.def(92).Kind, "Sector 3");
    EXPECT_FLOAT_EQ(d.key("NumOfAutoSectorsTxt"), 3);
}

// Ok makes the marker chosen in the list the lap marker, moving the "#" of
// the definitions (those of the grid included) with it.
TEST(FrmLapsSectors, OkMakesTheChosenMarkerTheLapMarker)
{
    Dialog d;
    d.crossedMarkers({{1, "#A"}, {2, "B"}});
    d.def(90) = {"Sector 1", "Time [s]", "#A", "B"};
    LapsSectors &m = d.open();
    EXPECT_EQ(m.LapMarkerEntries, QStringList({"A", "B"}));
    EXPECT_EQ(m.LapMarkerIndex, 0);
    m.LapMarkerIndex = 1;
    m.OkayBtn_Click();
    EXPECT_EQ(d.ctx.store.TrackMarkers[1].Name, "A");
    EXPECT_EQ(d.ctx.store.TrackMarkers[2].Name, "#B");
    EXPECT_EQ(d.def(90).StartMarker, "A");
    EXPECT_EQ(d.def(90).EndMarker, "#B");
}
