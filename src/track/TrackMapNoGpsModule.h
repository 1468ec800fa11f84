#pragma once

#include <cstdint>

class AppContext;

// The map of runs without GPS (mapping modes 1 and 2): wheel speed, lateral
// acceleration and track-side beacons.
//
// One good lap of the reference run (ReferenceLap.Run) is dead-reckoned,
// bent until it closes into a loop and stored as the reference lap: a point
// every 0.1 m, its length and its beacon-to-beacon section lengths. Every run
// is then laid onto that loop stretch by stretch between beacon passes,
// each stretch scaled to the distance measured over it; what cannot be
// matched is dead-reckoned as an open path. The map's frame starts at the
// reference lap's first beacon at (0, 0) heading along +Y.
namespace track {

struct BeaconTable;

// Picks the complete lap of run r with the highest minimum wheel speed,
// closes it into a loop and stores it as the reference lap; the run's map
// positions are cleared afterwards. Without a complete lap the reference lap
// stays as it was.
void GenerateWSBReferenceLap(AppContext &ctx, int32_t r);

// Writes into the map positions of rows from..to the lap reckoned from
// (0, 0), with the lateral accelerations (a private copy) corrected until
// the path ends within 0.1 m of its start, having turned once round.
void CloseTrackMap(AppContext &ctx, int32_t fromRow, int32_t toRow);

// Stores lap `lap` of the table (beacon 1 to beacon 1 of the next lap) from
// the map positions and distances of run r as the reference lap. A lap of no
// length stores nothing.
void SetRefLap(AppContext &ctx, int32_t lap, const BeaconTable &table, int32_t r);

// Lays run r onto the reference lap (options OverLayLaps and
// AllDataOntoTrack); without OverLayLaps = 1 or a reference lap the run is
// one open path from its first row's position.
void OverlayWSBTrackMap(AppContext &ctx, int32_t r);

// Dead-reckons rows from..to of one run (backwards when from > to) from the
// position at `from` with heading 0; the wheel speed changes sign going
// backwards.
void TrackMapOpenSection(AppContext &ctx, int32_t fromRow, int32_t toRow);

// Copies reference points into the map positions of rows from..to of run r
// (either direction): `offset` metres along the reference lap at `from`,
// the distance driven divided by `scale`, wrapping round the lap. A scale
// of 0 leaves the rows as they are.
void OverLayLapOnToReference(AppContext &ctx, int32_t fromRow, int32_t toRow, int32_t r, float offset, float scale);

// Lays a 5 m marker across the reference lap at each beacon, named
// "Beacon #" and its number; a name already in use is not added again.
void AddBeaconTrackMarkers(AppContext &ctx);

namespace nogps {
// The dead-reckoning step of the GPS map, made to run backwards too: only a
// speed of exactly 0 leaves everything unchanged; a negative speed steps back
// along the path (the turn and the step change sign). Returns 0.
int16_t CalcCourse(float latAccel, float speed, float &x, float &y, float &heading, float distMultiplier);
} // namespace nogps

} // namespace track
