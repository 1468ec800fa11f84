/*
 * Tests of the analysis file, which holds the whole store, channel table and window settings.
 * fillStore and addPendingWindows build a store and window registry directly, without loading
 * runs. SaveAllDataToFile and LoadProcessedDataFromFile then run round trips: the saved bytes must
 * come back identical, and windows must reopen compacted into slots and capped per kind. offsetsOf
 * finds where each section of a saved file begins by serialising the same items with the save's
 * own writers. Tests use these offsets to read single values and to damage a file in exact places.
 * A damaged file must be refused with one notice, leaving the store, channels, configuration file
 * and open windows unchanged.
 */
#include "runfiles/AnalysisFile.h"
#include "runfiles/AnalysisWindows.h"

#include "RunFileFixtures.h"
#include "common/Cp1252.h"
#include "common/SafeFile.h"
#include "core/ConfigFiles.h"
#include "core/RunStore.h"
#include "runfiles/LoadDataOps.h"
#include "runfiles/PackedRecords.h"
#include "runfiles/ViewBlocks.h"
#include "support/FileSizeLimit.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <cstring>
#include <memory>

using namespace runfile;
using fixture::LoadContext;

namespace {

// Compared against the whole of the prompt text list, so a refused load must show exactly this one
// notice and nothing else.
const QString kLoadError = QStringLiteral("There maybe an error loading the file");
// Expected both from a direct save to an unwritable path and as the notice the save dialog shows
// before it asks again.
const QString kLocked = QStringLiteral("File has been locked by another program or is otherwise inaccessible");

// Three runs with raw bytes and samples, markers with crossings, sections,
// measurements and a summary run, filled in directly as the loaders and
// processing would leave them.
void fillStore(AppContext &ctx)
{
    // A config value of -1 is what LoadWritesTheActivationKeys reads back for an active channel,
    // and 0 for a named but inactive one; these three are written before the store is cleared and
    // sized.
    for (const char *name : {"Position X [m]", "Engine Speed [rpm]", "Gear [-]"})
        SetConfig(ctx, ctx.paths.AnalysisCfgPath, QString::fromLatin1(name), -1);
    ClearCurrentRun(ctx, true);
    RunStore &s = ctx.store;
    // Traced through the loop: rows 1–300, 301–450 and 451–870, so the last row is 870, as
    // HeaderAndTail expects. Raw bytes run 0–309, 310–464 and 465–897.
    const int32_t lengths[] = {300, 150, 420};
    const int32_t rawPerRun[] = {310, 155, 433};
    int32_t row = 1, raw = 0;
    for (int32_t r = 1; r <= 3; ++r) {
        RunRecord &run = s.run(r);
        run.Name = QStringLiteral("Run %1").arg(r);
        run.RunStart = row;
        run.RunEnd = row + lengths[r - 1] - 1;
        run.Length = lengths[r - 1];
        run.RawStart = raw;
        run.RawEnd = raw + rawPerRun[r - 1] - 1;
        // Only run 2 gets a car file, so both an empty and a non-empty string go through the round
        // trip.
        run.CarFile = r == 2 ? QStringLiteral("C:\\Cars\\Blue.car") : QString();
        run.Notes = QStringLiteral("Processed");
        // A non-ASCII character, so the text encoding is exercised and not just the bytes of plain
        // ASCII.
        run.UserComments = QStringLiteral("Wet track, café stop");
        run.RawHeader = {uint8_t(r), 2, 3, 4, 5, 6, 7, 8};
        run.AmbientPressure = 101.3f;
        run.AmbientTemperature = 12.5f + float(r);
        row = run.RunEnd + 1;
        raw = run.RawEnd + 1;
    }
    s.NumRuns = 3;
    // The argument is the last raw byte index (897 here). An ASSERT inside this void helper
    // returns only from fillStore; the calling test goes on.
    ASSERT_TRUE(PreserveRawData(ctx, raw - 1));
    // The i / 13 term keeps the pattern from repeating with the 256-byte cycle of i * 7, so a
    // shifted or swapped block of raw data shows as a difference.
    for (int64_t i = 0; i < s.RawData.byteCount(); ++i)
        s.RawData.data()[i] = uint8_t(i * 7 + i / 13);
    ASSERT_TRUE(PreserveRunData(ctx, row - 1));
    for (int32_t c = 0; c < s.RunData.columns(); ++c)
        for (int32_t i = 1; i <= s.RunData.lastRow(); ++i)
            s.RunData.at(i, c) = float(c) * 1000.0f + float(i) * 0.25f;

    TrackMarker start{0, -5, 0, 5, QStringLiteral("Start #"), {}};
    start.Crossings = {0, {}, true};
    // Crossing list entry 0 stays empty and entries 1 to 3 carry values that grow with the run
    // number, so entries cannot be swapped or dropped unseen.
    for (int32_t r = 0; r <= 3; ++r)
        start.Crossings.items.push_back(r == 0 ? TrackMarkerCrossing{}
                                               : TrackMarkerCrossing{2, {0, {0, 10 * r, 100 * r}, true}});
    s.TrackMarkers[1] = start;
    s.TrackMarkers[2] = TrackMarker{10, 0, 12, 3, QStringLiteral("Turn 1"), {}};
    s.MeasurementDefs[1] = {QStringLiteral("Maximum"), QStringLiteral("Speed [kph]"), QStringLiteral("Start #"),
                            QStringLiteral("Turn 1")};
    // A high, sparse index with an empty second field, so unused definitions between 1 and 90 must
    // round-trip as empty.
    s.MeasurementDefs[90] = {QStringLiteral("Sector 1"), {}, QStringLiteral("Start #"), QStringLiteral("Turn 1")};
    s.MeasurementSelections[2][1] = 5;
    s.MeasurementSelections[6][2] = -3;
    // One enabled and one disabled section, at different indices, so both the flag and the
    // position are checked.
    s.HighlightedSections[0] = {true, 2, 310, 350};
    s.HighlightedSections[5] = {false, 3, 500, 501};
    s.SummaryRunList.push_back(SummaryRun{QStringLiteral("Sprint"), {0, {1, 2, 3, 250}, true}});
    // Many significant digits, so any loss of precision on the way through the file breaks
    // expectSameStore.
    s.GpsOrigin = {-1.2345678901234, 52.123456789012};
}

// Windows whose settings are held by the registry (no window factory).
void addPendingWindows(AppContext &ctx)
{
    WindowRegistry &w = ctx.windows;
    GraphViewState graph;
    graph.MainTitle = QStringLiteral("Speed");
    graph.Series[0].SelYAxis = QStringLiteral("Speed [kph]");
    // A slot taken with only a pending state and no window object; after a reload the slot must
    // still be held (checked in SaveLoadSave).
    w.GraphWindows.slot(1).Free = false;
    w.GraphWindows.slot(1).PendingState = graph;
    TrackMapViewState map;
    map.RunSlotCount = 3;
    map.RunToDisplay = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    map.ViewScale = 2.5f;
    w.PendingStates[QStringLiteral("frmTrackMap")] = map;
    PerformanceTableViewState table;
    table.RunNameTxt = QStringLiteral("Run 2");
    w.PendingStates[QStringLiteral("frmPerformanceTable")] = table;
    DashboardViewState dash;
    dash.SlotIndex = 2;
    dash.Caption = QStringLiteral("Virtual Dashboard: Run 3");
    dash.BackColor = 0x00FF00;
    w.DashWindows[2].PendingState = dash;
}

QByteArray readAll(const QString &path) { return TempDir::read(path); }

// Compares each part of the store that the file carries. Raw bytes and sample columns are compared
// with memcmp, so differences that float == would hide, such as NaN or the sign of zero, also
// fail.
void expectSameStore(const RunStore &x, const RunStore &y)
{
    EXPECT_EQ(x.NumRuns, y.NumRuns);
    EXPECT_TRUE(x.RunInfo == y.RunInfo);
    ASSERT_EQ(x.RawData.byteCount(), y.RawData.byteCount());
    EXPECT_EQ(std::memcmp(x.RawData.data(), y.RawData.data(), size_t(x.RawData.byteCount())), 0);
    ASSERT_EQ(x.RunData.lastRow(), y.RunData.lastRow());
    ASSERT_EQ(x.RunData.columns(), y.RunData.columns());
    for (int32_t c = 0; c < x.RunData.columns(); ++c)
        EXPECT_EQ(std::memcmp(x.RunData.column(c), y.RunData.column(c), size_t(x.RunData.lastRow() + 1) * 4), 0) << c;
    EXPECT_TRUE(x.TrackMarkers == y.TrackMarkers);
    EXPECT_TRUE(x.MeasurementDefs == y.MeasurementDefs);
    EXPECT_EQ(x.MeasurementSelections, y.MeasurementSelections);
    EXPECT_TRUE(x.HighlightedSections == y.HighlightedSections);
    EXPECT_TRUE(x.SummaryRunList == y.SummaryRunList);
    EXPECT_EQ(x.GpsOrigin, y.GpsOrigin);
}

void expectSameStore(const AppContext &a, const AppContext &b)
{
    expectSameStore(a.store, b.store);
    EXPECT_TRUE(a.vars.VarTable == b.vars.VarTable);
    EXPECT_EQ(a.vars.NumVars, b.vars.NumVars);
}

// Where the items of a saved file begin, from the store it was saved from.
struct Offsets {
    // The header is three 32-bit values (HeaderAndTail reads 12 bytes), so the run records start
    // at byte 12.
    int64_t runInfo = 12;
    int64_t rawBound = 0;
    int64_t varTable = 0;
    int64_t runDataBound = 0;
    int64_t selections = 0;
    int64_t views = 0;
};

// Measures an item by writing it with the same writer function the save uses, so these offsets
// follow the format if a writer changes.
template <class T, class Write>
int64_t sizeOf(const T &item, Write write)
{
    BinaryWriter w;
    write(w, item);
    return w.size();
}

// Walks the file in save order: run records, raw bound and bytes, channel table, a bound and the
// summary runs, the sample matrix, markers, selections, measurement definitions, then the window
// blocks.
Offsets offsetsOf(const AppContext &ctx)
{
    const RunStore &s = ctx.store;
    Offsets o;
    o.rawBound = o.runInfo;
    for (const RunRecord &r : s.RunInfo)
        o.rawBound += sizeOf(r, writeRunRecord);
    // Each bound is 6 bytes: a 2-byte type tag and a 4-byte value, read back that way in
    // HeaderAndTail.
    o.varTable = o.rawBound + 6 + s.RawData.byteCount();
    int64_t at = o.varTable;
    for (const VarTableEntry &e : ctx.vars.VarTable)
        at += sizeOf(e, writeVarTableEntry);
    at += 6;
    for (const SummaryRun &r : s.SummaryRunList)
        at += sizeOf(r, writeSummaryRun);
    o.runDataBound = at;
    // NumVars columns of lastRow + 1 floats; for fillStore's store that is NumVars × 871 × 4
    // bytes.
    at += 6 + int64_t(ctx.vars.NumVars) * (s.RunData.lastRow() + 1) * 4;
    for (const TrackMarker &m : s.TrackMarkers)
        at += sizeOf(m, writeTrackMarker);
    o.selections = at;
    // The selections take 21 four-byte values, with the first index running over 7 values fastest.
    at += 21 * 4;
    for (const MeasurementDef &d : s.MeasurementDefs)
        at += sizeOf(d, writeMeasurementDef);
    // The stretch between the measurement definitions and the window blocks has a fixed size and
    // is counted as constants.
    o.views = at + 6 * 14 + 16;
    return o;
}

// Writes in host byte order, which matches the file's little-endian integers on a little-endian
// host; no bounds check, so offsets must lie inside the file.
void putI32(QByteArray &file, int64_t offset, int32_t v) { std::memcpy(file.data() + offset, &v, 4); }

// A window that keeps its settings as the view state it was given.
class FakeWindow : public ManagedWindow {
public:
    // Holds whatever view state was applied, so a test can read back what a reload handed the
    // window.
    std::any state;
    // Counts refresh calls; WindowsReopenCompactedIntoSlots expects exactly one per reopened
    // chart.
    int refreshed = 0;
    std::any viewState() const override { return state; }
    void applyViewState(const std::any &s) override { state = s; }
    void refresh() override { ++refreshed; }
    void closeWindow() override {}
};

} // namespace

