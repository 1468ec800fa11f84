#include "PerfRuns.h"
#include "common/MathRoutines.h"
#include "common/drawing/PrintableWindow.h"
#include "common/drawing/RecordingSurface.h"
#include "results/PerformanceTable.h"
#include "support/TestContext.h"

#include <QFile>

#include <gtest/gtest.h>

using results::PerformanceTable;

namespace {

class FakeView : public results::PerformanceTableView {
public:
    int settingsShown = 0, tablesShown = 0;
    QString clipboard;
    void showSettings() override { ++settingsShown; }
    void showTables() override { ++tablesShown; }
    void setClipboardText(const QString &text) override { clipboard = text; }
};

class PerformanceTableTest : public ::testing::Test {
protected:
    void SetUp() override { activatePerfChannels(ctx()); }
    AppContext &ctx() { return t.ctx(); }
    QStringList notices() { return t.prompts().texts(); }
    int calculations() { return int(t.services().progress.events.filter("wait: Calculating Performance tables").size()); }
    void writeTemplate(const QByteArray &text)
    {
        QFile f(ctx().paths.SummaryPerformanceCfgPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    TestContext t;
    FakeView view;
};

// A run of three seconds: a launch to 15 (so a 3 x 3 grid) and a stop.
std::vector<PerfRow> shortRun()
{
    RunDrawing d;
    d.hold(0, 20).ramp(15, 150, 0.3f).ramp(0, 110, 0.5f).hold(0, 21);
    return d.rows;
}

} // namespace

// Start and end are seconds after the run's first row, made rows at 100 a
// second with halves to even: 0.125 s is 12 rows, so a speed of 10 on row
// 13 stays outside the window. The time channel need not start at 0.
TEST_F(PerformanceTableTest, TestWindowRowsFromSeconds)
{
    RunDrawing d;
    d.hold(0, 13).row(10, 0).hold(0, 20);
    const int32_t r = addPerfRun(ctx(), d.rows);
    float *time = perfColumn(ctx(), ch::Time);
    for (int32_t i = ctx().store.run(r).RunStart; i <= ctx().store.run(r).RunEnd; ++i)
        time[i] += 100;

    PerformanceTable table(ctx(), view);
    table.Form_Load();
    EXPECT_EQ(table.StartTimeTxt, "0");
    EXPECT_TRUE(table.EndTimeTxt.startsWith("0.33")) << table.EndTimeTxt.toStdString() << ", not 100.33";
    const struct {
        const char *end;
        int32_t rows;
    } cases[] = {{"0.125", 2}, {"0.13", 3}, {"0,13", 3}, {"0.12", 2}};
    for (const auto &c : cases) {
        table.SSTab_Click(results::TabOptions);
        table.EndTimeTxt = c.end;
        table.SSTab_Click(results::TabTiming);
        EXPECT_EQ(table.AccelGrid.rows(), c.rows) << c.end;
        EXPECT_EQ(table.EndTimeTxt, c.end) << "the field keeps its comma";
    }
    EXPECT_TRUE(notices().isEmpty());
}

// A test window that is empty, reversed or outside the run gets its notice
// and the tables stay as they were.
TEST_F(PerformanceTableTest, TestWindowNotices)
{
    addPerfRun(ctx(), shortRun());
    PerformanceTable table(ctx(), view);
    table.Form_Load();
    table.SSTab_Click(results::TabTiming);
    ASSERT_EQ(view.tablesShown, 1);
    const QString before = gridTexts(table.AccelGrid);
    const QString ends = "The end time must be greater than the start time";
    const QString range = "The times you have entered are out of range for this run";
    const struct {
        const char *start, *end;
        QString notice;
    } cases[] = {{"5", "5", ends},     {"2", "1", ends},   {"0", "3.02", range},
                 {"-1", "2", range},   {"0", "", ends},    {"x", "3", QString()}};
    for (const auto &c : cases) {
        t.prompts().shown.clear();
        table.SSTab_Click(results::TabOptions);
        table.StartTimeTxt = c.start;
        table.EndTimeTxt = c.end;
        table.SSTab_Click(results::TabTiming);
        EXPECT_EQ(notices(), c.notice.isEmpty() ? QStringList() : QStringList{c.notice}) << c.start << " " << c.end;
        EXPECT_EQ(table.shownTab(), results::TabTiming);
        EXPECT_EQ(gridTexts(table.AccelGrid), before);
    }
    EXPECT_EQ(view.tablesShown, 2) << "only the window from 0 (\"x\") to the last row was calculated";
}

TEST_F(PerformanceTableTest, RunNumberWrapsAround)
{
    for (const char *name : {"First", "Second", "Third"})
        addPerfRun(ctx(), shortRun(), name);
    PerformanceTable table(ctx(), view);
    table.Form_Load();
    EXPECT_EQ(table.RunNameTxt, "First");
    EXPECT_EQ(table.EndTimeTxt, "3");
    const struct {
        const char *typed, *shown, *name;
    } cases[] = {{"0", "3", "Third"}, {"4", "1", "First"}, {"2", "2", "Second"}, {"-7", "3", "Third"},
                 {"2.6", "2.6", "Third"}, {"", "3", "Third"}, {"Run 2", "Run 2", "Second"}};
    for (const auto &c : cases) {
        table.setRunToDisplay(c.typed);
        EXPECT_EQ(table.RunToDisplay, c.shown) << c.typed;
        EXPECT_EQ(table.RunNameTxt, c.name) << c.typed;
    }
    table.setRunToDisplay("3");
    table.RunUpDown_Change(1);
    EXPECT_EQ(table.RunToDisplay, "1");
    table.RunUpDown_Change(-1);
    EXPECT_EQ(table.RunToDisplay, "3");
}

// With no run loaded the run fields stay empty and nothing is calculated.
TEST_F(PerformanceTableTest, NoRunLoaded)
{
    PerformanceTable table(ctx(), view);
    table.Form_Load();
    EXPECT_EQ(table.RunToDisplay, "1");
    EXPECT_EQ(table.RunNameTxt, "");
    EXPECT_EQ(table.StartTimeTxt, "");
    EXPECT_EQ(table.EndTimeTxt, "");
    table.SSTab_Click(results::TabTiming);
    table.RunToDisplay_Change();
    EXPECT_EQ(view.tablesShown, 0);
    EXPECT_TRUE(notices().isEmpty());
}

// No keys: nothing selected, so kph, metres and the direct method; closing
// writes all six keys as 0. Keys that are set choose, the second of a
// frame winning.
TEST_F(PerformanceTableTest, OptionsFromTheKeys)
{
    const int32_t r = addPerfRun(ctx(), shortRun());
    float *ft = perfColumn(ctx(), ch::DistanceFt);
    for (int32_t i = ctx().store.run(r).RunStart; i <= ctx().store.run(r).RunEnd; ++i)
        ft[i] *= 3.28084f;
    {
        PerformanceTable table(ctx(), view);
        table.Form_Load();
        for (const results::OptionButton *o : {&table.MphOption, &table.KphOption, &table.MetersOption,
                                               &table.FeetOption, &table.AssembledDataOption,
                                               &table.NoAssembledDataOption}) {
            EXPECT_FALSE(o->Value);
            EXPECT_TRUE(o->Enabled);
        }
        table.SSTab_Click(results::TabDistance);
        EXPECT_EQ(table.AccelGrid.text(0, 1), "0 kph");
        PerformanceTable feet(ctx(), view);
        feet.Form_Load();
        feet.selectOption(feet.FeetOption);
        feet.SSTab_Click(results::TabDistance);
        const double m = kv::GetVal_NI(table.DistanceGrid.text(2, 1)), f = kv::GetVal_NI(feet.DistanceGrid.text(2, 1));
        EXPECT_NEAR(f / m, 3.28, 0.03) << "metres unless feet are chosen";
        table.Form_Unload();
    }
    for (const char *key : results::kPerformanceKeys)
        EXPECT_EQ(GetConfigString(ctx(), ctx().paths.AnalysisCfgPath, key), "0") << key;

    const QString cfg = ctx().paths.AnalysisCfgPath;
    SetConfig(ctx(), cfg, "MphPerformance", -1);
    SetConfig(ctx(), cfg, "KphPerformance", -1);
    SetConfig(ctx(), cfg, "FeetPerformance", -1);
    SetConfig(ctx(), cfg, "AssembledPerformance", -1);
    PerformanceTable table(ctx(), view);
    table.Form_Load();
    EXPECT_FALSE(table.MphOption.Value) << "both set: kph wins";
    EXPECT_TRUE(table.KphOption.Value);
    EXPECT_TRUE(table.FeetOption.Value);
    EXPECT_TRUE(table.AssembledDataOption.Value);
    table.selectOption(table.MphOption);
    EXPECT_FALSE(table.KphOption.Value);
    table.Form_Unload();
    const float written[] = {-1, 0, 0, -1, -1, 0};
    for (size_t k = 0; k < 6; ++k)
        EXPECT_EQ(GetConfig(ctx(), cfg, results::kPerformanceKeys[k]), written[k]) << results::kPerformanceKeys[k];
}

// A unit whose channel is off cannot be chosen; with neither channel of a
// kind on, a notice and both options disabled. (Speed [kph] is always on
// in a processed run; the flags are set here as a channel table could
// hold them.)
TEST_F(PerformanceTableTest, UnitsFollowTheChannels)
{
    struct Case {
        bool mphOn, kphOn, metresOn, feetOn;
        bool mph, mphEnabled, kph, kphEnabled, metres, metresEnabled, feet, feetEnabled;
        QStringList notices;
    };
    const QString noSpeed = "Neither speed in Kph or Mph is available for this analysis";
    const QString noDistance = "Distance is not available in meters or feet for this analysis";
    const Case cases[] = {
        {false, true, true, false, false, false, true, true, true, true, false, false, {}},
        {true, false, false, true, true, true, false, false, false, false, true, true, {}},
        {false, false, false, false, false, false, false, false, false, false, false, false, {noSpeed, noDistance}},
    };
    for (const Case &c : cases) {
        t.prompts().shown.clear();
        ctx().vars.entry(ch::SpeedMph).Active = c.mphOn;
        ctx().vars.entry(ch::SpeedKph).Active = c.kphOn;
        ctx().vars.entry(ch::DistanceM).Active = c.metresOn;
        ctx().vars.entry(ch::DistanceFt).Active = c.feetOn;
        PerformanceTable table(ctx(), view);
        table.Form_Load();
        EXPECT_EQ(notices(), c.notices);
        EXPECT_EQ(table.MphOption.Value, c.mph);
        EXPECT_EQ(table.MphOption.Enabled, c.mphEnabled);
        EXPECT_EQ(table.KphOption.Value, c.kph);
        EXPECT_EQ(table.KphOption.Enabled, c.kphEnabled);
        EXPECT_EQ(table.MetersOption.Value, c.metres);
        EXPECT_EQ(table.MetersOption.Enabled, c.metresEnabled);
        EXPECT_EQ(table.FeetOption.Value, c.feet);
        EXPECT_EQ(table.FeetOption.Enabled, c.feetEnabled);
    }
}

// With neither distance channel on there is nothing to measure distances
// with: after the notice the distance grid keeps its speeds and diagonal
// and reads "na" in every pair (never the 0.00 the shared column of
// inactive channels would give), in both methods; the time grid is as ever.
TEST_F(PerformanceTableTest, WithoutADistanceChannelEveryDistanceReadsNa)
{
    RunDrawing d; // to 25 and back: a 4 x 4 grid, so the assembled method sums
    d.hold(0, 20).ramp(25, 250, 0.3f).ramp(0, 200, 0.5f).hold(0, 21);
    addPerfRun(ctx(), d.rows);
    ctx().vars.entry(ch::DistanceM).Active = false;
    ctx().vars.entry(ch::DistanceFt).Active = false;
    for (const bool assembled : {false, true}) {
        SCOPED_TRACE(assembled ? "assembled" : "direct");
        t.prompts().shown.clear();
        PerformanceTable table(ctx(), view);
        table.Form_Load();
        EXPECT_EQ(notices(), QStringList{"Distance is not available in meters or feet for this analysis"});
        if (assembled)
            table.selectOption(table.AssembledDataOption);
        table.SSTab_Click(results::TabDistance);
        const kv::TableGrid &g = table.DistanceGrid;
        ASSERT_EQ(g.rows(), 4);
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_EQ(g.text(k, 0), table.AccelGrid.text(k, 0)) << "the speeds stay";
        for (int32_t r = 1; r < 4; ++r)
            for (int32_t c = 1; c < 4; ++c)
                EXPECT_EQ(g.text(r, c), r == c ? "==" : "na") << r << "," << c;
        EXPECT_EQ(g.foreColor(4 - 1, 1), results::kAccelText);
        EXPECT_EQ(g.foreColor(1, 4 - 1), results::kBrakeText);
        EXPECT_NE(table.AccelGrid.text(2, 1), "na") << "the time grid is measured as ever";
    }
}

// Leaving "Options" calculates, whatever tab is shown next; moving between
// the other tabs does not; a change of run (the refresh hook) does on a
// table tab only.
TEST_F(PerformanceTableTest, CalculatesOnLeavingOptionsOnly)
{
    addPerfRun(ctx(), shortRun());
    PerformanceTable table(ctx(), view);
    table.Form_Load();
    EXPECT_EQ(calculations(), 0);
    table.SSTab_Click(results::TabSummary);
    EXPECT_EQ(calculations(), 1);
    table.SSTab_Click(results::TabTiming);
    table.SSTab_Click(results::TabDistance);
    EXPECT_EQ(calculations(), 1);
    table.RunToDisplay_Change();
    EXPECT_EQ(calculations(), 2);
    table.SSTab_Click(results::TabOptions);
    table.RunToDisplay_Change();
    EXPECT_EQ(calculations(), 2);
    table.SSTab_Click(results::TabOptions);
    EXPECT_EQ(calculations(), 3) << "leaving Options for Options";
    EXPECT_EQ(view.tablesShown, 3);
    EXPECT_FALSE(t.services().progress.pleaseWaitShown);
}

// The clipboard text of the shown tab: a grid's cells each followed by a
// TAB, CR LF after each row, and one blank after all.
TEST_F(PerformanceTableTest, ClipboardText)
{
    addPerfRun(ctx(), shortRun());
    writeTemplate("0-10 <a,2,1>\r\n");
    PerformanceTable table(ctx(), view);
    table.Form_Load();
    table.CopyToExcelBtn_Click();
    EXPECT_EQ(view.clipboard, "  ");
    table.SSTab_Click(results::TabTiming);
    ASSERT_EQ(table.AccelGrid.rows(), 3);
    table.CopyToExcelBtn_Click();
    EXPECT_EQ(view.clipboard, "\t0 kph\t10 kph\t\r\n"
                              "0 kph\t==\t0.74\t\r\n"
                              "10 kph\t0.99\t==\t\r\n ");
    table.SSTab_Click(results::TabSummary);
    table.UserSummary += "my note";
    view.clipboard.clear();
    table.SSTab_KeyPress(22);
    EXPECT_EQ(view.clipboard, "");
    table.SSTab_KeyPress(3);
    EXPECT_EQ(view.clipboard, "0-10 0.99\r\nmy note ");
}

// The hardcopy of each tab: the grids through the grid printer under a
// title naming the run, the summary alone in bold, shrunk from 11 points
// until it fits; a summary too big even at 2 points is refused.
TEST_F(PerformanceTableTest, HardcopyOfEachTab)
{
    addPerfRun(ctx(), shortRun(), "Launch");
    PerformanceTable table(ctx(), view);
    table.Form_Load();
    table.SSTab_Click(results::TabTiming);
    const auto printedOn = [&](int32_t tab) {
        table.SSTab_Click(tab);
        auto page = std::make_unique<draw::RecordingSurface>();
        draw::SurfaceDocument doc(*page);
        table.GenerateHardcopy(doc);
        EXPECT_EQ(doc.state(), draw::PrintDocument::State::Open) << tab;
        return page;
    };
    EXPECT_EQ(printedOn(results::TabOptions)->printed().front(), "Acceleration times from Launch");
    EXPECT_EQ(printedOn(results::TabTiming)->printed().front(), "Acceleration times from Launch");
    const auto distance = printedOn(results::TabDistance);
    EXPECT_EQ(distance->printed().front(), "Acceleration distances from Launch");
    EXPECT_EQ(distance->printed().size(), 1u + 9u);

    table.UserSummary = "short\r\n" + QString(150, 'w') + "\r\n\r\nend\r\n";
    const auto summary = printedOn(results::TabSummary);
    std::vector<draw::DrawOp> texts;
    for (const draw::DrawOp &op : summary->of(draw::DrawOp::Kind::Print))
        if (!op.text.isEmpty())
            texts.push_back(op);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "short");
    EXPECT_EQ(texts[0].fontSize, 8) << "150 characters fit at 8 points";
    EXPECT_TRUE(texts[0].fontBold);
    EXPECT_EQ(texts[0].fontName, "Microsoft Sans Serif");
    EXPECT_EQ(texts[2].text, "end");
    EXPECT_EQ(texts[2].y1 - texts[0].y1, 3 * 8 * 24) << "one line apart each";
    EXPECT_TRUE(notices().isEmpty());

    table.UserSummary = QString("line\r\n").repeated(500);
    draw::RecordingSurface page;
    draw::SurfaceDocument doc(page);
    table.GenerateHardcopy(doc);
    EXPECT_EQ(notices(), QStringList{"The current table is too big to print"});
    EXPECT_EQ(doc.state(), draw::PrintDocument::State::Killed);
    EXPECT_TRUE(page.printed().empty());
}

TEST(PerformanceLayout, TheResizeRule)
{
    const results::PerformanceLayout l = results::performanceLayout(9600, 7200);
    EXPECT_EQ(l.tabWidth, 9600);
    EXPECT_EQ(l.tabHeight, 7200);
    EXPECT_EQ(l.tableWidth, 8100);
    EXPECT_EQ(l.tableHeight, 5200);
    const results::PerformanceLayout small = results::performanceLayout(1200, 1900);
    EXPECT_EQ(small.tableWidth, 0);
    EXPECT_EQ(small.tableHeight, 0);
}
