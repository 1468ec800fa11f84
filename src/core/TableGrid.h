#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// The contents of a table window's grid: texts, cell colours, column widths
// and row heights (twips), the current cell and the other corner of the
// selection. Row 0 holds the headers and column 0 the run and lap labels.
// The table engine writes it, the window logic reads and paints it, and the
// window (track/ui) shows it through a view model, so every rule of the
// tables runs without a display.
namespace kv {

// Cell colours as 0x00BBGGRR. A marked cell has a red background and white
// text; the table engine knows marked cells by their red background.
constexpr uint32_t kCellRed = 0x0000FF;
constexpr uint32_t kCellWhite = 0xFFFFFF;
constexpr uint32_t kCellBlack = 0x000000;

// A cell's horizontal alignment; every cell is centred vertically.
enum class CellAlign : uint8_t { Left, Centre, Right };

// Text measured in the grid's font, in twips.
class GridTextMetrics {
public:
    virtual ~GridTextMetrics() = default;
    virtual double textWidth(const QString &text) const = 0;
    virtual double textHeight() const = 0;
    // The room a cell keeps beside its text.
    virtual double cellPadding() const { return 0; }
};

// A fixed rule for tests and benchmarks: every character the same width.
class FixedTextMetrics : public GridTextMetrics {
public:
    explicit FixedTextMetrics(double charWidth = 100, double height = 180) : m_charWidth(charWidth), m_height(height) {}
    double textWidth(const QString &text) const override { return m_charWidth * text.size(); }
    double textHeight() const override { return m_height; }

private:
    double m_charWidth;
    double m_height;
};

class TableGrid {
public:
    // A new grid's column width and row height, in twips.
    static constexpr double kDefaultColWidth = 960;
    static constexpr double kDefaultRowHeight = 240;

    TableGrid(int32_t rows = 2, int32_t cols = 2);

    int32_t rows() const { return m_rows; }
    int32_t cols() const { return m_cols; }
    // Changes the shape; cells present in both shapes keep their texts and
    // colours, new ones are empty and white.
    void setRows(int32_t rows);
    void setCols(int32_t cols);
    bool contains(int32_t row, int32_t col) const { return row >= 0 && row < m_rows && col >= 0 && col < m_cols; }

    // Checked access: KvError SubscriptOutOfRange outside the grid.
    const QString &text(int32_t row, int32_t col) const;
    void setText(int32_t row, int32_t col, const QString &text);
    uint32_t backColor(int32_t row, int32_t col) const;
    uint32_t foreColor(int32_t row, int32_t col) const;
    void setCellColors(int32_t row, int32_t col, uint32_t back, uint32_t fore);
    CellAlign alignment(int32_t row, int32_t col) const;
    void setAlignment(int32_t row, int32_t col, CellAlign align);
    // Every cell of the column, rows added later included.
    void setColAlignment(int32_t col, CellAlign align);
    void paintMarked(int32_t row, int32_t col) { setCellColors(row, col, kCellRed, kCellWhite); }
    void paintUnmarked(int32_t row, int32_t col) { setCellColors(row, col, kCellWhite, kCellBlack); }
    bool isMarked(int32_t row, int32_t col) const { return backColor(row, col) == kCellRed; }

    // Empties every text and sets every cell white with black text, aligned
    // as its column. Column widths, alignments and row heights stay.
    void clear();

    double colWidth(int32_t col) const;
    void setColWidth(int32_t col, double twips);
    double rowHeight(int32_t row) const;
    void setRowHeight(int32_t row, double twips);
    // The height of rows not set one by one (and of rows added later).
    void setDefaultRowHeight(double twips);
    double defaultRowHeight() const { return m_defaultRowHeight; }

    // The current cell and the selection's other corner.
    int32_t Row = 0, Col = 0, RowSel = 0, ColSel = 0;

    // The font the grid is shown and printed in; an empty name or a size of
    // 0 leaves the showing window's own.
    QString FontName;
    double FontSize = 0;

    // The grid's font; FixedTextMetrics until the window sets its own.
    void setMetrics(const GridTextMetrics *metrics) { m_metrics = metrics ? metrics : &m_fixed; }
    const GridTextMetrics &metrics() const { return *m_metrics; }

private:
    size_t index(int32_t row, int32_t col) const;

    struct Cell {
        QString text;
        uint32_t back = kCellWhite;
        uint32_t fore = kCellBlack;
        CellAlign align = CellAlign::Left;
    };
    int32_t m_rows = 0, m_cols = 0;
    std::vector<Cell> m_cells; // row-major
    std::vector<double> m_colWidths;
    std::vector<CellAlign> m_colAligns;
    std::vector<double> m_rowHeights; // < 0: the default
    double m_defaultRowHeight = kDefaultRowHeight;
    FixedTextMetrics m_fixed;
    const GridTextMetrics *m_metrics = &m_fixed;
};

// The clipboard text of the block between two corner cells (in either
// order, kept within the grid): each row's cells joined by a tab, followed by
// CR LF; an empty cell gives an empty field.
QString blockText(const TableGrid &grid, int32_t row1, int32_t col1, int32_t row2, int32_t col2);

// The width (twips) that cell (row, col) needs to show its text wrapped
// within the row's height, beside the cell's padding. Lines are 1.25 text
// heights. The width grows from 200 by 100 at a time, each test using the
// line count of the width before the last step: 200 when the text fits at
// 200, otherwise 100 more than the first of 300, 400, ... at which it fits.
// A row lower than the text's own (unwrapped) lines stops the growth once
// the text is on those lines. Makes the cell current; 0 for a negative row
// or column. Sets no width itself.
double AutoSetColWidth(int32_t row, int32_t col, TableGrid &grid);
// The height (twips) that cell (row, col) needs for its text wrapped at the
// column's width: its lines times 1.25 text heights (an empty cell is one
// line). Makes the cell current; 0 for a negative row or column.
double AutoSetRowHeight(int32_t row, int32_t col, TableGrid &grid);

// The lines a text takes when wrapped at blanks into the width; a word wider
// than the width is broken between characters, and each line break of the
// text starts a line.
int32_t wrappedLineCount(const QString &text, double width, const GridTextMetrics &metrics);

} // namespace kv
