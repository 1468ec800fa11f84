#pragma once

#include "common/drawing/PrintableWindow.h"
#include "core/WindowRegistry.h"
#include "core/ui/frmMain.h"
#include "graphs/ui/ChartWindowSupport.h"
#include "graphs/GraphXY.h"
#include "trackview/TrackMap.h"
#include "trackview/VirtualDash.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class AppContext;
class PictureBox;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QTabBar;
class QToolButton;

// A pair of small arrows that step a number up or down by one.
class UpDownArrows : public QWidget {
    Q_OBJECT
public:
    explicit UpDownArrows(QWidget *parent = nullptr);
signals:
    void stepped(int delta);
    // The arrows lost the keyboard focus.
    void focusLeft();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The track map window. Its logic is trackview::TrackMap; this class binds
// the logic's state to the controls (every user action goes through a logic
// handler, after which the controls show the state again) and gives the logic
// its picture boxes.
class frmTrackMap : public QWidget,
                    public ManagedWindow,
                    public graphs::PlaybackCursorSource,
                    public trackview::TrackMapView,
                    public trackview::TrackMapWindow,
                    public draw::PrintableWindow {
    Q_OBJECT
    // The marker-name dialog answers here.
    Q_PROPERTY(QString NewMarkerText READ newMarkerText WRITE setNewMarkerText)
public:
    // markerDialog makes the marker-name dialog, owned by the window it is given.
    frmTrackMap(AppContext &ctx, MainWindowParts::WindowMaker markerDialog, QWidget *parent = nullptr);
    ~frmTrackMap() override;

    trackview::TrackMap &trackMap() { return *m_map; }
    QString newMarkerText() const { return m_map ? m_map->NewMarkerText : QString(); }
    void setNewMarkerText(const QString &text)
    {
        if (m_map)
            m_map->NewMarkerText = text;
    }

    QSize sizeHint() const override { return {900, 640}; }

    // ManagedWindow
    void refresh() override;
    void closeWindow() override;
    std::any viewState() const override;
    void applyViewState(const std::any &state) override;

    // PlaybackCursorSource
    void UpdateRunAnimation() override;
    int32_t runSlotCount() const override;
    void StopButton_Click(int32_t index) override;
    void UpDateGraphAni(int32_t sample, int32_t slot) override;

    // TrackMapWindow: what the dashboards read of the track map.
    const trackview::TrackMap *trackMapLogic() const override { return m_unloaded ? nullptr : m_map.get(); }

    // PrintableWindow
    void GenerateHardcopy(draw::PrintDocument &printer) override { m_map->GenerateHardcopy(printer.page()); }

    // TrackMapView
    draw::DrawSurface &map() override;
    draw::DrawSurface &colourScale() override;
    draw::DrawSurface &mapScale() override;
    float innerWidth() const override;
    float innerHeight() const override;
    void placeControls(const trackview::TrackMapLayout &layout) override;
    void showState() override;
    void showRows(int32_t rows) override;
    void setMapPointer(trackview::MapPointer pointer) override;
    void setMapAutoRedraw(bool on) override;
    void setMapEnabled(bool on) override;
    bool letEventsRun() override;
    void showMarkerDialog() override;
    void repaintGraphs() override;
    bool letEventsRunFor(double seconds) override;
    void showPlayTimes() override;

    // Controls, by their names.
    QTabBar *TrackTab = nullptr;
    PictureBox *Map = nullptr;
    QFrame *ViewButtonsFrame = nullptr;
    QToolButton *ShowWholeTrack = nullptr, *ZoomWindow = nullptr, *ZoomIn = nullptr, *ZoomOut = nullptr,
                *RotateCW = nullptr, *RotateCCW = nullptr, *AddNewNode = nullptr, *DeleteNode = nullptr;
    // The colour strip and the scale bar, in the map's lower left corner
    // unless the picture shows less elsewhere (placeScaleFrame).
    QFrame *ScaleFrame = nullptr;
    PictureBox *ColorScale = nullptr;
    PictureBox *MapScale = nullptr;
    QLabel *ScaleLabel = nullptr, *ScaleMin = nullptr, *ScaleMax = nullptr;
    QScrollBar *HScroll = nullptr, *VScroll = nullptr;
    QFrame *AnimationControl = nullptr;
    QFrame *OptionsScreenFrame = nullptr;
    QCheckBox *ShowVariable = nullptr, *ShowGVectors = nullptr, *ReverseGVectors = nullptr,
              *ShowReferenceLap = nullptr, *AutoPan = nullptr;
    DropDownList *VarToAdd = nullptr, *MapColorVar = nullptr;
    std::array<DropDownList *, 4> DashVar{};
    QLineEdit *NumOfTicks = nullptr, *RunsDisplayed = nullptr;
    UpDownArrows *SimAnisUpDown = nullptr;
    QPushButton *ShowDash = nullptr, *HideDash = nullptr;

    // One display slot's row of playback controls (element `slot` of each
    // control array); the row acting on every slot has the seven buttons only.
    struct SlotRowControls {
        QLabel *RunNumberLabel = nullptr;
        QLineEdit *AniRunNameTxt = nullptr;
        QLineEdit *RunToDisplay = nullptr;
        UpDownArrows *RunUpDown = nullptr;
        QLineEdit *PlayTime = nullptr;
        QToolButton *RewindToMarker = nullptr, *RewindButton = nullptr, *StopButton = nullptr,
                    *SlowPlayButton = nullptr, *PlayButton = nullptr, *FForwardButton = nullptr,
                    *ForwardToMarker = nullptr, *JumpButton = nullptr;
        QLineEdit *JumpToTime = nullptr;
        UpDownArrows *JumpTimeAdj = nullptr;
    };
    std::array<SlotRowControls, trackview::kSlotTables> SlotRows{};

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMapTab();
    void buildOptionsScreen();
    // Makes the controls of one row (all: a slot's row; otherwise the seven
    // buttons of the all-slots row) and removes them.
    void makeRow(int32_t element, bool slotRow);
    void removeRow(int32_t element);
    void placeRow(int32_t element);
    void unload();
    // Puts the scale box where it hides the least of the map's picture.
    void placeScaleFrame();
    // Runs a user's action through the logic and shows the result.
    void act(const std::function<void(trackview::TrackMap &)> &work);

    AppContext &m_ctx;
    MainWindowParts::WindowMaker m_markerDialog;
    std::unique_ptr<trackview::TrackMap> m_map;
    QWidget *m_scaleArea = nullptr;
    int32_t m_allSlotsRow = -1; // element of the all-slots row, -1 without one
    bool m_mapBusy = false;     // a map mouse handler is running
    bool m_unloaded = false;
};
