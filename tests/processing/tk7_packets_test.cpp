#include "processing/Tk7Packets.h"

#include "core/RunStore.h"
#include "processing/ProcessDriver.h"
#include "support/TestContext.h"
#include "StreamRuns.h"

#include <gtest/gtest.h>
#include <map>
#include <random>

using namespace tk7;

namespace {

// The good packets and errors a walk over the bytes sees: "9@0" for a
// packet of id 9 at 0, "!@5" for an error at 5.
QStringList walk(const AppContext &ctx, const Bytes &bytes, int64_t *errors = nullptr)
{
    RawBytes raw;
    raw.reset(RawLayout::Stream);
    EXPECT_TRUE(raw.resize(int64_t(bytes.size())));
    std::copy(bytes.begin(), bytes.end(), raw.data());
    PacketWalker w(ctx, raw, 0, int64_t(bytes.size())); // the 0 byte after the stream ends it
    QStringList seen;
    PacketWalker::Step s;
    while (w.next(s))
        seen << (s.kind == PacketWalker::Kind::Packet ? QString::number(s.id) : QStringLiteral("!")) + '@' +
                    QString::number(s.pos);
    if (errors)
        *errors = w.errors();
    return seen;
}

} // namespace

TEST(Tk7Packets, ByteExamples)
{
    const Bytes stampGood{0x09, 0x01, 0x02, 0x03, 0x0F};
    EXPECT_TRUE(CheckCheckSumTK7(stampGood.data(), 0, 5, 4));
    EXPECT_EQ(DecodeU24(stampGood.data() + 1), 66051u);
    const Bytes stampBad{0x09, 0x01, 0x02, 0x03, 0x10};
    EXPECT_FALSE(CheckCheckSumTK7(stampBad.data(), 0, 5, 4));
    EXPECT_FALSE(CheckCheckSumTK7(stampGood.data(), 0, 5, 3)) << "a check byte past the stream";

    const Bytes accel{0x08, 0x81, 0x40, 0x00, 0x80, 0x49};
    ASSERT_TRUE(CheckCheckSumTK7(accel.data(), 0, 6, 5));
    const Accelerations a = DecodeAccelerometer(accel.data() + 1);
    EXPECT_EQ(a.lateral, 1.25f);
    EXPECT_EQ(a.longitudinal, -0.5f);

    EXPECT_EQ(DecodeFreq(be(0, 3).data()), 0.0f);
    EXPECT_NEAR(DecodeFreq(be(60000, 3).data()), 100.0f, 1e-4);
    EXPECT_NEAR(DecodeFreq(be(26666, 3).data()), 225.0f, 0.01);
    EXPECT_NEAR(DecodeAdc(be(12346, 2).data()), 12.346f, 1e-6);
    EXPECT_NEAR(DecodeSpeedPulse(be(1000, 3).data()), 1.379060159f, 1e-6);
    EXPECT_EQ(DecodeDigital(Bytes{1}.data()), 1.0f);
    EXPECT_EQ(DecodeDigital(Bytes{2}.data()), 0.0f);

    EXPECT_EQ(ExtractI32(be(0xFFFFFFFF, 4).data()), -1.0);
    EXPECT_EQ(ExtractI32(be(0x80000000, 4).data()), -2147483648.0);
    EXPECT_EQ(ExtractU32(be(16777217, 4).data()), 16777216.0f) << "single precision loses the low bit";
    const GpsPosition p = DecodeGpsPosition(position(-1.5030200, 52.0002778, 2500).data() + 1);
    EXPECT_NEAR(p.longitude, -1.50302, 1e-9);
    EXPECT_NEAR(p.latitude, 52.0002778, 1e-9);
    EXPECT_EQ(p.accuracy, 25.0f);
    const GpsSpeed v = DecodeGpsSpeed(gpsSpeed(1234, 45).data() + 1);
    EXPECT_EQ(v.speed, 12.34f);
    EXPECT_EQ(v.accuracy, 0.45f);
    const Identity who = DecodeSerialNumber(Bytes{0x0F, 0xB0, 2, 7}.data());
    EXPECT_EQ(who.serial, 4016);
    EXPECT_EQ(who.versionA, 2);
    EXPECT_EQ(who.versionB, 7);
}

