/*
 * Checks the decoders of SummaryRecord, the raw bytes of one summary run, whose byte 0 gives the
 * kind: 3 for a quarter mile, 5 for a time between speeds, 7 for a time over distance. Each record
 * is built from (offset, bytes) pairs. Each test reads back fields, unit flags, step and peak
 * blocks, the car name or the tree label and compares them with the numbers the bytes encode. The
 * last test checks which part of a run's Data array SummaryRecord::of takes for different lower
 * bounds.
 */
#include "RecordBytes.h"

#include <gtest/gtest.h>

using namespace results;

// Each field read from bytes written out by hand, in the field's own byte
// order: both orders sit side by side in one record.
TEST(SummaryRecord, FieldsDecodeInTheirOwnByteOrder)
{
    // Mass 05 DC is read high first: 0x05DC = 1500. In the block at 59, 0x28 gives G 0.4. D2 04 is
    // read low first: 0x04D2 = 1234 gives Time 12.34. 04 53 is read high first: 0x0453 = 1107
    // gives Speed 110.7. The 00 2D at 45 is read low first: 0x2D00 = 11520 gives 115.2.
    const SummaryRecord qm = record(96, {{0, {3}},
                                         {4, {0x05, 0xDC}},
                                         {6, {15, 0}},
                                         {8, {0x00, 0x55}},
                                         {10, {0x0A, 0}},
                                         {45, {0x00, 0x2D}},
                                         {59, {0x28, 0xD2, 0x04, 0x04, 0x53}}});
    // In the block at 33, each pair is read high first. 01 92 = 402 is the distance. 03 E8 = 1000
    // gives FinalSpeed 100. 05 3F = 1343 gives 13.43. 00 2D = 45 gives ReactionTime 0.45, the same
    // two bytes as the quarter mile's but in the other order.
    const SummaryRecord tod = record(64, {{0, {7}}, {33, {0x01, 0x92, 0x03, 0xE8, 0x05, 0x3F, 0x00, 0x2D}}});
    const QuarterMile q = decodeQuarterMile(qm);
    const TimeOverDistance t = decodeTimeOverDistance(tod);
    const VehicleSetup v = decodeVehicleSetup(qm);
    const struct {
        const char *field;
        float value, expected;
    } cases[] = {
        {"Stage4 Time D2 04 (low first)", q.Stage4.Time, 12.34f},
        {"Stage4 Speed 04 53 (high first)", q.Stage4.Speed, 110.7f},
        {"Stage4 G 0x28", q.Stage4.G, 0.4f},
        {"quarter-mile ReactionTime 00 2D (low first)", q.ReactionTime, 115.2f},
        {"over-distance ReactionTime 00 2D (high first)", t.ReactionTime, 0.45f},
        {"TargetDistance 01 92", t.TargetDistance, 402},
        {"FinalSpeed 03 E8", t.FinalSpeed, 100},
        {"TimeTaken 05 3F", t.TimeTaken, 13.43f},
        {"VehicleMass 05 DC", v.VehicleMass, 1500},
        {"RollFactor 15", v.RollFactor, 0.015f},
        {"TiltFactor 0", v.TiltFactor, 0},
        {"Cda 00 55", v.Cda, 0.85f},
        {"RollingResistance 0x0A", v.RollingResistance, 0.01f},
        {"SmoothingFactor 0", v.SmoothingFactor, 0},
    };
    // EXPECT_EQ compares floats exactly, so each decoded value must round to the same float as its
    // literal.
    for (const auto &c : cases)
        EXPECT_EQ(c.value, c.expected) << c.field;
}

TEST(SummaryRecord, PeakBlockIsReadWithPowerDistanceFourth)
{
    // Block at 80: the byte at 80 itself is not read; the distance of peak
    // power is stored last.
    const SummaryRecord r = record(96, {{80, {0xFF, 0x01, 0x2C, 0x02, 0x58, 0x01, 0xF4, 0x5A, 0x00, 0x64, 0x00, 0x32,
                                             0x00, 0x1E, 0x01, 0x90}}});
    // After the skipped byte 80, the pairs read high first are as follows. 01 2C = 300 is the
    // power. 02 58 = 600 gives speed 60. 01 F4 = 500 gives time 5. The single byte 0x5A = 90 gives
    // G 0.9. 00 64 gives 10, 00 32 gives 0.5 and 00 1E gives 30. The final 01 90 = 400 is
    // PeakPowerDistance.
    const PeakInformation p = GetPeakInformation(r, 80);
    EXPECT_EQ(p.PeakPower, 300);
    EXPECT_EQ(p.PeakPowerSpeed, 60);
    EXPECT_EQ(p.PeakPowerTime, 5);
    EXPECT_EQ(p.PeakPowerDistance, 400);
    EXPECT_EQ(p.PeakG, 0.9f);
    EXPECT_EQ(p.PeakGSpeed, 10);
    EXPECT_EQ(p.PeakGTime, 0.5f);
    EXPECT_EQ(p.PeakGDistance, 30);
    // From 90, PeakGDistance falls on bytes 102 and 103, which lie beyond the 96-byte record.
    EXPECT_EQ(GetPeakInformation(r, 90).PeakGDistance, 0) << "bytes past the end read as 0";
}

