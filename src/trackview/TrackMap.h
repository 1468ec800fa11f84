#pragma once

#include "graphs/ChartSupport.h"
#include "trackview/DisplaySlots.h"
#include "trackview/MapPoints.h"
#include "trackview/MapGeometry.h"
#include "trackview/Playback.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

class AppContext;

namespace draw {
class DrawSurface;
}
namespace runfile {
struct TrackMapViewState;
}

namespace trackview {

// The tabs of TrackTab, in order, by their captions.
enum TrackTabPage : int32_t { TabMap = 0, TabOptions = 1 };
QString trackTabCaption(int32_t tab);

enum class MapPointer { Arrow, Cross };

// Mouse buttons as the map's events give them (a mask while moving).
enum : int16_t { LeftButton = 1, RightButton = 2, MiddleButton = 4 };

// The Options screen: what the map shows and what the dashboards show.
struct TrackMapOptions {
    bool ShowVariable = false;
    graphs::ListControl VarToAdd;
    QString NumOfTicks = QStringLiteral("20");
    graphs::ListControl MapColorVar;
    bool ShowGVectors = false;
    bool ReverseGVectors = false;
    bool ShowReferenceLap = false;
    bool AutoPan = false;
    bool AutoPanEnabled = true; // auto pan follows slot 0 and is offered with one slot only
    QString RunsDisplayed = QStringLiteral("1");
    std::array<graphs::ListControl, 4> DashVar{};
};

// The texts of one display slot's row of playback controls.
struct SlotRow {
    QString RunToDisplay = QStringLiteral("1"); // the slot's run number (a hidden box)
    QString AniRunNameTxt;                      // the run's name
    QString PlayTime;
    QString JumpToTime;
};

// The window's side: its surfaces and controls.
class TrackMapView {
public:
    virtual ~TrackMapView() = default;
    // The picture boxes Map, ColorScale and MapScale, in twips.
    virtual draw::DrawSurface &map() = 0;
    virtual draw::DrawSurface &colourScale() = 0;
    virtual draw::DrawSurface &mapScale() = 0;
    // The window's inner size in twips.
    virtual float innerWidth() const = 0;
    virtual float innerHeight() const = 0;
    // Puts the controls in place; the map takes its new size at once.
    virtual void placeControls(const TrackMapLayout &layout) = 0;
    // Shows the state: tab and Options frame, the options, the slot rows'
    // texts, the captions, the scroll bars.
    virtual void showState() = 0;
    // Makes rows 0..rows-1 of playback controls exist and show (and the row
    // acting on every slot when there is more than one).
    virtual void showRows(int32_t rows) = 0;
    virtual void setMapPointer(MapPointer pointer) = 0;
    // Drawing on the map goes to the persistent image (on) or to the screen
    // only (off).
    virtual void setMapAutoRedraw(bool on) = 0;
    // The map takes no input while off.
    virtual void setMapEnabled(bool on) = 0;
    // Lets pending window events run (never user input). False when the
    // window was closed meanwhile: the caller then leaves at once.
    virtual bool letEventsRun() = 0;
    // Shows the marker-name dialog modally; it answers in NewMarkerText.
    virtual void showMarkerDialog() = 0;
    // Repaints every open XY graph.
    virtual void repaintGraphs() = 0;
    // Lets every pending window event run, the user's included, waiting for
    // them for at most `seconds` (blocked, never spinning). False when the
    // window was closed (or the program quits) meanwhile: the caller then
    // leaves at once, touching nothing of the window.
    virtual bool letEventsRunFor(double seconds)
    {
        (void)seconds;
        return letEventsRun();
    }
    // Shows the slots' PlayTime texts (every playback frame).
    virtual void showPlayTimes() { showState(); }
};

// What the track map asks of a display slot's virtual dashboard, which
// implements it beside ManagedWindow.
class DashboardWindow {
public:
    virtual ~DashboardWindow() = default;
    virtual void setDashCaption(const QString &caption) = 0;
    virtual void setDashColour(uint32_t colour) = 0; // 0x00BBGGRR
    virtual void setSlotIndex(int32_t slot) = 0;
    // The dial scales from all the data of the four channels.
    virtual void FindDialLimits() = 0;
    virtual void ReDrawDash() = 0;
    // The needles at a row of RunData.
    virtual void UpdateDash(int32_t row) = 0;
};

// The logic of the track map window (frmTrackMap): the runs of up to ten
// display slots on a map that the user zooms, rotates and scrolls, on which
// track markers are drawn and removed, with an Options screen. At most one
// exists; the window registers it as "frmTrackMap" while it is loaded.
class TrackMap {
public:
    TrackMap(AppContext &ctx, TrackMapView &view);

