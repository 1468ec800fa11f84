#include "GraphWindowsFixture.h"
#include "common/drawing/ui/PictureBox.h"
#include "core/ui/ScreenTwips.h"
#include "core/ui/frmMain.h"
#include "graphs/ui/GraphWindows.h"
#include "graphs/ui/frmGraphXY.h"
#include "runfiles/AnalysisWindows.h"
#include "runfiles/ViewBlocks.h"
#include "support/TestApplication.h"
#include "support/UserInput.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QLabel>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QToolButton>
#include <QScrollArea>
#include <QTabBar>

namespace {

class GraphWindowTest : public GraphWindowsFixture {
protected:
    std::vector<frmGraphXY *> graphs() const { return children<frmGraphXY>(); }
    const WindowSlotList &graphSlots() { return t.ctx().windows.GraphWindows; }
};

} // namespace

TEST_F(GraphWindowTest, MenuOpensNumberedWindowsAndClosingFreesTheSlot)
{
    main->click("mnuGraphXYplot");
    main->click("mnuGraphXYplot");
    auto open = graphs();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0]->windowTitle(), "Graph 1");
    EXPECT_EQ(open[1]->windowTitle(), "Graph 2");
    EXPECT_EQ(open[1]->property("FormIndex").toInt(), 2);
    EXPECT_EQ(graphSlots().slot(2).Form, static_cast<ManagedWindow *>(open[1]));

    // The tabs: each shows its own frame.
    frmGraphXY *g = open[0];
    g->GraphTab->setCurrentIndex(graphs::TabSetup);
    EXPECT_TRUE(g->SetupFrame->isVisible());
    EXPECT_FALSE(g->GraphBox->isVisible());
    EXPECT_FALSE(g->ToolBarFrame->isVisible());
    g->GraphTab->setCurrentIndex(graphs::TabOptions);
    EXPECT_TRUE(g->OptionsFrame->isVisible());
    EXPECT_FALSE(g->SetupFrame->isVisible());
    g->GraphTab->setCurrentIndex(graphs::TabGraph);
    EXPECT_TRUE(g->GraphBox->isVisible());
    EXPECT_FALSE(g->OptionsFrame->isVisible());

    g->closeWindow();
    QApplication::processEvents();
    EXPECT_TRUE(graphSlots().slot(1).Free);
    EXPECT_FALSE(graphSlots().slot(2).Free);
    EXPECT_EQ(open[1]->formIndex(), 2);
    main->click("mnuGraphXYplot");
    open = graphs();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[1]->windowTitle(), "Graph 1");
}

TEST_F(GraphWindowTest, AUserSetsASeriesUpAndSeesItPlotted)
{
    main->click("mnuGraphXYplot");
    frmGraphXY *g = graphs().at(0);
    g->GraphTab->setCurrentIndex(graphs::TabSetup);
    g->SelYAxis[0]->showPopup(); // fills the list with the active channels
    g->SelYAxis[0]->hidePopup();
    const int speed = g->SelYAxis[0]->findText("Speed [kph]");
    ASSERT_GE(speed, 0);
    g->SelYAxis[0]->setCurrentIndex(speed);
    emit g->SelYAxis[0]->activated(speed);
    EXPECT_TRUE(g->ActivateYAxis[0]->isChecked());
    g->MainTitle->setText("Speed");
    emit g->MainTitle->textEdited("Speed");
    g->GraphTab->setCurrentIndex(graphs::TabGraph);

    EXPECT_EQ(g->windowTitle(), "Speed");
    EXPECT_EQ(g->graph().AxisSettings[0].NumPoints, 999);
    // Black (the first series) fills part of the plot box.
    const QImage image = g->GraphBox->persistentImage();

    // The X rows 2 to 5 and the condition section appear with their options.
    g->GraphTab->setCurrentIndex(graphs::TabSetup);
    EXPECT_FALSE(g->LabelXAxis[1]->isVisible());
    EXPECT_FALSE(g->DisplayIf[0]->isVisible());
    EXPECT_FALSE(g->SelXAxis[1]->isEnabled());
    g->GraphTab->setCurrentIndex(graphs::TabOptions);
    g->MultipleXAxis->click();
    g->LimitVariables->click();
    g->GraphTab->setCurrentIndex(graphs::TabSetup);
    EXPECT_TRUE(g->LabelXAxis[1]->isVisible());
    EXPECT_TRUE(g->DisplayIf[0]->isVisible());
    EXPECT_TRUE(g->SelXAxis[1]->isEnabled());
    int black = 0;
    for (int y = image.height() / 10; y < image.height() * 8 / 10; ++y)
        for (int x = image.width() / 4; x < image.width() * 9 / 10; ++x)
            black += image.pixel(x, y) == 0xFF000000;
    EXPECT_GT(black, 200);
}

