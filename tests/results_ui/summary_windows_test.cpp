#include "core/ConfigFiles.h"
#include "core/Refresh.h"
#include "core/RunStore.h"
#include "core/ui/TableGridView.h"
#include "core/ui/frmMain.h"
#include "graphs/ui/PrintingWindows.h"
#include "graphs/ui/QtPrinterBackend.h"
#include "results/ui/SummaryWindows.h"
#include "results/ui/frmKm60SummaryData.h"
#include "results/ui/frmSummaryDataTxt.h"
#include "runfiles/AnalysisFile.h"
#include "runfiles/LoadDataOps.h"
#include "runfiles/ViewBlocks.h"
#include "support/PdfFile.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

const QString kExamples = QStringLiteral(VELMORA_EXAMPLES);
QString example(const char *name) { return kExamples + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".run"); }

// A mouse of the test's own: the application's would outlive the
// application made on first use and fail at exit.
// (A move through the application would make its pointing device too.)
void mouse(QWidget *w, QEvent::Type type, const QPoint &at, Qt::MouseButtons held,
           Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    const QPointingDevice device(QStringLiteral("test mouse"), 2, QInputDevice::DeviceType::Mouse,
                                 QPointingDevice::PointerType::Generic, QInputDevice::Capability::Position, 1, 3);
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, held, keys, &device);
    QApplication::sendEvent(w, &e);
}

// The program's main window in the KM60 build with the explorer, the run
// file loader and the print commands on the real printer (its PDF writer).
class SummaryWindows : public ::testing::Test {
protected:
    TestContext t{Family::KM60};
    std::unique_ptr<QtPrinterBackend> printer; // after the application
    std::unique_ptr<frmMain> main;
    TempDir dir;

    AppContext &ctx() { return t.ctx(); }
    void SetUp() override
    {
        ensureApplication();
        printer = std::make_unique<QtPrinterBackend>();
        installRunFileHooks(ctx());
        installAnalysisFileHooks(ctx());
        MainWindowParts parts;
        installSummaryWindows(ctx(), parts);
        installPrinting(parts, *printer);
        main = std::make_unique<frmMain>(ctx(), std::move(parts));
        main->load();
        main->resize(1300, 900);
        main->show();
        ASSERT_TRUE(SetConfig(ctx(), ctx().paths.AnalysisCfgPath, "Printer", float(printer->printers().size() - 1)));
    }
    void TearDown() override
    {
        main->mdiArea()->closeAllSubWindows();
        QApplication::processEvents();
        main.reset();
    }
    frmKm60SummaryData *explorer()
    {
        return dynamic_cast<frmKm60SummaryData *>(ctx().windows.loaded(QStringLiteral("frmKm60SummaryData")));
    }
    // Three summary runs loaded as File > Load Run Data loads them.
    frmKm60SummaryData *loadThreeRuns()
    {
        for (const char *name : {"km60_quarter_mile_imperial", "km60_between_speeds_metric", "km60_over_distance_metric"})
            EXPECT_TRUE(LoadSummaryRunDataFromFile(ctx(), example(name)));
        return explorer();
    }
    QTreeWidgetItem *item(frmKm60SummaryData *w, const QString &key)
    {
        for (QTreeWidgetItemIterator it(w->RunTree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == key)
                return *it;
        return nullptr;
    }
    void click(frmKm60SummaryData *w, const QString &key, bool twice = false)
    {
        QTreeWidgetItem *node = item(w, key);
        ASSERT_NE(node, nullptr) << key.toStdString();
        QWidget *vp = w->RunTree->viewport();
        const QPoint at = w->RunTree->visualItemRect(node).center();
        mouse(vp, QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(vp, QEvent::MouseButtonRelease, at, Qt::NoButton);
        if (twice) {
            mouse(vp, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
            mouse(vp, QEvent::MouseButtonRelease, at, Qt::NoButton);
        }
        QApplication::processEvents();
    }
    std::vector<frmSummaryDataTxt *> textWindows()
    {
        std::vector<frmSummaryDataTxt *> out;
        for (QMdiSubWindow *sub : main->mdiArea()->subWindowList())
            if (auto *w = qobject_cast<frmSummaryDataTxt *>(sub->widget()))
                out.push_back(w);
        return out;
    }
    // File > Print on the window, to a PDF file.
    PdfFacts print(QWidget *window, const QString &name)
    {
        for (QMdiSubWindow *sub : main->mdiArea()->subWindowList())
            if (sub->widget() == window)
                main->mdiArea()->setActiveSubWindow(sub);
        EXPECT_EQ(activeChildWindow(ctx()), window);
        const QString file = dir.file(name);
        t.prompts().saveResults.push_back(file);
        main->click("PrintGraph");
        return readPdf(file + ".pdf");
    }
};

} // namespace

// File > Load Run Data with a summary run file: the explorer opens and
// lists the run; the refresh hook rebuilds its tree.
TEST_F(SummaryWindows, LoadingASummaryRunOpensTheExplorerShowingIt)
{
    ASSERT_EQ(explorer(), nullptr);
    t.prompts().openResults = {{example("km60_quarter_mile_metric")}};
    main->click("mnuFileLoadRun");
    QApplication::processEvents();
    frmKm60SummaryData *w = explorer();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(ctx().windows.SummaryResultsOpen());
    EXPECT_EQ(w->windowTitle(), "Summary Results Explorer");
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(w->RunTree->topLevelItem(0)->text(0), "Quarter Mile (1)");
    QTreeWidgetItem *run = item(w, "QM Run0");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->text(0), "12.74 @ 176.8");
    EXPECT_EQ(run->childCount(), 3);
    EXPECT_FALSE(w->ResultsFlexGrid->isVisibleTo(w));
    EXPECT_FALSE(w->ResultsTxt->isVisibleTo(w));
    EXPECT_EQ(w->CopyDataToExcelbtn->toolTip(), "Copy data to the clipboard, suitable for pasting into Excel");

    ctx().store.SummaryRunList.push_back(ctx().store.SummaryRunList[1]);
    CheckInternalDataStillValid(ctx());
    EXPECT_EQ(w->RunTree->topLevelItem(0)->text(0), "Quarter Mile (2)");
    main->click("mnuKm60Runs");
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1) << "the menu brings the open explorer forward";
}

