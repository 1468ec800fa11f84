/*
 * Prints a 4 by 3 table grid into a PDF through SimplePrintGrid on the Qt printer backend, then
 * reads the PDF back to check its page count and the order of its text. The backend opens the
 * document and the grid printer fills it. Only the test ends it, so the document's state can be
 * checked between those steps.
 */
#include "common/drawing/DrawSurface.h"
#include "core/TableGrid.h"
#include "graphs/PrintingSubs.h"
#include "graphs/ui/QtPrinterBackend.h"
#include "support/PdfFile.h"
#include "support/TestApplication.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

// A table window's grid through the grid printer on the program's printer,
// to the PDF writer: one page under its title, the headers first.
TEST(GridPrintToPdf, TableGridOnOnePage)
{
    ensureApplication();
    TestContext t;
    QtPrinterBackend printer;
    // The last entry of the printer list is taken as the file printer. The assertion stops the
    // test before a PDF path is set on any other printer.
    printer.selectPrinter(int32_t(printer.printers().size() - 1));
    ASSERT_TRUE(printer.printsToFile());
    const QString file = t.root() + "/grid.pdf";
    printer.setPdfFile(file);

    kv::TableGrid grid(4, 3);
    const char *texts[4][3] = {{"Speed [kph]", "Time [s]", "Distance [m]"},
                               {"0 - 60", "3.41", "31.2"},
                               {"0 - 100", "6.87", "108.9"},
                               {"0 - 160", "", ""}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            grid.setText(r, c, QString::fromLatin1(texts[r][c]));
    const std::unique_ptr<draw::PrintDocument> doc = printer.StartDoc(QStringLiteral("Performance"));
    ASSERT_NE(doc, nullptr);
    graphs::SimplePrintGrid(t.ctx(), *doc, grid, QStringLiteral("Acceleration times from Run 1"));
    // SimplePrintGrid leaves the document open; ending it is the caller's step.
    EXPECT_EQ(doc->state(), draw::PrintDocument::State::Open);
    EXPECT_EQ(doc->page().FontSize, 11);
    doc->EndDoc();
    EXPECT_FALSE(doc->failed());

    const PdfFacts pdf = readPdf(file);
    EXPECT_TRUE(pdf.exists);
    EXPECT_EQ(pdf.pages, 1);
    // The empty cells of the last row add no lines, because empty parts are skipped.
    const QStringList lines = pdf.text.split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2) << pdf.text.toStdString();
    EXPECT_EQ(lines[0], "Acceleration times from Run 1");
    EXPECT_EQ(lines[1], "Speed [kph]");
    EXPECT_TRUE(lines.contains("108.9"));
    EXPECT_TRUE(t.prompts().texts().isEmpty());
}