TEST(AnalysisFile, SaveLoadSaveGivesTheSameBytes)
{
    // The same round trip is run for two build families, each in its own pair of contexts.
    for (Family family : {Family::TK40, Family::TK7}) {
        SCOPED_TRACE(familyPrefix(family).toStdString());
        TestContext t1(family);
        fillStore(t1.ctx());
        addPendingWindows(t1.ctx());
        // The save must lock the main menus once and unlock them once, even though it succeeds.
        int locks = 0, unlocks = 0;
        t1.ctx().hooks.DisableMainMenus = [&](AppContext &) { ++locks; };
        t1.ctx().hooks.EnableMainMenus = [&](AppContext &) { ++unlocks; };
        const QString first = t1.root() + "/first.run";
        ASSERT_TRUE(SaveAllDataToFile(t1.ctx(), first));
        EXPECT_EQ(locks, 1);
        EXPECT_EQ(unlocks, 1);

        TestContext t2(family);
        ASSERT_TRUE(LoadProcessedDataFromFile(t2.ctx(), first));
        EXPECT_TRUE(t2.prompts().texts().isEmpty()) << t2.prompts().texts().join("; ").toStdString();
        expectSameStore(t1.ctx(), t2.ctx());
        const WindowRegistry &w = t2.ctx().windows;
        EXPECT_EQ(w.GraphWindows.count(), 1);
        EXPECT_FALSE(w.GraphWindows.slot(1).Free) << "a pending graph holds its slot";
        EXPECT_EQ(w.BarChartWindows.count(), 0);
        EXPECT_TRUE(w.PendingStates.count(QStringLiteral("frmTrackMap")));
        EXPECT_TRUE(w.DashWindows[2].PendingState.has_value());

        const QString second = t2.root() + "/second.run";
        ASSERT_TRUE(SaveAllDataToFile(t2.ctx(), second));
        // Byte equality of the two saves shows the load kept everything the save wrote, pending
        // windows included.
        EXPECT_EQ(readAll(first), readAll(second));
    }
}