TEST(SummaryRecord, UnitFlagsReadBitsFiveToSevenOnly)
{
    const struct {
        uint8_t flags;
        bool kw, kph, km;
    } cases[] = {
        {0xE0, true, true, true}, {0xFF, true, true, true}, {0x1F, false, false, false},
        {0x80, true, false, false}, {0x40, false, true, false}, {0x20, false, false, true},
    };
    for (const auto &c : cases) {
        // The flags sit in byte 32: bit 7 gives kW, bit 6 gives kph and bit 5 gives km. 0x1F sets
        // only the lower bits, so it reads as all false.
        const RunUnits u = GetRunUnits(record(33, {{32, {c.flags}}}));
        EXPECT_EQ(u.PowerInKw, c.kw) << int(c.flags);
        EXPECT_EQ(u.SpeedInKph, c.kph) << int(c.flags);
        EXPECT_EQ(u.DistanceInKm, c.km) << int(c.flags);
    }
    EXPECT_FALSE(GetRunUnits(SummaryRecord()).PowerInKw) << "a record without byte 32";
}

// Speeds in tenths, high first at 40 and 42; the PeakBlock follows the last
// step block, at 48 + 16 N.
TEST(SummaryRecord, StepCountRoundsHalfToEvenAndPlacesThePeaks)
{
    // Speeds are in tenths, and the step count is the speed gap over 10, rounded half to even. 50
    // to 75 gives 2.5, which rounds to 2. 50 to 85 gives 3.5, which rounds to 4. 52 to 79.9 gives
    // 2.79, which rounds to 3. 60 to 64 gives 0. The order of start and end does not matter.
    const struct {
        uint16_t start, end;
        int32_t steps;
    } cases[] = {
        {300, 700, 4}, {500, 750, 2}, {750, 500, 2}, {500, 850, 4},
        {520, 799, 3}, {799, 520, 3}, {600, 640, 0}, {640, 600, 0},
    };
    for (const auto &c : cases) {
        // With N = 4 the PeakBlock starts at 112. Its power pair 00 63 = 99 sits at base + 1, as
        // in the block read at 80 above.
        const int base = 48 + 16 * c.steps;
        const SummaryRecord r = record(base + 16, {{0, {5}},
                                                   {40, {uint8_t(c.start >> 8), uint8_t(c.start), uint8_t(c.end >> 8),
                                                         uint8_t(c.end)}},
                                                   {base + 1, {0x00, 0x63}}});
        SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.end));
        EXPECT_EQ(StepCount(c.start / 10.0f, c.end / 10.0f), c.steps);
        const TimeBetweenSpeeds t = decodeTimeBetweenSpeeds(r);
        EXPECT_EQ(t.StepCount, c.steps);
        EXPECT_EQ(t.Steps.size(), size_t(c.steps));
        EXPECT_EQ(t.Peaks.PeakPower, 99) << "PeakBlock at " << base;
        // 64 + 16N equals base + 16, which is where the PeakBlock ends.
        EXPECT_EQ(requiredSize(r), 64 + 16 * c.steps);
    }
}