    AppContext &ctx() const { return m_ctx; }

    // Public members.
    MapView View;                 // ViewScale, MapRotation, MapCentreX, MapCentreY
    float PrinterViewScale = 0;   // metres per page twip while printing
    int32_t RunSlotCount = 1;
    QString NewMarkerText;

    // The controls' state.
    int32_t SelectedTab = TabMap;
    bool OptionsScreenVisible = false;
    TrackMapOptions options;
    std::array<SlotRow, kSlotTables> rows{};
    QString ScaleLabel, ScaleMin, ScaleMax;
    int32_t HScrollValue = 0, VScrollValue = 0;
    MapPointer Pointer = MapPointer::Arrow;

    // Mouse modes and drags.
    bool ZoomBoxDragging = false, ZoomWindowMode = false, PickDragging = false, TimeBoundDragging = false;
    bool AddMarkerMode = false, DeleteMarkerMode = false;
    float DragStartX = 0, DragStartY = 0, MouseX = 0, MouseY = 0;

    // Display slots, playback and the frame's state.
    PlaybackEngine play; // Playing, PlaySpeed, PlaySeconds, PlayClockBase
    std::array<int32_t, kSlotTables> SlotRun{};
    int32_t ControlRowCount = 0;
    int32_t PlaybackPanelHeight = 710;
    bool VehicleMarksDrawn = false;
    float MaxAccel = 1;
    // Where each slot's figures were last drawn, in map twips.
    std::array<float, kSlotTables> VehicleMarkX{}, VehicleMarkY{};
    std::array<float, kSlotTables> LatVectorEndX{}, LatVectorEndY{}, LongVectorEndX{}, LongVectorEndY{};
    float GVectorScale = 0;

    // The drawing's state.
    TrackLimits limits;
    std::vector<int32_t> CompressedPoints;
    DataFingerprint fingerprint;         // DataCheckSum, DataCheckCount
    uint64_t pointsGeneration = 0;       // the store's DataGeneration the points were built at
    bool ScrollEventsEnabled = false;

    // Load and unload, the tabs, the keyboard, the paint entry.
    void Form_Load();
    void Form_Unload();
    void Form_KeyPress(int key);
    void Map_Paint();
    // Switches between the map and the Options screen; also the window's
    // refresh after every change of the data.
    void TrackTab_Click();
    void selectTab(int32_t tab);

    // Options screen.
    void VarToAdd_dropdown();
    void MapColorVar_dropdown();
    void DashVar_dropdown(int element);
    void DashVar_click(int element);
    void ShowDash_Click();
    void HideDash_Click();
    // A dashboard's caption: "Virtual Dashboard: " and the name of the
    // slot's run.
    QString dashCaption(int32_t slot) const;

    // Display slots and their rows.
    void setRunsDisplayed(const QString &text);
    void RunsDisplayed_Change();
    void RunsDisplayed_LostFocus();
    void SimAnisUpDown_LostFocus();
    void setRunToDisplay(int32_t slot, const QString &text);
    void RunToDisplay_Change(int32_t slot);
    // The up-down beside a slot's run: steps its number.
    void RunUpDown_Change(int32_t slot, int32_t delta);
    void JumpTimeAdj_Change(int32_t slot, int32_t delta);
    void ReGenerateAniControls();
    // The run of a slot, as its number text gives it.
    int32_t slotRun(int32_t slot) const;
    // The slot's current row of RunData (its run's RunStart plus its
    // AnimationIndex), held within the run (within the matrix for a run
    // without rows): the row passed to the dashboards and graphs.
    int32_t slotDataRow(int32_t slot) const;
    // The rows of the slot's run that the matrix holds (none for a run not
    // in memory).
    graphs::Rows slotRows(int32_t slot) const;

    // The view.
    MapTransform transform() const;
    float XPos2Screen(float x, float y) const { return transform().XPos2Screen(x, y); }
    float YPos2Screen(float x, float y) const { return transform().YPos2Screen(x, y); }
    float Screen2XPos(float sx, float sy) const { return transform().Screen2XPos(sx, sy); }
    float Screen2YPos(float sx, float sy) const { return transform().Screen2YPos(sx, sy); }
    void FindTrackLimits();
    void ShowWholeTrack_Click();
    void ZoomWindow_Click();
    void ZoomIn_Click();
    void ZoomOut_Click();
    void RotateCW_Click();
    void RotateCCW_Click();
    void HScroll_Change(int32_t value);
    void VScroll_Change(int32_t value);
    void DrawBox();
    void AutoSetMinsMaxs();
    void Form_Resize();

