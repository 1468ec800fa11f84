/*
 * Tests the dialogs that ask what to graph, and the path from the lap and sector times table to a
 * graph window. The first two tests drive GraphRequestDialogs directly: each registers a
 * whenModalShows handler before the call that opens the modal dialog, since that call blocks until
 * the dialog closes, and then checks that only OK stores an answer in the context. The third test
 * loads a processed synthetic run and connects RequestedGraphWindows, GraphRequestDialogs and
 * GraphRequests into the main window's parts. It then marks three lap rows and follows the graph
 * button to a frmGraphXY, where it zooms, steps back and pans.
 */
#include "../track/TrackRuns.h"
#include "SyntheticLaps.h"

#include "common/drawing/ui/PictureBox.h"
#include "core/ui/DropDownList.h"
#include "core/ui/TableGridView.h"
#include "core/ui/frmMain.h"
#include "graphs/GraphDrawing.h"
#include "graphs/RequestGraph.h"
#include "graphs/ui/GraphWindows.h"
#include "graphs/ui/RequestedGraphWindows.h"
#include "graphs/ui/frmGraphXY.h"
#include "support/ModalDialogs.h"
#include "support/TestApplication.h"
#include "track/SectorsAndLaps.h"
#include "track/ui/FrmLapAndSectorTimes.h"
#include "track/ui/GraphRequestWindows.h"
#include "track/ui/TrackWindows.h"

#include <QApplication>
#include <QGroupBox>
#include <QInputDevice>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using track::SectorGraphSelector;
using track::SelectGraphXAxis;

namespace {

// Escape pressed in a dialog, from a keyboard of the test's own (through
// the application it would make the application's keyboard, which outlives
// the application made on first use).
void pressEscape(QWidget *dialog)
{
    const QInputDevice keyboard(QStringLiteral("test keyboard"), 1, QInputDevice::DeviceType::Keyboard);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, 0, 0, 0, QString(), false, 1, &keyboard);
    // Calling the dialog's own event() handles the press at once, inside this call, so the key
    // event and the local keyboard it points to are still alive while it is used.
    static_cast<QObject *>(dialog)->event(&key);
}

// This reads only the window flag the dialog set, not what the window system actually draws.
bool hasCloseBox(const QWidget *dialog) { return dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint); }

} // namespace

// The X-axis question as the user meets it: modal, without a close box; OK
// takes the option chosen, and Escape or the window system's close answer
// nothing.
TEST(GraphRequestDialogs, TheXAxisQuestionAnswersOnlyWithOk)
{
    ensureApplication();
    TestContext t;
    AppContext &ctx = t.ctx();
    activateTrackChannels(ctx, {ch::DistanceFt});
    GraphRequestDialogs dialogs(ctx);

    // The handler runs while selectGraphXAxis below is blocked in its modal loop, so it must be
    // registered before that call.
    whenModalShows([](QWidget *d) {
        auto *x = dynamic_cast<frmSelectGraphXAxis *>(d);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->windowTitle(), "Select X Axis");
        EXPECT_EQ(x->Frame1->title(), "Variable");
        EXPECT_FALSE(hasCloseBox(x));
        EXPECT_TRUE(x->Options[SelectGraphXAxis::XAxisTime]->isChecked()) << "first use";
        EXPECT_FALSE(x->Options[SelectGraphXAxis::XAxisDistMiles]->isEnabled()) << "its channel is off";
        x->Options[SelectGraphXAxis::XAxisDistFt]->click();
        x->OK->click();
    });
    // A true result means OK was pressed, and the chosen option's channel name becomes the default
    // X variable.
    EXPECT_TRUE(dialogs.selectGraphXAxis());
    EXPECT_EQ(ctx.DefaultXAxisVariable, "Distance [ft]");

    // The list offers the active channels after "Select Variable" and
    // selects "Other:"; Escape then leaves the previous answer.
    whenModalShows([&](QWidget *d) {
        auto *x = dynamic_cast<frmSelectGraphXAxis *>(d);
        ASSERT_NE(x, nullptr);
        EXPECT_TRUE(x->Options[SelectGraphXAxis::XAxisDistFt]->isChecked()) << "the previous answer";
        // Opening and closing the popup is the step that fills the list and switches the choice to
        // "Other:", as the checks that follow show.
        x->OtherXVar->showPopup();
        x->OtherXVar->hidePopup();
        // The list holds one prompt entry, "Select Variable", followed by one entry per active
        // channel.
        EXPECT_EQ(x->OtherXVar->count(), 1 + track::activeChannelNames(ctx).size());
        EXPECT_EQ(x->OtherXVar->currentText(), "Select Variable");
        EXPECT_TRUE(x->Options[SelectGraphXAxis::XAxisOther]->isChecked());
        pressEscape(x);
    });
    // Escape returns false and leaves the stored default at the earlier "Distance [ft]".
    EXPECT_FALSE(dialogs.selectGraphXAxis());
    EXPECT_EQ(ctx.DefaultXAxisVariable, "Distance [ft]");

    // A plain close() is also treated as no answer.
    whenModalShows([](QWidget *d) { d->close(); });
    EXPECT_FALSE(dialogs.selectGraphXAxis());
}

