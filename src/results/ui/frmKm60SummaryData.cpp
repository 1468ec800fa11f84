/*
 * The Summary Results Explorer window builds the buttons, the run tree, the grid view and the
 * notes box, and passes each user action to results::SummaryExplorer (m_logic). The logic calls
 * back through the SummaryExplorerView overrides to rebuild the tree, switch between grid and
 * notes, move the grid's selection, fill the clipboard or open a text window. The window registers
 * itself under its class name while it lives and moves into the main window's area on its first
 * show. On every resize it places its controls from the logic's layout in twips.
 */
#include "results/ui/frmKm60SummaryData.h"

#include "core/AppContext.h"
#include "core/ui/AreaPlacement.h"
#include "core/ui/ScreenTwips.h"
#include "core/ui/TableGridView.h"
#include "core/ui/frmMain.h"
#include "graphs/ui/ChartWindowSupport.h"
#include "results/SummaryViews.h"
#include "results/ui/SummaryArtwork.h"
#include "results/ui/SummaryPrinting.h"
#include "results/ui/frmSummaryDataTxt.h"
#include "runfiles/ViewBlocks.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <map>

namespace {

const QString kClassName = QStringLiteral("frmKm60SummaryData");

// The buttons, in twips.
constexpr double kButtonSide = 320;
// The results area lies 4400 twips in from the left, beside the tree; a
// quarter mile's grid is 7560 wide (its label column 3000, three columns of
// 1200 and one of 960), with 360 more for the grid's frame and a scroll bar.
constexpr double kBesideTree = 4400, kQuarterMileResults = 7560, kGridChrome = 360;
constexpr double kLabelColumn = 3000;
// The inner size a new window opens with, and the least one: the buttons'
// band and the tree's margin of 500 with room for a few of its rows.
constexpr double kClientWidth = kBesideTree + kQuarterMileResults + kGridChrome, kClientHeight = 6600;
constexpr double kLeastHeight = 500 + 2000;

// The item data role that holds each tree node's key, read back by selectedKey.
constexpr int kKeyRole = Qt::UserRole;

// Converts a layout box in twips to pixels. Left and width go through the X conversion, top and
// height through the Y one.
QRect pixels(const QWidget *w, const results::TwipsBox &b)
{
    return QRect(twipsToPixelsX(w, b.left), twipsToPixelsY(w, b.top), twipsToPixelsX(w, b.width),
                 twipsToPixelsY(w, b.height));
}

} // namespace

