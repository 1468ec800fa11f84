#pragma once

class AppContext;

// Puts the track subsystem's pipeline steps into the context's hooks: the GPS
// track map, the map without GPS (reference lap, lap overlay, beacon
// markers), the lap marker check and the automatic lap marker; and the time
// slip that the refresh hook recomputes.
void installTrackHooks(AppContext &ctx);