// The explorer opens at its own size, wide enough that a quarter mile's
// results show whole beside the tree, inside the main window's area; it
// never shrinks below the tree and the results' label column, not even by
// Window > Cascade.
TEST_F(SummaryWindows, OpensWideEnoughForAQuarterMilesResults)
{
    t.prompts().openResults = {{example("km60_quarter_mile_metric")}};
    main->click("mnuFileLoadRun");
    QApplication::processEvents();
    frmKm60SummaryData *w = explorer();
    ASSERT_NE(w, nullptr);
    QMdiSubWindow *frame = main->mdiArea()->subWindowList().at(0);
    EXPECT_TRUE(main->mdiArea()->viewport()->rect().contains(frame->geometry()));
    click(w, "Data0");
    TableGridView *grid = w->ResultsFlexGrid;
    ASSERT_EQ(grid->model()->columnCount(), 5);
    int across = 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        across += grid->columnWidth(c);
    EXPECT_LE(across, grid->viewport()->width()) << "no column past the grid's right edge";

    frame->resize(60, 40);
    main->click("mnuWindowCascade");
    QApplication::processEvents();
    EXPECT_GE(w->width(), w->minimumSizeHint().width());
    EXPECT_GE(w->height(), w->minimumSizeHint().height());
    EXPECT_GT(w->minimumSizeHint().width(), w->RunTree->x() + w->RunTree->width());
}