// m_logic gets a reference to m_grid. m_grid is declared before m_logic, so it is built first.
frmKm60SummaryData::frmKm60SummaryData(AppContext &ctx, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_logic(ctx, *this, m_grid)
{
    setObjectName(kClassName);
    setWindowTitle(QStringLiteral("Summary Results Explorer"));

    // One button: a reference to the member pointer it fills, its object name, picture key and
    // tip, its left edge in twips, and the logic method its click calls. The method is null for
    // copy, which is wired after the loop.
    struct Button {
        QToolButton *&control;
        const char *name, *picture, *tip;
        double left;
        void (results::SummaryExplorer::*click)();
    };
    const Button buttons[] = {
        {CopyDataToExcelbtn, "CopyDataToExcelbtn", "Copy", "Copy data to the clipboard, suitable for pasting into Excel",
         0, nullptr},
        {SaveSummaryRun, "SaveSummaryRun", "Save", "Save the individual run selected", 320,
         &results::SummaryExplorer::SaveSummaryRun_Click},
        {DeleteSummaryRun, "DeleteSummaryRun", "Delete", "Delete the selected run", 640,
         &results::SummaryExplorer::DeleteSummaryRun_Click},
    };
    // The buttons sit in a row along the top at 0, 320 and 640 twips, each 320 twips square, so
    // they touch.
    for (const Button &b : buttons) {
        b.control = new QToolButton(this);
        b.control->setObjectName(QString::fromLatin1(b.name));
        b.control->setToolTip(QString::fromLatin1(b.tip));
        b.control->setIcon(summaryButtonIcon(QString::fromLatin1(b.picture)));
        b.control->setIconSize(QSize(16, 16));
        b.control->setGeometry(twipsToPixelsX(this, b.left), 0, twipsToPixelsX(this, kButtonSide),
                               twipsToPixelsY(this, kButtonSide));
        if (b.click)
            connect(b.control, &QToolButton::clicked, this, [this, click = b.click] { (m_logic.*click)(); });
    }
    // The copy takes the block the user has selected in the grid.
    connect(CopyDataToExcelbtn, &QToolButton::clicked, this, [this] {
        ResultsFlexGrid->takeSelection();
        m_logic.CopyDataToExcelbtn_Click();
    });

    ResultsTxt = new QPlainTextEdit(this);
    ResultsTxt->setObjectName(QStringLiteral("ResultsTxt"));
    // Every edit passes the whole text of the box to the logic.
    connect(ResultsTxt, &QPlainTextEdit::textChanged, this,
            [this] { m_logic.ResultsTxt_Change(ResultsTxt->toPlainText()); });

    RunTree = new QTreeWidget(this);
    RunTree->setObjectName(QStringLiteral("RunTree"));
    RunTree->setHeaderHidden(true);
    RunTree->setRootIsDecorated(true);
    RunTree->setFrameShape(QFrame::StyledPanel);
    RunTree->setFrameShadow(QFrame::Sunken);
    RunTree->setIconSize(QSize(16, 16));
    connect(RunTree, &QTreeWidget::itemClicked, this, [this] { m_logic.RunTree_Click(); });
    connect(RunTree, &QTreeWidget::itemDoubleClicked, this, [this] { m_logic.RunTree_DblClick(); });

    QFont font(results::kResultsFontName);
    font.setPointSizeF(results::kResultsFontSize);
    // The view shows m_grid, the same grid the logic fills, in the results font.
    ResultsFlexGrid = new TableGridView(m_grid, false, font, this, GridRowZero::Content);
    ResultsFlexGrid->setObjectName(QStringLiteral("ResultsFlexGrid"));
    // A copy request from the grid view reaches the logic as key code 3, the Ctrl+C character.
    connect(ResultsFlexGrid, &TableGridView::copyRequested, this, [this] { m_logic.ResultsFlexGrid_KeyPress(3); });

    resize(sizeHint());
    // Registration comes before the logic's Form_Load.
    m_ctx.windows.registerWindow(kClassName, this);
    m_logic.Form_Load();
}

frmKm60SummaryData::~frmKm60SummaryData()
{
    // Form_Unload is guarded, so a close followed by destruction unregisters only once.
    Form_Unload();
    // The grid view reads the grid, which goes before the window's children.
    delete ResultsFlexGrid;
    ResultsFlexGrid = nullptr;
}

void frmKm60SummaryData::Form_Unload()
{
    // m_unloaded makes the body run once, whether reached from closeEvent or from the destructor.
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_ctx.windows.unregisterWindow(kClassName, this);
}

void frmKm60SummaryData::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    event->accept();
}

void frmKm60SummaryData::closeWindow() { chartui::closeChild(this); }

QSize frmKm60SummaryData::sizeHint() const
{
    // 4400 + 7560 + 360 = 12320 twips wide and 6600 high.
    return {twipsToPixelsX(this, kClientWidth), twipsToPixelsY(this, kClientHeight)};
}

QSize frmKm60SummaryData::minimumSizeHint() const
{
    // At least 4400 + 3000 = 7400 twips wide and 2500 high.
    return {twipsToPixelsX(this, kBesideTree + kLabelColumn), twipsToPixelsY(this, kLeastHeight)};
}

void frmKm60SummaryData::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The move into the main window's area happens on the first show only; later shows keep the
    // window where it is.
    if (!m_placed) {
        m_placed = true;
        moveIntoArea(chartui::placementTarget(this));
    }
}

void frmKm60SummaryData::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layout works in twips, so the size goes out in twips and each box comes back converted
    // to pixels.
    const results::SummaryExplorerLayout l =
        results::layOutSummaryExplorer(pixelsToTwipsX(this, width()), pixelsToTwipsY(this, height()));
    RunTree->setGeometry(pixels(this, l.RunTree));
    ResultsFlexGrid->setGeometry(pixels(this, l.ResultsFlexGrid));
    ResultsTxt->setGeometry(pixels(this, l.ResultsTxt));
}

