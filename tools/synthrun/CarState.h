#pragma once

#include "Truth.h"

namespace synth {

struct Scenario;

// What the car itself did at each row of one family's run, for checking the
// derived channels: a table of the same rows as the truth of the run's
// decoding, each row the state at the sample whose data the row holds
// (after a stream gap that closes the rows up, a later sample than the row's
// number), thinned the same way.
// Columns: Time [s], Speed [kph], Distance [m] (since the first sample),
// Gear [-], Heading [Deg] (compass, 0 to 360), Corner Radius [m] (of the
// path, 2000 on straights and wider bends), Accel Longitudinal [g] and
// Accel Lateral [g] (the vehicle's, without mounting angle or noise).
Truth carState(const Scenario &sc, const EncodedRun &run);

} // namespace synth
