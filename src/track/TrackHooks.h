#pragma once

class AppContext;

// Puts the track subsystem's pipeline steps into the context's hooks: the GPS
// track map, the lap marker check and the automatic lap marker.
void installTrackHooks(AppContext &ctx);
