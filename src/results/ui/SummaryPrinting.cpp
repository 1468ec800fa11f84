/*
 * Prints a summary window's results. Either the grid goes through the shared grid printer, or the
 * notes text is printed line by line on the current page.
 */
#include "results/ui/SummaryPrinting.h"

#include "common/drawing/DrawSurface.h"
#include "common/drawing/PrintableWindow.h"
#include "core/TableGrid.h"
#include "graphs/PrintingSubs.h"

#include <QRegularExpression>

namespace results {

void PrintGridOrText(AppContext &ctx, draw::PrintDocument &printer, const kv::TableGrid &grid, bool gridShown,
                     const QString &text)
{
    if (gridShown) {
        graphs::SimplePrintGrid(ctx, printer, grid, QString());
        return;
    }
    // In twips, used as both the left and the top margin.
    constexpr float kMargin = 500;
    draw::DrawSurface &page = printer.page();
    page.FontSize = 12;
    page.CurrentY = kMargin;
    // Splits on CR LF, lone CR or lone LF, so text with any line ending gives the same lines. The
    // expression is built once and kept.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString &line : text.split(lineBreak)) {
        // X goes back to the margin before every line; Y is set only once, above the loop.
        page.CurrentX = kMargin;
        page.Print(line);
    }
}

} // namespace results
