#include "SummaryEncoder.h"

#include <gtest/gtest.h>
#include <initializer_list>

using namespace synth::summary;

namespace {

// A record of 1025 zero bytes with bytes written out by hand at offsets.
struct Patch {
    int at;
    std::initializer_list<int> bytes;
};

QByteArray expectedRecord(std::initializer_list<Patch> patches)
{
    QByteArray r(kRecordBytes, '\0');
    for (const Patch &p : patches) {
        int i = p.at;
        for (int b : p.bytes)
            r[i++] = char(uint8_t(b));
    }
    return r;
}

// Where two records differ, for a readable failure.
std::string firstDifference(const QByteArray &got, const QByteArray &want)
{
    if (got.size() != want.size())
        return "size " + std::to_string(got.size()) + " against " + std::to_string(want.size());
    for (int i = 0; i < got.size(); ++i)
        if (got[i] != want[i])
            return "byte " + std::to_string(i) + ": " + std::to_string(uint8_t(got[i])) + " against " +
                   std::to_string(uint8_t(want[i]));
    return {};
}

MeterVehicle hatchback()
{
    MeterVehicle v;
    v.name = "Hatchback 2.0 GT";
    v.mass = 1500;
    v.rollFactor = 0.015;
    v.tiltFactor = 0.255;
    v.cda = 0.85;
    v.rollingResistance = 0.012;
    v.smoothingFactor = 0;
    return v;
}

// The vehicle's bytes: characters 1 to 14 at 18, 15 and 16 at 2; the mass
// and drag area high byte first; the factors a thousandth a step.
const std::initializer_list<Patch> kHatchback = {
    {2, {'G', 'T'}},
    {4, {0x05, 0xDC, 15, 255, 0x00, 0x55, 12, 0}},
    {18, {'H', 'a', 't', 'c', 'h', 'b', 'a', 'c', 'k', ' ', '2', '.', '0', ' '}},
};

QByteArray withVehicle(std::initializer_list<Patch> patches)
{
    QByteArray r = expectedRecord(patches);
    const QByteArray v = expectedRecord(kHatchback);
    for (const Patch &p : kHatchback)
        for (int i = p.at; i < p.at + int(p.bytes.size()); ++i)
            r[i] = v[i];
    return r;
}

PeakValues somePeaks()
{
    PeakValues p;
    p.power = 215;
    p.powerSpeed = 96.9;
    p.powerTime = 9.62;
    p.powerDistance = 846;
    p.g = 0.85;
    p.gSpeed = 3.9;
    p.gTime = 0.3;
    p.gDistance = 1;
    return p;
}

// Every word high first; the distance of peak power last.
std::initializer_list<int> somePeakBytes()
{
    static const std::initializer_list<int> b = {0,    0x00, 0xD7, 0x03, 0xC9, 0x03, 0xC2, 85,
                                                 0x00, 0x27, 0x00, 0x1E, 0x00, 0x01, 0x03, 0x4E};
    return b;
}

} // namespace

TEST(SummaryRecord, QuarterMileStagesMixBothByteOrders)
{
    SummaryResult r;
    r.kind = TestKind::QuarterMile;
    r.vehicle = hatchback();
    QuarterMile &q = r.quarterMile;
    q.reactionTime = 0.45;
    q.rollOut = {0.85, 0.34, 4.7};
    q.stage1 = {0.79, 2.18, 38.9};
    q.stage2 = {0.39, 5.47, 70.8};
    q.stage3 = {0.28, 8.25, 89};
    q.stage4 = {0.19, 12.34, 110.7};
    q.speedStage1 = {0.49, 4.06, 150};
    // 0-100 mph not reached: the stage stays zero.
    r.peaks = somePeaks();

    // A stage: g, time low byte first, speed high byte first; a speed
    // stage: g, time low first, whole distance high first. The reaction time
    // is low first.
    const QByteArray want = withVehicle({
        {0, {3}},
        {35, {85, 0x22, 0x00, 0x00, 0x2F}},
        {40, {79, 0xDA, 0x00, 0x01, 0x85}},
        {45, {0x2D, 0x00}},
        {49, {39, 0x23, 0x02, 0x02, 0xC4}},
        {54, {28, 0x39, 0x03, 0x03, 0x7A}},
        {59, {19, 0xD2, 0x04, 0x04, 0x53}},
        {65, {49, 0x96, 0x01, 0x00, 0x96}},
        {80, somePeakBytes()},
    });
    const QByteArray got = encodeSummaryRecord(r);
    EXPECT_EQ(got, want) << firstDifference(got, want);

    // Unit choices: kW bit 7, kph bit 6, metres bit 5.
    for (const auto &[units, flags] : {std::pair{Units{true, true, true}, 0xE0}, std::pair{Units{true, false, false}, 0x80},
                                       std::pair{Units{false, true, false}, 0x40}, std::pair{Units{false, false, true}, 0x20}}) {
        r.units = units;
        EXPECT_EQ(uint8_t(encodeSummaryRecord(r)[32]), flags);
    }
}

