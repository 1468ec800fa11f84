/*
 * Keeps the numbered window lists and the map of loaded windows by class name. Slot 0 of each list
 * is never handed out or reported in use, so numbering starts at 1. The lists grow on demand
 * through firstFree and slot().
 */
#include "core/WindowRegistry.h"

int32_t WindowSlotList::firstFree()
{
    for (int32_t i = 1; i <= count(); ++i)
        if (m_slots[static_cast<size_t>(i)].Free)
            return i;
    // All slots are taken, so the list grows by one. For example, with count 3 full, the new slot
    // and the return value are both 4.
    m_slots.push_back(WindowSlot{});
    return count();
}

WindowSlot &WindowSlotList::slot(int32_t i)
{
    // Negative indexes land on slot 0, which firstFree and inUse never touch.
    if (i < 0)
        i = 0;
    // Grows with free slots. For example, slot(4) on a count-1 list adds slots 2 to 4.
    while (i > count())
        m_slots.push_back(WindowSlot{});
    return m_slots[static_cast<size_t>(i)];
}

void WindowSlotList::take(int32_t i, ManagedWindow *w)
{
    WindowSlot &s = slot(i);
    s.Free = false;
    s.Form = w;
}

void WindowSlotList::release(int32_t i)
{
    if (i < 0 || i > count())
        return;
    m_slots[static_cast<size_t>(i)] = WindowSlot{};
}

std::vector<ManagedWindow *> WindowSlotList::inUse() const
{
    std::vector<ManagedWindow *> out;
    for (int32_t i = 1; i <= count(); ++i) {
        const WindowSlot &s = m_slots[static_cast<size_t>(i)];
        // Skips slots held only for pending settings, which have a null Form.
        if (!s.Free && s.Form)
            out.push_back(s.Form);
    }
    return out;
}

void WindowRegistry::unregisterWindow(const QString &name, ManagedWindow *w)
{
    auto it = m_loaded.find(name);
    // Removes the entry only when it is still this window, so a late call from an older window
    // cannot drop a newer one registered under the same name.
    if (it != m_loaded.end() && it->second == w)
        m_loaded.erase(it);
}

ManagedWindow *WindowRegistry::loaded(const QString &name) const
{
    auto it = m_loaded.find(name);
    return it == m_loaded.end() ? nullptr : it->second;
}

void WindowRegistry::closeIfLoaded(const QString &name)
{
    PendingStates.erase(name);
    if (ManagedWindow *w = loaded(name)) {
        w->closeWindow();
        unregisterWindow(name, w); // in case the window did not do it itself
    }
}
