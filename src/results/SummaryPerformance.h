#pragma once

#include <QByteArray>
#include <QString>

class AppContext;

namespace kv {
class TableGrid;
}

// The summary of the performance tables, laid out by the user in the
// template <family>_SummaryPerformance.cfg (Windows-1252): its text copied
// line by line, each line ended with CR LF, and every tag "<kind,row,col>"
// replaced by the text of that cell. Kind "a" (exactly) names the time grid,
// anything else the distance grid; row and column are the number at the
// start of their field (leading blanks skipped, no exponent form, an empty
// or missing field 0) rounded down, and a cell outside the grid reads "na".
// A line ends at CR LF or a lone CR; a lone LF is text. A tag still open at
// the end of its line is dropped with the rest of the line.
namespace results {

const QString kSummaryTemplateMissing = QStringLiteral("SummaryPerformance.cfg cannot be found");
const QString kSummaryTemplateUnreadable = QStringLiteral("SummaryPerformance.cfg cannot be read");

// The summary from the family's template, read anew at every call.
QString GenerateSummaryText(const AppContext &ctx, const kv::TableGrid &timeGrid, const kv::TableGrid &distanceGrid);
// The same over a template's bytes.
QString fillSummaryTemplate(const QByteArray &bytes, const kv::TableGrid &timeGrid,
                            const kv::TableGrid &distanceGrid);

} // namespace results
