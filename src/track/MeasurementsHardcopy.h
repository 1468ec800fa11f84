#pragma once

#include "core/TableGrid.h"

class AppContext;

namespace draw {
class PrintDocument;
}

// The measurement table on paper: the texts of its grid on one page, in
// "Microsoft Sans Serif", the run and lap labels and the headers bold.
namespace track {

// Prints the grid on the document's page, which holds the footer line at its
// top: the labels of column 0 from the left edge, then each column 1 to 90
// that has a header, its header wrapped into at most four lines above its
// values. The font starts at 9 points and shrinks a point at a time until
// the table as printed fits the page; every row is printed. The document is
// ended here: sent when the table is printed, killed (nothing comes out)
// after the notice "The current table is too big to print" when it does not
// fit even at 2 points. The grid is only read.
void PrintMeasurementsTable(AppContext &ctx, draw::PrintDocument &printer, const kv::TableGrid &grid);

} // namespace track
