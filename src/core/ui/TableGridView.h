#pragma once

#include "core/TableGrid.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QTableView>

// The grid of the table windows on the screen: a view of a kv::TableGrid.
// Row 0 of the grid is the view's header, or an ordinary row in grids
// without a fixed row (the summary results grids); column 0 is either the
// view's row header (a fixed label column, as in the measurement table) or
// an ordinary column (the lap and sector times window, whose lap labels can
// be marked). The grid's cell colours are what the cells show; the view's
// own selection highlight is not drawn over them.

// How the view shows the grid's row 0.
enum class GridRowZero { Header, Content };

// The grid's font measured on a widget's screen, in twips.
class WidgetTextMetrics : public kv::GridTextMetrics {
public:
    WidgetTextMetrics(const QWidget *widget, const QFont &font);
    double textWidth(const QString &text) const override;
    double textHeight() const override;
    double cellPadding() const override;

private:
    const QWidget *m_widget;
    QFont m_font;
};

// The cells of rows 1.. (from row 0 when row 0 is content), and of columns
// 1.. when column 0 is the row header.
class TableGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TableGridModel(const kv::TableGrid &grid, bool labelsInHeader, QObject *parent = nullptr,
                   GridRowZero rowZero = GridRowZero::Header);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    int gridRow(int viewRow) const { return viewRow + m_rowOffset; }
    int viewRow(int gridRow) const { return gridRow - m_rowOffset; }
    int gridCol(int viewCol) const { return viewCol + m_colOffset; }
    int viewCol(int gridCol) const { return gridCol - m_colOffset; }
    // Publishes the grid's present contents (a reset when its shape changed).
    void publish();

private:
    const kv::TableGrid &m_grid;
    const int m_colOffset;
    const int m_rowOffset;
    int m_rows = 0, m_cols = 0;
};

class TableGridView : public QTableView {
    Q_OBJECT
public:
    TableGridView(kv::TableGrid &grid, bool labelsInHeader, const QFont &font, QWidget *parent = nullptr,
                  GridRowZero rowZero = GridRowZero::Header);

    // Shows the grid as it now is: texts, colours, column widths, row
    // heights and its current cell.
    void showGrid();
    // The view's selection as the grid's current cell and other corner.
    void takeSelection();
    TableGridModel *gridModel() const { return m_model; }
    kv::TableGrid &grid() { return m_grid; }
    int toPixelsX(double twips) const;
    int toPixelsY(double twips) const;
    // The height that shows the header row and the first `rows` rows (all
    // of them when there are fewer), in pixels with the view's frame.
    int heightShowing(int rows) const;

signals:
    // A left press on a cell or a header, after the view selected what the
    // press selects: the grid's current cell and the selection's other
    // corner (a header press selects a whole column or row).
    void leftPressed(int row, int col, int rowSel, int colSel);
    // A click on a single cell.
    void cellClicked(int row, int col, int rowSel, int colSel);
    void copyRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applySizes();
    void headerPressed(Qt::Orientation orientation, int section);

    kv::TableGrid &m_grid;
    TableGridModel *m_model;
    WidgetTextMetrics m_metrics;
    bool m_labelsInHeader;
    bool m_headerRow;
    Qt::MouseButton m_pressedButton = Qt::NoButton; // of the press being handled
};