TEST(GraphRequestDialogs, TheSectorQuestionAnswersOnlyWithOk)
{
    ensureApplication();
    TestContext t;
    AppContext &ctx = t.ctx();
    // Two active channels give the "other" lists something to offer; the engine speed name is
    // picked from them below.
    activateTrackChannels(ctx, {ch::AccelLong, ch::EngineSpeed});
    GraphRequestDialogs dialogs(ctx);

    whenModalShows([&](QWidget *d) {
        auto *s = dynamic_cast<frmSectorGraphSelector *>(d);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->windowTitle(), "Graph Type");
        EXPECT_EQ(s->Frame1->title(), "Compare");
        EXPECT_FALSE(hasCloseBox(s));
        EXPECT_EQ(s->OptionGraphType[0]->text(), "\"Speed\" v \"Distance\"");
        EXPECT_TRUE(s->OptionGraphType[0]->isChecked());
        // The X list stays disabled while a fixed pair such as "Speed" v "Distance" is selected.
        EXPECT_FALSE(s->CmboXAxisVar->isEnabled());
        // "other": the lists open on every active channel.
        s->OptionGraphType[SectorGraphSelector::Other]->click();
        EXPECT_TRUE(s->CmboYAxisVar->isEnabled());
        s->CmboYAxisVar->showPopup();
        s->CmboYAxisVar->hidePopup();
        const int rpm = s->CmboYAxisVar->findText(ctx.vars.entry(ch::EngineSpeed).Name);
        ASSERT_GE(rpm, 0);
        s->CmboYAxisVar->setCurrentIndex(rpm);
        // In Qt, setCurrentIndex does not emit activated, so the signal is emitted here to stand
        // in for the user's pick.
        emit s->CmboYAxisVar->activated(rpm);
        s->CmdOkay->click();
    });
    EXPECT_TRUE(dialogs.selectSectorGraph());
    // No X variable was picked, so the stored X is the kilometre distance channel's name.
    EXPECT_EQ(ctx.SectorGraphXVariable, ctx.vars.entry(ch::DistanceKm).Name);
    EXPECT_EQ(ctx.SectorGraphYVariable, ctx.vars.entry(ch::EngineSpeed).Name);

    whenModalShows([](QWidget *d) {
        auto *s = dynamic_cast<frmSectorGraphSelector *>(d);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->OptionGraphType[SectorGraphSelector::Other]->isChecked()) << "the previous pair";
        s->OptionGraphType[SectorGraphSelector::GCircle]->click();
        pressEscape(s);
    });
    // The G-circle choice followed by Escape is dropped, so the engine speed Y from the earlier
    // answer remains.
    EXPECT_FALSE(dialogs.selectSectorGraph());
    EXPECT_EQ(ctx.SectorGraphYVariable, ctx.vars.entry(ch::EngineSpeed).Name);
}

