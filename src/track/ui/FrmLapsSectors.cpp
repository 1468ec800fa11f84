/*
 * Builds the three-tab Lap and Sector Options dialog and binds it to track::LapsSectors, which
 * keeps the dialog's values as plain fields and the sector definitions in its own kv::TableGrid.
 * Widget edits are written straight into those fields. The logic, holding the dialog as its view,
 * pushes its state back through valuesChanged and gridChanged, and calls popUpSectorMenu,
 * showAddSector and closeDialog for the menu, the sector dialog and closing. Signal blockers keep
 * those pushes from coming back as edits. Presses on the sector grid are caught by an event filter
 * and passed on with the pointer's x in twips.
 */
#include "track/ui/FrmLapsSectors.h"

#include "core/ui/DropDownList.h"
#include "core/ui/DialogButtons.h"
#include "core/ui/PopUpMenu.h"
#include "core/ui/ScreenTwips.h"
#include "track/ui/frmAddSector.h"

#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *label(const QString &caption, int element, QWidget *parent, const char *name = "Label1")
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    // A non-negative element is kept as the label's Index property; -1 leaves the label without
    // one.
    if (element >= 0)
        l->setProperty("Index", element);
    return l;
}

QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLineEdit *box(const char *name, QWidget *parent)
{
    auto *b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Sets a box's text only when it differs, so the caret of a box being typed
// in stays where it is.
void showText(QLineEdit *b, const QString &text)
{
    if (b->text() != text) {
        // Signals are blocked, so writing the logic's own value back does not call
        // RunToDisplay_Change again.
        const QSignalBlocker quiet(b);
        b->setText(text);
    }
}

} // namespace

// The logic is built with the dialog as its view. The tab builders below must create every widget
// before the connections use their pointers.
FrmLapsSectors::FrmLapsSectors(AppContext &ctx, QWidget *owner) : QDialog(owner), m_ctx(ctx), m_logic(ctx, *this)
{
    setObjectName(QStringLiteral("FrmLapsSectors"));
    setWindowTitle(QStringLiteral("Lap and Sector Options"));

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(lapMarkerTab(), QStringLiteral("Lap Marker"));
    SSTab1->addTab(sectorTab(), QStringLiteral("Sector Setup"));
    SSTab1->addTab(optionsTab(), QStringLiteral("Options"));
    const OkCancelButtons buttons = layOutOverOkCancel(this, SSTab1);
    OkayBtn = buttons.ok;
    CancelBtn = buttons.cancel;

    mnuSectorDefs = makePopUpMenu(QStringLiteral("mnuSectorDefs"),
                                  {{QStringLiteral("EditSector"), [this] { EditSector(); }},
                                   {QStringLiteral("InsertSector"), [this] { InsertSector(); }},
                                   {QStringLiteral("DeleteSector"), [this] { DeleteSector(); }}},
                                  this);

    connect(OkayBtn, &QPushButton::clicked, this, [this] { m_logic.OkayBtn_Click(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { m_logic.CancelBtn_Click(); });
    connect(AutoAddLapMarkerCmd, &QPushButton::clicked, this, [this] { m_logic.AutoAddLapMarkerCmd_Click(); });
    connect(AutoAddSectorsCmd, &QPushButton::clicked, this, [this] { m_logic.AutoAddSectorsCmd_Click(); });
    connect(ClearAllSectorsBtn, &QPushButton::clicked, this, [this] { m_logic.ClearAllSectorsBtn_Click(); });
    // Before the list opens, the logic refreshes its entries, and valuesChanged refills the combo
    // from them.
    LapMarkerCmbo->onDropDown = [this] {
        m_logic.LapMarkerCmbo_DropDown();
        valuesChanged();
    };
    // A change of index is only stored; the logic acts on it later.
    connect(LapMarkerCmbo, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_logic.LapMarkerIndex = index; });
    connect(AutoPlaceLapsCheck, &QCheckBox::toggled, this, [this](bool on) { m_logic.AutoPlaceLapsCheck = on; });
    connect(AutoPlaceSectorsCheck, &QCheckBox::toggled, this, [this](bool on) { m_logic.AutoPlaceSectorsCheck = on; });
    connect(NumOfAutoSectorsTxt, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_logic.NumOfAutoSectorsTxt = text; });
    connect(MarkerLengthTxt, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_logic.MarkerLengthTxt = text; });
    // Each keystroke updates the logic's run and calls RunToDisplay_Change. valuesChanged then
    // shows the resulting run name, and showText leaves the box being typed in untouched when its
    // text already matches.
    connect(RunToDisplay, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_logic.RunToDisplay = text;
        m_logic.RunToDisplay_Change();
        valuesChanged();
    });
    // The arrows step the run by +1 or -1 and repeat while held.
    connect(RunUp, &QToolButton::clicked, this, [this] { m_logic.RunUpDown_Change(1); });
    connect(RunDown, &QToolButton::clicked, this, [this] { m_logic.RunUpDown_Change(-1); });

    resize(twipsToPixelsX(this, 7200), twipsToPixelsY(this, 4800));
    // Form_Load runs only after every widget exists and is connected, because it pushes its values
    // back through valuesChanged.
    m_logic.Form_Load();
    SSTab1->setCurrentIndex(0);
}

