#include "FakeGraphView.h"
#include "GraphFixture.h"
#include "graphs/GraphXY.h"
#include "graphs/HistoGraph.h"
#include "graphs/RequestGraph.h"

#include <QLocale>

#include <functional>
#include <memory>
#include <vector>

using namespace graphs;
using track::CellRequest;
using track::SectorGraphSelector;
using track::SelectGraphXAxis;

namespace {

// A graph or bar chart window as the requests see it.
struct FakeChartWindow : ManagedWindow {
    FakeGraphView view;
    std::unique_ptr<GraphXY> graph;
    std::unique_ptr<HistoGraph> chart;
    bool shown = false;
    void closeWindow() override {}
};

class FakeRequestWindows : public RequestWindows {
public:
    explicit FakeRequestWindows(AppContext &ctx) : m_ctx(ctx) {}
    std::vector<std::unique_ptr<FakeChartWindow>> made;
    bool refuse = false; // no window can be made

    ManagedWindow *newGraphWindow(int32_t slot) override
    {
        if (refuse)
            return nullptr;
        auto &w = made.emplace_back(std::make_unique<FakeChartWindow>());
        w->graph = std::make_unique<GraphXY>(m_ctx, slot, w->view);
        return w.get();
    }
    ManagedWindow *newBarChartWindow(int32_t slot) override
    {
        auto &w = made.emplace_back(std::make_unique<FakeChartWindow>());
        w->chart = std::make_unique<HistoGraph>(m_ctx, slot, w->view);
        return w.get();
    }
    GraphXY *graphOf(ManagedWindow *w) override { return static_cast<FakeChartWindow *>(w)->graph.get(); }
    HistoGraph *barChartOf(ManagedWindow *w) override { return static_cast<FakeChartWindow *>(w)->chart.get(); }
    void showWindow(ManagedWindow *w) override { static_cast<FakeChartWindow *>(w)->shown = true; }

private:
    AppContext &m_ctx;
};

// The user's answers: each question runs its dialog's logic through the
// script, then presses OK, or closes the dialog otherwise when the script
// says false.
struct ScriptedChooser : track::GraphRequestChooser {
    explicit ScriptedChooser(AppContext &c) : ctx(c) {}
    AppContext &ctx;
    int asked = 0;
    std::function<bool(SelectGraphXAxis &)> xAxis = [](SelectGraphXAxis &) { return true; };
    std::function<bool(SectorGraphSelector &)> pair = [](SectorGraphSelector &) { return true; };

    bool selectGraphXAxis() override
    {
        ++asked;
        SelectGraphXAxis d(ctx);
        if (!xAxis(d))
            return false;
        d.OK_Click();
        return true;
    }
    bool selectSectorGraph() override
    {
        ++asked;
        SectorGraphSelector d(ctx);
        d.Form_Activate();
        if (!pair(d))
            return false;
        d.CmdOkay_Click();
        return true;
    }
};

// Three runs of 1000 rows ("Morning", "Noon", "Evening"); at row k of a run
// Time = k / 100 s, Distance = k / 1000 km, Engine Speed = k. Definitions: 1
// "Average of" and 2 "COV of" speed from Start to Finish, 90 the sector
// "Sector 1", 0 a lap (as the table engine leaves it).
class RequestGraphTest : public ::testing::Test {
protected:
    TestContext t{Family::TK40};
    AppContext &ctx = t.ctx();
    FakeRequestWindows windows{ctx};
    ScriptedChooser chooser{ctx};
    GraphRequests requests{ctx, windows, chooser};

    void SetUp() override
    {
        emptyStoreWithChannels(ctx, {ch::Time, ch::AccelLong, ch::AccelLat, ch::SpeedKph, ch::DistanceKm,
                                     ch::EngineSpeed});
        const char *names[] = {"Morning", "Noon", "Evening"};
        for (int32_t r = 1; r <= 3; ++r) {
            RunRecord &run = ctx.store.run(r);
            run = RunRecord{};
            run.Name = names[r - 1];
            run.RunStart = 1000 * (r - 1) + 1;
            run.RunEnd = 1000 * r;
            run.Length = 1000;
        }
        ctx.store.NumRuns = 3;
        ASSERT_TRUE(PreserveRunData(ctx, 3000));
        for (int32_t row = 1; row <= 3000; ++row) {
            const int32_t k = (row - 1) % 1000;
            set(ch::Time, row, float(k) / 100);
            set(ch::DistanceKm, row, float(k) / 1000);
            set(ch::EngineSpeed, row, float(k));
            set(ch::SpeedKph, row, 50);
        }
        const QString time = name(ch::Time), speed = name(ch::SpeedKph);
        ctx.store.MeasurementDefs[0] = {"", time, "#Start", "#Start"};
        ctx.store.MeasurementDefs[1] = {"Average of", speed, "Start", "Finish"};
        ctx.store.MeasurementDefs[2] = {"COV of", speed, "Start", "Finish"};
        ctx.store.MeasurementDefs[90] = {"Sector 1", time, "Start", "Finish"};
    }

