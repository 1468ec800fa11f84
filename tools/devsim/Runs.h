#pragma once

#include "Options.h"

#include <QString>

namespace devsim {

// Runs a summary run occupies in the meter: 128 records of 8 bytes.
constexpr int32_t kSummaryRunRecords = 128;

// A raw run file as a run of the device: for a record-layout file of n
// records, its header row and the n records (L = n + 1). A KM60 summary run
// file (code 101) becomes a summary run of 128 records holding its bytes
// (padded with zeros or cut), typed by its first byte. Nothing, with a reason
// in error, for a file the device cannot hold (wrong family, damaged).
std::optional<Run> runFromFile(const QString &path, Kind kind, QString *error);

// The end address the device reports for each run, so that a host working out
// the lengths from the directory gets each run's record count: the logger's
// addresses run on from run to run; the meter's are those of its own rule
// (the first run's length, then length + run number - 1). Nothing when an
// address does not fit in 24 bits.
std::optional<std::vector<int64_t>> endAddresses(Kind kind, const std::vector<Run> &runs);

// The whole directory reply: 13 bytes per run, then five zero bytes. Each
// record is the run number, the end address (3 bytes, high first), the type,
// a zero, the GPS time (six characters, or "?" and five zeros), a zero.
QByteArray encodeDirectory(Kind kind, const std::vector<Run> &runs);

} // namespace devsim
