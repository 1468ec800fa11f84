#include "core/ConfigFiles.h"
#include "core/Refresh.h"
#include "core/ui/ScreenTwips.h"
#include "core/ui/TableGridView.h"
#include "core/ui/frmMain.h"
#include "graphs/ui/PrintingWindows.h"
#include "graphs/ui/QtPrinterBackend.h"
#include "processing/ProcessDriver.h"
#include "results/ui/PerformanceTableWindows.h"
#include "results/ui/frmPerformanceTable.h"
#include "runfiles/AnalysisFile.h"
#include "runfiles/LoadDataOps.h"
#include "runfiles/ViewBlocks.h"
#include "support/PdfFile.h"
#include "support/TestApplication.h"
#include "support/TestContext.h"
#include "track/ui/ChildPlacement.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QFile>
#include <QInputDevice>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// The example TK40 run loaded and processed as File > Load Run Data does
// it, every channel on, with a summary template; the main window with the
// performance table and printing.
class PerformanceWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        AppContext &c = ctx();
        SetAvailableVars(c);
        for (int k = 1; k < ch::Count; ++k)
            if (c.vars.entry(k).Available)
                SetConfig(c, c.paths.AnalysisCfgPath, c.vars.entry(k).Name, -1);
        installRunFileHooks(c);
        installProcessingHooks(c);
        installAnalysisFileHooks(c);
        installPerformanceTableHooks(c);
        ClearCurrentRun(c, true);
        t.prompts().defaultAnswer = Answer::Yes;
        LoadDataFromFile(c, QStringLiteral(VELMORA_EXAMPLES "/tk40_seed1.run"));
        ASSERT_EQ(c.store.NumRuns, 1) << t.prompts().texts().join('\n').toStdString();
        t.prompts().shown.clear();
        QFile summary(c.paths.SummaryPerformanceCfgPath);
        ASSERT_TRUE(summary.open(QIODevice::WriteOnly));
        summary.write("Launch\r\n0-50 kph: <a,6,1> s\r\n50-0 kph: <d,1,6> m\r\n");
        summary.close();

        addPerformanceTableWindow(parts);
        printer = std::make_unique<QtPrinterBackend>();
        installPrinting(parts, *printer);
        main = std::make_unique<frmMain>(c, parts);
        main->load();
        main->resize(1200, 900);
        main->show();
    }
    void TearDown() override
    {
        if (main)
            main->mdiArea()->closeAllSubWindows();
        QApplication::processEvents();
    }

    AppContext &ctx() { return t.ctx(); }
    frmPerformanceTable *open()
    {
        main->click("mnuPerfTable");
        QApplication::processEvents();
        return dynamic_cast<frmPerformanceTable *>(ctx().windows.loaded("frmPerformanceTable"));
    }
    int calculations() { return int(t.services().progress.events.filter("wait: Calculating Performance tables").size()); }
    void showTab(frmPerformanceTable *w, int tab)
    {
        w->SSTab->setCurrentIndex(tab);
        QApplication::processEvents();
    }
    // Ctrl+C on the tab control's tabs, handed to the window's filter from
    // a keyboard of the test's own: delivering it through the application
    // would create the application's keyboard, which outlives the
    // application made on first use and fails at exit.
    bool pressCopy(frmPerformanceTable *w)
    {
        const QInputDevice keyboard(QStringLiteral("test keyboard"), 3, QInputDevice::DeviceType::Keyboard);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, 0, 0, 0, QStringLiteral("\x03"), false, 1,
                        &keyboard);
        return static_cast<QObject *>(w)->eventFilter(w->SSTab->tabBar(), &press);
    }
    // File > Print on the PDF writer into the file; the notices it gave.
    QStringList printTo(const QString &file)
    {
        t.prompts().shown.clear();
        t.prompts().saveResults.push_back(file);
        main->click("PrintGraph");
        return t.prompts().texts();
    }

    TestContext t;
    MainWindowParts parts;
    std::unique_ptr<QtPrinterBackend> printer;
    std::unique_ptr<frmMain> main;
};

} // namespace