    void set(int channel, int32_t row, float v) { ctx.store.RunData.at(row, ctx.vars.column(channel)) = v; }
    QString name(int channel) const { return ctx.vars.entry(channel).Name; }

    // A marked cell of a definition: rows first..last of run r.
    CellRequest cell(int32_t definition, int32_t lap, int32_t run, int32_t first, int32_t last,
                     bool graph = true) const
    {
        const MeasurementDef &d = ctx.store.MeasurementDefs[size_t(definition)];
        const int32_t base = ctx.store.run(run).RunStart;
        const QString kind = definition == 0 ? QStringLiteral("Complete Laps") : d.Kind;
        return CellRequest{base + first, base + last, kind, d.Variable, graph, !graph, definition, lap, run};
    }

    GraphSettings &graphSettings() { return windows.made.at(0)->graph->settings; }
    void answerX(int32_t option)
    {
        chooser.xAxis = [option](SelectGraphXAxis &d) {
            if (option == SelectGraphXAxis::XAxisOther) {
                d.OtherXVar_DropDown();
                d.selectOtherXVar(int32_t(d.OtherXVar.entries.indexOf("Engine Speed [rpm]")));
            } else {
                d.selectOption(option);
            }
            return true;
        };
    }
};

} // namespace

// Five marked "Average of" cells: one question, one XY graph with a series
// per cell, hidden until the request is over; the highlights are not
// touched.
TEST_F(RequestGraphTest, SectionCellsBecomeTheSeriesOfOneGraph)
{
    answerX(SelectGraphXAxis::XAxisDistKm);
    ctx.store.HighlightedSections[2] = {true, 1, 10, 20};
    const auto highlights = ctx.store.HighlightedSections;
    requests.startRequest();
    for (int32_t k = 0; k < 5; ++k)
        EXPECT_EQ(requests.RequestGraph(cell(1, k + 1, 1 + k % 3, 100 * k, 100 * k + 250)), 1);

    EXPECT_EQ(chooser.asked, 1);
    ASSERT_EQ(windows.made.size(), 1u);
    EXPECT_EQ(requests.RequestedWindowSlot, 1);
    EXPECT_EQ(ctx.windows.GraphWindows.slot(1).Form, windows.made[0].get());
    EXPECT_EQ(ctx.store.HighlightedSections, highlights);
    EXPECT_EQ(ctx.DefaultXAxisVariable, "Distance [km]");
    const GraphSettings &s = graphSettings();
    EXPECT_TRUE(s.MultipleXAxis);
    EXPECT_FALSE(s.LimitVariables);
    EXPECT_TRUE(s.JoinPoints);
    EXPECT_EQ(s.MainTitle, name(ch::SpeedKph) + " Between Start And Finish");
    const char *runs[] = {"Morning", "Noon", "Evening"};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const SeriesSettings &x = s.Series[size_t(k)];
        EXPECT_TRUE(x.ActivateYAxis);
        EXPECT_EQ(x.SelYAxis.entries, QStringList{name(ch::SpeedKph)});
        EXPECT_EQ(x.SelXAxis.text(), "Distance [km]");
        EXPECT_EQ(x.AxisRun, QString::number(1 + k % 3));
        EXPECT_EQ(x.AxisRunName, runs[k % 3]);
        EXPECT_EQ(x.MinXAxis, QString::number(0.1 * k, 'f', 4));
        EXPECT_EQ(x.MaxXAxis, QString::number(0.1 * k + 0.25, 'f', 4));
        EXPECT_TRUE(x.AutoMinX && x.AutoMaxX);
        EXPECT_FALSE(x.DisplayIf);
        EXPECT_EQ(x.AxisTitle, QStringLiteral("Distance [km] Along Section Of Lap %1 of %2").arg(k + 1).arg(runs[k % 3]));
    }

    FakeChartWindow &w = *windows.made[0];
    EXPECT_FALSE(w.shown);
    EXPECT_EQ(w.graph->AxisSettings[0].NumPoints, 0) << "nothing is plotted until the window is shown";
    requests.showRequestedWindow(1);
    EXPECT_TRUE(w.shown);
    EXPECT_EQ(w.graph->window.SelectedTab, TabGraph);
    EXPECT_GT(w.graph->AxisSettings[4].NumPoints, 0);
    EXPECT_EQ(w.graph->AxisSettings[4].XMin, 0.4f);
    EXPECT_EQ(w.graph->AxisSettings[4].XMax, 0.65f);

    // The next request opens its own window in the next slot.
    requests.startRequest();
    EXPECT_EQ(requests.RequestGraph(cell(1, 1, 1, 0, 10)), 1);
    EXPECT_EQ(chooser.asked, 2);
    EXPECT_EQ(requests.RequestedWindowSlot, 2);
}