TEST(SummaryRecord, StepBlocksStartAt32PlusSixteenTimesTheirNumber)
{
    // 30 to 40 mph: one block at 48.
    const SummaryRecord r = record(80, {{0, {5}},
                                        {34, {0xE8, 0x03}},
                                        {40, {0x01, 0x2C, 0x01, 0x90}},
                                        {48, {0xFF, 0x28, 0x96, 0x00, 0x00, 0x42, 0, 0, 0, 0, 0x01, 0x90, 0x00, 0x78}}});
    // TotalTime E8 03 is read low first: 0x03E8 = 1000 gives 10. The speeds at 40 are 300 and 400,
    // so one step. In the block at 48, 0x28 gives G 0.4, 0x96 = 150 gives Time 1.5, 00 42 gives
    // Distance 66, 01 90 = 400 tenths gives Speed 40 and 00 78 gives Power 120.
    const TimeBetweenSpeeds t = decodeTimeBetweenSpeeds(r);
    EXPECT_EQ(t.TotalTime, 10) << "E8 03 low first";
    ASSERT_EQ(t.Steps.size(), 1u);
    EXPECT_EQ(t.Steps[0].G, 0.4f);
    EXPECT_EQ(t.Steps[0].Time, 1.5f);
    EXPECT_EQ(t.Steps[0].Distance, 66);
    EXPECT_EQ(t.Steps[0].Speed, 40);
    EXPECT_EQ(t.Steps[0].Power, 120);
}

TEST(SummaryRecord, CarNameIsBytes18To31ThenBytes2And3WithoutOuterBlanks)
{
    auto named = [](const char *first14, const char *last2) {
        QByteArray r(34, '\0');
        r.replace(18, 14, first14);
        r.replace(2, 2, last2);
        // Bytes 32 and 33 are filled to show that the name stops at byte 31.
        r.replace(32, 2, "XY"); // not part of the name
        return SummaryRecord(r);
    };
    EXPECT_EQ(CarName(named("  Mustang     ", "  ")), QStringLiteral("Mustang"));
    EXPECT_EQ(CarName(named("Supercharged V", "8!")), QStringLiteral("Supercharged V8!"));
    EXPECT_EQ(CarName(named("Caf\xE9 Racer    ", "  ")), QStringLiteral("Caf\u00E9 Racer")) << "Windows-1252";
    // With 22 bytes, the name takes bytes 18 to 21 ("A BC") and then bytes 2 and 3. The inner
    // blank stays.
    EXPECT_EQ(CarName(record(22, {{2, {'x', 'y'}}, {18, {'A', ' ', 'B', 'C'}}})), QStringLiteral("A BCxy"))
        << "a record cut after byte 21";
}

TEST(SummaryRecord, RunLabelsOfEachKind)
{
    const struct {
        QByteArray bytes;
        const char *point, *label;
    } cases[] = {
        {recordBytes(96, {{0, {3}}, {59, {0x28, 0xD2, 0x04, 0x04, 0x53}}}), ".", "12.34 @ 110.7"},
        {recordBytes(96, {{0, {3}}, {59, {0x28, 0xD2, 0x04, 0x04, 0x53}}}), ",", "12,34 @ 110,7"},
        {recordBytes(128, {{0, {5}}, {34, {0xC8, 0x01}}, {40, {0x01, 0x2C, 0x02, 0xBC}}}), ".", "30 - 70 in 4.56"},
        // The distance as stored, also in a metric record.
        {recordBytes(64, {{0, {7}}, {32, {0x60, 0x01, 0x92}}, {37, {0x05, 0x3F}}}), ".", "402 in 13.43"},
        {recordBytes(64, {{0, {7}}, {33, {0x05, 0x28}}, {37, {0x04, 0xBA}}}), ".", "1320 in 12.1"},
        {recordBytes(96, {{0, {9}}}), ".", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RunLabel(SummaryRecord(c.bytes), QString::fromLatin1(c.point)), QString::fromLatin1(c.label));
}

// A record is the run's Data from index 0, whatever lower bound an analysis
// file gave the array.
TEST(SummaryRecord, RunDataIsTakenFromIndexZero)
{
    // Index 0 is element (0 - lowerBound). With bound -2 that is the third element, so the bytes
    // are 03 04. With bound 1, or with bound -3 over two elements, there is no index 0 and the
    // record is empty.
    const struct {
        BoundedArray<uint8_t> data;
        QByteArray bytes;
    } cases[] = {
        {{0, {3, 1, 2}, true}, QByteArray("\x03\x01\x02", 3)},
        {{-2, {9, 9, 3, 4}, true}, QByteArray("\x03\x04", 2)},
        {{1, {3, 1}, true}, QByteArray()},
        {{-3, {1, 2}, true}, QByteArray()},
        {{0, {}, false}, QByteArray()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SummaryRecord::of(SummaryRun{QString(), c.data}).bytes(), c.bytes) << c.data.lowerBound;
}