TEST(AnalysisFile, ClearingTheStoreDropsPendingWindows)
{
    TestContext t(Family::TK40);
    fillStore(t.ctx());
    addPendingWindows(t.ctx());
    const QString withWindows = t.root() + "/with.run";
    ASSERT_TRUE(SaveAllDataToFile(t.ctx(), withWindows));
    ClearCurrentRun(t.ctx(), true);
    const QString cleared = t.root() + "/cleared.run";
    ASSERT_TRUE(SaveAllDataToFile(t.ctx(), cleared));
    // No bar chart, no graph, the single windows closed, no dashboard.
    const QByteArray noWindows = QByteArray::fromHex("030000000000" "030000000000" "0b000000" "0b000000" "0b000000"
                                                     "030000000000" "0b000000");
    // The window-free byte sequence must be absent while windows are pending, so its presence in
    // the cleared file really shows they were dropped.
    EXPECT_FALSE(readAll(withWindows).contains(noWindows));
    EXPECT_TRUE(readAll(cleared).endsWith(noWindows + QByteArray::fromHex("08000000").repeated(200) +
                                          QByteArray::fromHex("981d0000")));
}

TEST(AnalysisFile, HeaderAndTail)
{
    TestContext t(Family::TK40);
    fillStore(t.ctx());
    const QString path = t.root() + "/a.run";
    ASSERT_TRUE(SaveAllDataToFile(t.ctx(), path));
    const QByteArray file = readAll(path);
    EXPECT_EQ(file.left(12).toHex(), QByteArray("981d0000" "0a000000" "03000000")) << "7576, TK40 code 10, 3 runs";
    // The tail is 200 four-byte values followed by the end marker: 200 × 4 + 4 = 804 bytes.
    EXPECT_EQ(file.right(804).toHex(), QByteArray("08000000").repeated(200) + "981d0000");
    // The raw data of a record-layout build is stored column by column.
    const Offsets o = offsetsOf(t.ctx());
    // The number of raw records, which is also the length of each column of the column-by-column
    // raw layout.
    const int64_t rows = t.ctx().store.RawData.upper() + 1;
    BinaryReader bound(file.mid(o.rawBound, 6));
    EXPECT_EQ(bound.i16(), TaggedValue::Long);
    EXPECT_EQ(bound.i32(), rows - 1);
    // Column k of the raw data starts k × rows bytes after the bound, so byte 1 of record 3 sits
    // rows + 3 bytes in.
    EXPECT_EQ(uint8_t(file.at(qsizetype(o.rawBound + 6 + rows + 3))), t.ctx().store.RawData.record(3)[1]) << "byte 2 of record 3";

    // The sample matrix column by column, rows 0..L each.
    BinaryReader r(file);
    // The + 2 skips the bound's type tag, so the next read is the last row index itself.
    r.seek(o.runDataBound + 2);
    const int32_t lastRow = r.i32();
    EXPECT_EQ(lastRow, 870);
    // Skips columns 0 and 1 (871 floats each) and 40 more values: (2 × 871 + 40) × 4 = 7128 bytes,
    // landing on row 40 of column 2.
    r.skip((2 * int64_t(lastRow + 1) + 40) * 4);
    EXPECT_EQ(r.f32(), t.ctx().store.RunData.at(40, 2)) << "row 40 of column 2";

    // The selections with the first index running fastest.
    r.seek(o.selections + (1 * 7 + 2) * 4);
    EXPECT_EQ(r.i32(), 5) << "(2, 1)";
    r.seek(o.selections + (2 * 7 + 6) * 4);
    EXPECT_EQ(r.i32(), -3) << "(6, 2)";
}

