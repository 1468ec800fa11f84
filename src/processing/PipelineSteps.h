#pragma once

#include <cstdint>

class AppContext;

// The steps of the derived-channel pipeline, in the order ProcessDerivedVariables
// calls them. Each works on one run's rows in place and reads its options
// afresh from the configuration files at every call.
//
// A step whose body is not written yet leaves the run as it is; each lives in
// the file named beside it, where its body will go.

void ProcessAccels(AppContext &ctx, int32_t run);             // Accelerometers.cpp
void SmartFilterVariables(AppContext &ctx, int32_t run);      // ChannelFilters.cpp: range and rate
void CalcSpeedGPS(AppContext &ctx, int32_t run);              // GpsSpeed.cpp
void CalculateWheelSpeedMph(AppContext &ctx, int32_t run);    // Distances.cpp
void CalcDistances(AppContext &ctx, int32_t run);             // Distances.cpp
void CalcPower(AppContext &ctx, int32_t run);                 // PowerTorque.cpp
void CalcGearRatios(AppContext &ctx, int32_t run);            // Gears.cpp
void CalculateHeadingVariables(AppContext &ctx, int32_t run); // Heading.cpp
void CalculateUserChannels(AppContext &ctx, int32_t run);     // UserChannels.cpp
void LinearFilterVariables(AppContext &ctx, int32_t run);     // ChannelFilters.cpp: over time

// The track subsystem's steps, reached through the context's hooks; each does
// nothing while its hook is empty (TrackSteps.cpp).
void TrackMapGps(AppContext &ctx, int32_t run);
void GenerateWSBReferenceLap(AppContext &ctx, int32_t run);
void OverlayWSBTrackMap(AppContext &ctx, int32_t run);
void AddBeaconTrackMarkers(AppContext &ctx);
// Slot of the first lap marker, -1 when there is none (or no hook).
int32_t CheckForLapMarker(AppContext &ctx);
void AutoAddLapMarker(AppContext &ctx, int32_t run, float halfLength);
