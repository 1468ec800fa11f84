#pragma once

// Small TK40 runs for the processing tests, laid out byte by byte.

#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/RunStore.h"

#include <QByteArray>
#include <array>
#include <gtest/gtest.h>
#include <vector>

using Record = std::array<uint8_t, 8>;
using Records = std::vector<Record>;

inline Records plainRecords(int n) { return Records(size_t(n)); }

// Appends a record-layout run and reserves its rows, as the loader does.
inline void appendRun(AppContext &ctx, const Records &records, Record header = {})
{
    RunStore &s = ctx.store;
    const int32_t r = ++s.NumRuns;
    RunRecord &run = s.run(r);
    run.Name = QStringLiteral("Run %1").arg(r);
    run.RawStart = r == 1 ? 0 : s.run(r - 1).RawEnd + 1;
    run.RawEnd = run.RawStart + int32_t(records.size()) - 1;
    run.RawHeader = header;
    ASSERT_TRUE(PreserveRawData(ctx, std::max(run.RawEnd, 1)));
    for (size_t k = 0; k < records.size(); ++k)
        std::copy(records[k].begin(), records[k].end(), s.RawData.record(run.RawStart + int64_t(k)));
    ASSERT_TRUE(AllocateRunArray(ctx, r));
}

// Sets the GPS flag on record `flagged` and writes the text, padded with
// blanks to 56 characters, into the seven records after it: the first eight
// characters go into the last record, the last eight into the first.
inline void putGpsBlock(Records &recs, size_t flagged, QByteArray text)
{
    text = text.leftJustified(56, ' ', true);
    recs[flagged][2] |= 1;
    for (int k = 0; k < 7; ++k)
        for (int b = 0; b < 8; ++b)
            recs[flagged + 7 - size_t(k)][size_t(b)] = uint8_t(text[8 * k + b]);
}

// A sentence as the logger writes it: ",time,sats,lat,N|S,lon,E|W,knots,".
inline QByteArray gpsSentence(const char *lat, const char *ns, const char *lon, const char *ew,
                              const char *sats = "8", const char *knots = "10.0", const char *time = "123456")
{
    return QByteArray(",") + time + "," + sats + "," + lat + "," + ns + "," + lon + "," + ew + "," + knots + ",";
}

// Writes -1 (active) for each channel name into the analysis configuration
// and rebuilds the channel table with a cleared store.
inline void activate(AppContext &ctx, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        SetConfig(ctx, ctx.paths.AnalysisCfgPath, QString::fromLatin1(n), -1);
    ClearCurrentRun(ctx, true);
}

inline float value(const AppContext &ctx, int channel, int32_t row)
{
    return ctx.store.RunData.at(row, ctx.vars.column(channel));
}