TEST(PacketWalker, ResynchronisesAfterErrorsAndStepsOverSerialData)
{
    TestContext t(Family::TK7);
    const struct {
        const char *why;
        Bytes bytes;
        QStringList seen;
    } cases[] = {
        {"a bad check byte is skipped byte by byte",
         Bytes{0x09, 0x01, 0x02, 0x03, 0x10} << stamp(5), {"!@0", "!@1", "!@2", "!@3", "!@4", "9@5"}},
        // A capture saved by a live monitor starts with two zero bytes, and
        // may start inside a packet: here the last bytes of stamp(1).
        {"a capture cut inside a packet", Bytes{0x00, 0x01, 0x0A} << packet(8, {0x81, 0, 0, 0x80}),
         {"!@0", "!@1", "!@2", "8@3"}},
        // The payload holds a well-formed time stamp, which must not be read.
        {"a serial-data packet is one packet", packet(19, Bytes{5} << stamp(7)) << stamp(8), {"19@0", "9@8"}},
        {"a serial packet cut by the stream's end", Bytes{19, 200, 1, 2}, {"!@0", "!@1", "!@2", "!@3"}},
        {"the check byte may be the stream's last byte", Bytes{12, 1, 13}, {"12@0"}},
    };
    for (const auto &c : cases) {
        int64_t errors = 0;
        EXPECT_EQ(walk(t.ctx(), c.bytes, &errors), c.seen) << c.why;
        EXPECT_EQ(errors, c.seen.filter(QStringLiteral("!")).size()) << c.why;
    }
}

TEST(ManageTimeStep, TimeStepTable)
{
    TestContext t(Family::TK7);
    using K = TimeStep;
    struct Expect {
        int64_t row;
        TimeStep::Kind kind;
    };
    const struct {
        const char *why;
        std::vector<uint32_t> stamps;
        std::vector<Expect> steps;
    } cases[] = {
        {"in step", {100, 101, 102}, {{0, K::InStep}, {1, K::InStep}, {2, K::InStep}}},
        {"one missing", {100, 101, 103}, {{0, K::InStep}, {1, K::InStep}, {3, K::Filled}}},
        {"nine missing fill", {100, 101, 111}, {{0, K::InStep}, {1, K::InStep}, {11, K::Filled}}},
        {"ten missing close up", {100, 101, 112, 113}, {{0, K::InStep}, {1, K::InStep}, {2, K::Compressed},
                                                          {3, K::Compressed}}},
        {"repeated", {100, 101, 101, 102}, {{0, K::InStep}, {1, K::InStep}, {1, K::Reused}, {2, K::InStep}}},
        {"nine back", {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 101},
         {{0, K::InStep}, {1, K::InStep}, {2, K::InStep}, {3, K::InStep}, {4, K::InStep}, {5, K::InStep},
          {6, K::InStep}, {7, K::InStep}, {8, K::InStep}, {9, K::InStep}, {1, K::Reused}}},
        // Ten back is ignored and counted; the next in-step stamp is then one
        // behind the count and re-uses its row without writing it.
        {"ten back", {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 100, 110},
         {{0, K::InStep}, {1, K::InStep}, {2, K::InStep}, {3, K::InStep}, {4, K::InStep}, {5, K::InStep},
          {6, K::InStep}, {7, K::InStep}, {8, K::InStep}, {9, K::InStep}, {9, K::Ignored}, {10, K::Reused}}},
        {"older than the first", {100, 95, 96}, {{0, K::InStep}, {-5, K::Reused}, {-4, K::InStep}}},
    };
    for (const auto &c : cases) {
        TimeStepState state;
        int64_t row = 0;
        for (size_t k = 0; k < c.stamps.size(); ++k) {
            const TimeStep s = ManageTimeStep(t.ctx(), state, c.stamps[k], 0, row);
            row = s.row;
            EXPECT_EQ(s.row, c.steps[k].row) << c.why << " stamp " << k;
            EXPECT_EQ(s.kind, c.steps[k].kind) << c.why << " stamp " << k;
        }
    }
}

