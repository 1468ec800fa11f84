#pragma once

#include <QString>
#include <algorithm>
#include <any>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

// What the core asks of a window it does not know by type.
enum class ControlChange { Hide, Show, Disable, Enable, Untick, Tick, TabUnavailable };

class ManagedWindow {
public:
    virtual ~ManagedWindow() = default;
    // The window's own rebuild from the run store (GraphTab_Click,
    // TrackTab_Click, ReprocessStats_Click, Map_Paint, RegenerateTable, ...).
    virtual void refresh() {}
    // Unloads the window; it unregisters itself.
    virtual void closeWindow() = 0;
    // A change to one of its controls, by objectName and control-array element
    // (-1 for a single control; the tab number for TabUnavailable).
    virtual void changeControl(const QString &control, int element, ControlChange change)
    {
        (void)control; (void)element; (void)change;
    }
    // The window's settings as an analysis file keeps them: a view-state
    // structure of its kind (declared by the file layer, which the core does
    // not know), or an empty value for a window that keeps none.
    virtual std::any viewState() const { return {}; }
    // Puts such settings into the window; values of another kind are ignored.
    virtual void applyViewState(const std::any &state) { (void)state; }
};

// A slot of a window list: Free is true while no window holds it.
struct WindowSlot {
    bool Free = true;
    bool CursorShown = false; // graphs only: the playback cursor is drawn on it
    ManagedWindow *Form = nullptr;
    // Settings read from an analysis file for a window the program could not
    // open: the slot stays taken (Free false, Form nullptr) and the next save
    // writes them back.
    std::any PendingState{};
};

// A list of numbered windows (graphs, bar charts, summary texts): slots 1 to
// count; a new window takes the first free slot or grows the list.
class WindowSlotList {
public:
    WindowSlotList() { reset(); }
    // Slots 0 and 1, slot 1 free, count 1.
    void reset() { m_slots.assign(2, WindowSlot{}); }
    // Slots 0 to n, all free, count n (0 is allowed: the next window grows
    // the list to slot 1).
    void resetTo(int32_t n) { m_slots.assign(static_cast<size_t>(std::max(n, 0)) + 1, WindowSlot{}); }
    int32_t count() const { return static_cast<int32_t>(m_slots.size()) - 1; }
    // The lowest free slot from 1, growing the list when all are taken.
    int32_t firstFree();
    WindowSlot &slot(int32_t i);
    const WindowSlot &slot(int32_t i) const { return m_slots.at(static_cast<size_t>(i)); }
    void take(int32_t i, ManagedWindow *w);
    void release(int32_t i);
    // The windows in slots 1..count that are in use, in slot order.
    std::vector<ManagedWindow *> inUse() const;

private:
    std::vector<WindowSlot> m_slots;
};

// The dashboards: one per track-map display slot 0..10; Open is true while a
// dashboard shows in the slot.
struct DashSlot {
    bool Open = false;
    ManagedWindow *Form = nullptr;
    // Settings read from an analysis file for a dashboard the program could
    // not open (Open stays false); the next save writes them back.
    std::any PendingState{};
};

// Every window the core reaches: the numbered window lists, the dashboards
// and the single windows and dialogs by their class name (registered while
// they are loaded). The open flags are read from it.
class WindowRegistry {
public:
    WindowSlotList GraphWindows;
    WindowSlotList BarChartWindows;
    WindowSlotList SummaryTextWindows;
    int32_t NewWindowIndex = 0;
    std::array<DashSlot, 11> DashWindows{};
    std::array<int32_t, 11> AnimationIndex{};
    std::array<int32_t, 11> LastAnimationIndex{};

    void registerWindow(const QString &name, ManagedWindow *w) { m_loaded[name] = w; }
    void unregisterWindow(const QString &name, ManagedWindow *w);
    // The loaded window of that class name, or nullptr.
    ManagedWindow *loaded(const QString &name) const;
    bool IsFormLoaded(const QString &name) const { return loaded(name) != nullptr; }

    bool TrackMapOpen() const { return IsFormLoaded(QStringLiteral("frmTrackMap")); }
    bool MeasurementsTableOpen() const { return IsFormLoaded(QStringLiteral("frmTrackMeasurements")); }
    bool MiniMapShown() const { return IsFormLoaded(QStringLiteral("frmMiniMap")); }
    bool ValueTableShown() const { return IsFormLoaded(QStringLiteral("frmValueTable")); }
    bool PerformanceTableOpen() const { return IsFormLoaded(QStringLiteral("frmPerformanceTable")); }
    bool SummaryResultsOpen() const { return IsFormLoaded(QStringLiteral("frmKm60SummaryData")); }
    bool LapSectorTimesShown() const { return IsFormLoaded(QStringLiteral("FrmLapAndSectorTimes")); }

    // Closes a loaded window by class name, and drops its pending settings.
    void closeIfLoaded(const QString &name);

    // Settings read from an analysis file for single windows the program
    // could not open, by class name; the next save writes them back as if
    // the window were open.
    std::map<QString, std::any> PendingStates;

private:
    std::map<QString, ManagedWindow *> m_loaded;
};
