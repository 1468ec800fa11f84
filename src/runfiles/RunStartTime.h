#pragma once

#include <cstdint>

class AppContext;

// The time of day of the rows of the channel export.
//
// A time of day as hhmmss.ss is hours * 10000 + minutes * 100 + seconds with
// hundredths (14:35:12.25 is 143512.25); seconds of the day count from
// midnight. Both conversions take the hours modulo 24 (with the sign of the
// hours), so a time past midnight wraps into the next day's first hours.
double Time2Seconds(double hhmmss);
// The seconds are rounded to hundredths first, so no time reads 60.00 seconds.
double Seconds2Time(double seconds);

// The UTC time of day (hhmmss.ss) of row 0 of the sample matrix as run n's
// GPS tells it: row i of the matrix lies at
// Seconds2Time(Time2Seconds(start) + i * 0.01).
//
// The time comes from the GPS text blocks of TK40 raw data. A fix is
// accepted from the third block of the raw data on, with at least 4
// satellites, a time field that is a number, and its row (0.9 s before the
// row read after its block) inside run n after the run's first row. The
// first accepted fix sets a time base of 0.01 s a row; the base is then
// corrected by the median of the other fixes' differences from it, in steps
// of 0.01 s from -4.99 s on (the fixes' whole seconds lag their true times,
// so a single fix would misplace the base). 0, with a debug line, when the
// run has no accepted fix, in other builds and for a run not in memory.
double CalculateRunStartTime(const AppContext &ctx, int32_t run);
