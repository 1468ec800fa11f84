#include "trackview/ui/frmMiniMap.h"

#include "common/drawing/ui/PictureBox.h"
#include "core/AppContext.h"
#include "core/ui/ScreenTwips.h"
#include "graphs/ui/ChartWindowSupport.h"
#include "track/ui/ChildPlacement.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

namespace {

const QString kClassName = QStringLiteral("frmMiniMap");

// The frame's size when no usable size is kept, in twips.
constexpr double kDefaultSize = 3600;

} // namespace

frmMiniMap::frmMiniMap(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx), m_map(ctx, *this)
{
    setObjectName(kClassName);
    setWindowTitle(QStringLiteral("Mini Track Map"));
    setAttribute(Qt::WA_DeleteOnClose);
    Map = new PictureBox(this);
    Map->setObjectName(QStringLiteral("Map"));
    resize(sizeHint());
    // Shown from the load until the unload.
    m_ctx.windows.registerWindow(kClassName, this);
}

frmMiniMap::~frmMiniMap() { Form_Unload(); }

QSize frmMiniMap::sizeHint() const
{
    return QSize(twipsToPixelsX(this, kDefaultSize), twipsToPixelsY(this, kDefaultSize));
}

void frmMiniMap::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_ctx.windows.unregisterWindow(kClassName, this);
    m_map.Form_Unload(trackui::placeOf(this));
}

void frmMiniMap::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    event->accept();
}

void frmMiniMap::closeWindow() { chartui::closeChild(this); }

void frmMiniMap::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    // The place of last time, once the window has its frame.
    trackui::placeWindow(this, m_map.Form_Load(), sizeHint());
    trackui::useToolWindowFrame(this);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
            if ((now & Qt::WindowActive) && !(before & Qt::WindowActive))
                activated();
        });
    // Opening counts as its first activation, also while the main window is
    // not the active one yet (reopened at start-up), so it never waits empty.
    // It runs once the showing is done: its redraw lets events run, and the
    // frame changes waiting among them must not reach the frames the main
    // window is still showing (reopened at start-up, that brought it down).
    QTimer::singleShot(0, this, [this] { activated(); });
}

void frmMiniMap::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Standing alone (not in the main window's area) it is activated as a window.
    if (event->type() == QEvent::ActivationChange && isWindow() && isActiveWindow())
        activated();
}

void frmMiniMap::activated()
{
    if (!m_unloaded)
        m_map.Form_Activate();
}

void frmMiniMap::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Map->setGeometry(rect());
    if (!m_unloaded)
        m_map.Form_Resize();
}

void frmMiniMap::UpDateGraphAni(int32_t sample, int32_t run, int32_t slot)
{
    if (!m_unloaded)
        m_map.UpDateGraphAni(sample, run, slot);
}

void frmMiniMap::showPick(int32_t sample, int32_t run, int32_t slot)
{
    if (!m_unloaded)
        m_map.ShowPick(sample, run, slot);
}

draw::DrawSurface &frmMiniMap::map() { return Map->surface(); }