QWidget *FrmLapsSectors::lapMarkerTab()
{
    auto *tab = new QWidget;
    LapMarkerCmbo = new DropDownList(tab);
    LapMarkerCmbo->setObjectName(QStringLiteral("LapMarkerCmbo"));
    AutoAddLapMarkerCmd = button("AutoAddLapMarkerCmd", QStringLiteral("Automatically add a new lap marker now"), tab);
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(label(QStringLiteral("Change the lap start/end to be defined by track marker:"), 0, tab));
    layout->addWidget(LapMarkerCmbo);
    layout->addSpacing(twipsToPixelsY(this, 240));
    auto *row = new QHBoxLayout;
    row->addWidget(AutoAddLapMarkerCmd);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    return tab;
}

QWidget *FrmLapsSectors::sectorTab()
{
    auto *tab = new QWidget;
    // Every cell gets an item, so gridChanged can set texts without creating any.
    SectorDefinitionGrid = new QTableWidget(track::LapsSectors::kRows, track::LapsSectors::kColumns, tab);
    SectorDefinitionGrid->setObjectName(QStringLiteral("SectorDefinitionGrid"));
    SectorDefinitionGrid->horizontalHeader()->hide();
    SectorDefinitionGrid->verticalHeader()->hide();
    SectorDefinitionGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    SectorDefinitionGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SectorDefinitionGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    SectorDefinitionGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SectorDefinitionGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int r = 0; r < track::LapsSectors::kRows; ++r)
        for (int c = 0; c < track::LapsSectors::kColumns; ++c)
            SectorDefinitionGrid->setItem(r, c, new QTableWidgetItem);
    // The viewport is watched for presses and the grid itself for its resizes, which lay the
    // columns out again.
    SectorDefinitionGrid->viewport()->installEventFilter(this);
    SectorDefinitionGrid->installEventFilter(this); // its resizes
    // Ten rows, the height of the first one each.
    const int frame = 2 * SectorDefinitionGrid->frameWidth();
    // With both scroll bars off, the grid's height is fixed to show exactly kRows rows plus the
    // frame on both sides.
    SectorDefinitionGrid->setFixedHeight(track::LapsSectors::kRows * SectorDefinitionGrid->rowHeight(0) + frame);

    AutoAddSectorsCmd = button("AutoAddSectorsCmd", QStringLiteral("Automatically add sectors now"), tab);
    ClearAllSectorsBtn = button("ClearAllSectorsBtn", QStringLiteral("Clear all sectors now"), tab);
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(label(QStringLiteral("Sector Configuration:"), -1, tab, "Label3"));
    layout->addWidget(SectorDefinitionGrid);
    auto *row = new QHBoxLayout;
    row->addWidget(AutoAddSectorsCmd);
    row->addWidget(ClearAllSectorsBtn);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    return tab;
}

