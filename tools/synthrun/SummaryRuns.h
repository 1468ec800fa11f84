#pragma once

#include "SummaryDrive.h"
#include "SynthRun.h"

namespace synth::summary {

// The truth of a summary run: key=value lines naming every field the record
// holds, each a number in its meaning at the field's resolution, followed by
// its unit where it has one ("Stage4.Time=12.34 s", "SpeedStage1.Distance=45 m").
QByteArray truthText(const TimedRun &run, const QString &fileName, uint64_t seed);

struct SummaryRequest {
    QString outDir;
    QString name = QStringLiteral("km60"); // files are <name>_<kind>_<units>
    uint64_t seed = 1;
    bool writeTruth = true;
};

// Writes the six runs of timedRuns as summary run files (type code 101, the
// 1025 bytes of the meter's record) with a .truth.txt beside each.
SynthResult writeSummaryRuns(const SummaryRequest &request);

} // namespace synth::summary