// A user marks three lap times of a processed run in the lap and sector
// times window, presses its graph button and keeps "Speed" v "Distance":
// one graph window in slot 1 with a series per lap. They drag a rectangle
// to zoom, step back and pan.
TEST(GraphRequestsFromTheLapTable, ThreeLapsBecomeOneGraph)
{
    ensureApplication();
    SyntheticLaps s(3);
    s.load();
    AppContext &ctx = s.ctx();
    // Lap rows exist only when the run has a lap marker.
    ASSERT_GT(track::CheckForLapMarker(ctx), 0);
    RequestedGraphWindows windows(ctx);
    GraphRequestDialogs dialogs(ctx);
    graphs::GraphRequests requests(ctx, windows, dialogs);
    MainWindowParts parts;
    // Passing requests here connects the lap table's graph button to GraphRequests.
    addTrackWindows(parts, &requests);
    installGraphWindows(ctx, parts);
    frmMain main(ctx, parts);
    main.load();
    main.resize(1200, 900);
    main.show();
    main.click("MnuLapSectorTimes");
    auto *lap = dynamic_cast<FrmLapAndSectorTimes *>(ctx.windows.loaded("FrmLapAndSectorTimes"));
    ASSERT_NE(lap, nullptr);
    ASSERT_TRUE(lap->CmdGenerateGraph->isEnabled());
    // Rows 2 to 4 hold laps 1 to 3, as the series titles checked below confirm.
    for (int row : {2, 3, 4})
        lap->logic().LapAndSectorsGrid_Click(row, 0, row, 0);
    lap->LapAndSectorsGrid->showGrid();

    int asked = 0;
    whenModalShows([&](QWidget *d) {
        auto *selector = dynamic_cast<frmSectorGraphSelector *>(d);
        ASSERT_NE(selector, nullptr);
        ++asked;
        EXPECT_TRUE(selector->OptionGraphType[SectorGraphSelector::SpeedVDistance]->isChecked());
        selector->CmdOkay->click();
    });
    lap->CmdGenerateGraph->click();
    // Events are processed so the new graph window gets created and shown before it is looked up.
    QApplication::processEvents();
    EXPECT_EQ(asked, 1);

    auto *g = dynamic_cast<frmGraphXY *>(ctx.windows.GraphWindows.slot(1).Form);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(ctx.windows.GraphWindows.count(), 1);
    EXPECT_TRUE(g->isVisible());
    const QString km = ctx.vars.entry(ch::DistanceKm).Name;
    // "GPS Speed [kph]" in this build, which also has wheel speed.
    EXPECT_EQ(g->windowTitle(), km + " v " + ctx.vars.entry(ch::SpeedKph).Name);
    const graphs::GraphSettings &settings = g->graph().settings;
    for (int k = 0; k < graphs::kSeries; ++k) {
        SCOPED_TRACE(k);
        // Only the first three series are switched on, one for each marked lap.
        EXPECT_EQ(settings.Series[size_t(k)].ActivateYAxis, k < 3);
        if (k < 3) {
            EXPECT_EQ(settings.Series[size_t(k)].AxisTitle,
                      km + ",   of Lap " + QString::number(k + 1) + " of " + ctx.store.run(1).Name);
            // Each lap's series must contain a real trace of more than 50 points, not an empty or
            // near-empty plot.
            EXPECT_GT(g->graph().AxisSettings[size_t(k)].NumPoints, 50);
        }
    }
    EXPECT_TRUE(lap->grid().isMarked(3, 0)) << "the marks stay";

    // Zoom to the middle of the first lap's plot, step back, pan left.
    const graphs::XYAxisSettings before = g->graph().AxisSettings[0];
    g->ZoomBtn[1]->click();
    const graphs::PlotBox box = graphs::plotBox(g->GraphBox->surface(), settings, graphs::kScreenAxisWidth);
    // The drag covers 30% to 60% of the plot's width; for an X range of 0 to 1000 that gives a
    // zoomed range of 300 to 600.
    const float x1 = box.L + 0.3f * box.width(), x2 = box.L + 0.6f * box.width();
    const float y1 = box.top() + 0.2f * box.height(), y2 = box.top() + 0.7f * box.height();
    g->cursor().GraphBox_MouseDown(graphs::GraphLeftButton, 0, x1, y1);
    g->cursor().GraphBox_MouseMove(graphs::GraphLeftButton, 0, x2, y2);
    g->cursor().GraphBox_MouseUp(graphs::GraphLeftButton, 0, x2, y2);
    const graphs::XYAxisSettings zoomed = g->graph().AxisSettings[0];
    EXPECT_NEAR(zoomed.XMin, before.XMin + 0.3f * (before.XMax - before.XMin), 1e-4);
    EXPECT_NEAR(zoomed.XMax, before.XMin + 0.6f * (before.XMax - before.XMin), 1e-4);
    EXPECT_EQ(g->MinXAxis[0]->text(), settings.Series[0].MinXAxis);
    // The first zoom button returns exactly to the axis range that was saved before zooming.
    g->ZoomBtn[0]->click();
    EXPECT_EQ(g->graph().AxisSettings[0].XMin, before.XMin);
    EXPECT_EQ(g->graph().AxisSettings[0].YMax, before.YMax);
    g->PanBtn[0]->click();
    // A pan moves the range by one tenth of its width toward lower values, so 0 to 1000 becomes a
    // range starting at -100.
    EXPECT_NEAR(g->graph().AxisSettings[0].XMin, before.XMin - 0.1f * (before.XMax - before.XMin), 1e-4);

    main.mdiArea()->closeAllSubWindows();
    QApplication::processEvents();
    // Closing the sub-window releases graph slot 1 so it can be used again.
    EXPECT_TRUE(ctx.windows.GraphWindows.slot(1).Free);
}