// Picking leaves with the mouse; the grid shows its row 0 as a row; the
// copy button, Ctrl+C and a dragged block in either direction.
TEST_F(SummaryWindows, PicksCopiesAndDoubleClicks)
{
    frmKm60SummaryData *w = loadThreeRuns();
    ASSERT_NE(w, nullptr);
    click(w, "CarDetails0");
    ASSERT_TRUE(w->ResultsFlexGrid->isVisibleTo(w));
    const QAbstractItemModel *model = w->ResultsFlexGrid->model();
    EXPECT_EQ(model->rowCount(), 10);
    EXPECT_EQ(model->index(0, 0).data().toString(), "Car Name");
    EXPECT_FALSE(w->ResultsFlexGrid->horizontalHeader()->isVisible());

    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    w->CopyDataToExcelbtn->click();
    const QString whole = clipboard->text();
    EXPECT_EQ(whole.count("\r\n"), 10);
    clipboard->clear();
    // Handed to the grid itself from a keyboard of the test's own (through
    // the application it would make the application's keyboard, which
    // outlives the application made on first use).
    const QInputDevice keyboard(QStringLiteral("test keyboard"), 1, QInputDevice::DeviceType::Keyboard);
    QKeyEvent ctrlC(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, 0, 0, 0, QStringLiteral("\x03"), false, 1,
                    &keyboard);
    static_cast<QObject *>(w->ResultsFlexGrid)->event(&ctrlC);
    EXPECT_EQ(clipboard->text(), whole);

    click(w, "Data0"); // the quarter mile: 24 rows, 5 columns
    QWidget *cells = w->ResultsFlexGrid->viewport();
    auto cellAt = [&](int r, int c) { return w->ResultsFlexGrid->visualRect(model->index(r, c)).center(); };
    QStringList dragged;
    for (const auto &[from, to] : {std::pair{std::pair{2, 1}, std::pair{3, 2}}, {{3, 2}, {2, 1}}}) {
        // A press on one corner, a Shift press on the other.
        mouse(cells, QEvent::MouseButtonPress, cellAt(from.first, from.second), Qt::LeftButton);
        mouse(cells, QEvent::MouseButtonRelease, cellAt(from.first, from.second), Qt::NoButton);
        mouse(cells, QEvent::MouseButtonPress, cellAt(to.first, to.second), Qt::LeftButton, Qt::ShiftModifier);
        mouse(cells, QEvent::MouseButtonRelease, cellAt(to.first, to.second), Qt::NoButton, Qt::ShiftModifier);
        w->CopyDataToExcelbtn->click();
        dragged << clipboard->text();
    }
    EXPECT_EQ(dragged[0], dragged[1]);
    EXPECT_EQ(dragged[0], kv::blockText(w->ResultsFlexGrid->grid(), 2, 1, 3, 2));
    EXPECT_EQ(dragged[0].count("\r\n"), 2);
    EXPECT_EQ(dragged[0].split("\r\n")[0].count('\t'), 1);

    // Two double-clicks on View Data: two windows with the same grid in
    // slots 1 and 2. Closing one frees its slot; clearing the store closes
    // the rest.
    click(w, "Data0", true);
    click(w, "Data0", true);
    std::vector<frmSummaryDataTxt *> opened = textWindows();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0]->FormIndex, 1);
    EXPECT_EQ(opened[1]->FormIndex, 2);
    EXPECT_EQ(opened[0]->windowTitle(), "Data, 12.72 @ 109.9");
    EXPECT_TRUE(opened[1]->ResultsFlexGridView->isVisibleTo(opened[1]));
    EXPECT_FALSE(opened[1]->ResultsTxt->isVisibleTo(opened[1]));
    EXPECT_EQ(opened[1]->ResultsFlexGridView->model()->rowCount(), 24);
    EXPECT_EQ(opened[1]->ResultsFlexGridView->columnWidth(0), w->ResultsFlexGrid->columnWidth(0));
    opened[1]->resize(300, 200);
    EXPECT_EQ(opened[1]->ResultsFlexGridView->geometry(), opened[1]->rect());

    WindowSlotList &slots_ = ctx().windows.SummaryTextWindows;
    opened[0]->closeWindow();
    QApplication::processEvents();
    EXPECT_TRUE(slots_.slot(1).Free);
    EXPECT_FALSE(slots_.slot(2).Free);
    ClearCurrentRun(ctx(), true);
    QApplication::processEvents();
    EXPECT_TRUE(textWindows().empty());
    EXPECT_EQ(slots_.count(), 1);
    EXPECT_EQ(explorer(), nullptr) << "clearing everything closes the explorer too";
}