// A "COV of" cell of run 3, lap 2: a bar chart of the cell's channel
// counting the samples within the stretch's times, without a question.
TEST_F(RequestGraphTest, SpreadCellsBecomeTheSeriesOfOneBarChart)
{
    requests.startRequest();
    EXPECT_EQ(requests.RequestGraph(cell(2, 2, 3, 250, 725)), 2);
    EXPECT_EQ(requests.RequestGraph(cell(2, 3, 1, 0, 100)), 2);
    EXPECT_EQ(chooser.asked, 0);
    ASSERT_EQ(windows.made.size(), 1u);
    EXPECT_EQ(ctx.windows.BarChartWindows.slot(1).Form, windows.made[0].get());
    HistoGraph &chart = *windows.made[0]->chart;
    const BarChartSettings &s = chart.settings;
    EXPECT_TRUE(s.MultiBar);
    EXPECT_TRUE(s.ShowLines);
    EXPECT_FALSE(s.ShowBars);
    EXPECT_EQ(s.BinCount, "20");
    EXPECT_EQ(s.DisplayVar.text(), name(ch::SpeedKph));
    EXPECT_EQ(s.ConstrainVar.text(), name(ch::Time));
    EXPECT_TRUE(s.Constrain);
    EXPECT_EQ(s.MainTitle, name(ch::SpeedKph) + " Between Start And Finish");
    EXPECT_TRUE(s.Series[0].AxisEnabled);
    EXPECT_EQ(s.Series[0].AxisRun, "3");
    EXPECT_EQ(s.Series[0].ConstrainMin, "2.5");
    EXPECT_EQ(s.Series[0].ConstrainMax, "7.25");
    EXPECT_EQ(s.Series[0].AxisTitle, "Data From Lap 2, Evening");
    EXPECT_TRUE(s.Series[1].AxisEnabled);
    EXPECT_EQ(s.Series[1].AxisTitle, "Data From Lap 3, Morning");
    EXPECT_FALSE(s.Series[2].AxisEnabled);

    requests.showRequestedWindow(2);
    EXPECT_TRUE(windows.made[0]->shown);
    EXPECT_FALSE(chart.data.BinCounts[0].empty());
}

// The window-wide options, titles and how each series picks out its
// stretch: along a time or distance X channel as a range of X, along any
// other by a condition on time.
TEST_F(RequestGraphTest, TitlesAndStretchesFollowTheCellAndTheXChannel)
{
    const QString km = "Distance [km]", time = "Time [s]";
    const QString latG = name(ch::AccelLat), longG = name(ch::AccelLong);
    const struct {
        int32_t definition;
        std::function<void(ScriptedChooser &)> answer;
        QString mainTitle, axisTitle, x;
        bool alongX;
    } cases[] = {
        {1, [](ScriptedChooser &c) { c.xAxis = [](SelectGraphXAxis &d) { return d.selectOption(0), true; }; },
         name(ch::SpeedKph) + " Between Start And Finish", "Time [s] Along Section Of Lap 3 of Noon", time, true},
        {1,
         [](ScriptedChooser &c) {
             c.xAxis = [](SelectGraphXAxis &d) {
                 d.OtherXVar_DropDown();
                 d.selectOtherXVar(int32_t(d.OtherXVar.entries.indexOf("Engine Speed [rpm]")));
                 return true;
             };
         },
         name(ch::SpeedKph) + " Between Start And Finish", "Engine Speed [rpm] Along Section Of Lap 3 of Noon",
         "Engine Speed [rpm]", false},
        // A lap-time cell: no sector name in the titles.
        {0, [](ScriptedChooser &) {}, km + " v " + name(ch::SpeedKph), km + ",   of Lap 3 of Noon", km, true},
        {90,
         [](ScriptedChooser &c) {
             c.pair = [](SectorGraphSelector &d) { return d.selectOption(SectorGraphSelector::GCircle), true; };
         },
         "Sector 1, " + latG + " v " + longG, latG + ", Sector 1  of Lap 3 of Noon", latG, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mainTitle.toStdString());
        windows.made.clear();
        ctx.windows.GraphWindows.reset();
        c.answer(chooser);
        requests.startRequest();
        EXPECT_EQ(requests.RequestGraph(cell(c.definition, 3, 2, 250, 500)), 1);
        const GraphSettings &s = graphSettings();
        const SeriesSettings &x = s.Series[0];
        EXPECT_EQ(s.MainTitle, c.mainTitle);
        EXPECT_EQ(x.AxisTitle, c.axisTitle);
        EXPECT_EQ(x.SelXAxis.text(), c.x);
        EXPECT_EQ(s.LimitVariables, !c.alongX);
        EXPECT_EQ(s.JoinPoints, c.alongX);
        EXPECT_EQ(x.DisplayIf, !c.alongX);
        EXPECT_EQ(x.AutoMinX && x.AutoMaxX, c.alongX);
        if (c.alongX) {
            EXPECT_EQ(x.MinXAxis, c.x == time ? "2.5000" : "0.2500");
            EXPECT_EQ(x.MaxXAxis, c.x == time ? "5.0000" : "0.5000");
        } else {
            EXPECT_EQ(x.LimitVar.text(), time);
            EXPECT_EQ(x.LimitVarMin, "2.5000");
            EXPECT_EQ(x.LimitVarMax, "5.0000");
            EXPECT_EQ(x.MinXAxis, "");
        }
    }

    // Without a lap number the series keeps the window's own X title; the
    // numbers are written in the user's decimal separator.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    windows.made.clear();
    ctx.windows.GraphWindows.reset();
    chooser.pair = [](SectorGraphSelector &d) { return d.selectOption(SectorGraphSelector::SpeedVDistance), true; };
    requests.startRequest();
    requests.RequestGraph(cell(0, 0, 2, 250, 500));
    QLocale::setDefault(before);
    EXPECT_EQ(graphSettings().Series[0].AxisTitle, "");
    EXPECT_EQ(graphSettings().Series[0].MinXAxis, "0,2500");
}

