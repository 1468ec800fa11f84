/*
 * Gathers the settings of each result window into an AnalysisViews for saving, and reopens windows
 * from one after a load. The bar chart and graph lists are read slot by slot and rebuilt into
 * slots 1..n. Single windows are looked up by class name in the registry, and dashboards follow
 * the track map's display-slot count. Every call into a window runs under skipErrors or
 * trapErrors, so a window that throws yields default settings or leaves the rest of the reopening
 * running. Settings of a window the openWindow hook does not give stay pending in the registry,
 * and collectAnalysisViews writes them back as if the window were open.
 */
#include "runfiles/AnalysisWindows.h"

#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"

#include <algorithm>

namespace runfile {

namespace {

const QString kBarChartClass = QStringLiteral("frmHistoGraph");
const QString kGraphClass = QStringLiteral("frmGraphXY");
const QString kTrackMapClass = QStringLiteral("frmTrackMap");
const QString kPerformanceTableClass = QStringLiteral("frmPerformanceTable");
const QString kMeasurementsTableClass = QStringLiteral("frmTrackMeasurements");
const QString kSummaryResultsClass = QStringLiteral("frmKm60SummaryData");
const QString kDashboardClass = QStringLiteral("frmVirtualDash");

// A file may list any number of graphs and bar charts; thousands take
// minutes and gigabytes to open, and painting them overflows the stack.
constexpr size_t kMaxReopenedOfAKind = 50;

// A state of the expected kind, or the default one (a window that keeps
// none, or fails to give it, is still written: its count is already out).
template <class State>
State stateOf(const std::any &value)
{
    // any_cast on a pointer gives null when the any is empty or holds another type, so a
    // mismatched state falls back to State{} instead of throwing.
    if (const State *s = std::any_cast<State>(&value))
        return *s;
    return State{};
}

template <class State>
State stateOfWindow(const ManagedWindow &w)
{
    std::any value;
    // If viewState throws, value stays empty and stateOf returns the default state, so the window
    // still gets its block.
    skipErrors([&] { value = w.viewState(); });
    return stateOf<State>(value);
}

template <class State>
std::vector<State> listStates(const WindowSlotList &list)
{
    std::vector<State> out;
    // Slots are 1-based and free ones are skipped: a list with slots 1 and 3 taken gives two
    // states, which reopenList later places in slots 1 and 2.
    for (int32_t i = 1; i <= list.count(); ++i) {
        const WindowSlot &s = list.slot(i);
        if (!s.Free)
            out.push_back(s.Form ? stateOfWindow<State>(*s.Form) : stateOf<State>(s.PendingState));
    }
    return out;
}

template <class State>
std::optional<State> singleState(const WindowRegistry &w, const QString &className)
{
    // A loaded window wins over pending settings of the same class; nullopt, when there are
    // neither, records the window as closed.
    if (const ManagedWindow *win = w.loaded(className))
        return stateOfWindow<State>(*win);
    const auto pending = w.PendingStates.find(className);
    if (pending != w.PendingStates.end())
        return stateOf<State>(pending->second);
    return std::nullopt;
}

ManagedWindow *openWindow(AppContext &ctx, const QString &className, int32_t slot)
{
    ManagedWindow *win = nullptr;
    // Without the hook, or when it throws (trapped and reported under the load's name), nullptr is
    // returned and the callers keep the settings pending.
    if (ctx.hooks.openWindow)
        trapErrors(ctx, "LoadProcessedDataFromFile", [&] { win = ctx.hooks.openWindow(ctx, className, slot); });
    return win;
}

void apply(AppContext &ctx, ManagedWindow *win, std::any state)
{
    trapErrors(ctx, "LoadProcessedDataFromFile", [&] { win->applyViewState(state); });
}

void refresh(AppContext &ctx, ManagedWindow *win)
{
    trapErrors(ctx, "LoadProcessedDataFromFile", [&] { win->refresh(); });
}

// Slots 1..n of a fresh list, each taken by its window or held by its
// pending settings; each window draws itself (its first tab).
template <class State>
void reopenList(AppContext &ctx, WindowSlotList &list, const QString &className, const std::vector<State> &states)
{
    const int32_t n = static_cast<int32_t>(states.size());
    list.resetTo(n);
    for (int32_t k = 1; k <= n; ++k) {
        list.slot(k).Free = false;
        // NewWindowIndex is set to k before the hook runs, so the window being opened can see its
        // slot number.
        ctx.windows.NewWindowIndex = k;
        ManagedWindow *win = openWindow(ctx, className, k);
        const State &state = states[static_cast<size_t>(k - 1)];
        // The window's own load may have grown the list; fetch the slot again.
        WindowSlot &slot = list.slot(k);
        slot.Free = false;
        if (!win) {
            // No window: the settings wait in the slot, and the next collectAnalysisViews writes
            // them as if the window were open.
            slot.PendingState = state;
            continue;
        }
        slot.Form = win;
        // The settings go in before the refresh, so the window draws itself with the file's
        // settings.
        apply(ctx, win, state);
        refresh(ctx, win);
    }
}

template <class State>
ManagedWindow *reopenSingle(AppContext &ctx, const QString &className, const std::optional<State> &state)
{
    if (!state)
        return nullptr;
    WindowRegistry &w = ctx.windows;
    // Single windows are opened with slot 0.
    ManagedWindow *win = openWindow(ctx, className, 0);
    if (!win) {
        w.PendingStates[className] = *state;
        return nullptr;
    }
    // The window is registered here only if the hook has not already registered it.
    if (!w.loaded(className))
        w.registerWindow(className, win);
    apply(ctx, win, *state);
    return win;
}

} // namespace

AnalysisViews collectAnalysisViews(const AppContext &ctx)
{
    const WindowRegistry &w = ctx.windows;
    AnalysisViews v;
    v.BarCharts = listStates<BarChartViewState>(w.BarChartWindows);
    v.Graphs = listStates<GraphViewState>(w.GraphWindows);
    v.TrackMap = singleState<TrackMapViewState>(w, kTrackMapClass);
    v.PerformanceTable = singleState<PerformanceTableViewState>(w, kPerformanceTableClass);
    v.MeasurementsTable = singleState<MeasurementsTableViewState>(w, kMeasurementsTableClass);
    v.SummaryResults = singleState<SummaryResultsViewState>(w, kSummaryResultsClass);

    // The dashboards follow the track map's display slots; without a track
    // map there are none to count.
    DashboardsViewState &d = v.Dashboards;
    // The clamp keeps the loop inside DashWindows; a negative count in the track map state gives
    // no dashboards.
    d.RunSlotCount = v.TrackMap ? std::clamp(v.TrackMap->RunSlotCount, 0, kMaxDisplaySlots) : 0;
    for (int32_t s = 0; s < d.RunSlotCount; ++s) {
        const DashSlot &slot = w.DashWindows[static_cast<size_t>(s)];
        std::optional<DashboardViewState> dash;
        if (slot.Open && slot.Form)
            dash = stateOfWindow<DashboardViewState>(*slot.Form);
        else if (slot.PendingState.has_value())
            dash = stateOf<DashboardViewState>(slot.PendingState);
        if (dash)
            dash->SlotIndex = s;
        d.Slots[static_cast<size_t>(s)] = std::move(dash);
    }
    return v;
}

void reopenAnalysisWindows(AppContext &ctx, const AnalysisViews &views)
{
    WindowRegistry &w = ctx.windows;
    // The first windows of each list are opened, the rest are dropped.
    QStringList dropped;
    // Returns a copy of the first 50 states and notes the rest; 120 graphs give "120 graphs" in
    // the notice and windows in slots 1..50.
    auto firstOf = [&](const auto &states, const char *kind) {
        if (states.size() > kMaxReopenedOfAKind)
            dropped << QString::number(states.size()) + QLatin1Char(' ') + QLatin1String(kind);
        const size_t n = std::min(states.size(), kMaxReopenedOfAKind);
        return std::decay_t<decltype(states)>(states.begin(), states.begin() + static_cast<std::ptrdiff_t>(n));
    };
    reopenList(ctx, w.BarChartWindows, kBarChartClass, firstOf(views.BarCharts, "bar charts"));
    reopenList(ctx, w.GraphWindows, kGraphClass, firstOf(views.Graphs, "graphs"));
    reopenSingle(ctx, kTrackMapClass, views.TrackMap);
    reopenSingle(ctx, kPerformanceTableClass, views.PerformanceTable);
    if (ManagedWindow *table = reopenSingle(ctx, kMeasurementsTableClass, views.MeasurementsTable)) {
        // Let the table paint, then fill its grid (measurements 1 to 89).
        ctx.events().yield();
        refresh(ctx, table);
    }

    const DashboardsViewState &d = views.Dashboards;
    // The min bounds the loop by the slot array again, as the views may come from a file.
    for (int32_t s = 0; s < std::min(d.RunSlotCount, kMaxDisplaySlots); ++s) {
        const auto &state = d.Slots[static_cast<size_t>(s)];
        if (!state)
            continue;
        DashSlot &slot = w.DashWindows[static_cast<size_t>(s)];
        ManagedWindow *win = openWindow(ctx, kDashboardClass, s);
        if (!win) {
            slot.PendingState = *state;
            continue;
        }
        slot.Open = true;
        slot.Form = win;
        // The stored slot index is replaced by s, so each dashboard lands in the slot it is being
        // opened for.
        DashboardViewState placed = *state;
        placed.SlotIndex = s;
        apply(ctx, win, placed);
    }

    reopenSingle(ctx, kSummaryResultsClass, views.SummaryResults);

    // With 60 bar charts and 70 graphs the notice reads "The file lists 60 bar charts and 70
    // graphs: only the first 50 of each were opened."
    if (!dropped.isEmpty())
        NormOkOnly(ctx, QStringLiteral("The file lists ") + dropped.join(QStringLiteral(" and ")) +
                            QStringLiteral(": only the first %1%2 were opened.")
                                .arg(kMaxReopenedOfAKind)
                                .arg(dropped.size() > 1 ? QStringLiteral(" of each") : QString()));
}

} // namespace runfile
