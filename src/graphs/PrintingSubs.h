#pragma once

#include "graphs/PrinterBackend.h"

#include <QString>
#include <cstdint>
#include <functional>

class AppContext;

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

} // namespace graphs
