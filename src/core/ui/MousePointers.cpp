/*
 * Tracks whether this object has set Qt's application override cursor, so it pushes the wait
 * cursor at most once and pops only its own.
 */
#include "core/ui/MousePointers.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
constexpr int16_t kHourglass = 11;
}

MousePointers::~MousePointers() { SetAllMousePointers(0); }

void MousePointers::SetAllMousePointers(int16_t pointer)
{
    const bool busy = pointer == kHourglass;
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}
