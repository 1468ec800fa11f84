#pragma once

class AppContext;

// Time slip: every pass through every sector (definitions 90 to 100, from a
// crossing of the start marker to a later crossing of the end marker in one
// run) is compared with the fastest pass through that sector, sample by
// sample at the same point of the sector.
namespace track {

// Rewrites "Rate of Time Slip [%]" (how much faster, as a share of each
// sample's time, positive when gaining, held to -100..100) and "Time Slip
// [s]" (the rate added up since the last lap-marker crossing, or since the
// run's start) on every row of every run, from the crossing lists the
// refresh has just counted. A pass whose length differs from the fastest
// one's by more than about a tenth (a detour, or several laps) is left out.
// Does nothing, and leaves the no-data column as it is, while both channels
// are off; otherwise it also clears the no-data column.
void RecalcTimeSlip(AppContext &ctx);

} // namespace track
