/*
 * Shows the table of track::LapSectorTimes in a TableGridView filling the window, with the graph
 * button laid over the top left header cell. Update_Table rebuilds the logic's table and then lays
 * it out through Form_Resize, which takes the column widths from layOutLapSectorTimes and can
 * shrink the frame to the table's height. The window is registered under its class name when
 * built. It is unregistered once, on close through Form_Unload (which also stores its place) or
 * else in the destructor. The stored place is applied on the first show, once the window has its
 * frame.
 */
#include "track/ui/FrmLapAndSectorTimes.h"

#include "core/AppContext.h"
#include "core/ui/ScreenTwips.h"
#include "track/ui/ChildPlacement.h"
#include "core/ui/TableGridView.h"

#include <QCloseEvent>
#include <QPushButton>

namespace {

const QString kClassName = QStringLiteral("FrmLapAndSectorTimes");

// The frame's size when no usable size is stored, in twips.
constexpr double kDefaultWidth = 7200, kDefaultHeight = 3600;
// The least width of a sector column a window keeps, in twips.
constexpr double kLeastSectorWidth = 1000;

// A stand-alone frame's height includes its title bar and border; a child frame's height is its
// own.
int frameHeight(const QWidget *frame) { return frame->isWindow() ? frame->frameGeometry().height() : frame->height(); }

} // namespace

FrmLapAndSectorTimes::FrmLapAndSectorTimes(AppContext &ctx, QWidget *parent, track::GraphRequester *requester)
    : QWidget(parent), m_ctx(ctx), m_logic(ctx, m_grid, requester)
{
    setObjectName(kClassName);
    setWindowTitle(QStringLiteral("Lap And Sector Times"));

    QFont font(QStringLiteral("Microsoft Sans Serif"));
    font.setPointSize(7);
    LapAndSectorsGrid = new TableGridView(m_grid, false, font, this);
    LapAndSectorsGrid->setObjectName(QStringLiteral("LapAndSectorsGrid"));
    LapAndSectorsGrid->setFrameShape(QFrame::NoFrame);
    LapAndSectorsGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view redraws after each click because the logic may have marked or unmarked cells.
    connect(LapAndSectorsGrid, &TableGridView::cellClicked, this, [this](int r, int c, int rs, int cs) {
        m_logic.LapAndSectorsGrid_Click(r, c, rs, cs);
        LapAndSectorsGrid->showGrid();
    });

    CmdGenerateGraph = new QPushButton(QStringLiteral("graph"), this);
    CmdGenerateGraph->setObjectName(QStringLiteral("CmdGenerateGraph"));
    CmdGenerateGraph->setEnabled(requester != nullptr); // the marked cells go nowhere without one
    connect(CmdGenerateGraph, &QPushButton::clicked, this, [this] {
        m_logic.CmdGenerateGraph_Click();
        LapAndSectorsGrid->showGrid();
    });

    // This is the default size until showEvent applies the stored place.
    resize(twipsToPixelsX(this, kDefaultWidth), twipsToPixelsY(this, kDefaultHeight));
    m_ctx.windows.registerWindow(kClassName, this);
    Update_Table();
}

FrmLapAndSectorTimes::~FrmLapAndSectorTimes()
{
    // A window closed through closeEvent has already unregistered itself, so this happens only
    // once.
    if (!m_unloaded)
        m_ctx.windows.unregisterWindow(kClassName, this);
    // The grid view reads the grid, which goes before the window's children.
    delete LapAndSectorsGrid;
    LapAndSectorsGrid = nullptr;
}

void FrmLapAndSectorTimes::Update_Table()
{
    m_logic.Update_Table();
    LapAndSectorsGrid->showGrid();
    updateGeometry(); // the least size follows the rows
    Form_Resize();
}

QSize FrmLapAndSectorTimes::sizeHint() const
{
    return QSize(twipsToPixelsX(this, kDefaultWidth), twipsToPixelsY(this, kDefaultHeight));
}

QSize FrmLapAndSectorTimes::minimumSizeHint() const
{
    // The least width is the label column plus one sector column. For example, labels of 1500
    // twips give 2500 twips. The least height is whatever heightShowing(2) reports for the header
    // and two rows.
    const double labels = m_grid.cols() > 0 ? m_grid.colWidth(0) : 0;
    return QSize(twipsToPixelsX(this, labels + kLeastSectorWidth), LapAndSectorsGrid->heightShowing(2));
}

void FrmLapAndSectorTimes::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The place is applied only on the first show. Later shows, such as a restore from minimised,
    // keep wherever the frame is.
    if (m_placed)
        return;
    m_placed = true;
    // The place of last time, once the window has its frame.
    trackui::placeWindow(this, track::readLapSectorTimesPlace(m_ctx),
                         QSize(twipsToPixelsX(this, kDefaultWidth), twipsToPixelsY(this, kDefaultHeight)));
    trackui::useToolWindowFrame(this);
}

void FrmLapAndSectorTimes::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void FrmLapAndSectorTimes::Form_Resize()
{
    // Resizing the frame below raises a resizeEvent that calls this again. The flag ends that
    // nested call at once.
    if (m_resizeBusy)
        return;
    m_resizeBusy = true;
    QWidget *frame = trackui::frameOf(this);
    // The layout gets the frame's outer height and the window's inside width and height, each in
    // twips.
    const track::LapWindowSize size{pixelsToTwipsY(this, frameHeight(frame)), pixelsToTwipsX(this, width()),
                                    pixelsToTwipsY(this, height())};
    const track::LapWindowLayout lay = track::layOutLapSectorTimes(m_grid, m_ctx.store.MeasurementDefs, size);
    // The frame only ever shrinks to the table. The chrome (outer minus inside height) is
    // subtracted, so the outer height matches the layout. For example, 3000 twips at 15 twips per
    // pixel is 200 pixels, which with 30 pixels of chrome resizes the inside to 170.
    if (lay.windowHeight < size.windowHeight) {
        const int chrome = frameHeight(frame) - frame->height();
        frame->resize(frame->width(), twipsToPixelsY(this, lay.windowHeight) - chrome);
    }
    LapAndSectorsGrid->setGeometry(0, 0, width(), height());
    // Only columns 1 up to 100 take the layout's widths; the label column 0 keeps its own.
    for (int32_t c = 1; c < m_grid.cols() && c <= 100; ++c)
        m_grid.setColWidth(c, lay.colWidths[size_t(c)]);
    LapAndSectorsGrid->showGrid();
    CmdGenerateGraph->setGeometry(0, 0, twipsToPixelsX(this, lay.buttonWidth), twipsToPixelsY(this, lay.buttonHeight));
    // The button stays above the grid view, which covers the same corner.
    CmdGenerateGraph->raise();
    m_resizeBusy = false;
}

void FrmLapAndSectorTimes::Form_Unload()
{
    // Closing can arrive more than once, and the place is stored and the window unregistered only
    // the first time.
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_ctx.windows.unregisterWindow(kClassName, this);
    track::writeLapSectorTimesPlace(m_ctx, trackui::placeOf(this));
}

void FrmLapAndSectorTimes::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    event->accept();
}

// Closing the frame also closes a child frame in the main window's area, and that reaches
// closeEvent and Form_Unload.
void FrmLapAndSectorTimes::closeWindow() { trackui::frameOf(this)->close(); }
