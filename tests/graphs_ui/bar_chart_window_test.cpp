#include "GraphWindowsFixture.h"
#include "common/drawing/PainterSurface.h"
#include "common/drawing/PrintableWindow.h"
#include "common/drawing/ui/PictureBox.h"
#include "core/Refresh.h"
#include "core/ui/frmMain.h"
#include "graphs/ui/GraphWindows.h"
#include "graphs/ui/frmHistoGraph.h"
#include "runfiles/AnalysisWindows.h"
#include "runfiles/ViewBlocks.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QTabBar>

namespace {

class BarChartWindowTest : public GraphWindowsFixture {
protected:
    std::vector<frmHistoGraph *> charts() const { return children<frmHistoGraph>(); }
    const WindowSlotList &chartSlots() { return t.ctx().windows.BarChartWindows; }
    static void type(QLineEdit *edit, const QString &text)
    {
        edit->setText(text);
        emit edit->textEdited(text);
    }
    // The black lines a row crosses at half the picture's height, right of
    // the vertical axis (800 twips in): the sides of the bars that reach
    // above it.
    static int barSidesAtHalfHeight(const QImage &image, double pixelsPerTwip)
    {
        int sides = 0;
        bool inside = false;
        const int y = image.height() / 2;
        for (int x = static_cast<int>(900 * pixelsPerTwip); x < image.width(); ++x) {
            const bool black = image.pixel(x, y) == 0xFF000000;
            sides += black && !inside;
            inside = black;
        }
        return sides;
    }
};

} // namespace

TEST_F(BarChartWindowTest, TheMenuOpensNumberedWindowsAndAClosedWindowsSlotIsReused)
{
    main->click("mnuGraphHistogram");
    main->click("mnuGraphHistogram");
    auto open = charts();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0]->windowTitle(), "Bar Chart 1");
    EXPECT_EQ(open[1]->windowTitle(), "Bar Chart 2");
    EXPECT_EQ(open[1]->property("FormIndex").toInt(), 2);
    EXPECT_EQ(chartSlots().slot(2).Form, static_cast<ManagedWindow *>(open[1]));

    frmHistoGraph *c = open[0];
    EXPECT_EQ(c->ChartTab->tabText(0), "Bar Chart");
    EXPECT_EQ(c->ChartTab->tabToolTip(1), "Setup the bar chart");
    c->ChartTab->setCurrentIndex(graphs::ChartTabSetup);
    EXPECT_TRUE(c->SetupFrame->isVisible());
    EXPECT_FALSE(c->GraphBox->isVisible());
    EXPECT_FALSE(c->Label10[1]->isVisible()); // rows 2 to 5 wait for several series
    EXPECT_TRUE(c->Label10[0]->isVisible());
    c->ChartTab->setCurrentIndex(graphs::ChartTabOptions);
    EXPECT_TRUE(c->OptionsFrame->isVisible());
    EXPECT_FALSE(c->SetupFrame->isVisible());
    c->ChartTab->setCurrentIndex(graphs::ChartTabBarChart);
    EXPECT_TRUE(c->GraphBox->isVisible());

    c->closeWindow();
    QApplication::processEvents();
    EXPECT_TRUE(chartSlots().slot(1).Free);
    EXPECT_FALSE(chartSlots().slot(2).Free);
    main->click("mnuGraphHistogram");
    open = charts();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[1]->windowTitle(), "Bar Chart 1");
}

// Every change goes through the settings' handlers and the controls show
// the outcome; the chart follows when its tab is selected again, and after
// the data change.
TEST_F(BarChartWindowTest, AUserSetsAChartUpAndSeesItDrawn)
{
    main->click("mnuGraphHistogram");
    frmHistoGraph *c = charts().at(0);
    c->ChartTab->setCurrentIndex(graphs::ChartTabSetup);
    c->DisplayVar->showPopup(); // fills the list with the active channels
    c->DisplayVar->hidePopup();
    const int speed = c->DisplayVar->findText("Speed [kph]");
    ASSERT_GE(speed, 0);
    c->DisplayVar->setCurrentIndex(speed);
    emit c->DisplayVar->activated(speed);
    type(c->AxisRun[0], "0");
    EXPECT_EQ(c->AxisRun[0]->text(), "2");
    EXPECT_EQ(c->AxisRunName[0]->text(), "Second");
    type(c->DispVarMin, "0");
    EXPECT_TRUE(c->AutoMin->isChecked());
    type(c->ConstrainMin[3], "1");
    EXPECT_TRUE(c->AxisEnabled[3]->isChecked());

    c->ChartTab->setCurrentIndex(graphs::ChartTabOptions);
    type(c->BinCount, "5");
    c->ShowBars->click();
    EXPECT_TRUE(c->ShowLines->isChecked()); // one of the two stays ticked
    c->ShowBars->click();
    c->ShowLines->click();
    c->MultiBar->click();
    c->ChartTab->setCurrentIndex(graphs::ChartTabSetup);
    EXPECT_TRUE(c->Label10[1]->isVisible());

    c->ChartTab->setCurrentIndex(graphs::ChartTabBarChart);
    const graphs::BarChartData &d = c->chart().data;
    EXPECT_EQ(d.bins(), 5);
    EXPECT_EQ(d.DisplayMin, 0);
    EXPECT_FLOAT_EQ(d.DisplayMax, 47.9f);
    // Run 2's 500 rows: 0 to 47.9 in ten steps, so 20 % in each bin.
    for (float v : d.BinCounts[0])
        EXPECT_FLOAT_EQ(v, 20);
    // Five bars up to the top of the scale.
    EXPECT_EQ(barSidesAtHalfHeight(c->GraphBox->persistentImage(), c->GraphBox->surface().pixelsPerTwipX()), 10);

    // Run 2 becomes one value; the refresh hook counts again.
    for (int32_t r = 1001; r <= 1500; ++r)
        set(ch::SpeedKph, r, 1);
    CheckInternalDataStillValid(t.ctx());
    EXPECT_FLOAT_EQ(d.BinCounts[0][0], 100);
}

