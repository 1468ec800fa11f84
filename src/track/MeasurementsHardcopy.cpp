#include "track/MeasurementsHardcopy.h"

#include "common/Numeric.h"
#include "common/drawing/DrawSurface.h"
#include "common/drawing/PrintableWindow.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace track {

namespace {

const QString kFontName = QStringLiteral("Microsoft Sans Serif");
// The headers' top, below the footer line (twips).
constexpr double kTop = 200;
// The fit makes room for the columns up to 100; the page shows those up to 90.
constexpr int32_t kLastFitColumn = 100;
constexpr int32_t kLastPrintedColumn = 90;
constexpr int32_t kHeaderLines = 4;
// Column widths tried for a header, and the room a column takes beyond it.
constexpr double kFirstColumnWidth = 400, kColumnWidthStep = 100, kColumnRoom = 1.2;
constexpr double kHeaderLineSpacing = 1.2, kRowSpacing = 1.5;

// One column's header broken into lines, and the column's printed width.
struct ColumnHeader {
    int32_t col = 0;
    std::array<QString, kHeaderLines> lines;
    double width = 0;
};

// The lines the words take at column width w: a line takes words while the
// sum of their widths so far is below w, then gives its last word back to
// the next line when it holds more than one (also when the words ran out,
// so a header of several words ends with its last word alone). ends gets the
// index after each line's last word. Counting stops past the four lines a
// header may take.
int32_t wrapWords(const std::vector<double> &widths, double w, std::vector<size_t> *ends = nullptr)
{
    const size_t n = widths.size();
    size_t i = 0;
    int32_t lines = 0;
    while (i < n && lines <= kHeaderLines) {
        const size_t first = i;
        double sum = 0;
        while (i < n && sum < w)
            sum += widths[i++];
        if (i - first > 1)
            --i;
        if (ends)
            ends->push_back(i);
        ++lines;
    }
    return lines;
}

// A header split at blanks, laid out at the narrowest of 400, 500, 600, ...
// twips at which it takes at most four lines. A line's end never moves back
// as the width grows, so the lines never grow in number, and the narrowest
// width is found by halving the range: a header of any length costs a few
// passes over its words.
ColumnHeader layOutHeader(draw::DrawSurface &page, int32_t col, const QString &header)
{
    const QStringList words = header.split(QLatin1Char(' '));
    std::vector<double> widths;
    widths.reserve(size_t(words.size()));
    double total = 0;
    for (const QString &word : words) {
        widths.push_back(kv::RoundHalfEven(page.TextWidth(QLatin1Char(' ') + word)));
        total += widths.back();
    }
    // Wider than every word together, the first line takes all but the
    // last word: two lines.
    int64_t lo = 0, hi = std::max<int64_t>(0, int64_t(std::ceil((total + 1 - kFirstColumnWidth) / kColumnWidthStep)));
    const auto widthOf = [](int64_t k) { return kFirstColumnWidth + kColumnWidthStep * double(k); };
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (wrapWords(widths, widthOf(mid)) <= kHeaderLines)
            hi = mid;
        else
            lo = mid + 1;
    }
    ColumnHeader h;
    h.col = col;
    const double w = widthOf(lo);
    h.width = kv::RoundHalfEven(w * kColumnRoom);
    std::vector<size_t> ends;
    wrapWords(widths, w, &ends);
    size_t first = 0;
    for (size_t line = 0; line < ends.size() && line < size_t(kHeaderLines); ++line) {
        for (size_t k = first; k < ends[line]; ++k)
            h.lines[line] += QLatin1Char(' ') + words[qsizetype(k)];
        first = ends[line];
    }
    return h;
}

// The table laid out at the page's font: line height, header block, label
// column, the columns with a header, and the room the printed table takes.
struct TableLayout {
    double lineHeight = 0;
    double headerBlock = 0;
    double labelColumn = 0;
    std::vector<ColumnHeader> columns;
    double width = 0, height = 0;
};

TableLayout layOutTable(draw::DrawSurface &page, const kv::TableGrid &grid, int32_t lastRow)
{
    TableLayout t;
    t.lineHeight = page.TextHeight(QStringLiteral("ABCDE"));
    t.headerBlock = kv::RoundHalfEven(t.lineHeight * kHeaderLines * kHeaderLineSpacing);
    double widest = 0;
    for (int32_t row = 1; row < grid.rows(); ++row)
        if (!grid.text(row, 0).isEmpty())
            widest = std::max(widest, double(page.TextWidth(grid.text(row, 0))));
    t.labelColumn = kv::RoundHalfEven(kColumnRoom * widest);
    t.width = t.labelColumn;
    for (int32_t col = 1; col <= kLastFitColumn && col < grid.cols(); ++col) {
        if (grid.text(0, col).isEmpty())
            continue;
        t.columns.push_back(layOutHeader(page, col, grid.text(0, col)));
        t.width += t.columns.back().width;
    }
    // Down to the foot of the last row that prints anything.
    t.height = kTop + t.headerBlock;
    if (lastRow > 0)
        t.height += t.lineHeight * (lastRow - 1) * kRowSpacing + t.lineHeight;
    t.height = kv::RoundHalfEven(t.height);
    return t;
}

// The last row with a label or a value under a printed header; 0 when none.
int32_t lastPrintedRow(const kv::TableGrid &grid)
{
    for (int32_t row = grid.rows() - 1; row >= 1; --row) {
        if (!grid.text(row, 0).isEmpty())
            return row;
        for (int32_t col = 1; col <= kLastPrintedColumn && col < grid.cols(); ++col)
            if (!grid.text(0, col).isEmpty() && !grid.text(row, col).isEmpty())
                return row;
    }
    return 0;
}

} // namespace

void PrintMeasurementsTable(AppContext &ctx, draw::PrintDocument &printer, const kv::TableGrid &grid)
{
    trapErrors(ctx, "GenerateHardcopy", [&] {
        draw::DrawSurface &page = printer.page();
        page.FontName = kFontName;
        page.FontSize = 10;
        page.FontBold = true;
        const int32_t lastRow = lastPrintedRow(grid);
        TableLayout t;
        do {
            if (page.FontSize < 2.5f) {
                NormOkOnly(ctx, QStringLiteral("The current table is too big to print"));
                printer.KillDoc();
                return;
            }
            page.FontSize -= 1;
            t = layOutTable(page, grid, lastRow);
        } while (t.width > page.ScaleWidth || t.height > page.ScaleHeight);

        const auto rowTop = [&](int32_t row) {
            return float(t.lineHeight * (row - 1) * kRowSpacing + t.headerBlock + kTop);
        };
        const auto printAt = [&page](float x, float y, const QString &text) {
            page.CurrentX = x;
            page.CurrentY = y;
            page.Print(text);
        };
        for (int32_t row = 1; row < grid.rows(); ++row)
            if (!grid.text(row, 0).isEmpty())
                printAt(0, rowTop(row), grid.text(row, 0));
        double x = t.labelColumn;
        for (const ColumnHeader &column : t.columns) {
            if (column.col > kLastPrintedColumn)
                break;
            for (int32_t line = 0; line < kHeaderLines; ++line)
                if (!column.lines[size_t(line)].isEmpty())
                    printAt(float(x), float(t.lineHeight * line * kHeaderLineSpacing + kTop), column.lines[size_t(line)]);
            page.FontBold = false;
            for (int32_t row = 1; row < grid.rows(); ++row)
                if (!grid.text(row, column.col).isEmpty())
                    printAt(float(x), rowTop(row), grid.text(row, column.col));
            page.FontBold = true;
            x += column.width;
        }
        printer.EndDoc();
    });
}

} // namespace track
