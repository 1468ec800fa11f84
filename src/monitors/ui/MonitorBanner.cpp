/*
 * Builds the two banner dialogs, the start banner and About, from one shared layout, and provides
 * two helpers: one centres a window on its screen, the other shows a window and waits until it is
 * painted. buildBanner puts the picture over the version text on white and fixes the dialog to the
 * layout's size. showPainted installs a PaintWatch event filter on the window, then polls the
 * clock and lets events run in 5 ms idles. It stops once a paint arrives while the window's handle
 * is exposed, once the window is destroyed, or once the time limit passes.
 */
#include "monitors/ui/MonitorBanner.h"

#include "core/Services.h"
#include "core/ui/Artwork.h"
#include "monitors/MonitorSupport.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace monitors {

namespace {

// The picture and the version under it, on white.
void buildBanner(QDialog *d, QLabel *&picture, QLabel *&version)
{
    // The palette's white window colour only shows because the background is filled automatically.
    d->setAutoFillBackground(true);
    QPalette p = d->palette();
    p.setColor(QPalette::Window, Qt::white);
    d->setPalette(p);
    picture = new QLabel(d);
    picture->setObjectName(QStringLiteral("Picture"));
    picture->setPixmap(bannerPicture(QSize(480, 240)));
    version = new QLabel(monitorVersionText(), d);
    version->setObjectName(QStringLiteral("VersionLabel"));
    version->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(13.5);
    version->setFont(f);
    auto *layout = new QVBoxLayout(d);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(picture);
    layout->addWidget(version);
    // The dialog takes the layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace

void centreOnScreen(QWidget *window)
{
    // A window not yet on a screen falls back to the primary screen. With no screen at all, the
    // window is left where it is.
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Resizing first makes the frame geometry the final one. Centring the frame rather than the
    // client area centres the whole window, title bar included.
    window->adjustSize();
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

namespace {

// Notes a paint of the window while the window system shows it.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *window) : m_window(window) { window->installEventFilter(this); }
    // m_window is a QPointer, so the filter is removed only if the window still exists.
    ~PaintWatch() override
    {
        if (m_window)
            m_window->removeEventFilter(this);
    }
    bool painted() const { return m_painted; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A paint that comes before the window system has exposed the window does not count, since
        // nothing of it is seen yet.
        if (watched == m_window && event->type() == QEvent::Paint && m_window->windowHandle() &&
            m_window->windowHandle()->isExposed())
            m_painted = true;
        // Returning false lets the paint go on to the window.
        return false;
    }

private:
    QPointer<QWidget> m_window;
    bool m_painted = false;
};

} // namespace

void showPainted(QWidget *window, const Services &services, double limitSeconds)
{
    // Guards the loop against the window being deleted while events run.
    const QPointer<QWidget> shown(window);
    PaintWatch watch(window);
    window->show();
    const double start = services.clock->monotonic();
    // For example, with the default limit of 3 s, a window that is never exposed ends the wait
    // after about 3 s of 5 ms idles.
    while (shown && !watch.painted() && services.clock->monotonic() - start < limitSeconds)
        services.events->idle(5);
}

frmStartBanner::frmStartBanner(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmStartBanner"));
    buildBanner(this, Picture, VersionLabel);
    // The dialog's layout is complete by now, so it is centred at its final size.
    centreOnScreen(this);
}

frmAbout::frmAbout(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Us"));
    // Each About dialog deletes itself when closed.
    setAttribute(Qt::WA_DeleteOnClose);
    buildBanner(this, Picture, VersionLabel);
}

} // namespace monitors