// A view read from an analysis file opens a window in its slot and sets its
// controls without their handlers; the first tab then counts and draws.
TEST_F(BarChartWindowTest, AnAnalysisFileReopensItsBarCharts)
{
    runfile::AnalysisViews views;
    runfile::BarChartViewState v;
    v.DisplayVar = "Gear [-]";
    v.DispVarMin = "3"; // typed but not used
    v.ShowBars = v.ShowGrid = v.PercentFreq = true;
    v.BinCount = "4";
    v.MainTitle = "Gears";
    for (auto &s : v.Series)
        s = {false, "1", "-10000", "10000", ""};
    v.Series[0].AxisEnabled = true;
    v.Series[1].ConstrainMin = "2"; // would tick the series if its handler ran
    v.Placement = {300, 450, 9000, 6000, runfile::StateNormal};
    views.BarCharts = {runfile::BarChartViewState{}, v};
    runfile::reopenAnalysisWindows(t.ctx(), views);

    const auto open = charts();
    ASSERT_EQ(open.size(), 2u);
    frmHistoGraph *c = open[1];
    EXPECT_EQ(c->formIndex(), 2);
    EXPECT_EQ(chartSlots().slot(2).Form, static_cast<ManagedWindow *>(c));
    EXPECT_EQ(c->windowTitle(), "Gears");
    EXPECT_EQ(c->DispVarMin->text(), "3");
    EXPECT_FALSE(c->AutoMin->isChecked());
    EXPECT_FALSE(c->AxisEnabled[1]->isChecked());
    EXPECT_EQ(c->DisplayVar->currentText(), "Gear [-]");
    EXPECT_EQ(c->AxisRunName[0]->text(), "First");
    // Gear is 5 throughout run 1 and 0 in run 2: run 1 in the last of the
    // bins from 0 to 5.
    EXPECT_EQ(c->chart().data.BinCounts[0], (std::vector<float>{0, 0, 0, 100}));

    const auto back = std::any_cast<runfile::BarChartViewState>(c->viewState());
    EXPECT_EQ(back.Series, v.Series);
    EXPECT_EQ(back.DispVarMin, "3");
    EXPECT_NEAR(back.Placement.Width, 9000, 30);
    EXPECT_NEAR(back.Placement.Left, 300, 30);
}

// The print commands find a bar chart printable and have it draw on their
// page: here a PDF printer's, which keeps what was drawn.
TEST_F(BarChartWindowTest, AChartPrintsItselfOnAPdfPrinter)
{
    main->click("mnuGraphHistogram");
    frmHistoGraph *c = charts().at(0);
    c->chart().settings.DisplayVar.setOnly("Speed [kph]");
    c->refresh();
    auto *printable = dynamic_cast<draw::PrintableWindow *>(static_cast<QWidget *>(c));
    ASSERT_NE(printable, nullptr);
    printable->Printable();

    TempDir dir;
    const QString file = dir.file("chart.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    {
        QPainter painter(&printer);
        draw::PageSurface page(painter);
        EXPECT_GT(page.ScaleWidth, 10000);
        draw::SurfaceDocument document(page);
        printable->GenerateHardcopy(document);
    }
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(4) == "%PDF");
    EXPECT_GT(pdf.size(), 2000);

    // The same page at 300 dpi on an image: black bars in the plot.
    QImage paper(2550, 3300, QImage::Format_RGB32);
    paper.setDotsPerMeterX(11811);
    paper.setDotsPerMeterY(11811);
    paper.fill(Qt::white);
    {
        QPainter painter(&paper);
        draw::PageSurface page(painter);
        draw::SurfaceDocument document(page);
        printable->GenerateHardcopy(document);
    }
    // Run 1's speeds in ten bins: all but the first reach above half the scale.
    EXPECT_EQ(barSidesAtHalfHeight(paper, 300.0 / 1440), 18);
}
