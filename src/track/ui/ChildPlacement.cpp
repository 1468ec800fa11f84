/*
 * Reads and sets a table window's place and state through the frame that holds it. That frame is
 * its QMdiSubWindow in the main window's area, or the widget itself when it stands alone. Pixels
 * are converted to and from the twips of the stored TwipsRect. A stand-alone frame is measured by
 * its frameGeometry, so the stored place includes its title bar and border.
 */
#include "track/ui/ChildPlacement.h"

#include "core/ui/RestoredPlace.h"
#include "core/ui/ScreenTwips.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace trackui {

QWidget *frameOf(QWidget *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        return sub;
    return window;
}

TwipsRect placeOf(QWidget *window)
{
    QWidget *frame = frameOf(window);
    // A child frame's geometry is relative to the main window's area. A stand-alone frame uses its
    // outer frame on the screen.
    const QRect g = frame->isWindow() ? frame->frameGeometry() : frame->geometry();
    return TwipsRect{float(pixelsToTwipsX(frame, g.x())), float(pixelsToTwipsY(frame, g.y())),
                     float(pixelsToTwipsX(frame, g.width())), float(pixelsToTwipsY(frame, g.height()))};
}

void placeWindow(QWidget *window, const TwipsRect &place, QSize defaultSize)
{
    QWidget *frame = frameOf(window);
    const QRect r = restoredPlace(frame, place, defaultSize);
    if (frame->isWindow()) {
        // A window is moved by its outer frame but sized by its inside.
        const QSize margins = frame->frameGeometry().size() - frame->size();
        // For example, a frame of 820 by 630 pixels around an inside of 800 by 600 has margins of
        // 20 by 30. A place of 1000 by 700 then resizes the inside to 980 by 670.
        frame->resize(r.size() - margins);
        frame->move(r.topLeft());
    } else {
        frame->setGeometry(r);
    }
}

void useToolWindowFrame(QWidget *window)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    if (!sub)
        return;
    // Changed once the frame has shown, keeping its place.
    QTimer::singleShot(0, sub, [sub = QPointer<QMdiSubWindow>(sub)] {
        // The QPointer is null when the child frame was deleted before the zero-delay timer fired.
        if (!sub)
            return;
        // setWindowFlags hides the frame and can move it, so its geometry is taken first and set
        // again, and show() brings it back.
        const QRect place = sub->geometry();
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint);
        sub->setGeometry(place);
        sub->show();
    });
}

int16_t windowStateOf(QWidget *window)
{
    const QWidget *frame = frameOf(window);
    if (frame->isMinimized())
        return 1;
    return frame->isMaximized() ? 2 : 0;
}

void setWindowStateOf(QWidget *window, int16_t state)
{
    QWidget *frame = frameOf(window);
    if (state == 1)
        frame->showMinimized();
    else if (state == 2)
        frame->showMaximized();
    else if (frame->isMinimized() || frame->isMaximized())
        frame->showNormal();
}

} // namespace trackui
