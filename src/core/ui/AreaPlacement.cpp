#include "core/ui/AreaPlacement.h"

#include <QWidget>
#include <algorithm>

void moveIntoArea(QWidget *frame)
{
    if (!frame || frame->isWindow() || !frame->parentWidget())
        return;
    const QRect area = frame->parentWidget()->rect();
    const QRect g = frame->geometry();
    const int left = std::max(std::min(g.left(), area.right() + 1 - g.width()), 0);
    const int top = std::max(std::min(g.top(), area.bottom() + 1 - g.height()), 0);
    if (left != g.left() || top != g.top())
        frame->move(left, top);
}