QWidget *FrmLapsSectors::optionsTab()
{
    auto *tab = new QWidget;
    AutoPlaceLapsCheck = new QCheckBox(QStringLiteral("Automatically place a lap marker when first run is loaded"), tab);
    AutoPlaceLapsCheck->setObjectName(QStringLiteral("AutoPlaceLapsCheck"));
    AutoPlaceSectorsCheck = new QCheckBox(QStringLiteral("Automatically add sectors when a lap marker is added"), tab);
    AutoPlaceSectorsCheck->setObjectName(QStringLiteral("AutoPlaceSectorsCheck"));
    NumOfAutoSectorsTxt = box("NumOfAutoSectorsTxt", tab);
    MarkerLengthTxt = box("MarkerLengthTxt", tab);
    RunToDisplay = box("RunToDisplay", tab);
    AniRunNameTxt = box("AniRunNameTxt", tab);
    AniRunNameTxt->setReadOnly(true);
    // The three input boxes are 735 twips wide.
    const int narrow = twipsToPixelsX(this, 735);
    for (QLineEdit *b : {NumOfAutoSectorsTxt, MarkerLengthTxt, RunToDisplay})
        b->setFixedWidth(narrow);

    // The up-down arrows beside the run box.
    RunUpDown = new QWidget(tab);
    RunUpDown->setObjectName(QStringLiteral("RunUpDown"));
    RunUp = new QToolButton(RunUpDown);
    RunUp->setObjectName(QStringLiteral("RunUp"));
    RunUp->setArrowType(Qt::UpArrow);
    RunDown = new QToolButton(RunUpDown);
    RunDown->setObjectName(QStringLiteral("RunDown"));
    RunDown->setArrowType(Qt::DownArrow);
    // Each arrow is half the run box's height, so the pair together matches the box.
    const int arrowHeight = RunToDisplay->sizeHint().height() / 2;
    for (QToolButton *arrow : {RunUp, RunDown}) {
        arrow->setAutoRepeat(true);
        arrow->setFixedSize(arrowHeight + 6, arrowHeight);
    }
    auto *arrows = new QVBoxLayout(RunUpDown);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    arrows->addWidget(RunUp);
    arrows->addWidget(RunDown);

    auto *grid = new QGridLayout;
    // Column 3 takes the spare width, keeping the labels and boxes to the left.
    grid->setColumnStretch(3, 1);
    grid->addWidget(label(QStringLiteral("Sectors to add (when automatically placing):"), 1, tab), 0, 0);
    grid->addWidget(NumOfAutoSectorsTxt, 0, 1);
    grid->addWidget(label(QStringLiteral("Length of automatically added markers[m]:"), -1, tab, "Label2"), 1, 0);
    grid->addWidget(MarkerLengthTxt, 1, 1);
    grid->addWidget(label(QStringLiteral("Automatically add markers based on run:"), -1, tab, "Label4"), 2, 0);
    auto *run = new QHBoxLayout;
    run->setSpacing(0);
    run->addWidget(RunToDisplay);
    run->addWidget(RunUpDown);
    grid->addLayout(run, 2, 1);
    // The read-only run name spans columns 2 and 3, beside the run box and its arrows.
    grid->addWidget(AniRunNameTxt, 2, 2, 1, 2);

    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(AutoPlaceLapsCheck);
    layout->addWidget(AutoPlaceSectorsCheck);
    layout->addSpacing(twipsToPixelsY(this, 120));
    layout->addLayout(grid);
    layout->addStretch(1);
    return tab;
}

// Escape and the close button go to the logic's cancel, which closes the dialog through
// closeDialog.
void FrmLapsSectors::reject() { m_logic.CancelBtn_Click(); }

// The name column is 2000 twips wide; the two marker columns share the rest.
void FrmLapsSectors::layOutGrid()
{
    // For example, an inside width of 480 pixels and a name column of 133 give each marker column
    // (480 - 133) / 2 = 173 pixels.
    const int name = twipsToPixelsX(this, track::LapsSectors::kNameColumnWidth);
    // The viewport follows the grid's resize only afterwards.
    const int inside = SectorDefinitionGrid->width() - 2 * SectorDefinitionGrid->frameWidth();
    // Clamping to 0 keeps the widths from going negative when the grid is narrower than the name
    // column.
    const int rest = std::max(inside - name, 0) / 2;
    SectorDefinitionGrid->setColumnWidth(0, name);
    SectorDefinitionGrid->setColumnWidth(1, rest);
    SectorDefinitionGrid->setColumnWidth(2, rest);
}