TEST(AnalysisFile, SampleMatrixHasNumVarsColumnsWithNoRunLoaded)
{
    TestContext t1(Family::KM60);
    ClearCurrentRun(t1.ctx(), true);
    // Precondition: a cleared store's matrix width differs from NumVars, so the later equality
    // shows the load sized it from NumVars.
    ASSERT_NE(t1.ctx().store.RunData.columns(), t1.ctx().vars.NumVars);
    const QString path = t1.root() + "/empty.run";
    ASSERT_TRUE(SaveAllDataToFile(t1.ctx(), path));

    TestContext t2(Family::KM60);
    EXPECT_TRUE(LoadProcessedDataFromFile(t2.ctx(), path));
    EXPECT_TRUE(t2.prompts().texts().isEmpty());
    EXPECT_EQ(t2.ctx().store.NumRuns, 0);
    EXPECT_EQ(t2.ctx().store.RunData.columns(), t2.ctx().vars.NumVars);
}

TEST(AnalysisFile, LoadWritesTheActivationKeys)
{
    TestContext t1(Family::TK40);
    fillStore(t1.ctx());
    const QString path = t1.root() + "/a.run";
    ASSERT_TRUE(SaveAllDataToFile(t1.ctx(), path));

    TestContext t2(Family::TK40);
    ASSERT_TRUE(LoadProcessedDataFromFile(t2.ctx(), path));
    AppContext &ctx = t2.ctx();
    EXPECT_EQ(GetConfig(ctx, ctx.paths.AnalysisCfgPath, "Engine Speed [rpm]"), -1.0f);
    // Not among fillStore's three keys, yet -1 after the load: the load writes a key for each
    // active channel of the file.
    EXPECT_EQ(GetConfig(ctx, ctx.paths.AnalysisCfgPath, "Time [s]"), -1.0f);
    EXPECT_EQ(GetConfig(ctx, ctx.paths.AnalysisCfgPath, "Analogue 1 [V]"), 0.0f) << "named but inactive";

    QByteArray text;
    ASSERT_TRUE(kv::readFileWhole(ctx.paths.AnalysisCfgPath, text).ok);
    QSet<QString> names;
    // Channel 0 is left out; only entries with a name are expected to have a key.
    for (int i = 1; i < ch::Count; ++i)
        if (!ctx.vars.entry(i).Name.isEmpty())
            names.insert(ctx.vars.entry(i).Name);
    QSet<QString> keys;
    for (const ConfigPair &p : parseConfigText(text)) {
        EXPECT_FALSE(p.key.isEmpty()) << "an unnamed channel writes no key";
        EXPECT_FALSE(keys.contains(p.key)) << p.key.toStdString();
        keys.insert(p.key);
    }
    // Every key must be unique and non-empty, and the key set must cover each named channel.
    EXPECT_TRUE(keys.contains(names)) << "every named channel has its key";
}

