#pragma once

#include "Scenario.h"
#include "Tk7Encoder.h"
#include "core/BuildFlags.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace synth {

// One call of the tool: a scenario encoded for some device families.
struct SynthRequest {
    ScenarioOptions scenario;
    std::vector<Family> families;
    QString outDir;
    QString name; // file base name; empty: "<family>_seed<seed>"
    std::vector<StreamFault> faults; // TK7 and KW60 only
    int samplesPerRecord = 1;        // KM60 only
    int truthEvery = 1;              // write every row of the truth table, or every n-th and the marked ones
    bool writeTruth = true;
    bool writeScenario = false;      // the 100 Hz truth of the vehicle itself
};

struct SynthResult {
    bool ok = true;
    QString error;
    QStringList files;
};

// The raw run of one family and the truth of its decoding.
EncodedRun encodeRun(const Scenario &sc, Family family, const SynthRequest &request);

// Writes, per family, <name>.run, <name>.truth.csv, <name>.state.csv (the car's
// own state at the run's rows), <name>.truth.txt and (not for the KM60, whose
// vehicle options live in the meter) <name>.car.
SynthResult writeRuns(const SynthRequest &request);

// The vehicle's own 100 Hz truth: time, position, heading, speed,
// accelerations, engine speed, gear and lap.
QByteArray scenarioCsv(const Scenario &sc);

// "tk40", "tk7", "kw60", "km60".
QString familyKey(Family f);
Family familyFromKey(const QString &key);

} // namespace synth
