/*
 * Runs the track map window: its events, its view (scale, rotation and centre), the run chosen for
 * each display slot, and marker editing. Most steps end in ReDraw followed by UpdateRunAnimation.
 * ReDraw rebuilds the compressed path and the track limits when the position data's fingerprint or
 * the store's DataGeneration changes. Mouse handling is driven by modes: zoom box, adding a marker
 * by dragging a line, deleting markers near a press, or dragging a pick. Box and line are drawn
 * with an exclusive-or pen, so drawing a figure twice erases it. Closing dashboards, letting
 * events run and refresh hooks can unload the window, so m_unloaded is checked after such steps.
 * viewState and applyViewState carry the settings to and from an analysis file.
 */
#include "trackview/TrackMap.h"

#include "common/MathRoutines.h"
#include "common/Numeric.h"
#include "common/drawing/DrawSurface.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/Lookups.h"
#include "core/Notices.h"
#include "core/Refresh.h"
#include "core/SlotColours.h"
#include "runfiles/FileOpSupport.h"
#include "runfiles/ViewBlocks.h"
#include "track/SectorsAndLaps.h"
#include "trackview/MapDrawing.h"

#include <algorithm>
#include <cmath>

namespace trackview {

QString trackTabCaption(int32_t tab)
{
    // TrackTab_Click compares against these captions, so the captions are what decides which
    // screen a tab shows. Any other tab number gives an empty caption.
    switch (tab) {
    case TabMap: return QStringLiteral("View Track Map");
    case TabOptions: return QStringLiteral("Options");
    default: return QString();
    }
}

namespace {

constexpr int kEscape = 27;
// This reach is compared with on-screen distances in twips, not in track units.
constexpr float kMarkerReach = 100; // twips from a marker's end that a delete press reaches
constexpr size_t kMaxCrossings = 1000;
const QString kSelectVariable = QStringLiteral("Select Variable");
const QString kNoColourCoding = QStringLiteral("No Color Coding");

// valueOf is used to read every number the user types into the window's text boxes.
double valueOf(QString text) { return kv::GetVal(text); }

// The column of any channel, looked up through the variable map; it is used for the acceleration
// channels as well as the positions.
const float *positionColumn(const AppContext &ctx, int channel)
{
    return ctx.store.RunData.column(ctx.vars.column(channel));
}

} // namespace

TrackMap::TrackMap(AppContext &ctx, TrackMapView &view) : m_ctx(ctx), m_view(view) {}

// ---------------------------------------------------------------------------
// Load, unload, tabs, keyboard

void TrackMap::Form_Load()
{
    trapErrors(m_ctx, "Form_Load", [&] {
        m_ctx.DebugLog(QStringLiteral("trackmap loaded"));
        // Missing position channels only bring up a notice, and the load goes on.
        if (!m_ctx.vars.active(ch::PositionX) || !m_ctx.vars.active(ch::PositionY)) {
            NormOkOnly(m_ctx, track::noTrackMapText());
            m_ctx.DebugLog(QStringLiteral("no track map data"));
        }
        // The largest acceleration of all rows, signs kept, scales the g-force vectors.
        const SampleMatrix &m = m_ctx.store.RunData;
        const float *longitudinal = positionColumn(m_ctx, ch::AccelLong);
        const float *lateral = positionColumn(m_ctx, ch::AccelLat);
        // The maximum starts at 0, so negative values never raise it. For example, rows with
        // longitudinal -3 and lateral 2 give MaxAccel 2. If every value is 0 or negative, MaxAccel
        // stays 0 and is then set to 1.
        MaxAccel = 0;
        for (int32_t r = 1; r <= m.lastRow(); ++r)
            MaxAccel = std::max({MaxAccel, longitudinal[r], lateral[r]});
        if (MaxAccel == 0)
            MaxAccel = 1.0f;
        m_view.map().Prepare();
        View.ViewScale = 100;
        WindowSlotList &graphs = m_ctx.windows.GraphWindows;
        for (int32_t i = 0; i <= graphs.count(); ++i)
            graphs.slot(i).CursorShown = false;

        m_ctx.DebugLog(QStringLiteral("set up controls"));
        ZoomWindowMode = AddMarkerMode = DeleteMarkerMode = false;
        play.Playing[0] = false;
        RunSlotCount = 1;
        OptionsScreenVisible = false;
        // Each list gets the placeholder appended and selected, so every choice starts with no
        // channel chosen.
        for (graphs::ListControl *list : {&options.DashVar[0], &options.DashVar[1], &options.DashVar[2],
                                          &options.DashVar[3], &options.MapColorVar, &options.VarToAdd}) {
            list->entries << kSelectVariable;
            list->selected = static_cast<int32_t>(list->entries.size()) - 1;
        }
        m_ctx.DebugLog(QStringLiteral("Track Map Form Activated"));
        // The slot count is checked first; after that slot 0 is set to run 1 and its change
        // handled before the rows are rebuilt.
        RunsDisplayed_Change();
        rows[0].RunToDisplay = QStringLiteral("1");
        RunToDisplay_Change(0);
        // Handling the run change can unload the window, so the remaining setup stops once it has.
        if (m_unloaded)
            return;
        ReGenerateAniControls();
        if (m_unloaded)
            return;
        ShowWholeTrack_Click();
    });
    // This runs even when a step above failed or returned early, so the window always shows the
    // current state.
    m_view.showState();
}

void TrackMap::Form_Unload()
{
    // Unload runs its work only once, even when it is called again.
    if (m_unloaded)
        return;
    m_ctx.DebugLog(QStringLiteral("track map form unloaded"));
    // A running playback ends at its next step.
    play.Playing.fill(false);
    // This is set before HideDash_Click, so that loop closes every dashboard without letting
    // events run between closes.
    m_unloaded = true;
    HideDash_Click();
}

void TrackMap::Form_KeyPress(int key)
{
    if (key != kEscape)
        return;
    trapErrors(m_ctx, "Form_KeyPress", [&] {
        m_ctx.DebugLog(QStringLiteral("escape pressed"));
        // Escape ends every drag and mode. The redraw clears any exclusive-or box or line still on
        // the map.
        ZoomBoxDragging = AddMarkerMode = DeleteMarkerMode = ZoomWindowMode = false;
        setPointer(MapPointer::Arrow);
        ReDraw();
        UpdateRunAnimation();
        VehicleMarksDrawn = true;
        TimeBoundDragging = false;
    });
}

void TrackMap::Map_Paint()
{
    m_ctx.DebugLog(QStringLiteral("repaint the map"));
    ReDraw();
    UpdateRunAnimation();
}

void TrackMap::selectTab(int32_t tab)
{
    SelectedTab = tab;
    TrackTab_Click();
}

void TrackMap::TrackTab_Click()
{
    trapErrors(m_ctx, "TrackTab_Click", [&] {
        // The tab is identified by its caption text, not by its number.
        if (trackTabCaption(SelectedTab) == QLatin1String("Options")) {
            m_ctx.DebugLog(QStringLiteral("Options tab selected"));
            // Playback is stopped before the options screen is shown.
            StopButton_Click(RunSlotCount);
            m_ctx.DebugLog(QStringLiteral("animations stopped as options screen was selected"));
            OptionsScreenVisible = true;
            m_view.showState();
            return;
        }
        m_ctx.DebugLog(QStringLiteral("track map tab selected"));
        ReGenerateAniControls();
        // If letting events run reports false, or the window is gone, nothing more is drawn.
        if (m_unloaded || !m_view.letEventsRun())
            return;
        ReDraw();
        UpdateRunAnimation();
        VehicleMarksDrawn = true;
        OptionsScreenVisible = false;
        m_view.showState();
    });
}

// ---------------------------------------------------------------------------
// Options screen

void TrackMap::refillChannelList(graphs::ListControl &list, bool withNoColourCoding) const
{
    // The current text is read before the list is refilled, so the same channel stays selected
    // when it is still offered.
    const QString remembered = list.text();
    list.selected = graphs::fillChannelList(m_ctx, list, remembered);
    if (withNoColourCoding) {
        // The entry is appended after the channels, so it is always last. It is selected again
        // when it was the earlier choice.
        list.entries << kNoColourCoding;
        if (remembered == kNoColourCoding)
            list.selected = static_cast<int32_t>(list.entries.size()) - 1;
    }
}

void TrackMap::VarToAdd_dropdown() { refillChannelList(options.VarToAdd, false); }

void TrackMap::MapColorVar_dropdown() { refillChannelList(options.MapColorVar, true); }

void TrackMap::DashVar_dropdown(int element)
{
    if (element >= 0 && element < static_cast<int>(options.DashVar.size()))
        refillChannelList(options.DashVar[static_cast<size_t>(element)], false);
}

template <class Each>
void TrackMap::forOpenDashboards(Each &&each)
{
    // RunSlotCount is held below kSlotTables before DashWindows is indexed.
    for (int32_t s = 0; s < std::min(RunSlotCount, kSlotTables); ++s) {
        const DashSlot &slot = m_ctx.windows.DashWindows[static_cast<size_t>(s)];
        // Only open slots whose form really is a dashboard are visited.
        if (slot.Open)
            if (auto *dash = dynamic_cast<DashboardWindow *>(slot.Form))
                each(s, *dash);
    }
}

void TrackMap::DashVar_click(int)
{
    trapErrors(m_ctx, "DashVar_click", [&] {
        forOpenDashboards([&](int32_t s, DashboardWindow &dash) {
            dash.FindDialLimits();
            dash.ReDrawDash();
            dash.UpdateDash(slotDataRow(s));
        });
    });
}

void TrackMap::ShowDash_Click()
{
    trapErrors(m_ctx, "ShowDash_Click", [&] {
        // The slot count is checked and the rows rebuilt first, so every slot that gets a
        // dashboard has its row and run.
        RunsDisplayed_Change();
        ReGenerateAniControls();
        if (m_unloaded)
            return;
        WindowRegistry &w = m_ctx.windows;
        for (int32_t s = 0; s < RunSlotCount; ++s) {
            DashSlot &slot = w.DashWindows[static_cast<size_t>(s)];
            // A slot is skipped when its dashboard is already open or when no window hook is set.
            if (slot.Open || !m_ctx.hooks.openWindow)
                continue;
            ManagedWindow *made = m_ctx.hooks.openWindow(m_ctx, QStringLiteral("frmVirtualDash"), s);
            auto *dash = dynamic_cast<DashboardWindow *>(made);
            if (!dash)
                continue;
            // The slot records the form, and is marked open, only after the cast shows it is a
            // dashboard.
            slot.Form = made;
            dash->setDashCaption(dashCaption(s));
            dash->setDashColour(KvColorIndex(m_ctx, s, false));
            slot.Open = true;
            dash->setSlotIndex(s);
            dash->ReDrawDash();
            dash->UpdateDash(slotDataRow(s));
        }
    });
}

QString TrackMap::dashCaption(int32_t slot) const
{
    const QString &number = rows[static_cast<size_t>(std::clamp(slot, 0, kSlotTables - 1))].RunToDisplay;
    // Typed text rounds half-even, so "2.5" gives run 2 and "3.5" gives run 4. The result is held
    // to 0..11.
    const int32_t run = std::clamp(static_cast<int32_t>(kv::RoundHalfEven(valueOf(number))), 0, 11);
    return QStringLiteral("Virtual Dashboard: ") + m_ctx.store.run(run).Name;
}

void TrackMap::HideDash_Click()
{
    // Closing a dashboard that is already gone is no error.
    skipErrors([&] {
        m_ctx.DebugLog(QStringLiteral("hide all the dashboads clicked"));
        WindowRegistry &w = m_ctx.windows;
        for (int32_t s = 0; s < std::min(RunSlotCount, kSlotTables); ++s) {
            DashSlot &slot = w.DashWindows[static_cast<size_t>(s)];
            if (!slot.Open || !slot.Form)
                continue;
            ManagedWindow *dash = slot.Form;
            skipErrors([&] { dash->closeWindow(); });
            // While the window is still loaded, events run between closes, and a false return ends
            // the loop.
            if (!m_unloaded && !m_view.letEventsRun())
                return;
        }
    });
}

// ---------------------------------------------------------------------------
// Display slots

void TrackMap::setRunsDisplayed(const QString &text)
{
    // The early return for unchanged text ends the chain in which RunsDisplayed_Change stores its
    // checked text through this method.
    if (options.RunsDisplayed == text)
        return;
    options.RunsDisplayed = text;
    RunsDisplayed_Change();
}

void TrackMap::RunsDisplayed_Change()
{
    trapErrors(m_ctx, "RunsDisplayed_Change", [&] {
        m_ctx.DebugLog(QStringLiteral("Runs displayed changed event"));
        setRunsDisplayed(validRunsDisplayed(options.RunsDisplayed));
        // AutoPan is offered only when exactly one run is displayed, and it is turned off whenever
        // it is not offered.
        options.AutoPanEnabled = kv::Int(valueOf(options.RunsDisplayed)) == 1;
        if (!options.AutoPanEnabled)
            options.AutoPan = false;
    });
    m_view.showState();
}

void TrackMap::RunsDisplayed_LostFocus()
{
    m_ctx.DebugLog(QStringLiteral("runs displayed lost focus"));
    ReGenerateAniControls();
}

void TrackMap::SimAnisUpDown_LostFocus() { ReGenerateAniControls(); }

int32_t TrackMap::slotRun(int32_t slot) const
{
    // A slot out of range gives run 0.
    return slot >= 0 && slot < kSlotTables ? slotRunOf(rows[static_cast<size_t>(slot)].RunToDisplay) : 0;
}

graphs::Rows TrackMap::slotRows(int32_t slot) const { return graphs::rowsOf(m_ctx, slotRun(slot)); }

int32_t TrackMap::slotRowAt(int32_t slot, int32_t offset) const
{
    const graphs::Rows r = slotRows(slot);
    // A run with no rows gives -1, which callers treat as "no row".
    if (r.empty())
        return -1;
    // The sum is formed in 64 bits and held to the run's rows. For example, first row 500, last
    // row 800 and offset 400 give 800.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(r.first) + offset, r.first, r.last));
}

int32_t TrackMap::slotDataRow(int32_t slot) const
{
    if (slot < 0 || slot >= kSlotTables)
        return 0;
    const int32_t offset = m_ctx.windows.AnimationIndex[static_cast<size_t>(slot)];
    const int32_t row = slotRowAt(slot, offset);
    if (row >= 0)
        return row;
    // For a run without rows, the row is RunStart + offset, held to 1..lastRow, and never below 1
    // even when RunData is empty.
    const int64_t any = int64_t(m_ctx.store.run(std::clamp(slotRun(slot), 0, 11)).RunStart) + offset;
    return static_cast<int32_t>(std::clamp<int64_t>(any, 1, std::max(m_ctx.store.RunData.lastRow(), 1)));
}

void TrackMap::setRunToDisplay(int32_t slot, const QString &text)
{
    // Unchanged text raises no change event, which stops the change handlers from calling each
    // other without end.
    if (slot < 0 || slot >= kSlotTables || rows[static_cast<size_t>(slot)].RunToDisplay == text)
        return;
    rows[static_cast<size_t>(slot)].RunToDisplay = text;
    RunToDisplay_Change(slot);
}

void TrackMap::RunUpDown_Change(int32_t slot, int32_t delta)
{
    if (slot < 0 || slot >= kSlotTables)
        return;
    // kv::Int drops the fraction of typed text. The clamp to ±1e6 keeps the int cast in range.
    const double run = kv::Int(valueOf(rows[static_cast<size_t>(slot)].RunToDisplay));
    setRunToDisplay(slot, QString::number(static_cast<int32_t>(std::clamp(run + delta, -1e6, 1e6))));
    m_view.showState();
}

void TrackMap::JumpTimeAdj_Change(int32_t slot, int32_t delta)
{
    if (slot < 0 || slot >= kSlotTables)
        return;
    QString &text = rows[static_cast<size_t>(slot)].JumpToTime;
    // The new time is formatted with up to nine significant digits. Only the text changes here; no
    // jump is made.
    text = QString::number(std::clamp(valueOf(text) + delta, -1e9, 1e9), 'g', 9);
    m_view.showState();
}

void TrackMap::RunToDisplay_Change(int32_t s)
{
    if (s < 0 || s >= kSlotTables)
        return;
    trapErrors(m_ctx, "RunToDisplay_Change", [&] {
        SlotRow &row = rows[static_cast<size_t>(s)];
        m_ctx.DebugLog(QStringLiteral("run to display change event ") + QString::number(s));
        m_ctx.DebugLog(QStringLiteral("All animations stoped as another run was selected"));
        // A changed text handles the new run completely; this handling then
        // finds the run unchanged.
        setRunToDisplay(s, wrapRunNumber(row.RunToDisplay, m_ctx.store.NumRuns));
        const double number = valueOf(row.RunToDisplay);
        const int32_t run = std::clamp(static_cast<int32_t>(kv::RoundHalfEven(number)), 0, 11);
        row.AniRunNameTxt = m_ctx.store.run(run).Name;
        // When the slot already holds this number, nothing more is done; only a real change stops
        // playback and redraws.
        if (SlotRun[static_cast<size_t>(s)] == number)
            return;
        SlotRun[static_cast<size_t>(s)] = run;
        // Every slot's playback stops, because the offsets of the other slots stay tied to the old
        // run.
        StopButton_Click(RunSlotCount);
        const DashSlot &dash = m_ctx.windows.DashWindows[static_cast<size_t>(s)];
        if (dash.Open)
            if (auto *d = dynamic_cast<DashboardWindow *>(dash.Form))
                d->setDashCaption(dashCaption(s));
        ReDraw();
        UpdateRunAnimation();
        // The graph windows are repainted after the map, so they show the slot's new run too.
        m_view.repaintGraphs();
    });
    m_view.showState();
}

void TrackMap::ReGenerateAniControls()
{
    int32_t n = 1;
    const bool begun = trapErrors(m_ctx, "ReGenerateAniControls", [&] {
        n = slotCountOf(options.RunsDisplayed);
        m_ctx.DebugLog(QStringLiteral("regenerate the animation controls"));
        WindowRegistry &w = m_ctx.windows;
        // Dashboards of slots at or past the new count are closed. Events run after each close,
        // and a false return ends the step.
        for (int32_t s = n; s < ControlRowCount; ++s) {
            DashSlot &slot = w.DashWindows[static_cast<size_t>(s)];
            if (slot.Open && slot.Form) {
                ManagedWindow *dash = slot.Form;
                dash->closeWindow();
            }
            if (!m_view.letEventsRun())
                return;
        }
        PlaybackPanelHeight = playbackPanelHeight(n);
    });
    // trapErrors returns false on a caught failure, and then no rebuild is done.
    if (!begun || m_unloaded)
        return;

    // From here a failing step is passed over and the rebuild goes on.
    m_ctx.DebugLog(QStringLiteral("remove all the unwanted controls"));
    m_ctx.DebugLog(QStringLiteral("add in any new controls"));
    skipErrors([&] {
        // Rows added beyond the old count start on run 1.
        for (int32_t r = ControlRowCount; r < n; ++r) {
            SlotRow &row = rows[static_cast<size_t>(r)];
            row.RunToDisplay = QStringLiteral("1");
            row.AniRunNameTxt = m_ctx.store.run(1).Name;
        }
        m_view.showRows(n);
    });
    m_ctx.DebugLog(QStringLiteral("make sure the controls are added by releasing events"));
    if (!m_view.letEventsRun())
        return;
    // Each slot's change is handled under its own skipErrors, so one failing slot does not stop
    // the rest. RunSlotCount still holds the old count while these run.
    for (int32_t s = 0; s < n && !m_unloaded; ++s)
        skipErrors([&] { RunToDisplay_Change(s); });
    if (m_unloaded)
        return;
    skipErrors([&] { Form_Resize(); });
    m_ctx.DebugLog(QStringLiteral("assign new value to the main run count"));
    // Both counts change only after the rows, runs and layout are in place.
    RunSlotCount = n;
    ControlRowCount = n;
    m_ctx.DebugLog(QStringLiteral("Finished updating controls"));
    // The picture of the new slot count (the platform would repaint the map
    // after the controls changed).
    skipErrors([&] {
        ReDraw();
        UpdateRunAnimation();
    });
    m_view.showState();
}

// ---------------------------------------------------------------------------
// The view

MapTransform TrackMap::transform() const
{
    const draw::DrawSurface &map = m_view.map();
    // The transform captures the map's size when it is built, so it has to be built again after a
    // resize.
    return MapTransform(View, map.ScaleWidth, map.ScaleHeight);
}

void TrackMap::FindTrackLimits()
{
    // The limits cover every row of RunData, not just the shown runs.
    limits = trackview::FindTrackLimits(positionColumn(m_ctx, ch::PositionX), positionColumn(m_ctx, ch::PositionY),
                                        m_ctx.store.RunData.lastRow());
}

void TrackMap::ShowWholeTrack_Click()
{
    trapErrors(m_ctx, "ShowWholeTrack_Click", [&] {
        m_ctx.DebugLog(QStringLiteral("show whole track map clicked"));
        FindTrackLimits();
        const draw::DrawSurface &map = m_view.map();
        fitWholeTrack(View, limits, map.ScaleWidth, map.ScaleHeight);
        ReDraw();
        UpdateRunAnimation();
    });
}

void TrackMap::setPointer(MapPointer pointer)
{
    Pointer = pointer;
    m_view.setMapPointer(pointer);
}

void TrackMap::ZoomWindow_Click()
{
    m_ctx.DebugLog(QStringLiteral("woomwindow clicked"));
    // Pressing the button again leaves zoom mode; turning it on ends both marker modes.
    ZoomWindowMode = !ZoomWindowMode;
    if (ZoomWindowMode) {
        AddMarkerMode = DeleteMarkerMode = false;
        setPointer(MapPointer::Cross);
    } else {
        setPointer(MapPointer::Arrow);
    }
}

void TrackMap::ZoomIn_Click()
{
    m_ctx.DebugLog(QStringLiteral("zoomin clicked"));
    zoomIn(View);
    ReDraw();
    UpdateRunAnimation();
}

void TrackMap::ZoomOut_Click()
{
    zoomOut(View);
    ReDraw();
    UpdateRunAnimation();
}

void TrackMap::RotateCW_Click()
{
    m_ctx.DebugLog(QStringLiteral("rotateCW clicked"));
    rotate(View, true);
    ReDraw();
    UpdateRunAnimation();
}

void TrackMap::RotateCCW_Click()
{
    m_ctx.DebugLog(QStringLiteral("rotateCCW clicked"));
    rotate(View, false);
    ReDraw();
    UpdateRunAnimation();
}

void TrackMap::HScroll_Change(int32_t value)
{
    // Setting the scroll values inside ReDraw would raise these events again, so this flag, which
    // ReDraw also clears while it sets them, stops the nesting.
    if (!ScrollEventsEnabled)
        return;
    ScrollEventsEnabled = false;
    centreFromHScroll(View, value);
    ReDraw();
    UpdateRunAnimation();
    ScrollEventsEnabled = true;
}

void TrackMap::VScroll_Change(int32_t value)
{
    if (!ScrollEventsEnabled)
        return;
    ScrollEventsEnabled = false;
    centreFromVScroll(View, value);
    ReDraw();
    UpdateRunAnimation();
    ScrollEventsEnabled = true;
}

void TrackMap::DrawBox()
{
    draw::DrawSurface &map = m_view.map();
    // With the exclusive-or pen, drawing the same box twice erases it. Map_MouseMove relies on
    // this: it draws at the old corner, moves the corner, then draws again.
    map.DrawMode = draw::DrawModeXorPen;
    map.ForeColor = 0x0000FF; // red
    map.FillStyle = draw::FillTransparent;
    map.DrawWidth = 1;
    drawZoomBoxFigure(map, DragStartX, DragStartY, MouseX, MouseY);
}

void TrackMap::AutoSetMinsMaxs()
{
    const draw::DrawSurface &map = m_view.map();
    // The view is fitted to the box between the drag's start point and the mouse.
    zoomToBox(View, map.ScaleWidth, map.ScaleHeight, DragStartX, DragStartY, MouseX, MouseY);
}

void TrackMap::Form_Resize()
{
    trapErrors(m_ctx, "Form_Resize", [&] {
        m_ctx.DebugLog(QStringLiteral("track map resized event"));
        // The scale follows the map from its size before this layout to its
        // size after it, keeping in view what of the track it showed.
        const draw::DrawSurface &map = m_view.map();
        // The sizes are read before placeControls, because placing the controls resizes the map.
        const float oldWidth = map.ScaleWidth, oldHeight = map.ScaleHeight;
        m_view.placeControls(layoutTrackMap(m_view.innerWidth(), m_view.innerHeight(), PlaybackPanelHeight));
        const draw::DrawSurface &placed = m_view.map();
        followMapSize(View, limits, oldWidth, oldHeight, placed.ScaleWidth, placed.ScaleHeight);
        ReDraw();
        UpdateRunAnimation();
    });
}

// ---------------------------------------------------------------------------
// The map's picture

void TrackMap::CompressData()
{
    // The wait notice stays up for as long as this scope lasts.
    const PleaseWaitScope wait(m_ctx, QStringLiteral("Compressing Graph Data"));
    trackview::CompressData(m_ctx.store, positionColumn(m_ctx, ch::PositionX), positionColumn(m_ctx, ch::PositionY),
                            CompressedPoints, kTrackMapChordTolerance);
    // The generation is recorded so that ReDraw can tell when rows changed under the same
    // fingerprint.
    pointsGeneration = m_ctx.store.DataGeneration;
}

void TrackMap::ReDraw()
{
    trapErrors(m_ctx, "ReDraw", [&] {
        m_ctx.DebugLog(QStringLiteral("track map redraw"));
        // Only the map tab draws. Checks on the data and the view wait until the map is in view
        // again.
        if (SelectedTab != TabMap) {
            m_ctx.DebugLog(QStringLiteral("redraw aborted whilst track not in view!"));
            return;
        }
        RunStore &s = m_ctx.store;
        draw::DrawSurface &map = m_view.map();
        const DataFingerprint now = dataFingerprint(positionColumn(m_ctx, ch::PositionX),
                                                    positionColumn(m_ctx, ch::PositionY), s.RunData.lastRow());
        if (now != fingerprint) {
            m_ctx.DebugLog(QStringLiteral("track data has changed so reset it"));
            // Kept first, so that a redraw from inside this step does not
            // rebuild again.
            fingerprint = now;
            CompressData();
            FindTrackLimits();
            fitWholeTrack(View, limits, map.ScaleWidth, map.ScaleHeight);
            // Each slot follows its run by name when runs came or went.
            for (int32_t slot = 0; slot < RunSlotCount && slot < kSlotTables; ++slot) {
                SlotRow &row = rows[static_cast<size_t>(slot)];
                // Each slot's run is found again by its name through FindRunIndex, and the name is
                // then refreshed from the run that was found.
                setRunToDisplay(slot, QString::number(FindRunIndex(m_ctx, row.AniRunNameTxt)));
                row.AniRunNameTxt = s.run(std::clamp(slotRun(slot), 0, 11)).Name;
            }
        } else if (pointsGeneration != s.DataGeneration) {
            // The rows changed without moving the fingerprint.
            CompressData();
        }
        // The scale is held within its allowed range before anything is drawn with it.
        View.ViewScale = clipViewScale(View.ViewScale);

        const ColourCoding coding = colourCodingFor(m_ctx, options.MapColorVar.text());
        m_ctx.DebugLog(QStringLiteral("draw the color strip"));
        drawColourStrip(m_view.colourScale(), coding.On);
        // The strip's end labels show three significant figures and are blank when no colour
        // coding is on.
        ScaleMin = coding.On ? kv::FormToSD(coding.Min, 3) : QString();
        ScaleMax = coding.On ? kv::FormToSD(coding.Max, 3) : QString();
        m_ctx.DebugLog(QStringLiteral("draw the map scale"));
        ScaleLabel = drawScaleBar(m_view.mapScale(), View.ViewScale);

        MapPicture picture;
        picture.view = View;
        // Only the first kMaxSlots slots are drawn.
        for (int32_t slot = 0; slot < std::min(RunSlotCount, kMaxSlots); ++slot)
            picture.slotRuns.push_back(slotRun(slot));
        picture.points = &CompressedPoints;
        picture.colour = coding;
        picture.ShowReferenceLap = options.ShowReferenceLap;
        picture.ShowVariable = options.ShowVariable;
        picture.NumOfTicks = options.NumOfTicks;
        picture.VarToAdd = options.VarToAdd.text();
        drawMap(m_ctx, map, picture);

        ScrollEventsEnabled = false;
        m_ctx.DebugLog(QStringLiteral("setup the scroll bars"));
        HScrollValue = hScrollValue(View);
        VScrollValue = vScrollValue(View);
        m_view.showState();
        ScrollEventsEnabled = true;
        // The map was just cleared, so these flags record that no vehicle mark or vector is left
        // to erase.
        VehicleMarksDrawn = false;
        m_markDrawn.fill(false);
        m_vectorsDrawn.fill(false);
        map.DrawWidth = 1;
    });
}

// ---------------------------------------------------------------------------
// Marker editing

void TrackMap::toggleMarkerMode(bool &mode, bool &otherMode)
{
    // Pressing the button again leaves the mode; entering one marker mode ends the other and zoom
    // mode.
    if (mode) {
        mode = false;
        setPointer(MapPointer::Arrow);
    } else {
        mode = true;
        otherMode = ZoomWindowMode = false;
        setPointer(MapPointer::Cross);
    }
}

void TrackMap::AddNewNode_Click()
{
    m_ctx.DebugLog(QStringLiteral("add a new node clicked"));
    toggleMarkerMode(AddMarkerMode, DeleteMarkerMode);
}

void TrackMap::DeleteNode_Click()
{
    m_ctx.DebugLog(QStringLiteral("delete a node clicked"));
    toggleMarkerMode(DeleteMarkerMode, AddMarkerMode);
}

template <class Work>
void TrackMap::mouseHandler(const char *procedure, Work &&work)
{
    // The map is disabled while the handler runs and enabled again only if the window is still
    // loaded.
    m_view.setMapEnabled(false);
    trapErrors(m_ctx, procedure, std::forward<Work>(work));
    if (m_unloaded)
        return;
    m_view.setMapEnabled(true);
    m_view.letEventsRun();
}

void TrackMap::Map_MouseDown(int16_t button, int16_t, float x, float y)
{
    mouseHandler("Map_MouseDown", [&] {
        // Any press, of any button, stops playback first.
        StopButton_Click(RunSlotCount);
        if (button != LeftButton)
            return;
        if (ZoomWindowMode) {
            ZoomBoxDragging = true;
            DragStartX = MouseX = x;
            DragStartY = MouseY = y;
            DrawBox();
        } else if (DeleteMarkerMode) {
            deleteMarkersNear(x, y);
        } else if (!AddMarkerMode) {
            MouseX = x;
            MouseY = y;
            // With automatic redraw off, the highlight is drawn straight onto the map, and each
            // move erases it and draws it again.
            m_view.setMapAutoRedraw(false);
            HighlightNearestPointToCursor(true);
            PickDragging = true;
        } else {
            TimeBoundDragging = true;
            DragStartX = MouseX = x;
            DragStartY = MouseY = y;
            DrawTimeBound();
        }
    });
}

void TrackMap::Map_MouseMove(int16_t buttons, int16_t, float x, float y)
{
    mouseHandler("Map_MouseMove", [&] {
        if (buttons != LeftButton)
            return;
        if (ZoomBoxDragging) {
            DrawBox();
            MouseX = x;
            MouseY = y;
            DrawBox();
        } else if (TimeBoundDragging) {
            DrawTimeBound();
            MouseX = x;
            MouseY = y;
            DrawTimeBound();
        } else if (PickDragging) {
            HighlightNearestPointToCursor(false);
            MouseX = x;
            MouseY = y;
            HighlightNearestPointToCursor(true);
        }
    });
}

void TrackMap::Map_MouseUp(int16_t, int16_t, float x, float y)
{
    mouseHandler("Map_MouseUp", [&] {
        if (ZoomBoxDragging) {
            ZoomBoxDragging = ZoomWindowMode = false;
            setPointer(MapPointer::Arrow);
            // The box is erased at the old corner before the final corner is taken.
            DrawBox();
            MouseX = x;
            MouseY = y;
            AutoSetMinsMaxs();
            ReDraw();
            UpdateRunAnimation();
            VehicleMarksDrawn = true;
        } else if (TimeBoundDragging) {
            TimeBoundDragging = AddMarkerMode = false;
            setPointer(MapPointer::Arrow);
            MouseX = x;
            MouseY = y;
            // Adding a marker can unload the window through its dialog or the refresh.
            CalcIntersectTime();
            if (m_unloaded)
                return;
            DrawTimeBound();
            ReDraw();
            UpdateRunAnimation();
            VehicleMarksDrawn = true;
        } else if (PickDragging) {
            HighlightNearestPointToCursor(false);
            m_view.setMapAutoRedraw(true);
            PickDragging = false;
        }
    });
}

// A double click repeats a left press at the last mouse position.
void TrackMap::Map_DblClick() { Map_MouseDown(LeftButton, 0, MouseX, MouseY); }

void TrackMap::DrawTimeBound()
{
    draw::DrawSurface &map = m_view.map();
    map.DrawMode = draw::DrawModeXorPen;
    map.ForeColor = 0x00FF00;
    map.FillStyle = draw::FillSolid;
    map.FillColor = 0x00FF00;
    map.DrawWidth = 1;
    drawMarkerFigure(map, DragStartX, DragStartY, MouseX, MouseY);
}

std::vector<int32_t> TrackMap::markersNear(float x, float y) const
{
    const MapTransform t = transform();
    std::vector<int32_t> found;
    for (int32_t i = 1; i <= 100; ++i) {
        const TrackMarker &m = m_ctx.store.TrackMarkers[static_cast<size_t>(i)];
        if (m.Name.isEmpty())
            continue;
        // Each end of the marker is placed on the screen, and its distance from the press is
        // measured in twips.
        const double d1 = std::hypot(x - t.XPos2Screen(m.X1, m.Y1), y - t.YPos2Screen(m.X1, m.Y1));
        const double d2 = std::hypot(x - t.XPos2Screen(m.X2, m.Y2), y - t.YPos2Screen(m.X2, m.Y2));
        if (d1 < kMarkerReach || d2 < kMarkerReach)
            found.push_back(i);
    }
    return found;
}

void TrackMap::deleteMarkersNear(float x, float y)
{
    // Every marker within reach is offered in entry order, one question each.
    bool found = false;
    // The list is built once, before any question is asked, so markers removed by a refresh are
    // skipped by the name test.
    for (int32_t i : markersNear(x, y)) {
        TrackMarker &m = m_ctx.store.TrackMarkers[static_cast<size_t>(i)];
        if (m.Name.isEmpty())
            continue; // the refresh after an earlier answer removed it
        const Answer answer = m_ctx.prompts().ask(QStringLiteral("Do you want to delete the track marker ?"),
                                                  QStringLiteral("Question"), Buttons::YesNo, Icon::Question);
        if (answer == Answer::Yes) {
            // Its end points and crossing lists stay until the entry is used again.
            m.Name.clear();
            // The refresh can close the window, so the loop ends if it has.
            CheckInternalDataStillValid(m_ctx);
            if (m_unloaded)
                return;
        }
        // The map is redrawn after every answer, whether Yes or No.
        ReDraw();
        UpdateRunAnimation();
        found = true;
    }
    // Delete mode ends only when at least one marker was in reach; a press on an empty part of the
    // map keeps the mode.
    if (found) {
        DeleteMarkerMode = false;
        setPointer(MapPointer::Arrow);
    }
}

void TrackMap::CalcIntersectTime()
{
    trapErrors(m_ctx, "CalcIntersectTime", [&] {
        ShowPleaseWait(m_ctx, QStringLiteral("Calculating Intersection Times"));
        const MapTransform t = transform();
        // Both ends of the dragged line are turned from screen twips into track positions.
        const double mx1 = t.Screen2XPos(DragStartX, DragStartY), my1 = t.Screen2YPos(DragStartX, DragStartY);
        const double mx2 = t.Screen2XPos(MouseX, MouseY), my2 = t.Screen2YPos(MouseX, MouseY);
        // The crossing search of the refresh hook, so that what is found here
        // is what the hook finds again.
        const auto found = RunCrossings(m_ctx, MarkerLine(mx1, my1, mx2, my2), kMaxCrossings);
        // The crossings of all runs are added up.
        size_t count = 0;
        for (const auto &rows : found)
            count += rows.size();
        // A total at the limit means the search reached its cap, so no marker is stored.
        if (count >= kMaxCrossings) {
            NormOkOnly(m_ctx, QStringLiteral("Internal intersection count error"));
            return;
        }
        HidePleaseWait(m_ctx);
        if (count == 0) {
            NormOkOnly(m_ctx, QStringLiteral("A track marker must cross the track"));
            return;
        }
        // The dialog starts on -1, so closing it without a choice stores no marker.
        NewMarkerText = QStringLiteral("-1");
        m_view.showMarkerDialog();
        if (m_unloaded)
            return;
        const double answer = valueOf(NewMarkerText);
        // The dialog answers a marker slot 1..99, or -1.
        if (answer >= 1 && answer <= 100) {
            // A fractional answer rounds half-even, so 2.5 picks entry 2.
            TrackMarker &m = m_ctx.store.TrackMarkers[static_cast<size_t>(kv::RoundHalfEven(answer))];
            // This loop only writes to the debug log.
            for (int32_t r = 1; r <= m_ctx.store.NumRuns; ++r)
                m_ctx.DebugLog(QStringLiteral("expanding crossing for node ") + NewMarkerText +
                               QStringLiteral(" after adding it to map"));
            // The crossings already found are stored before the end points, so the marker is
            // complete before the refresh recounts it.
            StoreMarkerCrossings(m, found);
            m.X1 = static_cast<float>(mx1);
            m.Y1 = static_cast<float>(my1);
            m.X2 = static_cast<float>(mx2);
            m.Y2 = static_cast<float>(my2);
        }
        // Also after Cancel: it recounts every named marker's crossings and
        // refreshes the open windows.
        CheckInternalDataStillValid(m_ctx);
    });
}

// ---------------------------------------------------------------------------
// Settings in an analysis file

void TrackMap::viewState(runfile::TrackMapViewState &state) const
{
    state.VarToAdd = options.VarToAdd.text();
    state.ShowVariable = options.ShowVariable;
    state.NumOfTicks = options.NumOfTicks;
    state.MapColorVar = options.MapColorVar.text();
    state.ShowGVectors = options.ShowGVectors;
    state.ReverseGVectors = options.ReverseGVectors;
    state.ShowReferenceLap = options.ShowReferenceLap;
    state.AutoPan = options.AutoPan;
    state.RunsDisplayed = options.RunsDisplayed;
    for (size_t i = 0; i < state.DashVar.size(); ++i)
        state.DashVar[i] = options.DashVar[i].text();
    // The count is held to the file's slot limit, and the entries past it are left empty.
    state.RunSlotCount = std::clamp(RunSlotCount, 0, runfile::kMaxDisplaySlots);
    state.RunToDisplay = {};
    for (int32_t s = 0; s < state.RunSlotCount; ++s)
        state.RunToDisplay[static_cast<size_t>(s)] = rows[static_cast<size_t>(s)].RunToDisplay;
    state.ViewScale = View.ViewScale;
    state.MapRotation = View.MapRotation;
    state.MapCentreX = View.MapCentreX;
    state.MapCentreY = View.MapCentreY;
}

void TrackMap::applyViewState(const runfile::TrackMapViewState &state)
{
    trapErrors(m_ctx, "LoadTrackMap", [&] {
        options.VarToAdd.setOnly(state.VarToAdd);
        options.MapColorVar.setOnly(state.MapColorVar);
        options.ShowVariable = state.ShowVariable;
        options.ShowGVectors = state.ShowGVectors;
        options.ReverseGVectors = state.ReverseGVectors;
        options.ShowReferenceLap = state.ShowReferenceLap;
        options.AutoPan = state.AutoPan;
        options.NumOfTicks = state.NumOfTicks;
        // The slot count is set and the rows rebuilt first, so each row exists before its run is
        // set.
        setRunsDisplayed(state.RunsDisplayed);
        ReGenerateAniControls();
        if (m_unloaded || !m_view.letEventsRun())
            return;
        for (size_t i = 0; i < state.DashVar.size(); ++i)
            options.DashVar[i].setOnly(state.DashVar[i]);
        RunSlotCount = std::clamp(state.RunSlotCount, 0, runfile::kMaxDisplaySlots);
        for (int32_t s = 0; s < RunSlotCount && !m_unloaded; ++s)
            setRunToDisplay(s, state.RunToDisplay[static_cast<size_t>(s)]);
        if (m_unloaded)
            return;
        // The view is restored last. If the position data's fingerprint differs from the one last
        // drawn, ReDraw refits the whole track and replaces it.
        View.ViewScale = state.ViewScale;
        View.MapRotation = state.MapRotation;
        View.MapCentreX = state.MapCentreX;
        View.MapCentreY = state.MapCentreY;
        ReDraw();
        UpdateRunAnimation();
    });
    m_view.showState();
}

} // namespace trackview