std::any frmKm60SummaryData::viewState() const
{
    runfile::SummaryResultsViewState s;
    // Only the placement is saved, not the tree's selection or the notes.
    s.Placement = chartui::placementOf(chartui::placementTarget(this));
    return s;
}

void frmKm60SummaryData::applyViewState(const std::any &state)
{
    // A state of any other type is ignored.
    if (const auto *s = std::any_cast<runfile::SummaryResultsViewState>(&state))
        chartui::applyPlacement(chartui::placementTarget(this), s->Placement);
}

void frmKm60SummaryData::GenerateHardcopy(draw::PrintDocument &printer)
{
    // The grid is printed only while it is the shown results area; otherwise the notes text is
    // printed.
    results::PrintGridOrText(m_ctx, printer, m_grid, m_logic.resultsArea() == results::ResultsArea::Grid,
                             m_logic.notesText());
}

void frmKm60SummaryData::treeChanged()
{
    // The tree is rebuilt from nothing out of the logic's node list.
    RunTree->clear();
    std::map<QString, QTreeWidgetItem *> items;
    for (const results::SummaryTreeNode &node : m_logic.tree()) {
        // A node whose parent key has not been seen yet becomes a top-level item, so parents must
        // come before their children. For example, A then B with parent A puts B under A, but B
        // before A leaves both at the top.
        const auto parent = items.find(node.parent);
        auto *item = parent == items.end() ? new QTreeWidgetItem(RunTree) : new QTreeWidgetItem(parent->second);
        item->setText(0, node.text);
        item->setIcon(0, summaryTreeIcon(node.icon));
        item->setData(0, kKeyRole, node.key);
        // A repeated key replaces the map entry, so later children attach to the newest item with
        // that key.
        items[node.key] = item;
    }
    RunTree->expandAll();
    // Nothing is selected after a rebuild, so selectedKey returns an empty key until the user
    // clicks an item.
    RunTree->setCurrentItem(nullptr);
    RunTree->clearSelection();
}

QString frmKm60SummaryData::selectedKey() const
{
    const QList<QTreeWidgetItem *> selected = RunTree->selectedItems();
    // Only the first selected item counts; with no selection the key is empty.
    return selected.isEmpty() ? QString() : selected.first()->data(0, kKeyRole).toString();
}

void frmKm60SummaryData::setGridEnabled(bool enabled) { ResultsFlexGrid->setEnabled(enabled); }

void frmKm60SummaryData::showResultsArea(results::ResultsArea area)
{
    ResultsFlexGrid->setVisible(area == results::ResultsArea::Grid);
    ResultsTxt->setVisible(area == results::ResultsArea::Notes);
}

void frmKm60SummaryData::gridChanged()
{
    ResultsFlexGrid->showGrid();
    selectGridCurrentCell();
}

void frmKm60SummaryData::gridCurrentCellMoved() { selectGridCurrentCell(); }

// The view's selection becomes the grid's current cell alone.
void frmKm60SummaryData::selectGridCurrentCell()
{
    const TableGridModel *model = ResultsFlexGrid->gridModel();
    // The grid's Row and Col are mapped to view coordinates. If that gives no valid cell, the
    // view's selection is cleared instead.
    const QModelIndex cell = model->index(model->viewRow(m_grid.Row), model->viewCol(m_grid.Col));
    if (cell.isValid())
        ResultsFlexGrid->setCurrentIndex(cell);
    else
        ResultsFlexGrid->clearSelection();
}

void frmKm60SummaryData::notesChanged() { ResultsTxt->setPlainText(m_logic.notesText()); }

void frmKm60SummaryData::setClipboardText(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The clipboard is cleared before the new text goes in.
    clipboard->clear();
    clipboard->setText(text);
}

results::SummaryTextWindow *frmKm60SummaryData::newTextWindow()
{
    auto *window = new frmSummaryDataTxt(m_ctx);
    // The text window becomes a child of the main window when there is one; otherwise it is shown
    // on its own.
    if (auto *main = dynamic_cast<frmMain *>(m_ctx.windows.loaded(QStringLiteral("frmMain"))))
        main->addChild(window);
    else
        window->show();
    // Paints the window at once, before it is returned to the logic.
    window->repaint();
    return window;
}
