#include "core/ui/AreaPlacement.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

// Where a rectangle's top left goes for it to lie inside the bounds as far
// as it fits, the bounds' top left first.
QPoint within(const QRect &g, const QRect &bounds)
{
    return {std::max(std::min(g.left(), bounds.right() + 1 - g.width()), bounds.left()),
            std::max(std::min(g.top(), bounds.bottom() + 1 - g.height()), bounds.top())};
}

} // namespace

void moveIntoArea(QWidget *frame)
{
    if (!frame || frame->isWindow() || !frame->parentWidget())
        return;
    const QRect g = frame->geometry();
    const QPoint at = within(g, frame->parentWidget()->rect());
    if (at != g.topLeft())
        frame->move(at);
}

void moveIntoScreen(QWidget *window)
{
    const QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        return;
    const QRect outer = window->frameGeometry();
    const QPoint at = within(outer, screen->availableGeometry());
    if (at != outer.topLeft())
        window->move(at);
}
