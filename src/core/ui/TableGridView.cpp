/*
 * Shows a kv::TableGrid in a QTableView. TableGridModel maps view rows and columns to grid ones by
 * fixed offsets, so grid row 0 can be the header and column 0 the row labels, and reads texts,
 * colours and alignment straight from the grid. TableGridView sets fixed sizes from the grid's
 * twips and gives the grid a WidgetTextMetrics to measure text. It writes the view's selection
 * back into the grid's Row, Col, RowSel and ColSel before each signal. m_pressedButton, set by
 * mousePressEvent and the header event filter, lets the press handlers react only to the left
 * button. After changing the grid, callers call showGrid.
 */
#include "core/ui/TableGridView.h"

#include "core/ui/ScreenTwips.h"

#include <QColor>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <cmath>

namespace {

// The low byte is red and bits 16 to 23 are blue: 0x0000FF gives (255, 0, 0), pure red.
QColor fromBgr(uint32_t bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

// Cells show the grid's colours whether the view has them selected or not.
class GridCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // With the selected state cleared, the style paints the model's BackgroundRole and
        // ForegroundRole colours. The selection model still holds the selection.
        option->state &= ~QStyle::State_Selected;
    }
};

} // namespace

WidgetTextMetrics::WidgetTextMetrics(const QWidget *widget, const QFont &font) : m_widget(widget), m_font(font) {}

double WidgetTextMetrics::textWidth(const QString &text) const
{
    // Measured in pixels on the widget itself, so the widget's screen resolution applies, then
    // converted to twips along x.
    return pixelsToTwipsX(m_widget, QFontMetricsF(m_font, m_widget).horizontalAdvance(text));
}

double WidgetTextMetrics::textHeight() const
{
    return pixelsToTwipsY(m_widget, QFontMetricsF(m_font, m_widget).height());
}

double WidgetTextMetrics::cellPadding() const
{
    // The item view's text margins on both sides, and a pixel of grid line.
    const int margin = m_widget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_widget) + 1;
    // With a focus-frame margin of 2 px, margin is 3 and the padding is 2 * 3 + 1 = 7 px, returned
    // in twips.
    return pixelsToTwipsX(m_widget, 2 * margin + 1);
}

// A label column shifts view columns by one, and a header row shifts view rows by one.
TableGridModel::TableGridModel(const kv::TableGrid &grid, bool labelsInHeader, QObject *parent, GridRowZero rowZero)
    : QAbstractTableModel(parent), m_grid(grid), m_colOffset(labelsInHeader ? 1 : 0),
      m_rowOffset(rowZero == GridRowZero::Header ? 1 : 0)
{
    // Clamped so an empty grid gives 0 and never -1. A 5-row grid with a header row gives 4 view
    // rows.
    m_rows = std::max(m_grid.rows() - m_rowOffset, 0);
    m_cols = std::max(m_grid.cols() - m_colOffset, 0);
}

// Flat table: no item has children.
int TableGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }

int TableGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_cols; }

QVariant TableGridModel::data(const QModelIndex &index, int role) const
{
    // View row 0 is grid row 1 when row 0 is the header.
    const int r = gridRow(index.row()), c = gridCol(index.column());
    // contains also guards cells the grid lost before the next publish.
    if (!index.isValid() || !m_grid.contains(r, c))
        return {};
    switch (role) {
    case Qt::DisplayRole: return m_grid.text(r, c);
    case Qt::BackgroundRole: return fromBgr(m_grid.backColor(r, c));
    case Qt::ForegroundRole: return fromBgr(m_grid.foreColor(r, c));
    case Qt::TextAlignmentRole: {
        const kv::CellAlign a = m_grid.alignment(r, c);
        // Any alignment other than Right or Centre shows left; text is always centred vertically.
        const Qt::Alignment h = a == kv::CellAlign::Right  ? Qt::AlignRight
                                : a == kv::CellAlign::Centre ? Qt::AlignHCenter
                                                             : Qt::AlignLeft;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    default: return {};
    }
}

QVariant TableGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Headers give text only and no colours.
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        const int c = gridCol(section);
        // Column headers come from grid row 0, and only when row 0 is the header.
        return m_rowOffset == 1 && m_grid.contains(0, c) ? QVariant(m_grid.text(0, c)) : QVariant();
    }
    const int r = gridRow(section);
    // Row headers come from grid column 0, and only when it holds labels.
    return m_colOffset == 1 && m_grid.contains(r, 0) ? QVariant(m_grid.text(r, 0)) : QVariant();
}