// The notes box writes the run's notes; a double-click on User Notes opens
// a copy in a text window.
TEST_F(SummaryWindows, NotesAreTypedAndOpenedInTheirOwnWindow)
{
    frmKm60SummaryData *w = loadThreeRuns();
    ASSERT_NE(w, nullptr);
    click(w, "Notes1");
    ASSERT_TRUE(w->ResultsTxt->isVisibleTo(w));
    EXPECT_FALSE(w->ResultsFlexGrid->isVisibleTo(w));
    w->ResultsTxt->setFocus();
    w->ResultsTxt->insertPlainText("Headwind\nsecond run of the day");
    EXPECT_EQ(ctx().store.SummaryRunList[2].Name, "Headwind\r\nsecond run of the day");
    click(w, "BSpeeds");
    EXPECT_TRUE(w->ResultsTxt->isVisibleTo(w)) << "a header keeps the notes box";

    click(w, "Notes1", true);
    ASSERT_EQ(textWindows().size(), 1u);
    frmSummaryDataTxt *copy = textWindows()[0];
    EXPECT_TRUE(copy->windowTitle().startsWith("User Notes, 50 - 110 in 3.45"));
    EXPECT_TRUE(copy->ResultsTxt->isVisibleTo(copy));
    EXPECT_EQ(copy->ResultsTxt->toPlainText(), "Headwind\nsecond run of the day");
    copy->ResultsTxt->setPlainText("edited in the copy");
    EXPECT_EQ(ctx().store.SummaryRunList[2].Name, "Headwind\r\nsecond run of the day");
}

// File > Print: the grid through the grid printer without a title, or the
// notes; the text window the same way.
TEST_F(SummaryWindows, PrintsTheGridOrTheNotes)
{
    frmKm60SummaryData *w = loadThreeRuns();
    ASSERT_NE(w, nullptr);
    ctx().store.SummaryRunList[3].Name = "Track: Velmora Park\r\nDry";

    click(w, "CarDetails2");
    PdfFacts pdf = print(w, "grid");
    EXPECT_TRUE(pdf.exists);
    EXPECT_EQ(pdf.pages, 1);
    QStringList lines = pdf.text.split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3) << pdf.text.toStdString();
    EXPECT_TRUE(lines.contains("Car Name"));
    EXPECT_EQ(lines.filter("Smoothing Factor").size(), 1);

    click(w, "Notes2");
    pdf = print(w, "notes");
    lines = pdf.text.split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains("Track: Velmora Park"));
    EXPECT_TRUE(lines.contains("Dry"));
    EXPECT_FALSE(lines.contains("Car Name"));

    click(w, "Data2", true);
    ASSERT_EQ(textWindows().size(), 1u);
    pdf = print(textWindows()[0], "copy");
    lines = pdf.text.split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains("Final Speed"));
    EXPECT_TRUE(t.prompts().texts().isEmpty()) << t.prompts().texts().join('\n').toStdString();
}

// An analysis file keeps the explorer's place and reopens it over the runs
// it brings, notes included.
TEST_F(SummaryWindows, AnalysisFileReopensTheExplorerInPlace)
{
    frmKm60SummaryData *w = loadThreeRuns();
    ASSERT_NE(w, nullptr);
    ctx().store.SummaryRunList[1].Name = "kept";
    QWidget *frame = w->parentWidget();
    frame->setGeometry(40, 30, 700, 450);
    const auto placed = std::any_cast<runfile::SummaryResultsViewState>(w->viewState()).Placement;

    const QString file = dir.file("analysis.run");
    ASSERT_TRUE(SaveAllDataToFile(ctx(), file));
    ClearCurrentRun(ctx(), true);
    QApplication::processEvents();
    ASSERT_EQ(explorer(), nullptr);
    ASSERT_TRUE(LoadProcessedDataFromFile(ctx(), file));

    w = explorer();
    ASSERT_NE(w, nullptr);
    const auto back = std::any_cast<runfile::SummaryResultsViewState>(w->viewState()).Placement;
    EXPECT_NEAR(back.Left, placed.Left, 15);
    EXPECT_NEAR(back.Top, placed.Top, 15);
    EXPECT_NEAR(back.Width, placed.Width, 15);
    EXPECT_NEAR(back.Height, placed.Height, 15);
    EXPECT_EQ(w->RunTree->topLevelItem(2)->text(0), "Over Distance (1)");
    click(w, "Notes0");
    EXPECT_EQ(w->ResultsTxt->toPlainText(), "kept");
}
