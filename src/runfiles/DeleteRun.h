#pragma once

#include <cstdint>

class AppContext;

// Removes run n from the run store: its raw records or bytes, its rows of the
// sample matrix and its record. The later runs move down one place with
// their data (raw data and rows moved down within the arrays), the arrays
// shrink by what was removed, the freed records are cleared and NumRuns
// drops by one. Highlighted sections of the run are cleared and those of
// later runs follow their rows; every marker's crossing lists are emptied
// for the refresh hook, which the caller runs, to count again.
// A run outside 1..NumRuns does nothing; a run whose rows were never
// reserved (a download given up) removes no row.
void DeleteRun(AppContext &ctx, int32_t n);
// The two raw layouts of the same operation: 8-byte records (TK40, KM60)
// and single bytes (TK7, KW60).
void DeleteRunTK40(AppContext &ctx, int32_t n);
void DeleteRunTK7(AppContext &ctx, int32_t n);