// A Y channel picked from the open list with the mouse turns its series on,
// and the very next click on a check box acts: on the picked row's box it
// turns the series off again, on another row's box it turns that one on.
TEST_F(GraphWindowTest, EveryClickOnAYAxisBoxActsAfterAPick)
{
    main->click("mnuGraphXYplot");
    frmGraphXY *g = graphs().at(0);
    g->GraphTab->setCurrentIndex(graphs::TabSetup);
    QApplication::processEvents();
    UserInput user;
    user.click(g->SelYAxis[1]);
    QAbstractItemView *list = g->SelYAxis[1]->view();
    ASSERT_TRUE(list->isVisible());
    const int speed = g->SelYAxis[1]->findText("Speed [kph]");
    ASSERT_GE(speed, 0);
    const QModelIndex entry = list->model()->index(speed, 0);
    user.click(list->viewport(), QRectF(list->visualRect(entry)).center());
    QApplication::processEvents();
    ASSERT_FALSE(list->isVisible());
    EXPECT_EQ(g->SelYAxis[1]->currentText(), "Speed [kph]");
    EXPECT_TRUE(g->ActivateYAxis[1]->isChecked());

    user.click(g->ActivateYAxis[2]);
    EXPECT_TRUE(g->ActivateYAxis[2]->isChecked());
    user.click(g->ActivateYAxis[1]);
    EXPECT_FALSE(g->ActivateYAxis[1]->isChecked());
    user.click(g->ActivateYAxis[1]);
    EXPECT_TRUE(g->ActivateYAxis[1]->isChecked());
    EXPECT_TRUE(g->graph().settings.Series[1].ActivateYAxis);
    EXPECT_TRUE(g->graph().settings.Series[2].ActivateYAxis);
}

// Ctrl+C on the plot puts the graph's points on the clipboard, the header
// row first; another key leaves the clipboard alone.
TEST_F(GraphWindowTest, CtrlCOnThePlotCopiesTheGraphData)
{
    main->click("mnuGraphXYplot");
    frmGraphXY *g = graphs().at(0);
    g->graph().settings.setActivateYAxis(0, true);
    g->GraphTab->setCurrentIndex(graphs::TabSetup);
    g->GraphTab->setCurrentIndex(graphs::TabGraph);
    ASSERT_GT(g->graph().AxisSettings[0].NumPoints, 100);
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));

    // The presses go to the window's filter of its plot from a keyboard of
    // the test's own: delivered through the application they would create
    // the application's keyboard, which outlives the application made on
    // first use and fails at exit.
    const QInputDevice keyboard(QStringLiteral("test keyboard"), 1, QInputDevice::DeviceType::Keyboard);
    auto press = [&](Qt::KeyboardModifiers modifiers, const QString &typed) {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_C, modifiers, 0, 0, 0, typed, false, 1, &keyboard);
        static_cast<QObject *>(g)->eventFilter(g->GraphBox, &event);
    };
    press(Qt::NoModifier, QStringLiteral("c"));
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));

    press(Qt::ControlModifier, QString(QChar(3)));
    const QString text = clipboard->text();
    const graphs::XYAxisSettings &axes = g->graph().AxisSettings[0];
    EXPECT_TRUE(text.startsWith(axes.XTitle + '\t' + axes.YTitle + '\t')) << text.left(80).toStdString();
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), axes.NumPoints + 1);
    EXPECT_FALSE(t.services().progress.pleaseWaitShown);
}

// A view read from an analysis file opens a window in its slot and sets its
// controls; the first regeneration draws it.
TEST_F(GraphWindowTest, AnAnalysisFileReopensItsGraphs)
{
    runfile::AnalysisViews views;
    runfile::GraphViewState v;
    v.JoinPoints = v.ShowGrid = v.FastPlot = true;
    v.MaximumPoints = "2000";
    v.Series[0].ActivateYAxis = true;
    v.Series[0].SelYAxis = "Speed [kph]";
    v.Series[0].SelXAxis = "Time [s]";
    v.Series[0].AxisRun = "2";
    v.Series[0].MinYAxis = "7";
    v.Placement = {300, 450, 9000, 6000, runfile::StateNormal};
    views.Graphs = {runfile::GraphViewState{}, v};
    runfile::reopenAnalysisWindows(t.ctx(), views);

    const auto open = graphs();
    ASSERT_EQ(open.size(), 2u);
    frmGraphXY *g = open[1];
    EXPECT_EQ(g->formIndex(), 2);
    EXPECT_EQ(graphSlots().slot(2).Form, static_cast<ManagedWindow *>(g));
    EXPECT_EQ(g->MinYAxis[0]->text(), "7");
    EXPECT_EQ(g->AxisRunName[0]->text(), "Second");
    EXPECT_EQ(g->graph().AxisSettings[0].NumPoints, 499);
    const runfile::GraphViewState back = std::any_cast<runfile::GraphViewState>(g->viewState());
    EXPECT_EQ(back.Series[0], v.Series[0]);
    EXPECT_NEAR(back.Placement.Width, 9000, 30);
    EXPECT_NEAR(back.Placement.Left, 300, 30);
}

