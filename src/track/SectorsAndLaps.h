#pragma once

#include <QString>
#include <cstdint>

class AppContext;

// Track markers, the lap marker and the markers placed automatically.
//
// A marker is a line across the track in map metres (slots 1 to 99 of
// RunStore::TrackMarkers; an empty name marks a free slot). Names are unique
// when compared with every "#" removed. The lap marker is the lowest slot
// whose name holds a "#", written as one "#" in front of the name; measurement
// and sector definitions name it with the same "#".
namespace track {

// The lap marker's slot (1 to 100), -1 when no name holds a "#". Every later
// name holding a "#" loses it, so the lap marker stays unique.
int32_t CheckForLapMarker(AppContext &ctx);

// Makes the named marker in slot (1 to 99) the lap marker, moving the "#" of
// the measurement and sector definitions with it. When no lap marker existed,
// AutoPlaceSectors is 1 and no sector is defined, places the automatic
// sectors on run 1. Does not run the refresh hook.
void SetLapMarker(AppContext &ctx, int32_t slot);

// The lowest free slot of 1 to 99 and the first of name, name1, name2, ...
// that no marker has (with "#" removed). Writes nothing into the markers.
// False when every slot is taken; slot is then 100 and name unchanged.
bool AllocateTrackMarker(AppContext &ctx, int32_t &slot, QString &name);

// Names the slot and lays its line across the driven path at the row: centred
// on the row's position, 2 * halfLength metres long, square to the direction
// of travel over the 10 rows before it. The crossing lists are left to the
// refresh hook.
void PlaceTrackMarkerAtSample(AppContext &ctx, int32_t slot, int32_t sample, float halfLength, const QString &name);

// The corner score of run r into the no-data column: speed (km/h) times the
// path's radius (m, at most 2000), smoothed over one second. Large on fast
// straights, small in slow corners.
void CalculateCurvesInNodata(AppContext &ctx, int32_t r);

// A new marker across the fastest point of the straightest stretch of run r,
// made the lap marker; runs the refresh hook before and after making it so.
// Tells the user when the run is too short or the markers are all used.
void AutoAddLapMarker(AppContext &ctx, int32_t r, float halfLength);

// Divides the shortest lap of run r (or, with fewer than two laps, the run
// between new "Start of Run" and "End of Run" markers) into boundaries + 1
// sectors of about equal length, a new marker at each boundary, and rewrites
// the sector definitions. When the free slots do not suffice nothing changes
// and the user is told. Does not run the refresh hook.
void AutoAddSectorMarkers(AppContext &ctx, int32_t r, int32_t boundaries, float halfLength);

// The notice of a full marker set.
QString fullMarkerSetText();
// The notice of runs without a track map (Position X and Y not selected).
QString noTrackMapText();

} // namespace track
