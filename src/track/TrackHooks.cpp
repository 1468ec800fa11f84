/*
 * Fills the context's hook table with the track subsystem's functions, so code that holds only the
 * context reaches the GPS map, the map without GPS, the lap marker handling and the time slip
 * through it.
 */
#include "track/TrackHooks.h"

#include "core/AppContext.h"
#include "track/CalculateTimeSlip.h"
#include "track/SectorsAndLaps.h"
#include "track/TrackMapGpsModule.h"
#include "track/TrackMapNoGpsModule.h"

void installTrackHooks(AppContext &ctx)
{
    ctx.hooks.TrackMapGps = track::TrackMapGps;
    ctx.hooks.CheckForLapMarker = track::CheckForLapMarker;
    ctx.hooks.AutoAddLapMarker = track::AutoAddLapMarker;
    ctx.hooks.RecalcTimeSlip = track::RecalcTimeSlip;
    ctx.hooks.GenerateWSBReferenceLap = track::GenerateWSBReferenceLap;
    ctx.hooks.OverlayWSBTrackMap = track::OverlayWSBTrackMap;
    ctx.hooks.AddBeaconTrackMarkers = track::AddBeaconTrackMarkers;
}
