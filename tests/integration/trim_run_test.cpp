// Trimming runs of every device family as the run manager does it, with
// the real decoders and the stream pre-scan: the trimmed run keeps exactly
// the rows its processing fills, the runs after it move intact, and the
// trimmed run saved as a raw run file, loaded and processed again gives the
// same rows as processing it in memory.
#include "SynthRun.h"
#include "core/ConfigFiles.h"
#include "core/RunStore.h"
#include "processing/ProcessDriver.h"
#include "runfiles/LoadDataOps.h"
#include "runfiles/SaveDataOps.h"
#include "runfiles/TrimRun.h"
#include "support/TestContext.h"

#include <QDir>
#include <cstring>
#include <gtest/gtest.h>

namespace {

struct Case {
    const char *name;
    Family family;
    int samplesPerRecord = 1;
    int headerByte = -1; // KM60: stored in place of the count the file has
    const char *faults = "";
};

// Every cell of a run's rows, column after column.
std::vector<float> cellsOf(const AppContext &ctx, int32_t r)
{
    const RunStore &s = ctx.store;
    const RunRecord &run = s.run(r);
    std::vector<float> cells;
    for (int32_t c = 0; c < s.RunData.columns(); ++c)
        cells.insert(cells.end(), s.RunData.column(c) + run.RunStart, s.RunData.column(c) + run.RunEnd + 1);
    return cells;
}

// Bit for bit (a missing GPS speed is -1, never NaN, but be exact anyway).
bool same(const std::vector<float> &a, const std::vector<float> &b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

QString writeRun(const TestContext &t, const Case &c)
{
    synth::SynthRequest request;
    request.scenario.seed = 3;
    request.scenario.minutes = 1;
    request.scenario.gpsHz = 10;
    request.families = {c.family};
    request.samplesPerRecord = c.samplesPerRecord;
    request.outDir = t.root() + "/runs";
    request.name = "run";
    request.writeTruth = false;
    if (*c.faults) {
        EXPECT_TRUE(synth::parseFaults(QString::fromLatin1(c.faults), request.faults, nullptr));
    }
    QDir().mkpath(request.outDir);
    const synth::SynthResult written = synth::writeRuns(request);
    EXPECT_TRUE(written.ok) << written.error.toStdString();
    return request.outDir + "/run.run";
}

// Every channel the build offers on, the run files' and processing's hooks.
void prepare(TestContext &t)
{
    AppContext &ctx = t.ctx();
    SetAvailableVars(ctx);
    for (int ch = 1; ch < ch::Count; ++ch)
        if (ctx.vars.entry(ch).Available)
            SetConfig(ctx, ctx.paths.AnalysisCfgPath, ctx.vars.entry(ch).Name, -1);
    installRunFileHooks(ctx);
    installProcessingHooks(ctx);
    ClearCurrentRun(ctx, true);
}

// Rows of run 1 at which the TK40 decoder reads a GPS block.
std::vector<int32_t> tk40BlockRows(const AppContext &ctx)
{
    const RunRecord &run = ctx.store.run(1);
    const RawBytes &raw = ctx.store.RawData;
    std::vector<int32_t> rows;
    int32_t row = 0;
    for (int64_t i = run.RawStart; i <= run.RawEnd; ++row) {
        const bool block = tk40InGpsWindow(run.RawStart, run.RawEnd, i) && tk40GpsBlockStartsAt(raw, i);
        if (block)
            rows.push_back(row);
        i += block ? 8 : 1;
    }
    return rows;
}

// The rows to keep of run r: for the TK40, a GPS block starting three
// records after the new first record and one as the last but one row, so
// that neither is inside the trimmed run's block window; otherwise a stretch
// that starts and ends inside a record of several samples and cuts across
// the stream's gaps.
std::pair<int32_t, int32_t> keptRows(const AppContext &ctx, Family family, int32_t r)
{
    const int32_t length = ctx.store.run(r).Length;
    if (family != Family::TK40)
        return {1003, length - 1999};
    const std::vector<int32_t> blocks = tk40BlockRows(ctx);
    EXPECT_GT(blocks.size(), 20u);
    const auto first = std::find_if(blocks.begin(), blocks.end(), [](int32_t b) { return b > 800; });
    const auto last = std::find_if(blocks.rbegin(), blocks.rend(), [&](int32_t b) { return b < length - 800; });
    return {*first - 3, *last + 1};
}

} // namespace

TEST(TrimRunProcessed, KeepsTheRowsProcessingFillsAndMovesTheOtherRunsIntact)
{
    const Case cases[] = {
        {"TK40", Family::TK40},
        {"KM60 1 sample a record", Family::KM60, 1},
        {"KM60 5 samples a record", Family::KM60, 5},
        {"KM60 header byte 0", Family::KM60, 1, 0},
        {"KM60 header byte 25", Family::KM60, 1, 25},
        {"TK7 with gaps", Family::TK7, 1, -1, "gap:4@10.02,gap:12@25,gap:3@49.99"},
        {"KW60", Family::KW60, 1, -1, "gap:15@10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestContext t(c.family);
        prepare(t);
        AppContext &ctx = t.ctx();
        RunStore &s = ctx.store;
        const QString file = writeRun(t, c);
        t.prompts().openResults = {{file, file, file}};
        t.prompts().answers = {Answer::Yes};
        LoadDataFromFile(ctx, QString());
        ASSERT_EQ(s.NumRuns, 3);
        if (c.headerByte >= 0)
            for (int32_t r = 1; r <= 3; ++r)
                s.run(r).RawHeader[0] = uint8_t(c.headerByte);

        // The last run first: nothing else moves.
        {
            const auto [first, last] = keptRows(ctx, c.family, 3);
            const std::vector<float> before1 = cellsOf(ctx, 1), before2 = cellsOf(ctx, 2);
            const auto records = s.RunInfo;
            ASSERT_TRUE(TrimRunData(ctx, 3, first, last));
            EXPECT_EQ(storeFault(ctx), QString());
            EXPECT_EQ(s.run(1), records[1]);
            EXPECT_EQ(s.run(2), records[2]);
            EXPECT_TRUE(same(cellsOf(ctx, 1), before1));
            EXPECT_TRUE(same(cellsOf(ctx, 2), before2));
            EXPECT_EQ(s.RunData.lastRow(), s.run(3).RunEnd);
            EXPECT_EQ(s.RawData.upper(), s.run(3).RawEnd);
        }

        // Run 1 of 3: the others move down by what was removed, intact.
        const auto [first, last] = keptRows(ctx, c.family, 1);
        const RunRecord old1 = s.run(1), old2 = s.run(2), old3 = s.run(3);
        const std::vector<float> before1 = cellsOf(ctx, 1), before2 = cellsOf(ctx, 2), before3 = cellsOf(ctx, 3);
        ASSERT_TRUE(TrimRunData(ctx, 1, first, last));
        EXPECT_EQ(storeFault(ctx), QString());
        const RunRecord &run1 = s.run(1);
        const int32_t rowsRemoved = old1.Length - run1.Length;
        const int32_t rawRemoved = old1.RawEnd - run1.RawEnd;
        EXPECT_GT(rawRemoved, 0);
        for (auto [now, was] : {std::pair{&s.run(2), &old2}, std::pair{&s.run(3), &old3}}) {
            EXPECT_EQ(now->Length, was->Length);
            EXPECT_EQ(now->RunStart, was->RunStart - rowsRemoved);
            EXPECT_EQ(now->RawStart, was->RawStart - rawRemoved);
            EXPECT_EQ(now->Name, was->Name);
            EXPECT_EQ(now->Notes, was->Notes);
        }
        EXPECT_TRUE(same(cellsOf(ctx, 2), before2));
        EXPECT_TRUE(same(cellsOf(ctx, 3), before3));
        // The trimmed run has the rows a load of its raw data gives: for the
        // TK40 the two blocks near its ends are samples now, 7 rows more each.
        EXPECT_EQ(run1.RunEnd, runEndFromRaw(ctx, 1));
        if (c.family == Family::TK40) {
            EXPECT_EQ(run1.Length, last - first + 1 + 14);
        }
        const int32_t trimmedLength = run1.Length;
        // Its first kept rows are the stretch as it was processed.
        const int32_t kept = std::min(run1.Length, last - first + 1);
        const int32_t col = ctx.vars.column(ch::AccelLat);
        for (int32_t i = 0; i < kept; i += 97)
            ASSERT_EQ(s.RunData.at(run1.RunStart + i, col), before1[size_t(col) * old1.Length + first + i]) << i;

        // Processed again as from a fresh start, it writes no row of another run.
        s.GpsOrigin = GpsOriginPoint{};
        ctx.hooks.ConvertRawToRunData(ctx, 1);
        EXPECT_EQ(storeFault(ctx), QString());
        EXPECT_TRUE(same(cellsOf(ctx, 2), before2));
        EXPECT_TRUE(same(cellsOf(ctx, 3), before3));
        const std::vector<float> processed = cellsOf(ctx, 1);
        const QString notes = run1.Notes;

        // Saved raw, loaded into an empty store and processed: the same rows.
        const QString saved = t.root() + "/trimmed.run";
        ASSERT_TRUE(SaveRawDataToFile(ctx, 1, saved));
        ClearCurrentRun(ctx, true);
        t.prompts().answers = {Answer::Yes};
        LoadDataFromFile(ctx, saved);
        ASSERT_EQ(s.NumRuns, 1);
        if (c.headerByte >= 0) {
            EXPECT_EQ(s.run(1).RawHeader[0], uint8_t(c.headerByte));
        }
        EXPECT_EQ(s.run(1).Length, trimmedLength);
        EXPECT_TRUE(same(cellsOf(ctx, 1), processed));
        EXPECT_EQ(s.run(1).Notes, notes);
    }
}
