#pragma once

#include "runfiles/ViewBlocks.h"

class AppContext;

// The result windows of an analysis file, between the window registry and
// the view blocks.
namespace runfile {

// The settings of every window an analysis file stores: the bar charts and
// graphs whose slots are taken (slot order), the track map, performance
// table, measurement table and summary results when open, and the dashboards
// of the track map's display slots (none when the track map is closed). A
// window that is not open but whose settings are pending from a load is
// written as if it were open.
AnalysisViews collectAnalysisViews(const AppContext &ctx);

// Opens the windows of an analysis file through the openWindow hook, in the
// file's order: bar charts and graphs into slots 1..n of fresh lists (so the
// slots are compacted; at most the first 50 of each, with a notice of the
// rest), then the single windows and the dashboards. Each
// window takes its settings and the lists' windows and the measurement table
// rebuild themselves. Settings of a window the hook does not give are kept
// pending in the registry.
void reopenAnalysisWindows(AppContext &ctx, const AnalysisViews &views);

} // namespace runfile
