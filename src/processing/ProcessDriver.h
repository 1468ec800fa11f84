#pragma once

#include <cstdint>

class AppContext;

// Decodes run r (1 to NumRuns) from its raw data and derives its channels:
// shows the progress window, puts the run's own car file in force for the
// vehicle options, clears the run's rows, calls the decoder of the build's
// device family, runs ProcessDerivedVariables and the refresh hook. The
// run's Notes are rebuilt, its ambient defaults set and GpsOrigin may move.
// A run without rows is neither decoded nor processed.
void ConvertRawToRunData(AppContext &ctx, int32_t run);

// Wipes run r's rows and calls the decoder of the build's device family,
// and nothing more: the base channels as the device logged them, which the
// decoder tests compare with the truth of synthetic runs.
void DecodeRunOnly(AppContext &ctx, int32_t run);

// The derived channels of run r from its decoded base channels, in a fixed
// order; ends by clearing the shared no-data column over the run's rows.
void ProcessDerivedVariables(AppContext &ctx, int32_t run);

// Rebuilds every run from its raw data in the current channel layout: the
// rows of all runs are reserved again, the reference-lap run is processed
// first, then the others in order, and the refresh hook runs once at the end.
// The analysis is cleared on the way; ReferenceLap.Run is kept while it names
// a loaded run (run 1 otherwise), its reference lap is built afresh.
void ReprocessAllRuns(AppContext &ctx);

// Fills the context's hooks through which the core and the windows process
// runs (ConvertRawToRunData, ReprocessAllRuns) and count the rows of stream
// runs (streamLastSampleIndex: the TK7 pre-scan), and find where a stream
// run's sample starts (streamSamplePosition, for trimming).
void installProcessingHooks(AppContext &ctx);
