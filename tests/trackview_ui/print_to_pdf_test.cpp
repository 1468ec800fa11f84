#include "../trackview/MapRuns.h"
#include "core/ConfigFiles.h"
#include "core/ui/frmMain.h"
#include "graphs/ui/GraphWindows.h"
#include "graphs/ui/PrintingWindows.h"
#include "graphs/ui/QtPrinterBackend.h"
#include "graphs/ui/frmGraphXY.h"
#include "graphs/ui/frmHistoGraph.h"
#include "graphs/ui/frmPrinterSetup.h"
#include "support/PdfFile.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"
#include "trackview/ui/TrackMapWindows.h"
#include "trackview/ui/frmTrackMap.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

namespace {

// The program's main window with the graphs, the track map and the print
// commands on the real printer, over runs of the simulated car; printing
// goes to the PDF writer, the last entry of the printer list.
class PrintToPdf : public ::testing::Test {
protected:
    TestContext t;
    std::unique_ptr<QtPrinterBackend> printer; // after the application
    std::unique_ptr<frmMain> main;
    TempDir dir;

    AppContext &ctx() { return t.ctx(); }
    void SetUp() override
    {
        ensureApplication();
        printer = std::make_unique<QtPrinterBackend>();
        activateTrackChannels(ctx(), {ch::AccelLong, ch::SpeedKph});
        addSyntheticRuns(ctx(), 2);
        MainWindowParts parts;
        installGraphWindows(ctx(), parts);
        installTrackMapWindow(ctx(), parts);
        installPrinting(parts, *printer);
        main = std::make_unique<frmMain>(ctx(), std::move(parts));
        main->load();
        main->resize(1300, 900);
        main->show();
        ASSERT_TRUE(SetConfig(ctx(), ctx().paths.AnalysisCfgPath, "Printer",
                              float(printer->printers().size() - 1)));
        ASSERT_TRUE(SetConfig(ctx(), ctx().paths.AnalysisCfgPath, "Copies", 2));
    }
    void TearDown() override
    {
        main->mdiArea()->closeAllSubWindows();
        QApplication::processEvents();
        main.reset();
    }
    // Opens a window by its menu item and prints it with File > Print.
    PdfFacts printNew(const char *item, const QString &name)
    {
        main->click(item);
        QApplication::processEvents();
        QMdiSubWindow *sub = main->mdiArea()->subWindowList().last();
        main->mdiArea()->setActiveSubWindow(sub);
        EXPECT_EQ(activeChildWindow(ctx()), sub->widget());
        const QString file = dir.file(name);
        t.prompts().saveResults.push_back(file);
        main->click("PrintGraph");
        EXPECT_TRUE(t.prompts().texts().isEmpty()) << t.prompts().texts().join('\n').toStdString();
        return readPdf(file + ".pdf");
    }
};

} // namespace

// File > Print of each window, one after another in the one main window:
// one landscape page (with no orientation stored, the page is landscape, as
// Printer Setup shows it, from the first print on) titled with the window's
// caption.
TEST_F(PrintToPdf, EachWindowPrintsOneLandscapePageUnderItsCaption)
{
    const struct {
        const char *item, *file, *title;
    } cases[] = {
        {"mnuGraphXYplot", "graph", "Graph 1"},
        {"mnuGraphHistogram", "bars", "Bar Chart 1"},
        {"mnuTrackMap", "map", "Track Map"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        const PdfFacts pdf = printNew(c.item, c.file);
        EXPECT_TRUE(pdf.exists);
        EXPECT_EQ(pdf.pages, 1);
        EXPECT_EQ(pdf.title, c.title);
        EXPECT_GT(pdf.page.width(), pdf.page.height()) << pdf.page.width() << " x " << pdf.page.height();
    }
}

// Print All: a folder, one file per window; nothing left beside them.
TEST_F(PrintToPdf, PrintAllWritesOneFilePerWindow)
{
    main->click("mnuGraphHistogram");
    main->click("mnuGraphXYplot");
    main->click("mnuTrackMap");
    QApplication::processEvents();
    t.prompts().folderResults.push_back(dir.path());
    main->click("PrintAll");
    EXPECT_TRUE(t.prompts().texts().isEmpty());
    for (const char *name : {"Bar Chart 1", "Graph 1", "Track Map"}) {
        SCOPED_TRACE(name);
        const PdfFacts pdf = readPdf(dir.file(QString::fromLatin1(name) + ".pdf"));
        EXPECT_TRUE(pdf.exists);
        EXPECT_EQ(pdf.pages, 1);
        EXPECT_EQ(pdf.title, name);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

// Print Setup opens the settings dialog, modeless, once.
TEST_F(PrintToPdf, PrintSetupOpensOneModelessDialog)
{
    main->click("PrintSetup");
    QApplication::processEvents();
    auto *dialog = dynamic_cast<frmPrinterSetup *>(ctx().windows.loaded("frmPrinterSetup"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->PrinterToUse->currentText(), "Print to PDF");
    main->click("PrintSetup");
    QApplication::processEvents();
    EXPECT_EQ(ctx().windows.loaded("frmPrinterSetup"), dialog);
    EXPECT_EQ(main->findChildren<frmPrinterSetup *>().size(), 1);
    dialog->Cancel->click();
    QApplication::processEvents();
    EXPECT_EQ(ctx().windows.loaded("frmPrinterSetup"), nullptr);
}
