#pragma once

#include "core/MainWindow.h"
#include "trackview/MapGeometry.h"
#include "trackview/MapPoints.h"

#include <cstdint>
#include <optional>
#include <vector>

class AppContext;

namespace draw {
class DrawSurface;
}

// The mini map (frmMiniMap): the driven path of one run in black, fitted to
// the window, with an exclusive-or mark at the row last picked in a graph or
// on the track map, in the colour of the slot or series that picked it. It
// has no view of its own to change: the view is refitted whenever the run,
// the data or the window's size changes, or the window is activated.
namespace trackview {

// The window's place keys in the analysis configuration file.
inline const QString kMiniMapPlaceKey = QStringLiteral("MiniMap");

// What the window gives its logic: the picture Map, in twips, which fills
// the window's inner area.
class MiniMapView {
public:
    virtual ~MiniMapView() = default;
    virtual draw::DrawSurface &map() = 0;
};

class MiniMap {
public:
    MiniMap(AppContext &ctx, MiniMapView &view);

    // The run shown: 0 until the first activation, held within the loaded
    // runs from then on.
    int32_t DisplayedRun = 0;
    TrackLimits limits; // TrackXMin, TrackXMax, TrackYMin, TrackYMax of the shown run
    MapView View;       // ViewScale, MapRotation (always 0), MapCentreX, MapCentreY
    std::vector<int32_t> CompressedPoints;
    DataFingerprint fingerprint; // DataCheckSum, DataCheckCount
    uint64_t pointsGeneration = 0; // the store's DataGeneration the points were built at

    // Shows `Run` (refitted and redrawn when it is another) and toggles the
    // mark at a row of RunData in the colour of `Slot`.
    void UpDateGraphAni(int32_t Sample, int32_t Run, int32_t Slot);
    // The track map's pick: the mark of the last pick is taken away (while
    // the map still shows it) and the new one drawn as UpDateGraphAni draws
    // it. It stays after the pick until the next pick or a redraw.
    void ShowPick(int32_t Sample, int32_t Run, int32_t Slot);
    // The paint entry and the refresh hook's rebuild: ReDraw of the shown run.
    void Map_Paint();
    // Clears Map and draws the run's path; every mark goes with it.
    void ReDraw(int32_t Run);
    // Fits the view to the run's positions (rows RunStart to RunEnd - 1),
    // each extent at least 200 m, with a 5 % margin.
    void SetMapScale(int32_t Run);
    void CompressData();

    // The window's events. Load returns the stored place; Unload stores it.
    ::TwipsRect Form_Load();
    void Form_Activate();
    void Form_Resize();
    void Form_Unload(const ::TwipsRect &place);

    MapTransform transform() const;

private:
    // DisplayedRun held within the loaded runs; 0 when none is loaded.
    int32_t shownRun();
    // UpDateGraphAni's work: the run it showed the mark on, 0 when it drew none.
    int32_t toggleMark(int32_t Sample, int32_t Run, int32_t Slot);

    struct Pick {
        int32_t sample = 0, run = 0, slot = 0;
    };
    std::optional<Pick> m_pick; // the track map's last pick, while its mark is on the map

    AppContext &m_ctx;
    MiniMapView &m_view;
};

} // namespace trackview
