/*
 * Fills the window with a PictureBox whose drawing surface the member VirtualDash draws on through
 * the VirtualDashView callbacks. The window belongs to the entry of ctx.windows.DashWindows at the
 * dash's SlotIndex while that entry's Form points at it. Picture resizes go to Form_Resize. The
 * first show sizes the frame to the size asked through setOuterSize and sets its minimum, and
 * every show that is not minimised paints. viewState and applyViewState save and restore the
 * caption, colour, slot and placement.
 */
#include "trackview/ui/frmVirtualDash.h"

#include "common/drawing/ui/PictureBox.h"
#include "core/AppContext.h"
#include "core/ui/AreaPlacement.h"
#include "core/ui/ScreenTwips.h"
#include "graphs/ui/ChartWindowSupport.h"
#include "runfiles/ViewBlocks.h"
#include "track/ui/ChildPlacement.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <cmath>

frmVirtualDash::frmVirtualDash(AppContext &ctx, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_dash(ctx, *this)
{
    setObjectName(QStringLiteral("frmVirtualDash"));
    setWindowTitle(QStringLiteral("Virtual Dashboard"));
    setAttribute(Qt::WA_DeleteOnClose);
    Picture = new PictureBox(this);
    Picture->setObjectName(QStringLiteral("Picture"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Picture);
    connect(Picture, &PictureBox::resized, this, [this] { m_dash.Form_Resize(); });
    m_dash.Form_Load();
}

// Form_Unload still needs ownSlot to find this window, so the slot's Form is cleared only after
// it.
frmVirtualDash::~frmVirtualDash()
{
    Form_Unload();
    // The slot keeps no reference to a window that is gone.
    if (DashSlot *slot = ownSlot())
        slot->Form = nullptr;
}

// Returns null for an index out of range, negative ones included, or for a slot that now holds
// another window.
DashSlot *frmVirtualDash::ownSlot()
{
    const int32_t s = m_dash.SlotIndex;
    if (s < 0 || s >= static_cast<int32_t>(m_ctx.windows.DashWindows.size()))
        return nullptr;
    DashSlot &slot = m_ctx.windows.DashWindows[static_cast<size_t>(s)];
    return slot.Form == this ? &slot : nullptr;
}

uint32_t frmVirtualDash::backColour() const { return Picture->surface().BackColor; }

void frmVirtualDash::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    // The dash's own unload runs only while the slot still holds this window.
    if (ownSlot())
        m_dash.Form_Unload();
}

void frmVirtualDash::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    event->accept();
}

void frmVirtualDash::closeWindow() { chartui::closeChild(this); }

void frmVirtualDash::refresh()
{
    if (m_unloaded)
        return;
    const QString caption = m_dash.caption();
    // An empty caption keeps the current title.
    if (!caption.isEmpty())
        setDashCaption(caption);
    m_dash.DataChanged();
}

void frmVirtualDash::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // On the first show only: the chrome is the frame's size less the widget's, kept at 0 or more.
    // For example, a least picture of 300×200 with 10×30 of chrome gives a frame minimum of
    // 310×230.
    if (!m_sized) {
        m_sized = true;
        QWidget *frame = trackui::frameOf(this);
        if (!m_outerSize.isEmpty())
            frame->resize(m_outerSize);
        if (frame != this) {
            m_chrome = (frame->size() - size()).expandedTo(QSize(0, 0));
            frame->setMinimumSize(minimumSizeHint() + m_chrome);
        }
        // Wholly in sight, its small dials at the right included.
        moveIntoArea(frame);
        trackui::useToolWindowFrame(this);
    }
    if (!isMinimized())
        m_dash.Form_Paint();
}

QSize frmVirtualDash::sizeHint() const
{
    // Before the first show m_chrome is empty, so the whole asked size counts.
    return (m_outerSize - m_chrome).expandedTo(minimumSizeHint());
}

QSize frmVirtualDash::minimumSizeHint() const
{
    const QSizeF least = trackview::leastDashPicture(Picture->surface());
    // Rounded up so a dial is not cut by a fraction of a pixel; at 96 dots per inch, 4510 twips
    // gives 300.67, which becomes 301 pixels.
    return {static_cast<int>(std::ceil(kv::twipsToPixels(least.width(), logicalDpiX()))),
            static_cast<int>(std::ceil(kv::twipsToPixels(least.height(), logicalDpiY())))};
}

// ---------------------------------------------------------------------------
// Settings

std::any frmVirtualDash::viewState() const
{
    runfile::DashboardViewState state;
    state.SlotIndex = m_dash.SlotIndex;
    state.Caption = windowTitle();
    state.BackColor = static_cast<int32_t>(backColour());
    state.Placement = chartui::placementOf(chartui::placementTarget(this));
    return state;
}

void frmVirtualDash::applyViewState(const std::any &value)
{
    // A state of another type, or a window already unloaded, leaves everything as it is.
    const auto *state = std::any_cast<runfile::DashboardViewState>(&value);
    if (!state || m_unloaded)
        return;
    setDashCaption(state->Caption);
    // Only the low 24 bits are kept; the top byte is dropped.
    setDashColour(static_cast<uint32_t>(state->BackColor) & 0xFFFFFF);
    // The slot is set before ReDrawDash so the redraw uses the restored slot.
    setSlotIndex(state->SlotIndex);
    m_dash.ReDrawDash();
    chartui::applyPlacement(chartui::placementTarget(this), state->Placement);
    // The needles come with the next paint: that of the slot's row.
    if (!m_unloaded)
        m_dash.Form_Paint();
}

// ---------------------------------------------------------------------------
// DashboardWindow

void frmVirtualDash::setDashCaption(const QString &caption) { setWindowTitle(caption); }

void frmVirtualDash::setDashColour(uint32_t colour)
{
    Picture->surface().BackColor = colour;
}

void frmVirtualDash::setSlotIndex(int32_t slot) { m_dash.SlotIndex = slot; }

// ---------------------------------------------------------------------------
// VirtualDashView

draw::DrawSurface &frmVirtualDash::picture() { return Picture->surface(); }

// AutoRedraw is switched to the inverse of the needles-only flag.
void frmVirtualDash::setNeedlesOnly(bool on) { Picture->setAutoRedraw(!on); }

void frmVirtualDash::setOuterSize(float width, float height)
{
    m_outerSize = QSize(twipsToPixelsX(this, width), twipsToPixelsY(this, height));
    // A hidden window resizes only itself; its frame takes m_outerSize at the first show.
    if (isVisible())
        trackui::frameOf(this)->resize(m_outerSize);
    else
        resize(m_outerSize);
}
