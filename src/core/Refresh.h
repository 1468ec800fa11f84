#pragma once

class AppContext;

// The refresh hook: after anything changes the run store, recounts every
// track marker's crossings, recomputes the time slip and asks every open
// result window to rebuild itself, always in the same order. A request that
// arrives while it runs is remembered and run once more afterwards.
void CheckInternalDataStillValid(AppContext &ctx);
// Rewrites the crossing lists of all named markers; a marker that crosses
// nothing loses its name.
void CheckAllTrackMarkers(AppContext &ctx);
