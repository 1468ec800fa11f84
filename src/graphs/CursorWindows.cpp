/*
 * Finds each loaded window that takes cursor positions by its registered name and casts it to its
 * cursor interface. A window loaded under that name that does not implement the interface gives
 * nullptr through dynamic_cast.
 */
#include "graphs/CursorWindows.h"

#include "core/WindowRegistry.h"

namespace graphs {

PlaybackCursorSource *trackMapWindow(const WindowRegistry &windows)
{
    return dynamic_cast<PlaybackCursorSource *>(windows.loaded(QStringLiteral("frmTrackMap")));
}

MiniMapWindow *miniMapWindow(const WindowRegistry &windows)
{
    return dynamic_cast<MiniMapWindow *>(windows.loaded(QStringLiteral("frmMiniMap")));
}

ValueTableWindow *valueTableWindow(const WindowRegistry &windows)
{
    return dynamic_cast<ValueTableWindow *>(windows.loaded(QStringLiteral("frmValueTable")));
}

GraphCursorWindow *graphWindow(const WindowRegistry &windows, int32_t i)
{
    const WindowSlotList &list = windows.GraphWindows;
    // Graph slots count from 1. An index out of range, or a free slot, gives nullptr without Form
    // being read.
    if (i < 1 || i > list.count())
        return nullptr;
    const WindowSlot &slot = list.slot(i);
    return slot.Free ? nullptr : dynamic_cast<GraphCursorWindow *>(slot.Form);
}

} // namespace graphs