TEST(AnalysisFile, WindowsReopenCompactedIntoSlots)
{
    TestContext t1(Family::TK40);
    fillStore(t1.ctx());
    WindowRegistry &w1 = t1.ctx().windows;
    FakeWindow chartA, chartC, map, dash;
    auto chartOf = [](const char *channel) {
        BarChartViewState b;
        b.DisplayVar = QString::fromLatin1(channel);
        return b;
    };
    chartA.state = chartOf("Speed [kph]");
    chartC.state = chartOf("Gear [-]");
    // Slots 1 and 3 taken with slot 2 free, so the reload must close the gap.
    w1.BarChartWindows.take(1, &chartA);
    w1.BarChartWindows.take(3, &chartC); // slot 2 stays free
    TrackMapViewState mapState;
    mapState.RunSlotCount = 2;
    map.state = mapState;
    w1.registerWindow(QStringLiteral("frmTrackMap"), &map);
    dash.state = DashboardViewState{0, QStringLiteral("Dash"), 0x123456, {1, 2, 3, 4, StateMaximised}};
    // Dashboard slot 1 marked open with its window, so its state is saved with a maximised
    // placement.
    w1.DashWindows[1] = {true, &dash};
    const QString path = t1.root() + "/a.run";
    ASSERT_TRUE(SaveAllDataToFile(t1.ctx(), path));

    TestContext t2(Family::TK40);
    std::vector<std::unique_ptr<FakeWindow>> made;
    QStringList calls;
    t2.ctx().hooks.openWindow = [&](AppContext &ctx, const QString &cls, int32_t slot) -> ManagedWindow * {
        // Logs class, slot and the registry's NewWindowIndex at the moment each window is asked
        // for, so the order and numbering of reopening can be compared.
        calls << QStringLiteral("%1 %2 %3").arg(cls).arg(slot).arg(ctx.windows.NewWindowIndex);
        made.push_back(std::make_unique<FakeWindow>());
        return made.back().get();
    };
    ASSERT_TRUE(LoadProcessedDataFromFile(t2.ctx(), path));
    // The charts from slots 1 and 3 come back in slots 1 and 2, then the track map (slot 0) and
    // the dashboard (slot 1).
    EXPECT_EQ(calls, QStringList({"frmHistoGraph 1 1", "frmHistoGraph 2 2", "frmTrackMap 0 2", "frmVirtualDash 1 2"}));

    const WindowRegistry &w2 = t2.ctx().windows;
    ASSERT_EQ(w2.BarChartWindows.count(), 2);
    auto chartIn = [&](int32_t slot) {
        const auto *win = dynamic_cast<const FakeWindow *>(w2.BarChartWindows.slot(slot).Form);
        EXPECT_NE(win, nullptr);
        EXPECT_EQ(win ? win->refreshed : 0, 1) << "each chart draws itself";
        const auto *s = win ? std::any_cast<BarChartViewState>(&win->state) : nullptr;
        return s ? s->DisplayVar : QString();
    };
    EXPECT_EQ(chartIn(1), "Speed [kph]");
    EXPECT_EQ(chartIn(2), "Gear [-]");
    EXPECT_EQ(w2.GraphWindows.count(), 0) << "no graph open: the count is 0";
    EXPECT_EQ(w2.loaded(QStringLiteral("frmTrackMap")), made[2].get());
    ASSERT_TRUE(w2.DashWindows[1].Open);
    const auto *d = std::any_cast<DashboardViewState>(&made[3]->state);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->SlotIndex, 1);
    EXPECT_EQ(d->Caption, "Dash");
    EXPECT_EQ(d->Placement.WindowState, StateMaximised);
}

