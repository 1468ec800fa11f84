#pragma once

#include <QString>

class AppContext;

namespace draw {
class PrintDocument;
}
namespace kv {
class TableGrid;
}

namespace results {

// The hardcopy of the summary windows: the grid through the grid printer
// with no title when the grid is shown, otherwise the text from 500 twips in
// from the left and the top of the page, in the print command's font at 12
// points, each of its lines starting 500 twips in. The document stays open
// (unless the grid printer refused the table).
void PrintGridOrText(AppContext &ctx, draw::PrintDocument &printer, const kv::TableGrid &grid, bool gridShown,
                     const QString &text);

} // namespace results