TEST(SummaryRecord, BetweenSpeedsBlocksThenPeaksBehindTheLast)
{
    SummaryResult r;
    r.kind = TestKind::BetweenSpeeds;
    r.vehicle = hatchback();
    r.units = {true, true, true};
    BetweenSpeeds &b = r.betweenSpeeds;
    b.totalTime = 3.68;
    b.startSpeed = 30;
    b.endSpeed = 70;
    b.steps = {{0.77, 0.55, 28, 40, 214}, {0.59, 1.51, 91, 50, 209}, {0.49, 2.36, 160, 60, 215}, {0.4, 3.68, 285, 70, 212}};
    r.peaks = somePeaks();

    // Total time low first; speeds high first. Block i from 32 + 16 i: g at
    // +1, time low first at +2, distance at +4, speed at +10 and power at +12
    // high first.
    const QByteArray want = withVehicle({
        {0, {5}},
        {32, {0xE0, 0, 0x70, 0x01, 0, 0, 0, 0, 0x01, 0x2C, 0x02, 0xBC}},
        {48, {0, 77, 0x37, 0x00, 0x00, 0x1C, 0, 0, 0, 0, 0x01, 0x90, 0x00, 0xD6}},
        {64, {0, 59, 0x97, 0x00, 0x00, 0x5B, 0, 0, 0, 0, 0x01, 0xF4, 0x00, 0xD1}},
        {80, {0, 49, 0xEC, 0x00, 0x00, 0xA0, 0, 0, 0, 0, 0x02, 0x58, 0x00, 0xD7}},
        {96, {0, 40, 0x70, 0x01, 0x01, 0x1D, 0, 0, 0, 0, 0x02, 0xBC, 0x00, 0xD4}},
        {112, somePeakBytes()},
    });
    const QByteArray got = encodeSummaryRecord(r);
    EXPECT_EQ(got, want) << firstDifference(got, want);

    // Without steps (60 to 64) the peaks are at 48.
    b = {0.52, 60, 64, {}};
    const QByteArray none = encodeSummaryRecord(r);
    EXPECT_EQ(none.mid(48, 16), expectedRecord({{0, somePeakBytes()}}).left(16));
    EXPECT_EQ(none.mid(64), QByteArray(kRecordBytes - 64, '\0'));

    // Steps beyond what the record holds are left out, and its last eight
    // bytes stay zero.
    b.steps.assign(70, {2.55, 655.35, 0xFFFF, 6553.5, 0xFFFF});
    const QByteArray full = encodeSummaryRecord(r);
    EXPECT_EQ(full.size(), kRecordBytes);
    EXPECT_EQ(full.mid(32 + 16 * kMaxSteps, 16), expectedRecord({{0, {0, 255, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}}}).left(16));
    EXPECT_EQ(full.mid(48 + 16 * kMaxSteps, 16), expectedRecord({{0, somePeakBytes()}}).left(16));
    EXPECT_EQ(full.mid(1017), QByteArray(8, '\0'));
}

TEST(SummaryRecord, OverDistanceWordsAllHighFirst)
{
    SummaryResult r;
    r.kind = TestKind::OverDistance;
    r.vehicle = hatchback();
    r.overDistance = {1320, 100, 12.5, 0.45};
    r.peaks = somePeaks();
    const QByteArray want = withVehicle({
        {0, {7}},
        {33, {0x05, 0x28, 0x03, 0xE8, 0x04, 0xE2, 0x00, 0x2D}},
        {48, somePeakBytes()},
    });
    const QByteArray got = encodeSummaryRecord(r);
    EXPECT_EQ(got, want) << firstDifference(got, want);
}

TEST(SummaryRecord, ValuesRoundToTheirStepAndStayInTheirBytes)
{
    struct Case {
        double value;
        int bytes[2]; // time of the over-distance reaction, high first
    };
    for (const Case &c : {Case{12.344, {0x04, 0xD2}}, Case{12.346, {0x04, 0xD3}}, Case{-0.2, {0, 0}},
                          Case{700, {0xFF, 0xFF}}}) {
        SummaryResult r;
        r.kind = TestKind::OverDistance;
        r.overDistance.reactionTime = c.value;
        const QByteArray b = encodeSummaryRecord(r);
        EXPECT_EQ(uint8_t(b[39]), c.bytes[0]) << c.value;
        EXPECT_EQ(uint8_t(b[40]), c.bytes[1]) << c.value;
    }
    EXPECT_DOUBLE_EQ(storedValue(12.346, 100, 0xFFFF), 12.35);
    EXPECT_DOUBLE_EQ(storedValue(-0.08, 100, 0xFF), 0);
    EXPECT_DOUBLE_EQ(storedValue(3, 100, 0xFF), 2.55);

    // A short name is padded with spaces (so bytes 2 and 3 are blanks), a
    // long one cut to 16 characters; the bytes go in as they are.
    SummaryResult r;
    r.vehicle.name = "Coup\xE9 \x96 1.8 T";
    QByteArray b = encodeSummaryRecord(r);
    EXPECT_EQ(b.mid(18, 14), QByteArray("Coup\xE9 \x96 1.8 T "));
    EXPECT_EQ(b.mid(2, 2), "  ");
    r.vehicle.name = "A name of twenty chars";
    b = encodeSummaryRecord(r);
    EXPECT_EQ(b.mid(18, 14) + b.mid(2, 2), "A name of twenty");
}
