/*
 * A dialog with three grids filled from UserChannelsModel: existing variable names, system
 * constants, and the user channels as name and formula rows. A left-button release on the user
 * grid is converted to twips and handed to the model, which answers with one of three outcomes:
 * pop up the context menu, open the floating formula editor over the current formula cell, or do
 * nothing. The editor passes each change to the model and mirrors it into the cell. The menu
 * actions and OK run inside trapErrors and then refill the grids from the model through showModel,
 * and the model closes the dialog through its closeDialog callback.
 */
#include "processing/ui/frmUserChannels.h"

#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/ui/PopUpMenu.h"
#include "core/ui/ScreenTwips.h"
#include "processing/ui/OptionWidgets.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The dialog's size as designed, in twips.
constexpr double kWidth = 9900, kHeight = 8400;

// A grid of two columns whose first is fixed (grey) and `fixedWidth` twips
// wide; the second takes the rest. Its cells are edited only through the
// dialog's own editor.
QTableWidget *twoColumnGrid(const QString &name, double fixedWidth, QWidget *parent)
{
    QTableWidget *grid = nameValueGrid(name, 0, parent);
    // In-place editing is turned off, so the formula column changes only through NumberEditTxtBox
    // laid over the cell.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // The fixed column's width is given in twips and converted to this grid's pixels.
    grid->setColumnWidth(0, twipsToPixelsX(grid, fixedWidth));
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A fixed row height of the font height plus 6 pixels, so every row is the same size and
    // editFormula can size its editor from any one cell.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    return grid;
}

void fillGrid(QTableWidget *grid, const std::vector<UserChannelsModel::TextRow> &rows)
{
    // Rebuilding the rows would otherwise emit the grid's cell signals for the transient states.
    const QSignalBlocker block(grid);
    // The row count is set to match the model, trimming or adding rows; an empty vector leaves the
    // grid without rows.
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        grid->setItem(r, 0, fixedCell(rows[size_t(r)].first));
        auto *value = new QTableWidgetItem(rows[size_t(r)].second);
        // Value cells can be selected but not edited.
        value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid->setItem(r, 1, value);
    }
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

frmUserChannels::frmUserChannels(AppContext &ctx, QWidget *owner) : QDialog(owner), m_ctx(ctx), m_model(ctx)
{
    setObjectName(QStringLiteral("frmUserChannels"));
    setWindowTitle(QStringLiteral("User Defined Variables"));

    // Both lookup grids share the formula-name width; the user grid's first column uses the
    // model's name-column width.
    MSFlexGridVarNames = twoColumnGrid(QStringLiteral("MSFlexGridVarNames"), UserChannelsModel::kFormulaName, this);
    MSFlexGridConstants = twoColumnGrid(QStringLiteral("MSFlexGridConstants"), UserChannelsModel::kFormulaName, this);
    MsGridUserChannels = twoColumnGrid(QStringLiteral("MsGridUserChannels"), UserChannelsModel::kNameColumn, this);
    // Mouse events arrive on the viewport, not the table itself, so the filter goes there.
    MsGridUserChannels->viewport()->installEventFilter(this);
    // A row below 0 comes when the current cell is cleared; it is skipped so the model keeps its
    // last real row.
    connect(MsGridUserChannels, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0)
            m_model.Row = row;
    });

    NumberEditTxtBox = new QLineEdit(this);
    NumberEditTxtBox->setObjectName(QStringLiteral("NumberEditTxtBox"));
    NumberEditTxtBox->hide();
    NumberEditTxtBox->installEventFilter(this);
    // Each keystroke reaches the model first, then the formula cell on the model's Row; if no item
    // stands there, only the model changes.
    connect(NumberEditTxtBox, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model.NumberEditTxtBox_Change(text);
        if (QTableWidgetItem *cell = MsGridUserChannels->item(m_model.Row, 1))
            cell->setText(text);
    });
    // Return only hides the editor, because the text is already in the model.
    connect(NumberEditTxtBox, &QLineEdit::returnPressed, this, &frmUserChannels::endFormulaEdit);

    // The action object names are the names userMenuItems returns, and gridMouseUp uses them to
    // show or hide each item.
    MnuUserChannels = makePopUpMenu(QStringLiteral("MnuUserChannels"),
                                    {{QStringLiteral("EditChannel"), [this] { EditChannel(); }},
                                     {QStringLiteral("InsertChannel"), [this] { InsertChannel(); }},
                                     {QStringLiteral("DeleteChannel"), [this] { DeleteChannel(); }}},
                                    this);

    OkayBtn = new QPushButton(QStringLiteral("OK"), this);
    OkayBtn->setObjectName(QStringLiteral("OkayBtn"));
    // With neither button auto-default, the dialog has no default button, so Return in the formula
    // editor ends the edit instead of clicking OK.
    OkayBtn->setAutoDefault(false);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    // The model decides when the dialog closes, and it calls this to accept it.
    m_model.closeDialog = [this] { accept(); };
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(OkayBtn, &QPushButton::clicked, this, [this] {
        // The editor is hidden first; its text already reached the model on every change.
        endFormulaEdit();
        trapErrors(m_ctx, "OkayBtn_Click", [this] {
            // When the model answers false and the dialog is still open, the grids are refilled to
            // show the model's current state.
            if (!m_model.OkayBtn_Click() && isVisible())
                showModel();
        });
    });

    auto *grids = new QGridLayout;
    grids->addWidget(caption(QStringLiteral("Existing Variables"), this), 0, 0);
    grids->addWidget(caption(QStringLiteral("System Constants"), this), 0, 1);
    grids->addWidget(MSFlexGridVarNames, 1, 0);
    grids->addWidget(MSFlexGridConstants, 1, 1);
    grids->addWidget(caption(QStringLiteral("User Defined Variables"), this), 2, 0, 1, 2);
    grids->addWidget(MsGridUserChannels, 3, 0, 1, 2);
    // Only the two grid rows take spare height; the caption rows keep their natural size.
    grids->setRowStretch(1, 1);
    grids->setRowStretch(3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkayBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grids, 1);
    layout->addLayout(buttons);
    // The designed twip size is converted to pixels on each axis separately.
    resize(twipsToPixelsX(this, kWidth), twipsToPixelsY(this, kHeight));
}

