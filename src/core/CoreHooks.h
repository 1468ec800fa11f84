#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class AppContext;
class ManagedWindow;

// Entry points of higher layers that the core calls without knowing them.
// The program (and each test) fills the ones it has; an empty hook does nothing.
struct CoreHooks {
    // Stream-layout runs: index of the run's last sample as the decoder's
    // pre-scan places it (rows after RunStart).
    std::function<int64_t(AppContext &, int32_t run)> streamLastSampleIndex;
    // Stream-layout runs: the raw position of the time stamp that starts the
    // given sample (rows after RunStart) as the pre-scan places it, or of the
    // last one before it; -1 when there is none.
    std::function<int64_t(AppContext &, int32_t run, int64_t sample)> streamSamplePosition;
    // Decodes and processes one run from its raw data.
    std::function<void(AppContext &, int32_t run)> ConvertRawToRunData;
    // Loads a run file as File > Load Run Data would (the command-line file).
    std::function<void(AppContext &, const QString &file)> LoadDataFromFile;
    // Recomputes the time-slip channels of every run.
    std::function<void(AppContext &)> RecalcTimeSlip;
    // Saves the whole analysis as an analysis file through the save dialog
    // (File > Save Run Data). False when the user cancelled or the save failed.
    std::function<bool(AppContext &)> SaveAnalysis;

    // The analysis file (LoadProcessedDataFromFile and SaveAllDataToFile):
    // replaces everything in memory with the file's contents, or writes it.
    // Both return whether the file was read or written whole.
    std::function<bool(AppContext &, const QString &file)> LoadAnalysisFile;
    std::function<bool(AppContext &, const QString &file)> SaveAnalysisFile;

    // The main window's lock on its top-level menus and toolbar, put on while
    // files are read or written and during a download. There is no counter:
    // the first EnableMainMenus lifts it. (Filled by the context with the
    // main window's own lock; tests may watch it.)
    std::function<void(AppContext &)> DisableMainMenus;
    std::function<void(AppContext &)> EnableMainMenus;
    // The main window's Summary Runs command: opens the summary results
    // window, or brings it to the front when it is open.
    std::function<void(AppContext &)> mnuKm60Runs_Click;
    // Rebuilds every run from its raw data (after the channel set changed).
    std::function<void(AppContext &)> ReprocessAllRuns;
    // Sets the mouse pointer of every open window (11 hourglass, 0 default).
    std::function<void(AppContext &, int16_t pointer)> SetAllMousePointers;

    // Steps of the track subsystem in the derived-channel pipeline.
    std::function<void(AppContext &, int32_t run)> TrackMapGps;
    std::function<void(AppContext &, int32_t run)> GenerateWSBReferenceLap;
    std::function<void(AppContext &, int32_t run)> OverlayWSBTrackMap;
    std::function<void(AppContext &)> AddBeaconTrackMarkers;
    // Slot of the first lap marker, -1 when there is none.
    std::function<int32_t(AppContext &)> CheckForLapMarker;
    std::function<void(AppContext &, int32_t run, float halfLength)> AutoAddLapMarker;

    // Creates and shows a window of the given class for an analysis file
    // being loaded: slot is its slot in its list (graphs, bar charts), its
    // display slot (dashboards) or 0 (single windows). nullptr when the
    // program has no such window; the loader then keeps the window's settings
    // in the window registry as pending.
    std::function<ManagedWindow *(AppContext &, const QString &className, int32_t slot)> openWindow;

    // Stores the graph (type 1) or bar chart (type 2) window of that slot as a
    // user graph, asking for its name.
    std::function<void(AppContext &, int32_t formIndex, int32_t graphType)> AddUserGraph;
};
