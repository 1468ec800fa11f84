#pragma once

#include "Options.h"

#include <QByteArray>
#include <vector>

namespace devsim {

// The KM60 meter's live frames, as the meter sends them after "z": 4 bytes,
//   byte 0: bit 4 longitudinal whole g, bit 5 lateral whole g, bit 6 lateral
//           sign (set: positive), bit 7 longitudinal sign (set: negative)
//   byte 1, 2: longitudinal and lateral fraction in 1/256 g
//   byte 3: carriage return (13)
//
// The frames a run's records show, one per 10 ms sample: a record stands for
// as many samples as the header's first byte says (1 when that is 0 or above
// 20); the header row and the GPS records (the three after a record whose
// byte 0 has bit 2 set) give none. A record keeps its accelerations in bytes
// 3 and 4 with the bits of byte 7: bit 4 longitudinal whole g, bit 5 its sign
// (set: negative), bit 6 lateral whole g, bit 7 its sign (set: positive).
std::vector<QByteArray> meterFrames(const Run &run);

} // namespace devsim
