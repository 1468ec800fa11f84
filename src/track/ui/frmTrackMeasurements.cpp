/*
 * Builds the Measurements window around a kv::TableGrid that it owns and track::TrackMeasurements
 * edits. The grid view draws that grid and reports presses and copy requests to the logic, which
 * calls back through the TrackMeasurementsView methods to redraw, show the busy frame, pop up the
 * menu, open the add dialog and fill the clipboard. Sizes are worked in twips and turned into this
 * widget's pixels. The window registers under its class name when built and unregisters once, on
 * close or destruction, whichever comes first; its placement goes out and comes back through the
 * view state.
 */
#include "track/ui/frmTrackMeasurements.h"

#include "core/AppContext.h"
#include "core/ui/PopUpMenu.h"
#include "core/ui/ScreenTwips.h"
#include "runfiles/ViewBlocks.h"
#include "track/MeasurementsHardcopy.h"
#include "track/ui/ChildPlacement.h"
#include "core/ui/TableGridView.h"
#include "track/ui/frmAddMeasurement.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

const QString kClassName = QStringLiteral("frmTrackMeasurements");

// The client area a new window opens with, and the buttons along its top,
// in twips.
constexpr double kClientWidth = 9270, kClientHeight = 5385;
// Buttons are 795 twips wide on an 840 twip pitch, leaving 45 twips between them; the grid starts
// at 400, below the 330 twip buttons.
constexpr double kButtonWidth = 795, kButtonHeight = 330, kButtonStep = 840, kGridTop = 400;
// Must equal the number of entries in the buttons table, since minimumSizeHint reserves room for
// this many across.
constexpr int kButtons = 5;

} // namespace

// m_grid is declared before m_logic, so the grid is already constructed when the logic takes it.
frmTrackMeasurements::frmTrackMeasurements(AppContext &ctx, QWidget *parent, bool keepSelections,
                                           track::GraphRequester *requester)
    : QWidget(parent), m_ctx(ctx), m_logic(ctx, *this, m_grid, requester)
{
    setObjectName(kClassName);
    setWindowTitle(QStringLiteral("Measurements"));

    // control is a reference to the member pointer, so the loop's assignment fills ReprocessStats
    // and the other members directly.
    struct Button {
        QPushButton *&control;
        const char *name, *caption, *tip;
        void (track::TrackMeasurements::*click)();
    };
    const Button buttons[] = {
        {ReprocessStats, "ReprocessStats", "Update", "Updates All The Current Measurements",
         &track::TrackMeasurements::ReprocessStats_Click},
        {ClearAllMeasurements, "ClearAllMeasurements", "Clear", "Clear All The Current Measurements",
         &track::TrackMeasurements::ClearAllMeasurements_Click},
        {ClearSelections, "ClearSelections", "Deselect", "Unhighlight All Cells",
         &track::TrackMeasurements::ClearSelections_Click},
        {GenerateGraph, "GenerateGraph", "Graph", "Plot Graph Of Highlighted Data",
         &track::TrackMeasurements::GenerateGraph_Click},
        {HighLightOnMap, "HighLightOnMap", "Highlight", "Highlight The Data On The Trackmap",
         &track::TrackMeasurements::HighLightOnMap_Click},
    };
    int k = 0;
    for (const Button &b : buttons) {
        b.control = new QPushButton(QString::fromLatin1(b.caption), this);
        b.control->setObjectName(QString::fromLatin1(b.name));
        b.control->setToolTip(QString::fromLatin1(b.tip));
        // Button k sits at 840·k twips from the left; the fifth, k = 4, starts at 3360.
        b.control->setGeometry(twipsToPixelsX(this, kButtonStep * k++), 0, twipsToPixelsX(this, kButtonWidth),
                               twipsToPixelsY(this, kButtonHeight));
        // The member function pointer is captured by value, so each button keeps its own handler
        // after the loop moves on.
        connect(b.control, &QPushButton::clicked, this, [this, click = b.click] { (m_logic.*click)(); });
    }
    // The marked cells go nowhere without a requester.
    GenerateGraph->setEnabled(requester != nullptr);
    HighLightOnMap->setEnabled(requester != nullptr);

    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    BPGrid = new TableGridView(m_grid, true, font, this);
    BPGrid->setObjectName(QStringLiteral("BPGrid"));
    connect(BPGrid, &TableGridView::leftPressed, this,
            [this](int r, int c, int rs, int cs) { m_logic.BPGrid_MouseDown(r, c, rs, cs); });
    connect(BPGrid, &TableGridView::copyRequested, this, [this] { m_logic.BPGrid_Copy(); });

    GeneratingGraphsFrame = new QFrame(this);
    GeneratingGraphsFrame->setObjectName(QStringLiteral("GeneratingGraphsFrame"));
    GeneratingGraphsFrame->setFrameShape(QFrame::Box);
    GeneratingGraphsFrame->setAutoFillBackground(true);
    GenGraphsLbl = new QLabel(QStringLiteral("Generating Graphs...."), GeneratingGraphsFrame);
    GenGraphsLbl->setObjectName(QStringLiteral("GenGraphsLbl"));
    GenGraphsLbl->adjustSize();
    // Hidden until the logic asks for it through showGeneratingFrame.
    GeneratingGraphsFrame->hide();

    mnuResults = makePopUpMenu(QStringLiteral("mnuResults"),
                               {{QStringLiteral("AddMeasurement"), [this] { m_logic.AddMeasurement(); }},
                                {QStringLiteral("DeleteMeasurement"), [this] { m_logic.DeleteMeasurement(); }}},
                               this);

    // Opens at the designed client size, 9270 × 5385 twips.
    resize(twipsToPixelsX(this, kClientWidth), twipsToPixelsY(this, kClientHeight));
    m_ctx.windows.registerWindow(kClassName, this);
    // Loading comes last, after every control exists and the window is registered, since the logic
    // reaches both through the view methods.
    m_logic.Form_Load(keepSelections);
}