Qt::ItemFlags TableGridModel::flags(const QModelIndex &index) const
{
    // Cells can be selected but never edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// Recomputes the counts the same way the constructor does. A change of shape needs a model reset,
// which also refreshes everything; that is why it returns early.
void TableGridModel::publish()
{
    const int rows = std::max(m_grid.rows() - m_rowOffset, 0), cols = std::max(m_grid.cols() - m_colOffset, 0);
    if (rows != m_rows || cols != m_cols) {
        beginResetModel();
        m_rows = rows;
        m_cols = cols;
        endResetModel();
        return;
    }
    // Guarded because index(-1, ...) would be invalid on an empty model.
    if (m_rows > 0 && m_cols > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1));
    if (m_cols > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
    if (m_rows > 0)
        emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
}

TableGridView::TableGridView(kv::TableGrid &grid, bool labelsInHeader, const QFont &font, QWidget *parent,
                             GridRowZero rowZero)
    : QTableView(parent), m_grid(grid), m_model(new TableGridModel(grid, labelsInHeader, this, rowZero)),
      m_metrics(this, font), m_labelsInHeader(labelsInHeader), m_headerRow(rowZero == GridRowZero::Header)
{
    setFont(font);
    horizontalHeader()->setFont(font);
    verticalHeader()->setFont(font);
    setModel(m_model);
    // The delegate is parented to the view, which deletes it.
    setItemDelegate(new GridCellDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Contiguous selection keeps the selection a single rectangle that takeSelection can reduce to
    // two corners.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setWordWrap(false);
    horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    // Fixed sections with a minimum of 0, so sizes come only from the grid, even very narrow ones.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The row header shows only when column 0 holds labels, and the column header only when row 0
    // is the header.
    verticalHeader()->setVisible(labelsInHeader);
    horizontalHeader()->setVisible(m_headerRow);
    // The headers keep their look whatever the view has selected.
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);

    // The rows are as high as the font needs, kept in whole pixels so the
    // grid's heights add up to what the screen shows.
    const int rowPixels = int(std::ceil(QFontMetricsF(font, this).height())) + 4;
    verticalHeader()->setDefaultSectionSize(rowPixels);
    m_grid.setDefaultRowHeight(pixelsToTwipsY(this, rowPixels));
    // The grid keeps this pointer; m_metrics is a member of the view.
    m_grid.setMetrics(&m_metrics);

    // pressed fires for every button. m_pressedButton is set only while mousePressEvent runs, so
    // right and middle presses are ignored here.
    connect(this, &QAbstractItemView::pressed, this, [this](const QModelIndex &) {
        if (m_pressedButton != Qt::LeftButton)
            return;
        takeSelection();
        emit leftPressed(m_grid.Row, m_grid.Col, m_grid.RowSel, m_grid.ColSel);
    });
    // Unlike pressed, clicked is not filtered by button.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &) {
        takeSelection();
        emit cellClicked(m_grid.Row, m_grid.Col, m_grid.RowSel, m_grid.ColSel);
    });
    // sectionPressed carries no button, so the filter on the header viewports records it.
    horizontalHeader()->viewport()->installEventFilter(this);
    verticalHeader()->viewport()->installEventFilter(this);
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this,
            [this](int section) { headerPressed(Qt::Horizontal, section); });
    connect(verticalHeader(), &QHeaderView::sectionPressed, this,
            [this](int section) { headerPressed(Qt::Vertical, section); });
    applySizes();
}

int TableGridView::toPixelsX(double twips) const { return twipsToPixelsX(this, twips); }

int TableGridView::toPixelsY(double twips) const { return twipsToPixelsY(this, twips); }

int TableGridView::heightShowing(int rows) const
{
    // The header's height is fixed to row 0 once the grid has rows.
    const QHeaderView *top = horizontalHeader();
    // applySizes fixes the header's height, making minimum equal maximum; otherwise the size hint
    // is used.
    const int header = top->minimumHeight() == top->maximumHeight() ? top->minimumHeight() : top->sizeHint().height();
    // The frame is counted on both the top and bottom edges.
    int height = 2 * frameWidth() + (top->isHidden() ? 0 : header);
    // At most the rows the model has are counted.
    for (int r = 0; r < std::min(rows, m_model->rowCount()); ++r)
        height += rowHeight(r);
    return height;
}

