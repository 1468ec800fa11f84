#pragma once

// Summary runs written out by hand for the explorer's tests: one record of
// each kind with a label that tells it apart, and the list they go into.

#include "RecordBytes.h"
#include "core/StoreTypes.h"

#include <initializer_list>
#include <vector>

// Quarter mile, 12.34 s @ 110.7 (Stage4 time D2 04, speed 04 53).
inline QByteArray quarterMile(uint8_t timeLow = 0xD2)
{
    return recordBytes(96, {{0, {3}}, {59, {0x28, timeLow, 0x04, 0x04, 0x53}}});
}
// Time between speeds, 30 - 70 in 4.56.
inline QByteArray betweenSpeeds() { return recordBytes(128, {{0, {5}}, {34, {0xC8, 0x01}}, {40, {0x01, 0x2C, 0x02, 0xBC}}}); }
// Time over distance in a metric record: 402 m (as stored) in 13.43 s.
inline QByteArray overDistance()
{
    return recordBytes(64, {{0, {7}}, {32, {0x60, 0x01, 0x92, 0x03, 0xE8, 0x05, 0x3F, 0x00, 0x2D}}});
}

inline SummaryRun summaryRun(const QByteArray &record, const QString &notes = QString())
{
    SummaryRun run;
    run.Name = notes;
    run.Data = {0, std::vector<uint8_t>(record.begin(), record.end()), true};
    return run;
}

// Entry 0 empty, then the runs in order.
inline std::vector<SummaryRun> summaryList(std::initializer_list<SummaryRun> runs)
{
    std::vector<SummaryRun> list{SummaryRun{}};
    list.insert(list.end(), runs.begin(), runs.end());
    return list;
}
