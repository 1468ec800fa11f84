#pragma once

#include <cstdint>

class AppContext;

// The per-channel filters set up in the analysis options. The pipeline runs
// them over every active channel but "Time [s]": SmartFilterVariables early,
// LinearFilterVariables late (PipelineSteps.h).

// Replaces implausible stretches of one column of the run by a straight
// line: a value below minimum or above maximum, or one further from the last
// plausible value than rate (units per second of "Time [s]") allows. The
// first 20 rows (and any low values after them) and the last row are never
// changed; a run of 100 rows or fewer is left alone. Returns the number of
// stretches bridged.
int32_t IntelligentRocFilter(AppContext &ctx, int32_t run, int32_t column, float rate, float minimum, float maximum);

// Moving average of one column of the run over width seconds (rounded to
// whole rows, halves to even). Nothing happens for a window below 2 rows or
// above the run's length less 10; the rows at both ends keep their values.
void LinearFilterVar(AppContext &ctx, int32_t run, int32_t column, float width);
