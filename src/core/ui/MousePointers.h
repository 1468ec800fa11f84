#pragma once

#include <cstdint>

// SetAllMousePointers over the whole program: the hourglass (11) is one
// application-wide override of the pointer, over every window, and any
// other code (0, the default) removes it. A second hourglass adds nothing,
// so one default always restores the pointer. No window's enabled state
// changes: the menu lock and the modality of open dialogs stay as they are
// while a run is processed.
class MousePointers {
public:
    MousePointers() = default;
    ~MousePointers();
    MousePointers(const MousePointers &) = delete;
    MousePointers &operator=(const MousePointers &) = delete;

    void SetAllMousePointers(int16_t pointer);
    bool busy() const { return m_busy; }

private:
    bool m_busy = false;
};