// A file listing thousands of windows kept the program busy for minutes (and
// 5,000 bar charts overflowed the stack): the first 50 of each kind open,
// the user is told of the rest, and everything else loads.
TEST(AnalysisFile, AtMostFiftyWindowsOfAKindReopen)
{
    // The cases are exactly at the limit, one past it, and far past it for two kinds at once; each
    // case's notice names only the kinds that were cut.
    const struct {
        size_t barCharts, graphs;
        QString notice;
    } cases[] = {
        {50, 50, {}},
        {51, 3, "The file lists 51 bar charts: only the first 50 were opened."},
        {5000, 1000, "The file lists 5000 bar charts and 1000 graphs: only the first 50 of each were opened."},
    };
    for (const auto &c : cases) {
        TestContext t(Family::TK40);
        int opened = 0;
        std::vector<std::unique_ptr<FakeWindow>> made;
        t.ctx().hooks.openWindow = [&](AppContext &, const QString &, int32_t) -> ManagedWindow * {
            ++opened;
            made.push_back(std::make_unique<FakeWindow>());
            return made.back().get();
        };
        AnalysisViews views;
        for (size_t k = 0; k < c.barCharts; ++k) {
            views.BarCharts.emplace_back();
            views.BarCharts.back().MainTitle = QString::number(k + 1);
        }
        views.Graphs.resize(c.graphs);
        views.TrackMap = TrackMapViewState{};
        // Called directly with built view lists, so no file has to be written for thousands of
        // windows.
        reopenAnalysisWindows(t.ctx(), views);

        const WindowRegistry &w = t.ctx().windows;
        EXPECT_EQ(w.BarChartWindows.count(), std::min<int32_t>(int32_t(c.barCharts), 50)) << c.barCharts;
        EXPECT_EQ(w.GraphWindows.count(), std::min<int32_t>(int32_t(c.graphs), 50)) << c.graphs;
        const auto *last = std::any_cast<BarChartViewState>(
            &dynamic_cast<const FakeWindow *>(w.BarChartWindows.slot(w.BarChartWindows.count()).Form)->state);
        EXPECT_EQ(last->MainTitle, QString::number(w.BarChartWindows.count())) << "the first ones, in order";
        EXPECT_NE(w.loaded(QStringLiteral("frmTrackMap")), nullptr) << "the other windows still open";
        // One window per kept chart and graph, plus the single track map.
        EXPECT_EQ(opened, w.BarChartWindows.count() + w.GraphWindows.count() + 1);
        EXPECT_EQ(t.prompts().texts(), c.notice.isEmpty() ? QStringList() : QStringList{c.notice});
        // A save right after the reload lists only the windows actually opened, not the ones cut.
        EXPECT_EQ(collectAnalysisViews(t.ctx()).BarCharts.size(), size_t(w.BarChartWindows.count()))
            << "the next save keeps what was opened";
    }
}

// The offset of field k (RunStart 0, RunEnd 1, RawStart 2, RawEnd 3, Length
// 4) of run r in a saved file.
int64_t runField(const AppContext &ctx, int32_t r, int k)
{
    int64_t at = offsetsOf(ctx).runInfo;
    for (int32_t j = 0; j < r; ++j)
        at += sizeOf(ctx.store.RunInfo[size_t(j)], writeRunRecord);
    // Inside a run record: 2 bytes, then the name in its cp1252 bytes, then the 4-byte fields in
    // the order of the comment above.
    return at + 2 + cp1252::encode(ctx.store.run(r).Name).size() + 4 * k;
}

