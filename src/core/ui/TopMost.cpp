#include "core/ui/TopMost.h"

#include <QWidget>

int32_t SetTopMostWindow(QWidget *window, bool topMost)
{
    if (!window)
        return 0;
    const bool shown = window->isVisible();
    const QRect place = window->geometry();
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    // Changing a window flag hides the window; show it again where it was.
    window->setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
    if (shown) {
        window->setGeometry(place);
        window->show();
    }
    return topMost ? 1 : 0;
}
