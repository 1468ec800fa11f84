/*
 * Each pipeline step forwards to its optional hook in ctx.hooks and runs it inside trapErrors
 * under the step's own name. When the hook is not set, the step does nothing. CheckForLapMarker is
 * the only step that returns a value.
 */
#include "processing/PipelineSteps.h"

#include "core/AppContext.h"
#include "core/ErrorTrap.h"

void TrackMapGps(AppContext &ctx, int32_t run)
{
    if (ctx.hooks.TrackMapGps)
        trapErrors(ctx, "TrackMapGps", [&] { ctx.hooks.TrackMapGps(ctx, run); });
}

void GenerateWSBReferenceLap(AppContext &ctx, int32_t run)
{
    if (ctx.hooks.GenerateWSBReferenceLap)
        trapErrors(ctx, "GenerateWSBReferenceLap", [&] { ctx.hooks.GenerateWSBReferenceLap(ctx, run); });
}

void OverlayWSBTrackMap(AppContext &ctx, int32_t run)
{
    if (ctx.hooks.OverlayWSBTrackMap)
        trapErrors(ctx, "OverlayWSBTrackMap", [&] { ctx.hooks.OverlayWSBTrackMap(ctx, run); });
}

void AddBeaconTrackMarkers(AppContext &ctx)
{
    if (ctx.hooks.AddBeaconTrackMarkers)
        trapErrors(ctx, "AddBeaconTrackMarkers", [&] { ctx.hooks.AddBeaconTrackMarkers(ctx); });
}

int32_t CheckForLapMarker(AppContext &ctx)
{
    // Stays -1 when no hook is set, and whenever the hook's call does not complete its assignment.
    int32_t slot = -1;
    if (ctx.hooks.CheckForLapMarker)
        trapErrors(ctx, "CheckForLapMarker", [&] { slot = ctx.hooks.CheckForLapMarker(ctx); });
    return slot;
}

void AutoAddLapMarker(AppContext &ctx, int32_t run, float halfLength)
{
    if (ctx.hooks.AutoAddLapMarker)
        trapErrors(ctx, "AutoAddLapMarker", [&] { ctx.hooks.AutoAddLapMarker(ctx, run, halfLength); });
}