// Results > Performance Calculations opens the one window on "Options";
// leaving "Options" calculates, moving between the other tabs does not, and
// the refresh hook does on a table tab only. The copy buttons and Ctrl+C
// put the shown tab on the clipboard; closing keeps the options.
TEST_F(PerformanceWindowTest, TabsCalculationsClipboardAndKeys)
{
    frmPerformanceTable *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(open(), w) << "a second click brings the same window forward";
    EXPECT_EQ(w->windowTitle(), "Calculated Performance Table");
    QStringList tabs;
    for (int k = 0; k < w->SSTab->count(); ++k)
        tabs << w->SSTab->tabText(k);
    EXPECT_EQ(tabs, (QStringList{"Options", "Timing Table", "Distance Table", "Summary"}));
    EXPECT_EQ(w->SSTab->currentIndex(), 0);
    EXPECT_EQ(w->RunNameTxt->text(), ctx().store.run(1).Name);
    EXPECT_EQ(w->StartTimeTxt->text(), "0");
    EXPECT_EQ(w->TriggerGTxt->text(), ".02");
    EXPECT_TRUE(w->KphOption->isEnabled());
    EXPECT_FALSE(w->KphOption->isChecked());
    EXPECT_FALSE(w->MphOption->isChecked());

    showTab(w, 3);
    EXPECT_EQ(calculations(), 1);
    const QStringList summary = w->UserSummary->toPlainText().split('\n');
    ASSERT_EQ(summary.size(), 4) << w->UserSummary->toPlainText().toStdString();
    EXPECT_EQ(summary[0], "Launch");
    EXPECT_EQ(summary[1], "0-50 kph: " + w->logic().AccelGrid.text(6, 1) + " s");
    EXPECT_NE(w->logic().AccelGrid.text(6, 1), "na");
    showTab(w, 1);
    EXPECT_EQ(calculations(), 1) << "leaving Summary calculates nothing";
    EXPECT_EQ(w->AccelGrid->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "0 kph");
    CheckInternalDataStillValid(ctx());
    EXPECT_EQ(calculations(), 2) << "the refresh hook on a table tab";
    showTab(w, 0);
    CheckInternalDataStillValid(ctx());
    EXPECT_EQ(calculations(), 2) << "the refresh hook on Options";

    w->MphOption->click();
    EXPECT_TRUE(w->logic().MphOption.Value);
    EXPECT_FALSE(w->KphOption->isChecked());
    showTab(w, 2);
    EXPECT_EQ(calculations(), 3);
    EXPECT_EQ(w->logic().DistanceGrid.text(0, 1), "0 mph");

    QApplication::clipboard()->clear();
    w->CopyToExcelBtn[1]->click();
    const QString distance = QApplication::clipboard()->text();
    EXPECT_TRUE(distance.startsWith("\t0 mph\t10 mph\t")) << distance.left(40).toStdString();
    EXPECT_TRUE(distance.endsWith("\r\n "));
    showTab(w, 3);
    QApplication::clipboard()->clear();
    EXPECT_TRUE(pressCopy(w));
    EXPECT_EQ(QApplication::clipboard()->text(), w->logic().UserSummary + " ");
    EXPECT_TRUE(w->logic().UserSummary.startsWith("Launch\r\n"));

    trackui::frameOf(w)->close();
    QApplication::processEvents();
    EXPECT_FALSE(ctx().windows.PerformanceTableOpen());
    const float keys[] = {-1, 0, 0, 0, 0, 0};
    for (size_t k = 0; k < 6; ++k)
        EXPECT_EQ(GetConfigString(ctx(), ctx().paths.AnalysisCfgPath, results::kPerformanceKeys[k]),
                  keys[k] ? "-1" : "0");
}

// The window opens at the size a user first meets (not as a bare title bar)
// and wholly inside the main window's area; the frame never shrinks below
// the "Options" tab's frames, not even by Window > Cascade.
TEST_F(PerformanceWindowTest, OpensAtItsSizeAndNeverSmallerThanItsOptions)
{
    main->resize(800, 700);
    frmPerformanceTable *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(pixelsToTwipsX(w, w->width()), 9600, 20);
    EXPECT_NEAR(pixelsToTwipsY(w, w->height()), 7200, 20);
    QWidget *frame = trackui::frameOf(w);
    EXPECT_TRUE(main->mdiArea()->viewport()->rect().contains(frame->geometry()));
    EXPECT_TRUE(w->rect().contains(w->Frame4->geometry().translated(w->Frame4->parentWidget()->mapTo(w, QPoint()))))
        << "the Options tab's last frame in sight";

    frame->resize(60, 40);
    main->click("mnuWindowCascade");
    QApplication::processEvents();
    EXPECT_GE(w->width(), w->minimumSizeHint().width());
    EXPECT_GE(w->height(), w->minimumSizeHint().height());
    EXPECT_NEAR(pixelsToTwipsX(w, w->minimumSizeHint().width()), 8880, 20);
}