// Highlight mode records each cell's stretch in the entries 1, 2, ... in
// the order of the calls; a single value has no stretch.
TEST_F(RequestGraphTest, HighlightsRecordTheStretchesInOrder)
{
    ctx.store.MeasurementDefs[3] = {"Value of", name(ch::SpeedKph), "Start", ""};
    const CellRequest cells[] = {cell(3, 1, 1, 30, 30, false), cell(1, 1, 1, 10, 20, false),
                                 cell(2, 2, 2, 40, 50, false), cell(90, 1, 3, 60, 70, false)};
    requests.startRequest();
    for (const CellRequest &c : cells)
        EXPECT_EQ(requests.RequestGraph(c), 0);
    const auto &h = ctx.store.HighlightedSections;
    EXPECT_FALSE(h[0].Active);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(h[size_t(i)], (HighlightedSection{true, cells[i].RunNumber, cells[i].StartSample, cells[i].EndSample}))
            << i;
    EXPECT_FALSE(h[4].Active);
    EXPECT_TRUE(windows.made.empty());
    EXPECT_EQ(chooser.asked, 0);

    requests.startRequest();
    requests.RequestGraph(cells[3]);
    EXPECT_EQ(h[1].Run, 3) << "a new request starts again at entry 1";
}

// A question closed without OK ends the whole request: no window, no
// series, no further question; the next request asks again. So does a
// window that cannot be made.
TEST_F(RequestGraphTest, AQuestionClosedWithoutOkCancelsTheRequest)
{
    chooser.xAxis = [](SelectGraphXAxis &d) { return d.selectOption(SelectGraphXAxis::XAxisDistKm), false; };
    chooser.pair = [](SectorGraphSelector &) { return false; };
    for (int32_t definition : {1, 90}) {
        SCOPED_TRACE(definition);
        chooser.asked = 0;
        requests.startRequest();
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(requests.RequestGraph(cell(definition, 1, 1, 10, 20)), 0);
        EXPECT_EQ(chooser.asked, 1);
        EXPECT_TRUE(requests.requestCancelled());
        EXPECT_TRUE(windows.made.empty());
        EXPECT_TRUE(ctx.windows.GraphWindows.slot(1).Free);
        EXPECT_EQ(ctx.DefaultXAxisVariable, "");
        EXPECT_EQ(ctx.SectorGraphXVariable, "");
    }

    chooser.xAxis = [](SelectGraphXAxis &) { return true; };
    windows.refuse = true;
    requests.startRequest();
    EXPECT_FALSE(requests.requestCancelled());
    EXPECT_EQ(requests.RequestGraph(cell(1, 1, 1, 10, 20)), 0);
    EXPECT_TRUE(requests.requestCancelled());
    EXPECT_TRUE(ctx.windows.GraphWindows.slot(1).Free);
}

// Only series 0 to 4 exist: a sixth cell sets nothing, and the request's
// window is still shown.
TEST_F(RequestGraphTest, ASixthCellSetsNothing)
{
    requests.startRequest();
    for (int k = 0; k < 5; ++k)
        requests.RequestGraph(cell(90, k + 1, 1, 10 * k, 10 * k + 5));
    const auto series = graphSettings().Series;
    EXPECT_EQ(requests.RequestGraph(cell(90, 6, 2, 100, 200)), 1);
    EXPECT_EQ(graphSettings().Series, series);
}