TEST(ScanRawDataTK7, CountsPacketsErrorsAndMapsPositionsToSamples)
{
    TestContext t(Family::TK7);
    AppContext &ctx = t.ctx();
    installProcessingHooks(ctx);
    ClearCurrentRun(ctx, true);
    Bytes s = packet(6, {0x0F, 0xB0, 2, 7});
    s << stamp(50) << packet(8, {0x81, 0, 0, 0x80}); // sample 0 at 6
    s << stamp(51) << Bytes{0xEE} << state(12, 1);    // sample 1 at 17, an unknown byte at 22
    s << stamp(53) << packet(19, Bytes{2, 9, 9});     // samples 2 and 3 at 26
    s << stamp(52);                                    // back to sample 2 at 36
    appendStream(ctx, Bytes(40, 0xEE));                // a run before it
    appendStream(ctx, s);
    const RunRecord &run = ctx.store.run(2);
    EXPECT_EQ(run.Length, 4) << "rows up to the furthest sample, not the last one";

    // A packet before the position gives the sample in force when it came;
    // a stamp that does not go past the sample asked for gives its position.
    const int64_t at = run.RawStart;
    const struct { int64_t position, sample; int64_t sampleAtPosition, positionOfSample; } cases[] = {
        {at + 17, 1, 0, at + 17},
        {at + 24, 2, 1, at + 26},
        {at + 100, 3, 3, at + 26},
        {at, -1, -1, -1},
    };
    for (const auto &c : cases) {
        int64_t last = 0, position = c.position, sample = c.sample, errors = 0, packets = 0;
        ScanRawDataTK7(ctx, 2, last, position, sample, errors, packets);
        EXPECT_EQ(last, 3);
        EXPECT_EQ(position, c.sampleAtPosition) << c.position - at;
        EXPECT_EQ(sample, c.positionOfSample) << c.sample;
        EXPECT_EQ(packets, 8);
        EXPECT_EQ(errors, 1);
    }
}

namespace {

// A stream of `samples` samples of a logger's packets from stamp `from`
// (stamps wrap at 24 bits): positions and speeds every tenth sample, a
// serial-data packet whose bytes hold a well-formed stamp every 37th. The
// stamps go up by `step`; `steps` changes the step after sample k.
Bytes loggerStream(int samples, uint32_t from, const std::map<int, int> &steps = {}, int step = 1)
{
    Bytes s;
    uint32_t t = from;
    for (int k = 0; k < samples; ++k) {
        s << stamp(t & 0xFFFFFF) << packet(8, {0x81, uint8_t(k), 0, 0x80}) << millivolts(20, uint16_t(k * 7));
        if (k % 10 == 0)
            s << position(-1.5 + k * 1e-5, 52.0, 250) << gpsSpeed(uint32_t(k * 3), 45);
        if (k % 37 == 0)
            s << packet(19, Bytes{6} << stamp(t + 1) << Bytes{0x13});
        s << u24Packet(18, uint32_t(60000 + k));
        const auto changed = steps.find(k);
        t += uint32_t(changed == steps.end() ? step : changed->second);
    }
    return s;
}

// Damage at a fixed schedule: bytes changed, bytes dropped (packets cut) and
// runs of bytes that are no packet's.
Bytes damaged(Bytes s, unsigned seed, int changes, int cuts, int junk)
{
    std::mt19937 random(seed);
    auto at = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    for (int k = 0; k < changes; ++k)
        s[at(s.size())] ^= uint8_t(1 + at(255));
    for (int k = 0; k < cuts; ++k) {
        const size_t from = at(s.size() - 8);
        s.erase(s.begin() + std::ptrdiff_t(from), s.begin() + std::ptrdiff_t(from + 1 + at(6)));
    }
    for (int k = 0; k < junk; ++k) {
        Bytes run(1 + at(40));
        for (uint8_t &b : run)
            b = uint8_t(at(256));
        s.insert(s.begin() + std::ptrdiff_t(at(s.size())), run.begin(), run.end());
    }
    return s;
}

} // namespace