void frmUserChannels::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Filled as the dialog first becomes active; the model fills itself
    // again after a notice of its own has closed over it.
    if (m_filled)
        return;
    // The flag is set before the fill, so a failing fill is not retried on the next show.
    m_filled = true;
    trapErrors(m_ctx, "Form_Activate", [this] {
        m_model.Form_Activate();
        showModel();
    });
}

void frmUserChannels::showModel()
{
    fillGrid(MSFlexGridConstants, m_model.constants);
    showExisting();
    // setRowCount and setCurrentCell would otherwise emit currentCellChanged and overwrite
    // m_model.Row with a passing row index.
    const QSignalBlocker block(MsGridUserChannels);
    const auto &rows = m_model.rows;
    MsGridUserChannels->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        MsGridUserChannels->setItem(r, 0, fixedCell(rows[size_t(r)].name));
        auto *formula = new QTableWidgetItem(rows[size_t(r)].formula);
        formula->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        MsGridUserChannels->setItem(r, 1, formula);
    }
    // The model's Row becomes the current cell again, in the name column.
    MsGridUserChannels->setCurrentCell(m_model.Row, 0);
}

void frmUserChannels::showExisting() { fillGrid(MSFlexGridVarNames, m_model.existing); }

bool frmUserChannels::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MsGridUserChannels->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            // The position is mapped from the viewport to the table, so x is measured from the
            // table's own left edge, vertical header included.
            const QPoint inGrid = MsGridUserChannels->viewport()->mapTo(MsGridUserChannels, mouse->position().toPoint());
            gridMouseUp(inGrid.x(), mouse->globalPosition().toPoint());
        }
    } else if (watched == NumberEditTxtBox && event->type() == QEvent::FocusOut) {
        endFormulaEdit();
    }
    // The filter never consumes an event; each one still goes on to its widget.
    return QDialog::eventFilter(watched, event);
}

void frmUserChannels::gridMouseUp(double xPixels, const QPoint &globalPos)
{
    trapErrors(m_ctx, "MsGridUserChannels_MouseUp", [&] {
        // The model chooses the outcome from the x position in twips.
        switch (m_model.MsGridUserChannels_MouseUp(pixelsToTwipsX(MsGridUserChannels, xPixels))) {
        case UserChannelsModel::MouseUp::UserMenu:
        {
            const QStringList offered = m_model.userMenuItems();
            // Each menu item is visible only if the model's list names it.
            for (QAction *item : MnuUserChannels->actions())
                setPopUpItemVisible(MnuUserChannels, item->objectName(), offered.contains(item->objectName()));
            // popup does not block; the chosen action later calls InsertChannel, EditChannel or
            // DeleteChannel.
            MnuUserChannels->popup(globalPos);
            break;
        }
        case UserChannelsModel::MouseUp::EditFormula: editFormula(); break;
        case UserChannelsModel::MouseUp::Nothing: break;
        }
    });
}

// The editor lies over the current formula cell, a little lower than the
// cell, and copies every change into it.
void frmUserChannels::editFormula()
{
    QTableWidgetItem *cell = MsGridUserChannels->item(m_model.Row, 1);
    // No item on the model's Row (an empty grid, for one) means there is nothing to edit.
    if (!cell)
        return;
    const QRect r = MsGridUserChannels->visualItemRect(cell);
    // The editor is a child of the dialog, so the cell rectangle is mapped from the viewport into
    // dialog coordinates.
    const QPoint topLeft = MsGridUserChannels->viewport()->mapTo(this, r.topLeft());
    // The height is the cell height divided by 1.25, e.g. a 25-pixel row gives a 20-pixel editor.
    NumberEditTxtBox->setGeometry(topLeft.x(), topLeft.y(), r.width(), int(r.height() / 1.25));
    NumberEditTxtBox->setText(cell->text());
    NumberEditTxtBox->show();
    NumberEditTxtBox->raise();
    NumberEditTxtBox->setFocus();
}

void frmUserChannels::endFormulaEdit() { NumberEditTxtBox->hide(); }

void frmUserChannels::InsertChannel()
{
    // Each menu action changes the model inside trapErrors and then refills every grid, since the
    // rows and Row may both have changed.
    trapErrors(m_ctx, "InsertChannel", [this] {
        m_model.InsertChannel();
        showModel();
    });
}

void frmUserChannels::EditChannel()
{
    trapErrors(m_ctx, "EditChannel", [this] {
        m_model.EditChannel();
        showModel();
    });
}

void frmUserChannels::DeleteChannel()
{
    trapErrors(m_ctx, "DeleteChannel", [this] {
        m_model.DeleteChannel();
        showModel();
    });
}