frmTrackMeasurements::~frmTrackMeasurements()
{
    // Unregisters only if closeEvent has not already done so.
    Form_Unload();
    // The grid view reads the grid, which goes before the window's children.
    delete BPGrid;
    BPGrid = nullptr;
}

void frmTrackMeasurements::Form_Unload()
{
    // Closing and then destroying the window both arrive here; the flag keeps the registry from
    // being told twice.
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_ctx.windows.unregisterWindow(kClassName, this);
}

void frmTrackMeasurements::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    event->accept();
}

// Closes the frame that holds this widget, not the widget alone.
void frmTrackMeasurements::closeWindow() { trackui::frameOf(this)->close(); }

void frmTrackMeasurements::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The grid fills everything below the button row; its height is held at 0 or more when the
    // window is shorter than the row.
    const int top = twipsToPixelsY(this, kGridTop);
    BPGrid->setGeometry(0, top, width(), std::max(height() - top, 0));
    // The busy frame covers exactly the grid, and its label is centred in it, pinned to the top
    // left corner when the frame is smaller than the label.
    GeneratingGraphsFrame->setGeometry(BPGrid->geometry());
    GenGraphsLbl->move(std::max(GeneratingGraphsFrame->width() / 2 - GenGraphsLbl->width() / 2, 0),
                       std::max(GeneratingGraphsFrame->height() / 2 - GenGraphsLbl->height() / 2, 0));
}

std::any frmTrackMeasurements::viewState() const
{
    // The placement helpers take a non-const widget, so the const is cast away here.
    auto *self = const_cast<frmTrackMeasurements *>(this);
    const TwipsRect r = trackui::placeOf(self);
    runfile::MeasurementsTableViewState s;
    s.Placement.Left = r.left;
    s.Placement.Top = r.top;
    s.Placement.Width = r.width;
    s.Placement.Height = r.height;
    s.Placement.WindowState = trackui::windowStateOf(self);
    return s;
}

void frmTrackMeasurements::applyViewState(const std::any &state)
{
    const auto *s = std::any_cast<runfile::MeasurementsTableViewState>(&state);
    if (!s)
        return;
    // The state is reset before the saved rectangle is applied, and the saved state set only
    // afterwards.
    trackui::setWindowStateOf(this, 0);
    const runfile::WindowPlacement &p = s->Placement;
    trackui::placeWindow(this, TwipsRect{p.Left, p.Top, p.Width, p.Height}, trackui::frameOf(this)->size());
    trackui::setWindowStateOf(this, p.WindowState);
}

void frmTrackMeasurements::GenerateHardcopy(draw::PrintDocument &printer)
{
    track::PrintMeasurementsTable(m_ctx, printer, m_grid);
}

void frmTrackMeasurements::gridChanged()
{
    BPGrid->showGrid();
    updateGeometry(); // the least size follows the header
}

QSize frmTrackMeasurements::sizeHint() const
{
    return QSize(twipsToPixelsX(this, kClientWidth), twipsToPixelsY(this, kClientHeight));
}

QSize frmTrackMeasurements::minimumSizeHint() const
{
    // 840 × 4 + 795 = 4155 twips across, enough for all five buttons; down, the button area plus
    // the grid's header and two rows.
    return QSize(twipsToPixelsX(this, kButtonStep * (kButtons - 1) + kButtonWidth),
                 twipsToPixelsY(this, kGridTop) + BPGrid->heightShowing(2));
}

void frmTrackMeasurements::showGeneratingFrame(bool shown)
{
    // The frame shares the grid's geometry, so it is raised to be seen above it.
    GeneratingGraphsFrame->setVisible(shown);
    if (shown)
        GeneratingGraphsFrame->raise();
}

// The menu stays up after the press; its items act on the grid's current
// column, which the press has left on the pressed column.
void frmTrackMeasurements::popUpResultsMenu() { mnuResults->popup(QCursor::pos()); }

bool frmTrackMeasurements::showAddMeasurement(int32_t column)
{
    // The dialog is owned by the window registered as frmMain when one is loaded, otherwise by
    // this window.
    auto *owner = dynamic_cast<QWidget *>(m_ctx.windows.loaded(QStringLiteral("frmMain")));
    frmAddMeasurement dialog(m_ctx, column, owner ? owner : this);
    return dialog.exec() == QDialog::Accepted;
}

void frmTrackMeasurements::setClipboardText(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The clipboard is emptied before the new text is set.
    clipboard->clear();
    clipboard->setText(text);
}