// A damaged analysis file is found damaged before anything changes: the
// user's runs, channels, windows and configuration stay as they were.
TEST(AnalysisFile, DamagedFilesChangeNothing)
{
    TestContext t1(Family::TK40);
    fillStore(t1.ctx());
    addPendingWindows(t1.ctx());
    const QString path = t1.root() + "/a.run";
    ASSERT_TRUE(SaveAllDataToFile(t1.ctx(), path));
    // The good file and its offsets come from t1's store, so each case damages a file whose layout
    // is known to the byte.
    const QByteArray good = readAll(path);
    const Offsets o = offsetsOf(t1.ctx());
    auto field = [&](int32_t r, int k) { return runField(t1.ctx(), r, k); };

    const struct {
        const char *what;
        std::function<void(QByteArray &)> damage;
    } cases[] = {
        {"the header alone", [](QByteArray &f) { f = QByteArray::fromHex("981d00000a000000"); }},
        {"cut in the run records", [](QByteArray &f) { f.truncate(100); }},
        {"cut in the raw data", [&](QByteArray &f) { f.truncate(o.rawBound + 200); }},
        {"cut in the sample matrix", [&](QByteArray &f) { f.truncate(o.runDataBound + 4000); }},
        {"cut in the window blocks", [&](QByteArray &f) { f.truncate(o.views + 300); }},
        {"end marker missing", [](QByteArray &f) { f.chop(4); }},
        {"end marker wrong", [](QByteArray &f) { putI32(f, f.size() - 4, 7577); }},
        {"11 runs", [](QByteArray &f) { putI32(f, 8, 11); }},
        {"negative run count", [](QByteArray &f) { putI32(f, 8, -1); }},
        {"raw bound beyond the file", [&](QByteArray &f) { putI32(f, o.rawBound + 2, 0x7fffffff); }},
        {"negative raw bound", [&](QByteArray &f) { putI32(f, o.rawBound + 2, -5); }},
        {"bound of unknown type", [&](QByteArray &f) { f[qsizetype(o.rawBound)] = 0x05; }},
        {"sample bound beyond the file", [&](QByteArray &f) { putI32(f, o.runDataBound + 2, 0x7fffffff); }},
        {"run ends after the last row", [&](QByteArray &f) { putI32(f, field(3, 1), 1000000); }},
        {"channel column outside the matrix", [&](QByteArray &f) { putI32(f, o.varTable + 10 + 2 + 8 + 2, 500); }},
        {"two channels in one column", [&](QByteArray &f) { putI32(f, o.varTable + 10 + 2 + 8 + 2, 1); }},
        {"bar chart count beyond the file", [&](QByteArray &f) { putI32(f, o.views + 2, 0x7fffffff); }},
        // The run table must lie as the store keeps it, or the next run
        // appended would overwrite another run's rows and raw data.
        {"runs in the wrong order", [&](QByteArray &f) {
             // Swaps all five fields of runs 1 and 2, so each record stays valid on its own and
             // only their order is wrong.
             for (int k = 0; k < 5; ++k) {
                 const QByteArray one = f.mid(field(1, k), 4), two = f.mid(field(2, k), 4);
                 f.replace(field(1, k), 4, two);
                 f.replace(field(2, k), 4, one);
             }
         }},
        {"rows of run 1 copied to run 2", [&](QByteArray &f) {
             // Copies RunStart and RunEnd of run 1 into run 2 and sets Length to 300, so run 2 is
             // consistent but overlaps run 1's rows 1–300.
             f.replace(field(2, 0), 8, f.mid(field(1, 0), 8));
             putI32(f, field(2, 4), 300);
         }},
        {"raw data of run 1 copied to run 2", [&](QByteArray &f) { f.replace(field(2, 2), 8, f.mid(field(1, 2), 8)); }},
        {"a gap before run 3", [&](QByteArray &f) { putI32(f, field(3, 0), 452); putI32(f, field(3, 4), 419); }},
        {"Length not RunEnd - RunStart + 1", [&](QByteArray &f) { putI32(f, field(2, 4), 149); }},
        {"run 1 not from row 1", [&](QByteArray &f) { putI32(f, field(1, 0), 0); putI32(f, field(1, 4), 301); }},
        {"run without raw data", [&](QByteArray &f) { putI32(f, field(3, 3), 464); }},
    };

    // The user's own analysis: other runs, another channel set, a window.
    TestContext t2(Family::TK40);
    // The second context gets its own channel activation, different from the file's, so a partial
    // load would show in the channel table or config file.
    SetConfig(t2.ctx(), t2.ctx().paths.AnalysisCfgPath, "Analogue 1 [V]", -1);
    ClearCurrentRun(t2.ctx(), true);
    RunStore &mine = t2.ctx().store;
    mine.NumRuns = 1;
    mine.run(1) = RunRecord{QStringLiteral("Mine"), 1, 50, 0, 59, 50};
    ASSERT_TRUE(PreserveRawData(t2.ctx(), 59));
    ASSERT_TRUE(PreserveRunData(t2.ctx(), 50));
    mine.RunData.at(20, 1) = 4.5f;
    t2.ctx().windows.GraphWindows.slot(1).Free = false;
    // Snapshots taken before any damaged load; each case compares against these and not against
    // the previous case.
    const RunStore before = mine;
    const ChannelTable varsBefore = t2.ctx().vars;
    const QByteArray configBefore = readAll(t2.ctx().paths.AnalysisCfgPath);
    // The starting store must itself be consistent, so each refusal below comes from the file and
    // not from the store it would replace.
    ASSERT_EQ(storeFault(t2.ctx()), QString());

    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray file = good;
        c.damage(file);
        const QString damaged = t1.write("damaged.run", file);
        // Cleared per case so each damaged file must produce exactly the one load-error notice.
        t2.prompts().shown.clear();
        EXPECT_FALSE(LoadProcessedDataFromFile(t2.ctx(), damaged));
        EXPECT_EQ(t2.prompts().texts(), QStringList{kLoadError});
        expectSameStore(before, mine);
        EXPECT_TRUE(t2.ctx().vars.VarTable == varsBefore.VarTable);
        EXPECT_EQ(t2.ctx().vars.NumVars, varsBefore.NumVars);
        EXPECT_EQ(readAll(t2.ctx().paths.AnalysisCfgPath), configBefore) << "no activation key was written";
        EXPECT_FALSE(t2.ctx().windows.GraphWindows.slot(1).Free) << "the windows stay open";
    }
}

