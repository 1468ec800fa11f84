#pragma once

#include "core/BuildFlags.h"

#include <QByteArray>
#include <array>
#include <cstdint>

// The run file family (".run"): every file starts with the magic 7576 and its
// hardware type code. Raw run files hold one run's device bytes exactly as the
// device produced them.
namespace runfile {

constexpr int32_t kMagic = 7576;

// The second number of every run file.
enum TypeCode : int32_t {
    TK40Raw = 1,       // record layout
    KM60Raw = 202,     // record layout
    TK7Raw = 200,      // stream layout
    KW60Raw = 201,     // stream layout
    TK40Analysis = 10,
    TK7Analysis = 7,
    KW60Analysis = 8,
    KM60Analysis = 9,
    KM60Summary = 101,
};

// A record-layout raw run file: header, the record count n, then eight column
// blocks of n + 1 bytes (row 0 is the run's header row). records holds the n
// records row by row, 8 bytes each.
QByteArray encodeRecordRun(int32_t code, const std::array<uint8_t, 8> &rawHeader,
                           const uint8_t *records, int32_t recordCount);

// A stream-layout raw run file: header, then the stream bytes (no count).
QByteArray encodeStreamRun(int32_t code, const QByteArray &stream);

} // namespace runfile
