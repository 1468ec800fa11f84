/*
 * Keeps a grid of cells in row-major order, each cell holding text, back and fore colours and an
 * alignment, with widths and alignments per column and heights per row. Any cell or line outside
 * the grid throws KvError SubscriptOutOfRange. Free routines copy a block of cells as tab- and
 * CRLF-separated text, and size a cell by counting word-wrapped lines measured through
 * GridTextMetrics. A cell's slot is row * cols + col, so changing the column count rebuilds the
 * storage, while changing the row count only resizes it.
 */
#include "core/TableGrid.h"

#include "common/KvError.h"
#include "common/Numeric.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace kv {

namespace {

[[noreturn]] void outsideGrid()
{
    throw KvError(KvError::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
}

} // namespace

TableGrid::TableGrid(int32_t rows, int32_t cols)
{
    // Columns come first because setRows gives new cells the column alignments, which setCols
    // sizes.
    setCols(cols);
    setRows(rows);
}

void TableGrid::setRows(int32_t rows)
{
    rows = std::max(rows, 0);
    // Shrinking drops trailing rows. Growing appends default cells, which then take their column's
    // alignment; existing cells keep their slots because the column count is unchanged.
    m_cells.resize(size_t(rows) * size_t(m_cols));
    for (int32_t r = m_rows; r < rows; ++r)
        for (int32_t c = 0; c < m_cols; ++c)
            m_cells[size_t(r) * size_t(m_cols) + size_t(c)].align = m_colAligns[size_t(c)];
    // A height of -1 marks a row that uses the default height; see rowHeight.
    m_rowHeights.resize(size_t(rows), -1);
    m_rows = rows;
}

void TableGrid::setCols(int32_t cols)
{
    cols = std::max(cols, 0);
    if (cols != m_cols) {
        // A new column count changes every cell's slot, so the cells are copied into a new vector.
        // Kept columns move, dropped columns are lost, and added columns get default cells. For
        // example, going from 3 columns to 2 moves cell (1,1) from slot 4 to slot 3.
        std::vector<Cell> cells(size_t(m_rows) * size_t(cols));
        const int32_t kept = std::min(cols, m_cols);
        for (int32_t r = 0; r < m_rows; ++r)
            for (int32_t c = 0; c < kept; ++c)
                cells[size_t(r) * size_t(cols) + size_t(c)] = std::move(m_cells[index(r, c)]);
        m_cells = std::move(cells);
    }
    // New columns start with kDefaultColWidth and left alignment.
    m_colWidths.resize(size_t(cols), kDefaultColWidth);
    m_colAligns.resize(size_t(cols), CellAlign::Left);
    m_cols = cols;
}

size_t TableGrid::index(int32_t row, int32_t col) const
{
    // Every cell accessor goes through here, so a row or column outside the grid throws rather
    // than reaching the vector.
    if (!contains(row, col))
        outsideGrid();
    return size_t(row) * size_t(m_cols) + size_t(col);
}

const QString &TableGrid::text(int32_t row, int32_t col) const { return m_cells[index(row, col)].text; }

void TableGrid::setText(int32_t row, int32_t col, const QString &text) { m_cells[index(row, col)].text = text; }

uint32_t TableGrid::backColor(int32_t row, int32_t col) const { return m_cells[index(row, col)].back; }

uint32_t TableGrid::foreColor(int32_t row, int32_t col) const { return m_cells[index(row, col)].fore; }

void TableGrid::setCellColors(int32_t row, int32_t col, uint32_t back, uint32_t fore)
{
    Cell &c = m_cells[index(row, col)];
    c.back = back;
    c.fore = fore;
}

CellAlign TableGrid::alignment(int32_t row, int32_t col) const { return m_cells[index(row, col)].align; }

void TableGrid::setAlignment(int32_t row, int32_t col, CellAlign align) { m_cells[index(row, col)].align = align; }

void TableGrid::setColAlignment(int32_t col, CellAlign align)
{
    if (col < 0 || col >= m_cols)
        outsideGrid();
    m_colAligns[size_t(col)] = align;
    // Sets the column's default, which applies to rows added later, and also overwrites the
    // alignment of every existing cell in that column.
    for (int32_t r = 0; r < m_rows; ++r)
        m_cells[index(r, col)].align = align;
}

void TableGrid::clear()
{
    for (int32_t r = 0; r < m_rows; ++r)
        for (int32_t c = 0; c < m_cols; ++c)
            m_cells[index(r, c)] = Cell{{}, kCellWhite, kCellBlack, m_colAligns[size_t(c)]};
}

double TableGrid::colWidth(int32_t col) const
{
    if (col < 0 || col >= m_cols)
        outsideGrid();
    return m_colWidths[size_t(col)];
}

void TableGrid::setColWidth(int32_t col, double twips)
{
    if (col < 0 || col >= m_cols)
        outsideGrid();
    m_colWidths[size_t(col)] = std::max(twips, 0.0);
}

double TableGrid::rowHeight(int32_t row) const
{
    if (row < 0 || row >= m_rows)
        outsideGrid();
    const double h = m_rowHeights[size_t(row)];
    // A negative stored height means the row is unset, so the current default height is returned.
    return h < 0 ? m_defaultRowHeight : h;
}

void TableGrid::setRowHeight(int32_t row, double twips)
{
    if (row < 0 || row >= m_rows)
        outsideGrid();
    m_rowHeights[size_t(row)] = std::max(twips, 0.0);
}

void TableGrid::setDefaultRowHeight(double twips) { m_defaultRowHeight = std::max(twips, 0.0); }

QString blockText(const TableGrid &grid, int32_t row1, int32_t col1, int32_t row2, int32_t col2)
{
    // The corners may be given in either order and are clamped to the grid. For example, rows 5
    // and 2 in a 4-row grid give rows 2 to 3. In an empty grid r2 is -1 and the text is empty.
    const int32_t r1 = std::max(std::min(row1, row2), 0);
    const int32_t r2 = std::min(std::max(row1, row2), grid.rows() - 1);
    const int32_t c1 = std::max(std::min(col1, col2), 0);
    const int32_t c2 = std::min(std::max(col1, col2), grid.cols() - 1);
    QString text;
    for (int32_t r = r1; r <= r2; ++r) {
        // A tab goes only between cells, and each row ends with CRLF. For example, a 2 by 2 block
        // gives "a\tb\r\nc\td\r\n". With no columns, each row is just CRLF.
        for (int32_t c = c1; c < c2; ++c)
            text += grid.text(r, c) + QLatin1Char('\t');
        if (c2 >= c1)
            text += grid.text(r, c2);
        text += QStringLiteral("\r\n");
    }
    return text;
}

namespace {

// The lines of one paragraph (a text without line breaks) wrapped at blanks.
int32_t paragraphLines(const QString &text, double width, const GridTextMetrics &metrics)
{
    // Runs of blanks count as one, and a paragraph with no words still takes one line.
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return 1;
    const double blank = metrics.textWidth(QStringLiteral(" "));
    int32_t lines = 1;
    double used = 0; // width taken on the current line
    for (const QString &word : words) {
        const double w = metrics.textWidth(word);
        // A word joins the current line, after a blank, when it fits. Otherwise it starts a new
        // line; the first line is never counted twice because used is 0 there.
        if (used > 0 && used + blank + w <= width) {
            used += blank + w;
            continue;
        }
        if (used > 0)
            ++lines;
        if (w <= width) {
            used = w;
            continue;
        }
        // Too wide for any line: broken between characters.
        used = 0;
        QString piece;
        for (const QChar ch : word) {
            const QString longer = piece + ch;
            if (!piece.isEmpty() && metrics.textWidth(longer) > width) {
                ++lines;
                piece = QString(ch);
            } else {
                piece = longer;
            }
        }
        used = metrics.textWidth(piece);
    }
    return lines;
}

// What both sizing routines start with: the cell made current, its text, and
// the height of one line (1.25 text heights, to the nearest twip).
struct SizingStart {
    QString text;
    double lineHeight;
};

SizingStart startSizing(int32_t row, int32_t col, TableGrid &grid)
{
    // Makes the cell current in the grid as a side effect of sizing.
    grid.Row = row;
    grid.Col = col;
    // For example, a text height of 195 twips gives 243.75, which becomes a line height of 244.
    return {grid.text(row, col), double(CLng(1.25 * grid.metrics().textHeight()))};
}

} // namespace

int32_t wrappedLineCount(const QString &text, double width, const GridTextMetrics &metrics)
{
    QString flat = text;
    // CRLF and lone CR both become LF, so each paragraph is wrapped on its own. An empty text is
    // one empty paragraph and counts as one line, and a trailing break adds one more line.
    flat.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    int32_t lines = 0;
    for (const QString &paragraph : flat.split(QLatin1Char('\n')))
        lines += paragraphLines(paragraph, width, metrics);
    return lines;
}

double AutoSetColWidth(int32_t row, int32_t col, TableGrid &grid)
{
    // A negative cell gives 0 without making any cell current.
    if (row < 0 || col < 0)
        return 0;
    const SizingStart s = startSizing(row, col, grid);
    const double height = grid.rowHeight(row);
    const double padding = grid.metrics().cellPadding();
    double width = 200;
    auto linesAt = [&](double w) { return wrappedLineCount(s.text, w - padding, grid.metrics()); };
    // The text's own lines, unwrapped: no width gives fewer, so a row lower
    // than those lines ends the growth there.
    const int32_t fewest = linesAt(std::numeric_limits<double>::infinity());
    // Each test uses the count taken before the last widening, so a text
    // that first fits at width w gets w + 100 (200 when it fits at 200).
    int32_t lines = linesAt(width);
    while (lines * s.lineHeight > height && lines > fewest) {
        lines = linesAt(width);
        width += 100;
    }
    // The width is only returned; the column itself is not changed here.
    return width;
}

double AutoSetRowHeight(int32_t row, int32_t col, TableGrid &grid)
{
    if (row < 0 || col < 0)
        return 0;
    const SizingStart s = startSizing(row, col, grid);
    const double width = grid.colWidth(col) - grid.metrics().cellPadding();
    // Padding is taken off the column width before wrapping, and the height is only returned. For
    // example, 3 lines at 244 twips give 732.
    return wrappedLineCount(s.text, width, grid.metrics()) * s.lineHeight;
}

} // namespace kv
