/*
 * Shows the rows and columns held by the trackview::ValueTable member in a read-only QTableWidget.
 * The table drives the widget back through the view callbacks: nameWidth, setGridEnabled,
 * showGrid, showColumn and layOut. Construction registers the window under kClassName and rebuilds
 * the rows. The first show places the window from Form_Load, and every resize passes the frame
 * height and client size, in twips, to Form_Resize. Form_Unload runs once, from the close event or
 * the destructor, and after it layOut and UpDateMultiVarTable do nothing.
 */
#include "trackview/ui/frmValueTable.h"

#include "core/AppContext.h"
#include "core/ui/ScreenTwips.h"
#include "graphs/ui/ChartWindowSupport.h"
#include "track/ui/ChildPlacement.h"

#include <QCloseEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

namespace {

// Both the object name and the registry key, so the registerWindow and unregisterWindow calls use
// the same name.
const QString kClassName = QStringLiteral("frmValueTable");

// The frame's size when no usable size is kept, in twips.
constexpr double kDefaultWidth = 4200, kDefaultHeight = 4800;

// The colour is stored with red in the low byte and blue in bits 16 to 23, so 0x0000FF gives pure
// red.
QColor fromBgr(uint32_t bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

// Every alignment other than Right or Centre falls back to left, and every case is centred
// vertically.
Qt::Alignment alignmentOf(kv::CellAlign a)
{
    switch (a) {
    case kv::CellAlign::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case kv::CellAlign::Centre: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// A top-level window counts its title bar and borders through frameGeometry; any other widget
// counts only its own height.
int frameHeight(const QWidget *frame) { return frame->isWindow() ? frame->frameGeometry().height() : frame->height(); }

} // namespace

// The showGrid and layOut callbacks dereference ValuesGrid, so the rows are rebuilt only at the
// end of the body, once the grid exists.
frmValueTable::frmValueTable(AppContext &ctx, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_table(ctx, *this),
      // The window's own font, which measures the names.
      m_windowFont(QStringLiteral("MS Serif"))
{
    setObjectName(kClassName);
    setWindowTitle(QStringLiteral("Variable Values Table"));
    // Closing deletes the widget, so the destructor runs Form_Unload as well; the m_unloaded flag
    // makes that second call return at once.
    setAttribute(Qt::WA_DeleteOnClose);
    m_windowFont.setPointSizeF(6.75);
    setFont(m_windowFont);

    ValuesGrid = new QTableWidget(this);
    ValuesGrid->setObjectName(QStringLiteral("ValuesGrid"));
    // The grid has its own font from the table's settings, separate from m_windowFont, which only
    // measures names.
    QFont gridFont(m_table.ValuesGrid.FontName);
    gridFont.setPointSizeF(m_table.ValuesGrid.FontSize);
    ValuesGrid->setFont(gridFont);
    ValuesGrid->horizontalHeader()->hide();
    ValuesGrid->verticalHeader()->hide();
    // Minimum section sizes of 1 and 0 let row heights and column widths converted from twips go
    // below Qt's default minimum instead of being enlarged.
    ValuesGrid->verticalHeader()->setMinimumSectionSize(1);
    ValuesGrid->horizontalHeader()->setMinimumSectionSize(0);
    ValuesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ValuesGrid->setSelectionMode(QAbstractItemView::NoSelection);
    ValuesGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ValuesGrid->setFrameShape(QFrame::NoFrame);
    ValuesGrid->setWordWrap(false);
    // At 96 dots per inch (15 twips a pixel) the default is 280 × 320 pixels.
    resize(sizeHint());

    // Shown from the load until the unload; the value columns stay empty
    // until a caller writes one.
    m_ctx.windows.registerWindow(kClassName, this);
    m_table.RegenerateTable();
}

// Covers a widget that is destroyed without a close event, so the registry entry and the placement
// are still handled.
frmValueTable::~frmValueTable() { Form_Unload(); }

QSize frmValueTable::sizeHint() const
{
    return QSize(twipsToPixelsX(this, kDefaultWidth), twipsToPixelsY(this, kDefaultHeight));
}

// Runs once. It removes the registry entry under the same name and passes the current placement
// from trackui::placeOf to the table.
void frmValueTable::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_ctx.windows.unregisterWindow(kClassName, this);
    m_table.Form_Unload(trackui::placeOf(this));
}

void frmValueTable::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    event->accept();
}

void frmValueTable::closeWindow() { chartui::closeChild(this); }

// The placement happens on the first show only: Form_Load's kept place, with sizeHint as the
// fallback size. layOut then fits the grid to whatever size that gave.
void frmValueTable::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    trackui::placeWindow(this, m_table.Form_Load(), sizeHint());
    trackui::useToolWindowFrame(this);
    layOut();
}

void frmValueTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

// Resizing the frame here raises resizeEvent, which calls back into this method; m_resizing makes
// that inner call return. For example, if the clipped height converts to 400 px and the chrome is
// 30 px, the frame's inner height becomes 370 px, and it never goes below 1.
void frmValueTable::layOut()
{
    // The height it clamps does not run the layout again.
    if (m_resizing || m_unloaded)
        return;
    m_resizing = true;
    QWidget *frame = trackui::frameOf(this);
    const trackview::ValueTableLayout lay = m_table.Form_Resize(
        pixelsToTwipsY(this, frameHeight(frame)), pixelsToTwipsX(this, width()), pixelsToTwipsY(this, height()));
    if (lay.clipHeight) {
        const int chrome = frameHeight(frame) - frame->height();
        frame->resize(frame->width(), std::max(twipsToPixelsY(this, lay.windowHeight) - chrome, 1));
    }
    ValuesGrid->setGeometry(rect());
    const kv::TableGrid &g = m_table.ValuesGrid;
    // The loop stops at the smaller of the two column counts, because the widget may not yet have
    // been resized to the table's shape.
    for (int32_t c = 0; c < g.cols() && c < ValuesGrid->columnCount(); ++c)
        ValuesGrid->setColumnWidth(c, twipsToPixelsX(this, g.colWidth(c)));
    m_resizing = false;
}

void frmValueTable::UpDateMultiVarTable(int32_t sample, int32_t column, int32_t columns, int32_t slot)
{
    if (!m_unloaded)
        m_table.UpDateMultiVarTable(sample, column, columns, slot);
}

// ---------------------------------------------------------------------------
// ValueTableView

double frmValueTable::nameWidth(const QString &name)
{
    // Measured in the window's font and converted to twips, the unit the table's column widths
    // use.
    return pixelsToTwipsX(this, QFontMetricsF(m_windowFont, this).horizontalAdvance(name));
}

void frmValueTable::setGridEnabled(bool on)
{
    // Nothing is painted while the cells change.
    ValuesGrid->setUpdatesEnabled(on);
}

// Items are created on first use. Each setter is skipped when the value is already the same, so
// unchanged cells cause no item update.
void frmValueTable::showCell(int32_t r, int32_t c)
{
    const kv::TableGrid &g = m_table.ValuesGrid;
    QTableWidgetItem *item = ValuesGrid->item(r, c);
    if (!item) {
        item = new QTableWidgetItem;
        // Column 0 is the grid's fixed column: shown like a header, never chosen.
        item->setFlags(Qt::ItemIsEnabled);
        if (c == 0)
            item->setBackground(ValuesGrid->palette().button());
        ValuesGrid->setItem(r, c, item);
    }
    if (item->text() != g.text(r, c))
        item->setText(g.text(r, c));
    const QColor fore = fromBgr(g.foreColor(r, c));
    if (item->foreground().color() != fore)
        item->setForeground(fore);
    // textAlignment() returns an int, so the flags are compared as an int.
    const int align = int(alignmentOf(g.alignment(r, c)));
    if (item->textAlignment() != align)
        item->setTextAlignment(align);
}

// Sets the row and column counts first, then the default row height, so each cell and width
// applied after it lands on an existing section.
void frmValueTable::showGrid()
{
    const kv::TableGrid &g = m_table.ValuesGrid;
    ValuesGrid->setRowCount(g.rows());
    ValuesGrid->setColumnCount(g.cols());
    const int rowHeight = twipsToPixelsY(this, g.defaultRowHeight());
    ValuesGrid->verticalHeader()->setDefaultSectionSize(rowHeight);
    for (int32_t r = 0; r < g.rows(); ++r)
        for (int32_t c = 0; c < g.cols(); ++c)
            showCell(r, c);
    for (int32_t c = 0; c < g.cols(); ++c)
        ValuesGrid->setColumnWidth(c, twipsToPixelsX(this, g.colWidth(c)));
}

void frmValueTable::showColumn(int32_t column)
{
    const kv::TableGrid &g = m_table.ValuesGrid;
    // If the grid's shape no longer matches the table's, the whole grid is redrawn instead of one
    // column.
    if (ValuesGrid->rowCount() != g.rows() || ValuesGrid->columnCount() != g.cols()) {
        showGrid();
        return;
    }
    for (int32_t r = 0; r < g.rows(); ++r)
        showCell(r, column);
}
