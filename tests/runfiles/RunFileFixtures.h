#pragma once

// Raw run files and a store fixture shared by the loading and saving tests.

#include "core/RunStore.h"
#include "runfiles/RunFileFormat.h"
#include "support/TestContext.h"

#include <QStringList>
#include <array>
#include <vector>

namespace fixture {

inline QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// n records of 8 bytes, distinct per seed, row and column.
inline std::vector<uint8_t> records(int32_t n, int seed)
{
    std::vector<uint8_t> rows(static_cast<size_t>(n) * 8);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<uint8_t>(i * 7 + (i >> 8) + seed * 31);
    return rows;
}

inline std::array<uint8_t, 8> headerRow(int seed)
{
    std::array<uint8_t, 8> h{};
    for (int k = 0; k < 8; ++k)
        h[size_t(k)] = static_cast<uint8_t>(0xA0 + k + seed);
    return h;
}

inline QByteArray recordFile(int32_t code, int32_t n, int seed = 0)
{
    const std::vector<uint8_t> rows = records(n, seed);
    return runfile::encodeRecordRun(code, headerRow(seed), rows.data(), n);
}

inline QByteArray stream(int64_t m, int seed = 0)
{
    QByteArray s(static_cast<qsizetype>(m), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        s[i] = static_cast<char>(i * 13 + seed * 5 + 1);
    return s;
}

inline QByteArray streamFile(int32_t code, int64_t m, int seed = 0)
{
    return runfile::encodeStreamRun(code, stream(m, seed));
}

// The raw run file code of a family's builds.
inline int32_t rawCode(Family f)
{
    BuildFlags flags;
    flags.setFamily(f);
    return runfile::rawCodeFor(flags);
}

inline QByteArray rawFile(Family f, int32_t size, int seed = 0)
{
    const int32_t code = rawCode(f);
    return code == runfile::TK40Raw || code == runfile::KM60Raw ? recordFile(code, size, seed)
                                                                 : streamFile(code, size, seed);
}

// What the tests compare to tell that a refused load changed nothing.
struct StoreSnapshot {
    int32_t numRuns;
    std::array<RunRecord, 12> runInfo;
    QByteArray raw;
    int32_t lastRow;
    int32_t columns;
    std::vector<SummaryRun> summaries;
    std::array<TrackMarker, 101> markers;

    explicit StoreSnapshot(const RunStore &s)
        : numRuns(s.NumRuns), runInfo(s.RunInfo),
          raw(reinterpret_cast<const char *>(s.RawData.data()), s.RawData.byteCount()),
          lastRow(s.RunData.lastRow()), columns(s.RunData.columns()), summaries(s.SummaryRunList),
          markers(s.TrackMarkers)
    {
    }
    bool operator==(const StoreSnapshot &) const = default;
};

// A test context of a build, its store cleared as at start-up, recording the
// menu lock and the processing calls.
class LoadContext : public TestContext {
public:
    explicit LoadContext(Family f) : TestContext(f)
    {
        ClearCurrentRun(ctx(), true);
        ctx().hooks.DisableMainMenus = [this](AppContext &) { menus << QStringLiteral("disable"); };
        ctx().hooks.EnableMainMenus = [this](AppContext &) { menus << QStringLiteral("enable"); };
        ctx().hooks.ConvertRawToRunData = [this](AppContext &, int32_t run) { processed.push_back(run); };
        // Stream runs: one row per 4 bytes, as a stand-in for the decoder's pre-scan.
        ctx().hooks.streamLastSampleIndex = [](AppContext &c, int32_t run) -> int64_t {
            const RunRecord &r = c.store.run(run);
            return (int64_t(r.RawEnd) - r.RawStart) / 4;
        };
    }

    QString file(const QString &name, const QByteArray &bytes) const
    {
        return write(QStringLiteral("runs/") + name, bytes);
    }
    StoreSnapshot snapshot() { return StoreSnapshot(ctx().store); }

    QStringList menus;
    std::vector<int32_t> processed;
};

} // namespace fixture