// A run of no rows (four KM60 records give none) beside a real one saves,
// loads back unprocessed, and the next run appended goes after both.
TEST(AnalysisFile, RunWithoutRowsLoadsBack)
{
    using fixture::recordFile;
    LoadContext t1(Family::KM60);
    LoadDataFromFile(t1.ctx(), t1.file("real.run", recordFile(KM60Raw, 120, 1)));
    LoadDataFromFile(t1.ctx(), t1.file("tiny.run", recordFile(KM60Raw, 4, 2)));
    ASSERT_EQ(t1.ctx().store.NumRuns, 2);
    ASSERT_EQ(t1.ctx().store.run(2).Length, 0);
    const QString path = t1.root() + "/both.run";
    ASSERT_TRUE(SaveAllDataToFile(t1.ctx(), path));

    LoadContext t2(Family::KM60);
    ASSERT_TRUE(LoadProcessedDataFromFile(t2.ctx(), path));
    EXPECT_TRUE(t2.prompts().texts().isEmpty());
    expectSameStore(t1.ctx().store, t2.ctx().store);
    EXPECT_EQ(storeFault(t2.ctx()), QString());

    // A copy taken before the third run is appended, to check that the earlier raw bytes and
    // samples are left in place.
    const RunStore loaded = t2.ctx().store;
    LoadDataFromFile(t2.ctx(), t2.file("third.run", recordFile(KM60Raw, 60, 3)));
    const RunStore &s = t2.ctx().store;
    ASSERT_EQ(s.NumRuns, 3);
    // Run 2 has no rows, so run 3's rows follow run 1's directly, while its raw bytes still follow
    // run 2's.
    EXPECT_EQ(s.run(3).RunStart, s.run(1).RunEnd + 1);
    EXPECT_EQ(s.run(3).RawStart, s.run(2).RawEnd + 1);
    EXPECT_EQ(std::memcmp(s.RawData.data(), loaded.RawData.data(), size_t(loaded.RawData.byteCount())), 0);
    for (int32_t c = 0; c < s.RunData.columns(); ++c)
        EXPECT_EQ(std::memcmp(s.RunData.column(c), loaded.RunData.column(c), size_t(loaded.RunData.lastRow() + 1) * 4), 0);
    EXPECT_EQ(storeFault(t2.ctx()), QString());
}

// A save killed at any moment leaves the target complete or absent: a new
// target does not exist until the file is whole.
TEST(AnalysisFile, NewTargetAppearsOnlyWhenWhole)
{
    TestContext t(Family::TK40);
    fillStore(t.ctx());
    const QString path = t.root() + "/new.run";
    bool existedDuringSave = true;
    // Its viewState is called during the save, so it records whether the target path already
    // exists at that moment.
    struct Watcher : FakeWindow {
        const QString *path = nullptr;
        bool *seen = nullptr;
        std::any viewState() const override
        {
            *seen = QFile::exists(*path);
            return TrackMapViewState{};
        }
    } watcher;
    watcher.path = &path;
    watcher.seen = &existedDuringSave;
    t.ctx().windows.registerWindow(QStringLiteral("frmTrackMap"), &watcher);
    ASSERT_TRUE(SaveAllDataToFile(t.ctx(), path));
    // The target did not exist while the save was collecting window states, so the file was built
    // elsewhere and appeared only at the end.
    EXPECT_FALSE(existedDuringSave);
    EXPECT_TRUE(QFile::exists(path));
}

TEST(AnalysisFile, FailedSaveSaysSoAndWritesNothing)
{
    TestContext t(Family::TK40);
    fillStore(t.ctx());
    // A folder that does not exist, so opening the target fails before anything is written.
    const QString path = t.root() + "/no/such/folder/a.run";
    EXPECT_FALSE(SaveAllDataToFile(t.ctx(), path));
    EXPECT_EQ(t.prompts().texts(), QStringList{kLocked});
    EXPECT_FALSE(QFile::exists(path));
}

// The end of the file fails to reach the disk: the save fails and the file
// saved before stays as it was.
TEST(AnalysisFile, SaveWhoseEndFailsKeepsTheOldFile)
{
    TestContext t(Family::TK40);
    fillStore(t.ctx());
    const QString path = t.root() + "/a.run";
    ASSERT_TRUE(SaveAllDataToFile(t.ctx(), path));
    const QByteArray before = readAll(path);
    ASSERT_GT(before.size(), 100);
    {
        // Scoped to the one save; the store is unchanged, so the new file would be the same size,
        // and a limit 10 bytes under it keeps the write from finishing.
        const FileSizeLimit limit(before.size() - 10);
        EXPECT_FALSE(SaveAllDataToFile(t.ctx(), path));
    }
    EXPECT_EQ(readAll(path), before);
}

TEST(AnalysisFile, SaveThroughTheDialog)
{
    TestContext t(Family::TK40);
    fillStore(t.ctx());
    installAnalysisFileHooks(t.ctx());
    ASSERT_TRUE(t.ctx().hooks.SaveAnalysis && t.ctx().hooks.LoadAnalysisFile && t.ctx().hooks.SaveAnalysisFile);

    // Cancelled: nothing written, nothing shown but the dialog.
    EXPECT_FALSE(t.ctx().hooks.SaveAnalysis(t.ctx()));
    EXPECT_EQ(t.prompts().shown, QStringList{"save: Save Run Data"});

    // A path that cannot be written asks again.
    t.prompts().shown.clear();
    const QString good = t.root() + "/dialog.run";
    // The first answer cannot be written, so the dialog must show the locked notice and ask again,
    // taking the second path.
    t.prompts().saveResults = {t.root() + "/missing/x.run", good};
    EXPECT_TRUE(t.ctx().hooks.SaveAnalysis(t.ctx()));
    EXPECT_EQ(t.prompts().shown,
              QStringList({"save: Save Run Data", "notice: " + kLocked, "save: Save Run Data"}));
    // The written file ends in the last of the 200 trailing values and the end marker, so the save
    // through the dialog is complete.
    EXPECT_TRUE(readAll(good).endsWith(QByteArray::fromHex("08000000981d0000")));
}
