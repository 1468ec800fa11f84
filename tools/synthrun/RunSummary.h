#pragma once

#include "core/BuildFlags.h"

#include <QByteArray>
#include <utility>
#include <vector>

namespace synth {

class Truth;
struct Scenario;

// Vehicle option keys and their values as text.
using VehicleOptions = std::vector<std::pair<QByteArray, QByteArray>>;

// Every vehicle option a family's decoder and the processing after it read,
// matching the scenario's car and accelerometer mounting, in the order the
// family's vehicle options dialog writes them (the KM60: meter vehicle 0).
VehicleOptions carOptions(const Scenario &sc, Family family);
// A car file ("Key","Value" lines ended by CR LF) holding the options.
QByteArray carFileText(const VehicleOptions &options);
void addVehicleOptions(Truth &t, const VehicleOptions &options);

// Seed, circuit, GPS rate and dropout, mounting angles, line passes and laps.
void addScenarioSummary(Truth &t, const Scenario &sc);

} // namespace synth