bool FrmLapsSectors::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is not consumed, so the grid still handles it after its columns are set.
    if (watched == SectorDefinitionGrid && event->type() == QEvent::Resize)
        layOutGrid();
    // The press is consumed, so QTableWidget's own click handling never runs. The current cell and
    // the logic's grid position are set here instead.
    if (watched == SectorDefinitionGrid->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        const QPoint at = press->position().toPoint();
        const QModelIndex cell = SectorDefinitionGrid->indexAt(at);
        // A press outside every cell leaves the logic's Row and Col as they were, but it still
        // reaches the logic.
        if (cell.isValid()) {
            SectorDefinitionGrid->setCurrentCell(cell.row(), cell.column());
            m_logic.SectorDefinitionGrid.Row = m_logic.SectorDefinitionGrid.RowSel = cell.row();
            m_logic.SectorDefinitionGrid.Col = m_logic.SectorDefinitionGrid.ColSel = cell.column();
        }
        // The x is mapped from the viewport to the grid's own coordinates before it is converted
        // to twips.
        const int x = SectorDefinitionGrid->viewport()->mapTo(SectorDefinitionGrid, at).x();
        m_logic.SectorDefinitionGrid_MouseDown(press->button() == Qt::LeftButton, pixelsToTwipsX(this, x));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FrmLapsSectors::valuesChanged()
{
    const track::LapsSectors &m = m_logic;
    {
        // The blocker keeps clear() and the refill from writing a passing index into
        // LapMarkerIndex.
        const QSignalBlocker quiet(LapMarkerCmbo);
        LapMarkerCmbo->clear();
        LapMarkerCmbo->addItems(m.LapMarkerEntries);
        LapMarkerCmbo->setCurrentIndex(m.LapMarkerIndex);
    }
    // The checks are blocked as well, so setting them does not write back into the logic.
    for (auto [check, on] : {std::pair{AutoPlaceLapsCheck, m.AutoPlaceLapsCheck},
                             std::pair{AutoPlaceSectorsCheck, m.AutoPlaceSectorsCheck}}) {
        const QSignalBlocker quiet(check);
        check->setChecked(on);
    }
    showText(NumOfAutoSectorsTxt, m.NumOfAutoSectorsTxt);
    showText(MarkerLengthTxt, m.MarkerLengthTxt);
    showText(RunToDisplay, m.RunToDisplay);
    showText(AniRunNameTxt, m.AniRunNameTxt);
}

void FrmLapsSectors::gridChanged()
{
    const kv::TableGrid &g = m_logic.SectorDefinitionGrid;
    // Every cell of the logic's grid is copied. That grid must stay within the widget's kRows by
    // kColumns cells, the only ones given items.
    for (int r = 0; r < g.rows(); ++r)
        for (int c = 0; c < g.cols(); ++c)
            SectorDefinitionGrid->item(r, c)->setText(g.text(r, c));
}

void FrmLapsSectors::popUpSectorMenu(const track::SectorMenuItems &items)
{
    // Each menu item is shown or hidden as the logic asks, before the menu pops up at the pointer
    // without waiting.
    setPopUpItemVisible(mnuSectorDefs, QStringLiteral("mnuEditSector"), items.mnuEditSector);
    setPopUpItemVisible(mnuSectorDefs, QStringLiteral("mnuAddSector"), items.mnuAddSector);
    setPopUpItemVisible(mnuSectorDefs, QStringLiteral("mnuDeleteSector"), items.mnuDeleteSector);
    mnuSectorDefs->popup(QCursor::pos());
}

void FrmLapsSectors::showAddSector(track::SectorChoice &choice)
{
    // The add-sector dialog runs modally and writes its result into choice, which the logic reads
    // after this returns.
    frmAddSector dialog(m_ctx, choice, this);
    dialog.exec();
}

void FrmLapsSectors::closeDialog(bool accepted) { done(accepted ? QDialog::Accepted : QDialog::Rejected); }
