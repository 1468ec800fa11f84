#pragma once

// Qt's raster drawing (its image fills, line and blend routines) can return
// with the upper halves of the processor's wide vector registers still in
// use. Until something clears them, every scalar floating-point instruction
// that follows pays for merging with those halves: measured here, the
// graph's point loop ran five times slower after one fillRect than before
// it. The surfaces clear the state after drawing and the application before
// each event, so the program's own loops always start clean.
namespace kv {

// Clears the upper halves of the wide vector registers where the processor
// has them; a few cycles, and nothing elsewhere.
void clearUpperVectorState();

} // namespace kv
