#pragma once

#include "Scenario.h"
#include "SummaryEncoder.h"

#include <QString>
#include <vector>

namespace synth::summary {

// One timed test the meter ran: the car driven in a straight line, at full
// throttle, and the meter's measurements of it, kept at the record's
// resolution (so the record's bytes hold exactly these numbers).
struct TimedRun {
    QByteArray key;  // "quarter_mile_imperial", "between_speeds_metric"...
    QString carName; // the meter vehicle's name, without the padding
    SummaryResult result;
};

// The six tests of the examples, each kind in an imperial (mph, feet, hp)
// and a metric (kph, metres, kW) set-up of the meter:
// - a quarter mile from standstill: roll-out (1 ft), 60 ft / 18 m,
//   330 ft / 101 m, 1/8 mile / 201 m, 1/4 mile / 402 m, 0-60 and 0-100 mph /
//   0-100 and 0-160 kph (zero when not reached within the quarter mile);
// - a time between speeds, 30 to 70 mph / 50 to 110 kph, from a steady 20 mph
//   / 40 kph, a step every 10 mph / 10 kph;
// - a time over distance from standstill, 1000 ft / 1000 m.
// Standing starts count time and distance from the car's first movement; the
// reaction time is the wait before it. A time between speeds counts from the
// moment the start speed is passed. The seed draws each run's reaction time
// and grip.
std::vector<TimedRun> timedRuns(uint64_t seed, const CarParameters &car = {});

} // namespace synth::summary
