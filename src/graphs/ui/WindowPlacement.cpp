/*
 * Converts a result window's place between pixels and the twips kept in analysis files. frameOf
 * returns the MDI sub-window around a window when there is one, or the window itself. Both
 * directions work on that frame.
 */
#include "graphs/ui/WindowPlacement.h"

#include "core/ui/ScreenTwips.h"

#include <QMdiSubWindow>
#include <QWidget>

namespace {

QWidget *frameOf(QWidget *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        return sub;
    return window;
}

} // namespace

runfile::WindowPlacement placementOf(const QWidget *window)
{
    const QWidget *w = frameOf(const_cast<QWidget *>(window));
    // While the frame is minimised or maximised, its normal geometry is saved, so restoring
    // returns it to its normal place.
    const QRect g = w->isMaximized() || w->isMinimized() ? w->normalGeometry() : w->geometry();
    runfile::WindowPlacement p;
    p.Left = static_cast<float>(pixelsToTwipsX(w, g.x()));
    p.Top = static_cast<float>(pixelsToTwipsY(w, g.y()));
    p.Width = static_cast<float>(pixelsToTwipsX(w, g.width()));
    p.Height = static_cast<float>(pixelsToTwipsY(w, g.height()));
    p.WindowState = w->isMinimized()   ? runfile::StateMinimised
                    : w->isMaximized() ? runfile::StateMaximised
                                       : runfile::StateNormal;
    return p;
}

void applyPlacement(QWidget *window, const runfile::WindowPlacement &p)
{
    QWidget *w = frameOf(window);
    // The frame is made normal first, so setGeometry sets the normal place. The saved state is
    // applied after it.
    w->showNormal();
    // A zero or negative width or height skips setGeometry altogether, so the frame keeps its
    // current geometry.
    if (p.Width > 0 && p.Height > 0)
        w->setGeometry(twipsToPixelsX(w, p.Left), twipsToPixelsY(w, p.Top), twipsToPixelsX(w, p.Width),
                       twipsToPixelsY(w, p.Height));
    if (p.WindowState == runfile::StateMinimised)
        w->showMinimized();
    else if (p.WindowState == runfile::StateMaximised)
        w->showMaximized();
}

// Closing the frame rather than the inner widget also closes the sub-window around it.
void closeThroughFrame(QWidget *window) { frameOf(window)->close(); }
