#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class AppContext;

// Entry points of higher layers that the core calls without knowing them.
// The program (and each test) fills the ones it has; an empty hook does nothing.
struct CoreHooks {
    // Stream-layout runs: index of the run's last sample as the decoder's
    // pre-scan places it (rows after RunStart).
    std::function<int64_t(AppContext &, int32_t run)> streamLastSampleIndex;
    // Decodes and processes one run from its raw data.
    std::function<void(AppContext &, int32_t run)> ConvertRawToRunData;
    // Loads a run file as File > Load Run Data would (the command-line file).
    std::function<void(AppContext &, const QString &file)> LoadDataFromFile;
    // Recomputes the time-slip channels of every run.
    std::function<void(AppContext &)> RecalcTimeSlip;
    // Saves the whole analysis as an analysis file through the save dialog
    // (File > Save Run Data). False when the user cancelled or the save failed.
    std::function<bool(AppContext &)> SaveAnalysis;
    // Stores the graph (type 1) or bar chart (type 2) window of that slot as a
    // user graph, asking for its name.
    std::function<void(AppContext &, int32_t formIndex, int32_t graphType)> AddUserGraph;
};