void TableGridView::takeSelection()
{
    const QModelIndex current = currentIndex();
    // With no selection, both corners are the current cell, or (0, 0) when there is none.
    int top = current.isValid() ? current.row() : 0, left = current.isValid() ? current.column() : 0;
    int bottom = top, right = left;
    const QItemSelection selection = selectionModel() ? selectionModel()->selection() : QItemSelection();
    if (!selection.isEmpty()) {
        // The bounding box of all ranges, starting from extremes that any range narrows.
        top = left = INT32_MAX;
        bottom = right = -1;
        for (const QItemSelectionRange &range : selection) {
            top = std::min(top, range.top());
            left = std::min(left, range.left());
            bottom = std::max(bottom, range.bottom());
            right = std::max(right, range.right());
        }
        // The current cell is the corner the selection grew from.
        if (current.isValid() && current.row() == bottom)
            std::swap(top, bottom);
        if (current.isValid() && current.column() == right)
            std::swap(left, right);
    }
    // Converted back to grid coordinates for the grid's fields.
    m_grid.Row = m_model->gridRow(top);
    m_grid.Col = m_model->gridCol(left);
    m_grid.RowSel = m_model->gridRow(bottom);
    m_grid.ColSel = m_model->gridCol(right);
}

void TableGridView::mousePressEvent(QMouseEvent *event)
{
    // The pressed lambda reads this during the base call below.
    m_pressedButton = event->button();
    // A plain left press selects the cell under the pointer before anything
    // hears of the press. The item view would leave a press on a cell it
    // already has selected (in a column or row a header press selected, say)
    // to the release, so the press would be judged by the previous selection.
    const QModelIndex at = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && at.isValid() && selectionModel() &&
        !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    QTableView::mousePressEvent(event);
    // Cleared so a later pressed signal that no press in this method caused is not taken as a left
    // press.
    m_pressedButton = Qt::NoButton;
}

// The button of a press on a header, for the header's sectionPressed.
bool TableGridView::eventFilter(QObject *watched, QEvent *event)
{
    // The press is not checked against the watched object; it is recorded whichever object the
    // filter sees.
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressedButton = static_cast<QMouseEvent *>(event)->button();
        // The header handles the press after this filter; the button stays
        // known until the next event reaches the filter.
    } else if (m_pressedButton != Qt::NoButton &&
               (watched == horizontalHeader()->viewport() || watched == verticalHeader()->viewport())) {
        // Any later event on a header viewport, such as a move or release, clears the button, so
        // only the press that just happened counts.
        m_pressedButton = Qt::NoButton;
    }
    return QTableView::eventFilter(watched, event);
}

void TableGridView::headerPressed(Qt::Orientation orientation, int section)
{
    // Only left presses select. The view's own header selection is not read; the grid gets the
    // whole column or row.
    if (m_pressedButton != Qt::LeftButton)
        return;
    const int lastRow = m_grid.rows() - 1, lastCol = m_grid.cols() - 1;
    if (orientation == Qt::Horizontal) {
        const int c = m_model->gridCol(section);
        // A column press runs from the first view row (grid row 1 under a header row) to the last
        // grid row.
        m_grid.Row = m_model->gridRow(0);
        m_grid.RowSel = lastRow;
        m_grid.Col = m_grid.ColSel = c;
    } else {
        const int r = m_model->gridRow(section);
        m_grid.Row = m_grid.RowSel = r;
        // A row press runs from the first view column to the last grid column.
        m_grid.Col = m_model->gridCol(0);
        m_grid.ColSel = lastCol;
    }
    emit leftPressed(m_grid.Row, m_grid.Col, m_grid.RowSel, m_grid.ColSel);
}

void TableGridView::keyPressEvent(QKeyEvent *event)
{
    // The grid takes the selection first so the copy handler sees it. Accepting and returning
    // keeps QTableView's own Copy handling from running.
    if (event->matches(QKeySequence::Copy)) {
        takeSelection();
        emit copyRequested();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TableGridView::applySizes()
{
    QHeaderView *top = horizontalHeader();
    // The header row's height comes from the grid's row 0.
    if (m_headerRow && m_grid.rows() > 0)
        top->setFixedHeight(toPixelsY(m_grid.rowHeight(0)));
    // The label column's width comes from the grid's column 0.
    if (m_labelsInHeader && m_grid.cols() > 0)
        verticalHeader()->setFixedWidth(toPixelsX(m_grid.colWidth(0)));
    // Starts at the grid column shown first, skipping a label column.
    for (int c = m_model->gridCol(0); c < m_grid.cols(); ++c) {
        const int view = m_model->viewCol(c);
        const int width = toPixelsX(m_grid.colWidth(c));
        // A width that rounds to 0 px hides the column; hidden columns keep their last width.
        setColumnHidden(view, width == 0);
        if (width > 0)
            setColumnWidth(view, width);
    }
}

void TableGridView::showGrid()
{
    // Publishes first so the model's counts match the grid before column widths are applied to
    // view columns.
    m_model->publish();
    applySizes();
    // The grid's current cell, without moving the selection.
    const QModelIndex current = m_model->index(m_model->viewRow(m_grid.Row), m_model->viewCol(m_grid.Col));
    if (current.isValid() && selectionModel())
        selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
}
