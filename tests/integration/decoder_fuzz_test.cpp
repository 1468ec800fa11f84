// Random and damaged raw runs through the loader, the decoders and the
// pipeline: whatever the bytes, processing a run must not crash and must not
// write a cell outside the run's own rows. Each run lies between two others
// whose rows (and row 0) are filled with a marker beforehand.
//
// Seeded, so a failure names the case that shows it again. Run it under
// AddressSanitizer too (docs/architecture.md, "Tests").
#include "core/ChannelTable.h"
#include "core/ConfigFiles.h"
#include "core/RunStore.h"
#include "processing/ProcessDriver.h"
#include "runfiles/LoadDataOps.h"
#include "runfiles/RunFileFormat.h"
#include "support/TempDir.h"
#include "support/TestContext.h"
#include "track/TrackHooks.h"

#include <QFile>
#include <gtest/gtest.h>
#include <random>

namespace {

const QString kExamples = QStringLiteral(VELMORA_EXAMPLES "/");
constexpr float kMarker = -12345.5f;

using Rng = std::mt19937_64;

// The stream of a stream run, or the records of a record run row by row.
QByteArray exampleBody(const char *name)
{
    QFile f(kExamples + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    if (QByteArray(name).startsWith("km60"))
        return runfile::readRecordRun(file).records;
    return runfile::readStreamRun(file).stream;
}

int uniform(Rng &rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

void flipBits(QByteArray &bytes, Rng &rng, int flips)
{
    for (int k = 0; k < flips && !bytes.isEmpty(); ++k)
        bytes[uniform(rng, 0, int(bytes.size()) - 1)] ^= char(1 << uniform(rng, 0, 7));
}

// A stream of well-formed packets of random ids and payloads (time stamps
// mostly a few steps either way, sometimes anywhere; serial data of any
// length), then some bits flipped.
QByteArray packetSoup(Rng &rng)
{
    static const int kLengths[31] = {0, 0, 0, 0, 0, 0, 6, 6, 6, 5, 14, 10, 3, 3, 5, 5,
                                     5, 5, 5, 0, 4, 4, 4, 4, 4, 4, 4, 4, 0, 0, 5};
    QByteArray s;
    uint32_t time = uint32_t(uniform(rng, 0, 0xFFFFFF));
    const int packets = uniform(rng, 1, 400);
    for (int k = 0; k < packets; ++k) {
        int id = uniform(rng, 6, 30);
        if (uniform(rng, 0, 2) == 0)
            id = 9; // stamps often, so rows move
        QByteArray p(1, char(id));
        const int n = id == 19 ? uniform(rng, 0, 255) : kLengths[id] - 2;
        if (n < 0)
            continue;
        if (id == 19)
            p += char(n);
        for (int b = 0; b < n; ++b)
            p += char(uniform(rng, 0, 255));
        if (id == 13 || id == 12)
            p[1] = char(uniform(rng, 0, 1));
        if (id == 9) {
            time = uniform(rng, 0, 7) ? uint32_t(time + uniform(rng, -12, 12)) : uint32_t(uniform(rng, 0, 0xFFFFFF));
            p[1] = char(time >> 16);
            p[2] = char(time >> 8);
            p[3] = char(time);
        }
        uint32_t sum = 0;
        for (char c : p)
            sum += uint8_t(c);
        s += p + char(sum);
    }
    flipBits(s, rng, uniform(rng, 0, 3));
    return s;
}

// A window of a real stream or record run, cut anywhere (a capture may start
// inside a packet) and with bits flipped.
QByteArray damagedSlice(const QByteArray &body, Rng &rng, int unit)
{
    const int units = int(body.size()) / unit;
    const int from = uniform(rng, 0, units - 1);
    const int count = uniform(rng, 1, std::min(units - from, 6000 / unit + 1));
    QByteArray s = body.mid(qsizetype(from) * unit, qsizetype(count) * unit);
    flipBits(s, rng, uniform(rng, 0, 40));
    return s;
}

QByteArray randomBytes(Rng &rng, int n)
{
    QByteArray s(n, 0);
    for (char &c : s)
        c = char(uniform(rng, 0, 255));
    return s;
}

// The run file of a build's raw layout from its body bytes.
QByteArray runFile(Family f, const QByteArray &body, uint8_t samplesPerRecord)
{
    if (f == Family::KM60) {
        const int32_t n = int32_t(body.size() / 8);
        return runfile::encodeRecordRun(runfile::KM60Raw, {samplesPerRecord},
                                        reinterpret_cast<const uint8_t *>(body.constData()), n);
    }
    return runfile::encodeStreamRun(f == Family::TK7 ? runfile::TK7Raw : runfile::KW60Raw, body);
}

class Fuzzer {
public:
    explicit Fuzzer(Family f) : family(f), t(f)
    {
        AppContext &ctx = t.ctx();
        SetAvailableVars(ctx);
        // Every channel but the time slip's: the refresh after processing
        // rewrites those (and clears the no-data column) over every run.
        for (int c = 1; c < ch::Count; ++c)
            if (ctx.vars.entry(c).Available && c != ch::TimeSlip && c != ch::TimeSlipRate)
                SetConfig(ctx, ctx.paths.AnalysisCfgPath, ctx.vars.entry(c).Name, -1);
        installRunFileHooks(ctx);
        installProcessingHooks(ctx);
        installTrackHooks(ctx); // the pipeline whole, track map included
        t.prompts().defaultAnswer = Answer::No; // loaded, processed below
        const QByteArray around = f == Family::KM60 ? exampleBody("km60_seed1.run").left(8 * 40)
                                                    : exampleBody("tk7_seed1.run").left(600);
        neighbour = dir.write("neighbour.run", runFile(f, around, 1));
    }

    // Loads the neighbour, the body and the neighbour again, marks every
    // cell outside the middle run, processes it and counts the marks lost.
    void check(const QByteArray &body, uint8_t samplesPerRecord, const std::string &what)
    {
        AppContext &ctx = t.ctx();
        ClearCurrentRun(ctx, true);
        const QString middle = dir.write("fuzzed.run", runFile(family, body, samplesPerRecord));
        for (const QString &file : {neighbour, middle, neighbour})
            LoadDataFromFile(ctx, file);
        RunStore &s = ctx.store;
        if (s.NumRuns != 3) // a body the loader refuses (no record, no byte)
            return;
        SampleMatrix &m = s.RunData;
        const RunRecord &run = s.run(2);
        auto outside = [&](int32_t row) { return row < run.RunStart || row > run.RunEnd; };
        for (int32_t c = 0; c < m.columns(); ++c)
            for (int32_t row = 0; row <= m.lastRow(); ++row)
                if (outside(row))
                    m.column(c)[row] = kMarker;
        ConvertRawToRunData(ctx, 2);
        int64_t lost = 0;
        for (int32_t c = 0; c < m.columns(); ++c)
            for (int32_t row = 0; row <= m.lastRow(); ++row)
                lost += outside(row) && m.column(c)[row] != kMarker;
        EXPECT_EQ(lost, 0) << what << ": cells written outside run 2 (rows " << run.RunStart << " to "
                           << run.RunEnd << ")";
        ++checked;
    }

    Family family;
    TestContext t;
    TempDir dir;
    QString neighbour;
    int checked = 0;
};

} // namespace

TEST(DecoderFuzz, StreamsWriteOnlyTheirOwnRows)
{
    const QByteArray example = exampleBody("tk7_seed1.run");
    for (Family f : {Family::TK7, Family::KW60}) {
        Fuzzer fuzz(f);
        for (uint64_t seed = 1; seed <= 100; ++seed) {
            Rng rng(seed);
            const std::string what = "family " + std::to_string(int(f)) + " seed " + std::to_string(seed);
            fuzz.check(packetSoup(rng), 1, what + " packets");
            fuzz.check(damagedSlice(example, rng, 1), 1, what + " slice");
            fuzz.check(randomBytes(rng, uniform(rng, 1, 300)), 1, what + " bytes");
        }
        EXPECT_GT(fuzz.checked, 250);
    }
}

TEST(DecoderFuzz, MeterRecordsWriteOnlyTheirOwnRows)
{
    const QByteArray example = exampleBody("km60_seed1.run");
    Fuzzer fuzz(Family::KM60);
    for (uint64_t seed = 1; seed <= 120; ++seed) {
        Rng rng(seed);
        const uint8_t spr = uint8_t(uniform(rng, 0, 25));
        const std::string what = "seed " + std::to_string(seed);
        QByteArray records = randomBytes(rng, 8 * uniform(rng, 1, 60));
        fuzz.check(records, spr, what + " records");
        // Flags and pulses set often: blocks close together, pulses far back.
        for (int k = 0; k < records.size(); k += 8)
            records[k] = char(records[k] | (uniform(rng, 0, 1) ? 4 : 0));
        fuzz.check(records, spr, what + " flagged");
        fuzz.check(damagedSlice(example, rng, 8), spr, what + " slice");
    }
    EXPECT_GT(fuzz.checked, 300);
}
