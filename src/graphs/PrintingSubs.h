#pragma once

#include "graphs/PrinterBackend.h"

#include <QString>
#include <cstdint>
#include <functional>

class AppContext;

namespace kv {
class TableGrid;
}

// The print commands of the File menu: Print (the active child window),
// Print All (every open bar chart, graph, the track map and the measurement
// table) and Print Setup. Each document is one copy: the printer prepared
// from the printer keys of the analysis configuration file (read afresh at
// every use), the footer line at the page's top left corner, the window's
// hardcopy, the end of the document. On the PDF writer each window is one
// file, whatever the number of copies: Print asks for its name, Print All
// for the folder that takes one file per window.
namespace graphs {

// File > Print on the main window's active child window: active is that
// window when it prints itself (nullptr when none is active or it does
// not), caption its caption, which names the document and the PDF file
// proposed.
void PrintTheCurrentGraph(AppContext &ctx, PrinterBackend &printer, draw::PrintableWindow *active,
                          const QString &caption);
// File > Print All.
void PrintAllCurrentObjects(AppContext &ctx, PrinterBackend &printer);
// File > Print Setup: the notice when there is no printer at all, otherwise
// openDialog (the printer settings dialog, modeless).
void SetUpPrinter(AppContext &ctx, PrinterBackend &printer, const std::function<void()> &openDialog);

// A printer key as the print commands take it: the number in the analysis
// configuration file rounded half to even (a missing key reads 0).
int32_t printerKey(const AppContext &ctx, const QString &key);
// The number of copies: Copies, or 1 when below 1 or above 99.
int32_t copiesToPrint(const AppContext &ctx);
// Prepares the printer from the keys. Print applies a setting only when its
// code lies in the range the dialog's codes come from; Print All applies
// paper size and source above -50 and the rest always, the printer passing
// over the codes it has no setting for. The printer is selected by its
// index when the list has it, else the one in use stays. Quality, colour and
// orientation never stored take the dialog's choice: -4, 2 and 2.
void preparePrinter(const AppContext &ctx, PrinterBackend &printer, bool printAll);
// The line at the top of every page: the program, ", Generated on ", the
// date, ", " and the time in the user's short formats.
QString attributionLine(const AppContext &ctx);

// What the grid printer reads of a grid: its shape and its cell texts, cells
// addressed by row and column from 0, the fixed header rows and columns
// included.
class GridTexts {
public:
    virtual ~GridTexts() = default;
    virtual int32_t rowCount() const = 0;
    virtual int32_t colCount() const = 0;
    virtual QString cellText(int32_t row, int32_t col) const = 0;
};

// A table window's grid as the grid printer reads it.
class TableGridTexts : public GridTexts {
public:
    explicit TableGridTexts(const kv::TableGrid &grid) : m_grid(grid) {}
    int32_t rowCount() const override;
    int32_t colCount() const override;
    QString cellText(int32_t row, int32_t col) const override;

private:
    const kv::TableGrid &m_grid;
};

// Prints the grid's texts as a plain table on the document's page (which
// already holds the footer) under the title, which may be empty: the rows
// and columns up to the last that holds any text, each column as wide and
// each row as high as its widest and tallest text plus a quarter, from 500
// twips in from the left, below a band of three title heights. The table is
// printed in "Microsoft Sans Serif" at the first of 11, 10, ... 2 points at
// which it fits the page (the title at twice that size), which the page's
// font size is left at. No lines, no frames, one page. A table that does not
// fit at 2 points is refused: the notice "The current table is too big to
// print" and the document killed, so nothing of it comes out. Otherwise the
// document stays open for the caller to end.
void SimplePrintGrid(AppContext &ctx, draw::PrintDocument &printer, const GridTexts &grid, const QString &title);
void SimplePrintGrid(AppContext &ctx, draw::PrintDocument &printer, const kv::TableGrid &grid, const QString &title);

} // namespace graphs
