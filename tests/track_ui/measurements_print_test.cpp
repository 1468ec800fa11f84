/*
 * Loads the example run, defines two per-lap measurements and opens the measurement table in a
 * main window that has the track windows and printing installed on a Qt printer backend. Print
 * Graph then writes the table to a PDF whose pages, title, header and row labels are read back and
 * checked. The table is then widened to 89 measurements, and a second print must refuse with one
 * notice and leave no new file.
 */
#include "SyntheticLaps.h"

#include "core/ConfigFiles.h"
#include "core/Refresh.h"
#include "core/ui/TableGridView.h"
#include "core/ui/frmMain.h"
#include "graphs/ui/PrintingWindows.h"
#include "graphs/ui/QtPrinterBackend.h"
#include "support/PdfFile.h"
#include "support/TestApplication.h"
#include "track/SectorsAndLaps.h"
#include "track/ui/TrackWindows.h"
#include "track/ui/frmTrackMeasurements.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>

// The measurement table of the example run printed with File > Print on
// the PDF writer: one page holding the headers and every row. A table too
// big for the page gives the notice and no file.
TEST(MeasurementsTablePrint, ExampleRunOnOnePdfPage)
{
    ensureApplication();
    SyntheticLaps s;
    AppContext &ctx = s.ctx();
    LoadDataFromFile(ctx, QStringLiteral(VELMORA_EXAMPLES "/tk40_seed1.run"));
    // On failure, the prompts shown while loading are printed, so a failed load shows its
    // messages.
    ASSERT_EQ(ctx.store.NumRuns, 1) << s.t.prompts().texts().join('\n').toStdString();
    const int lap = track::CheckForLapMarker(ctx);
    ASSERT_GT(lap, 0);
    const QString lapName = ctx.store.TrackMarkers[size_t(lap)].Name;
    const QString speed = ctx.vars.entry(ch::SpeedKph).Name;
    // Start and end marker are both the lap marker, so each row is one lap.
    ctx.store.MeasurementDefs[1] = {"Maximum of", speed, lapName, lapName};
    ctx.store.MeasurementDefs[2] = {"Average of", speed, lapName, lapName};

    QtPrinterBackend printer;
    MainWindowParts parts;
    addTrackWindows(parts);
    installPrinting(parts, printer);
    frmMain main(ctx, parts);
    main.load();
    main.resize(1200, 900);
    main.show();
    // Selects the last entry of the backend's printer list as the configured printer.
    ASSERT_TRUE(SetConfig(ctx, ctx.paths.AnalysisCfgPath, "Printer", float(printer.printers().size() - 1)));
    main.click("Table");
    QApplication::processEvents();
    auto *table = dynamic_cast<frmTrackMeasurements *>(ctx.windows.loaded("frmTrackMeasurements"));
    ASSERT_NE(table, nullptr);
    const kv::TableGrid &grid = table->BPGrid->grid();
    // Row 0 holds the column headers, so the labels start at row 1, and blank labels are skipped.
    QStringList labels;
    for (int row = 1; row < grid.rows(); ++row)
        if (!grid.text(row, 0).isEmpty())
            labels << grid.text(row, 0);
    ASSERT_GE(labels.size(), 4) << "the run and its three laps";

    // Cleared so that the check after printing sees only prompts raised by the print.
    s.t.prompts().shown.clear();
    const QString file = s.t.root() + "/table.pdf";
    // The queued result answers the save dialog with this path.
    s.t.prompts().saveResults.push_back(file);
    main.click("PrintGraph");
    EXPECT_TRUE(s.t.prompts().texts().isEmpty()) << s.t.prompts().texts().join('\n').toStdString();
    const PdfFacts pdf = readPdf(file);
    EXPECT_TRUE(pdf.exists);
    EXPECT_EQ(pdf.pages, 1);
    EXPECT_EQ(pdf.title, "Measurements");
    const QStringList lines = pdf.text.split('\n');
    // Both sides are simplified because the PDF text can break or space the header differently
    // from the cell.
    EXPECT_TRUE(pdf.text.simplified().contains(grid.text(0, 1).simplified())) << pdf.text.toStdString();
    for (const QString &label : labels)
        EXPECT_TRUE(lines.contains(label)) << label.toStdString();

    // 89 measurements take at least 480 twips each, wider than any page:
    // the notice, and no file.
    for (size_t i = 3; i <= 89; ++i)
        ctx.store.MeasurementDefs[i] = ctx.store.MeasurementDefs[1];
    // Makes the open table rebuild with the 89 columns before the second print.
    CheckInternalDataStillValid(ctx);
    const QString refused = s.t.root() + "/refused.pdf";
    s.t.prompts().saveResults.push_back(refused);
    main.click("PrintGraph");
    EXPECT_EQ(s.t.prompts().texts(), QStringList{"The current table is too big to print"});
    EXPECT_FALSE(QFile::exists(refused));
    // The "*.pdf*" pattern also matches names that continue past ".pdf", so no leftover file of
    // the refused print can slip by.
    EXPECT_EQ(QDir(s.t.root()).entryList({"*.pdf*"}, QDir::Files), QStringList{"table.pdf"});
    main.mdiArea()->closeAllSubWindows();
    QApplication::processEvents();
}