// The row count's walk in stretches (on threads, and up to four at a time
// in one) must give the one walk's answer wherever the stretches meet:
// inside packets, in damage, at a stamp out of step. The stretch counts go
// down to a byte a stretch.
TEST(ScanStreamInStretches, GivesTheOneWalksAnswerWhereverTheStretchesMeet)
{
    TestContext t(Family::TK7);
    AppContext &ctx = t.ctx();
    const Bytes clean = loggerStream(300, 1000);
    const struct {
        const char *why;
        Bytes bytes;
    } cases[] = {
        {"clean", clean},
        {"damaged everywhere", damaged(clean, 7, 60, 25, 20)},
        {"mostly damage", damaged(clean, 11, 1500, 300, 200)},
        {"starts with junk and without stamps", Bytes(300, 0x55) << packet(8, {1, 2, 3, 4}) << clean},
        {"gaps, repeats and stamps far back",
         loggerStream(300, 5000, {{20, 3}, {40, 12}, {60, 0}, {80, -4}, {100, -25}, {101, 26}, {120, 10}, {130, 11},
                                  {140, -8}, {145, -9}, {150, 40}})},
        // Only the last stamp's step shows in the furthest row.
        {"nine missing at the end", loggerStream(60, 700, {{58, 10}})},
        {"ten missing at the end", loggerStream(60, 700, {{58, 11}})},
        {"every stamp two on", loggerStream(300, 900, {{150, 30}}, 2)},
        {"stamps running past 24 bits", loggerStream(200, 0xFFFFFF - 100)},
        {"no stamp at all", Bytes(50, 0x08) << packet(8, {1, 2, 3, 4}) << Bytes{19, 200, 1, 2}},
        {"one byte", Bytes{9}},
    };
    for (const auto &c : cases) {
        ClearCurrentRun(ctx, true);
        appendStream(ctx, Bytes(40, 0xEE)); // a run before it: the stream does not start at 0
        appendStream(ctx, c.bytes);
        const RunRecord &run = ctx.store.run(2);
        // The one walk: the scan asked for a sample's position walks on its own.
        int64_t last = 0, position = -1, sample = 1, errors = 0, packets = 0;
        ScanRawDataTK7(ctx, 2, last, position, sample, errors, packets);
        const int64_t bytes = int64_t(c.bytes.size());
        for (int64_t stretches : {int64_t(2), int64_t(3), int64_t(16), int64_t(61), bytes / 11, bytes / 7, bytes / 5,
                                  bytes / 3, bytes / 2, bytes}) {
            for (int threads : {1, 3}) {
                const StreamScan scan =
                    ScanStreamInStretches(ctx.store.RawData, run.RawStart, run.RawEnd, int(stretches), threads);
                const auto what = QStringLiteral("%1, %2 stretches, %3 threads").arg(c.why).arg(stretches).arg(threads);
                EXPECT_EQ(scan.lastSampleIndex, last) << qPrintable(what);
                EXPECT_EQ(scan.packets, packets) << qPrintable(what);
                EXPECT_EQ(scan.errors, errors) << qPrintable(what);
            }
        }
    }
}

// The load's row count takes the stretches; its notices are the one walk's.
TEST(ScanRawDataTK7, TheRowCountAloneShowsTheOneWalksNotices)
{
    TestContext t(Family::TK7);
    AppContext &ctx = t.ctx();
    ClearCurrentRun(ctx, true);
    appendStream(ctx, damaged(loggerStream(300, 1000), 3, 400, 100, 60));
    QStringList &events = t.services().progress.events;
    for (int64_t carried : {0, 60, 75}) {
        int64_t last = 0, position = -1, sample = 1, errors = carried, packets = 0;
        events.clear();
        ScanRawDataTK7(ctx, 1, last, position, sample, errors, packets);
        const QStringList oneWalk = events;
        ASSERT_GE(oneWalk.size(), 5) << "the stream has enough errors for notices";

        int64_t rowsLast = 0, noPosition = -1, noSample = -1, rowsErrors = carried, rowsPackets = 0;
        events.clear();
        ScanRawDataTK7(ctx, 1, rowsLast, noPosition, noSample, rowsErrors, rowsPackets);
        EXPECT_EQ(events, oneWalk) << carried;
        EXPECT_EQ(rowsLast, last);
        EXPECT_EQ(rowsErrors, errors);
        EXPECT_EQ(rowsPackets, packets);
    }
}