// File > Print prints the shown tab: the time grid on "Options" and "Timing
// Table", the distance grid on "Distance Table", the summary text alone on
// "Summary"; a summary too big for the page gives the notice and no file.
TEST_F(PerformanceWindowTest, PrintsTheShownTab)
{
    ASSERT_TRUE(SetConfig(ctx(), ctx().paths.AnalysisCfgPath, "Printer", float(printer->printers().size() - 1)));
    frmPerformanceTable *w = open();
    ASSERT_NE(w, nullptr);
    const QString run = ctx().store.run(1).Name;
    const struct {
        int tab;
        QString first;
    } cases[] = {{1, "Acceleration times from " + run},
                 {0, "Acceleration times from " + run},
                 {2, "Acceleration distances from " + run},
                 {3, "Launch"}};
    for (const auto &c : cases) {
        showTab(w, c.tab);
        const QString file = t.root() + QStringLiteral("/tab%1.pdf").arg(c.tab);
        EXPECT_TRUE(printTo(file).isEmpty()) << c.tab;
        const PdfFacts pdf = readPdf(file);
        ASSERT_TRUE(pdf.exists) << c.tab;
        EXPECT_EQ(pdf.pages, 1);
        EXPECT_EQ(pdf.title, "Calculated Performance Table");
        const QStringList lines = pdf.text.split('\n');
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[1], c.first) << "after the footer, tab " << c.tab;
        if (c.tab == 3) {
            EXPECT_TRUE(lines.contains("0-50 kph: " + w->logic().AccelGrid.text(6, 1) + " s"));
        } else {
            const kv::TableGrid &grid = c.tab == 2 ? w->logic().DistanceGrid : w->logic().AccelGrid;
            EXPECT_TRUE(lines.contains(grid.text(3, 1))) << c.tab;
        }
    }

    w->UserSummary->setPlainText(QString("A line of the summary\n").repeated(400));
    const QString refused = t.root() + "/refused.pdf";
    EXPECT_EQ(printTo(refused), QStringList{"The current table is too big to print"});
    EXPECT_FALSE(QFile::exists(refused));
}

// The analysis file keeps the run fields and the place; loading it loads and
// shows the window, then puts the values back.
TEST_F(PerformanceWindowTest, TheAnalysisFileKeepsItsFields)
{
    frmPerformanceTable *w = open();
    ASSERT_NE(w, nullptr);
    const auto type = [](QLineEdit *box, const QString &text) {
        box->selectAll();
        box->insert(text);
    };
    type(w->RunNameTxt, "My launch");
    type(w->StartTimeTxt, "12.5");
    type(w->EndTimeTxt, "40");
    type(w->TriggerGTxt, ".2");
    EXPECT_EQ(w->logic().TriggerGTxt, ".2");
    trackui::frameOf(w)->setGeometry(30, 40, 700, 500);
    const auto saved = std::any_cast<runfile::PerformanceTableViewState>(w->viewState());

    const QString file = t.root() + "/analysis.run";
    ASSERT_TRUE(SaveAllDataToFile(ctx(), file));
    ClearCurrentRun(ctx(), true);
    QApplication::processEvents();
    EXPECT_FALSE(ctx().windows.PerformanceTableOpen());
    ASSERT_TRUE(LoadProcessedDataFromFile(ctx(), file));

    w = dynamic_cast<frmPerformanceTable *>(ctx().windows.loaded("frmPerformanceTable"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->RunNameTxt->text(), "My launch");
    EXPECT_EQ(w->StartTimeTxt->text(), "12.5");
    EXPECT_EQ(w->EndTimeTxt->text(), "40");
    EXPECT_EQ(w->TriggerGTxt->text(), ".2");
    const auto back = std::any_cast<runfile::PerformanceTableViewState>(w->viewState());
    EXPECT_EQ(back.RunNameTxt, "My launch");
    EXPECT_NEAR(back.Placement.Left, saved.Placement.Left, 15);
    EXPECT_NEAR(back.Placement.Top, saved.Placement.Top, 15);
    EXPECT_NEAR(back.Placement.Width, saved.Placement.Width, 15);
    EXPECT_NEAR(back.Placement.Height, saved.Placement.Height, 15);
}