    // The map's picture.
    void ReDraw();
    void CompressData();
    // The map on the printer's page: the view as on the screen, enlarged so
    // that the map area fills the page, every sample of the displayed runs,
    // the colour strip and the scale bar near the lower right corner. The
    // print commands have begun the document and end it.
    void GenerateHardcopy(draw::DrawSurface &printer);

    // Marker editing with the mouse.
    void AddNewNode_Click();
    void DeleteNode_Click();
    void Map_MouseDown(int16_t button, int16_t shift, float x, float y);
    void Map_MouseMove(int16_t buttons, int16_t shift, float x, float y);
    void Map_MouseUp(int16_t button, int16_t shift, float x, float y);
    void Map_DblClick();
    void DrawTimeBound();
    void CalcIntersectTime();
    // The named markers with an end within 100 twips of a map point, in
    // entry order.
    std::vector<int32_t> markersNear(float x, float y) const;

    // Playback. An index past the last slot means every slot; the start
    // buttons run the playback loop when no slot was playing.
    void PlayButton_Click(int32_t index);
    void SlowPlayButton_Click(int32_t index);
    void FForwardButton_Click(int32_t index);
    void RewindButton_Click(int32_t index);
    void StopButton_Click(int32_t index);
    void RewindToMarker_Click(int32_t index);
    void ForwardToMarker_Click(int32_t index);
    // The jump box of a slot: the jump, and its text held within the run's
    // times when it loses the focus.
    void JumpButton_Click(int32_t slot);
    void JumpToTime_LostFocus(int32_t slot);
    // One playback frame over the picture that ReDraw left: the time boxes,
    // each slot's vehicle mark and g-force vectors, auto-pan, and each
    // slot's row sent to its dashboard and to the XY graphs.
    void UpdateRunAnimation();
    // The pick cursor of an XY graph at a row of RunData, in the colour of
    // `slot`; the same call takes it away again.
    void UpDateGraphAni(int32_t sample, int32_t slot);

    // Settings as an analysis file keeps them (placement is the window's),
    // and back in the order the file gives them.
    void viewState(runfile::TrackMapViewState &state) const;
    void applyViewState(const runfile::TrackMapViewState &state);

    bool unloaded() const { return m_unloaded; }

private:
    // The pick of the nearest rows at (MouseX, MouseY), drawn and taken
    // away again by the same call; the mini map's mark only with `drawing`,
    // so it stays when the pick ends.
    void HighlightNearestPointToCursor(bool drawing);
    // The playback loop: runs until no slot plays. playLoop is its body;
    // false when the window closed during a wait.
    void SyncedPlay();
    bool playLoop();
    void startButton(PlayButton button, int32_t index);
    void markerJump(int32_t index, bool forward);
    // Moves a slot to `seconds` into its run (the nearer row), held within
    // the run.
    void jumpTo(int32_t slot, double seconds);
    // The display slots the frame and the loop act on.
    int32_t slotsInUse() const { return std::clamp(RunSlotCount, 0, kMaxSlots); }
    // The row `offset` rows into the slot's run, held within the run; -1
    // for a run without rows.
    int32_t slotRowAt(int32_t slot, int32_t offset) const;
    void autoPan(float x, float y, float width, float height);
    void deleteMarkersNear(float x, float y);
    // The map is disabled while a mouse handler works; events run after it.
    template <class Work>
    void mouseHandler(const char *procedure, Work &&work);
    void setPointer(MapPointer pointer);
    // Arms one marker mode (ending the other and zoom-to-window) or disarms it.
    void toggleMarkerMode(bool &mode, bool &otherMode);
    void refillChannelList(graphs::ListControl &list, bool withNoColourCoding) const;
    // Every open dashboard of the displayed slots.
    template <class Each>
    void forOpenDashboards(Each &&each);

    AppContext &m_ctx;
    TrackMapView &m_view;
    bool m_unloaded = false;
    // Which slots' marks and vectors the last frame drew.
    std::array<bool, kSlotTables> m_markDrawn{}, m_vectorsDrawn{};
};

} // namespace trackview
