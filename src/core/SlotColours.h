#pragma once

#include <cstdint>

class AppContext;

// The fixed colour (0x00BBGGRR) of run and display slot 0 to 9 in graphs and
// on the track map. Any other index gives grey and a debug-log line. With
// inverted each component c becomes 255 - c, so that drawing in
// exclusive-or mode on white shows the slot's own colour.
uint32_t KvColorIndex(const AppContext &ctx, int32_t index, bool inverted);