// The tool bar's picture buttons: zoom out and pan through them, and the
// drag zoom armed by its button and drawn with the mouse on the plot, the
// pointer a cross meanwhile; the Setup tab shows the limits they write.
TEST_F(GraphWindowTest, TheToolBarZoomsAndPans)
{
    main->click("mnuGraphXYplot");
    frmGraphXY *g = graphs().at(0);
    const char *zoomTips[] = {"Go Back To Previous View", "Zoom In On A Dragged Window", "Zoom Out By 20%",
                              "Reset All Axis"};
    const char *panTips[] = {"Pan Graph To The Left", "Pan Graph Up", "Pan Graph Down", "Pan Graph To The Right"};
    const int side = twipsToPixelsX(g, 320);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g->ZoomBtn[size_t(i)]->toolTip(), zoomTips[i]);
        EXPECT_EQ(g->PanBtn[size_t(i)]->toolTip(), panTips[i]);
        EXPECT_FALSE(g->ZoomBtn[size_t(i)]->icon().isNull());
        EXPECT_EQ(g->ZoomBtn[size_t(i)]->x(), i * side);
        EXPECT_EQ(g->PanBtn[size_t(i)]->x(), (4 + i) * side);
    }
    EXPECT_NEAR(g->ToolBarFrame->geometry().right() + 1, g->width(), 1) << "right-aligned";

    graphs::SeriesSettings &s = g->graph().settings.Series[0];
    s.SelYAxis.setOnly("Speed [kph]");
    s.ActivateYAxis = true;
    s.MinXAxis = "0";
    s.MaxXAxis = "10";
    s.MinYAxis = "0";
    s.MaxYAxis = "50";
    s.AutoMinX = s.AutoMaxX = s.AutoMinY = s.AutoMaxY = true;
    g->refresh();

    g->ZoomBtn[2]->click();
    EXPECT_EQ(g->MinXAxis[0]->text(), "-2");
    EXPECT_EQ(g->MaxYAxis[0]->text(), "60");
    g->PanBtn[3]->click();
    EXPECT_EQ(g->MinXAxis[0]->text(), "-0.6");
    g->ZoomBtn[0]->click();
    g->ZoomBtn[0]->click();
    EXPECT_EQ(g->MinXAxis[0]->text(), "0");
    EXPECT_EQ(g->MaxYAxis[0]->text(), "50");

    // A drag over the middle half of the plot, through mouse events on it.
    g->ZoomBtn[1]->click();
    EXPECT_EQ(g->GraphBox->cursor().shape(), Qt::CrossCursor);
    const draw::DrawSurface &box = g->GraphBox->surface();
    const float left = 650, right = 0.95f * box.ScaleWidth, top = 0.05f * box.ScaleHeight, bottom = box.ScaleHeight - 500;
    const auto pixel = [&](float fx, float fy) {
        return QPointF((left + fx * (right - left)) * g->GraphBox->width() / box.ScaleWidth,
                       (bottom - fy * (bottom - top)) * g->GraphBox->height() / box.ScaleHeight);
    };
    const QPointingDevice mouse(QStringLiteral("test mouse"), 2, QInputDevice::DeviceType::Mouse,
                                QPointingDevice::PointerType::Generic, QInputDevice::Capability::Position, 1, 3);
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons held) {
        QMouseEvent e(type, at, g->GraphBox->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier, &mouse);
        QApplication::sendEvent(g->GraphBox, &e);
    };
    send(QEvent::MouseButtonPress, pixel(0.25f, 0.75f), Qt::LeftButton);
    send(QEvent::MouseMove, pixel(0.5f, 0.5f), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, pixel(0.75f, 0.25f), Qt::NoButton);
    EXPECT_NE(g->GraphBox->cursor().shape(), Qt::CrossCursor);
    EXPECT_NEAR(g->MinXAxis[0]->text().toDouble(), 2.5, 0.05);
    EXPECT_NEAR(g->MaxXAxis[0]->text().toDouble(), 7.5, 0.05);
    EXPECT_NEAR(g->MinYAxis[0]->text().toDouble(), 12.5, 0.2);
    EXPECT_NEAR(g->graph().AxisSettings[0].YMax, 37.5, 0.2);
}
