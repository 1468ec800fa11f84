#include "core/ui/TopMost.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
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

int execInFront(QDialog &dialog)
{
    bool topMostShown = false;
    for (const QWidget *w : QApplication::topLevelWidgets())
        if (w != &dialog && w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            topMostShown = true;
    if (topMostShown)
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Once the dialog shows (its own event loop runs): on top of the others
    // of its layer, with the keyboard.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.raise();
        dialog.activateWindow();
    });
    return dialog.exec();
}
