/*
 * Tests the GPS helpers: GpsCoord and CalcDistBetweenCoords take degrees × 100 plus minutes
 * (5130.5 is 51° 30.5'), the _FractDegree forms take decimal degrees, and each writes X and Y in
 * metres through reference outputs on a sphere of radius kRadius. Expected values are built with
 * the same pi and radius so that DOUBLE_EQ can hold. FpMod, FpModPos, DegsMins2Rads and
 * ExtractSatCount are checked case by case.
 */
#include "processing/GpsMaths.h"

#include "common/Cp1252.h"
#include "support/TestContext.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {
// Matches the program's pi to nine decimals; the exact value of pi would miss DOUBLE_EQ.
constexpr double kPi = 3.141592654; // the program's pi
constexpr double kRadius = 6379137;
double rad(double degrees) { return 2 * degrees * kPi / 360; }
} // namespace

TEST(GpsCoord, EquirectangularAboutTheOriginWithThePointsLatitude)
{
    double x = 5, y = 5;
    GpsCoord(5130.5, -7.25, 5130.5, -7.25, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    // One minute of latitude north, whatever the longitude.
    for (double lon : {0.0, 1000.0, -17959.0}) {
        // One minute is 1/60 degree, so y is 6379137 × 0.000290888, about 1855.6 m, at any
        // longitude.
        GpsCoord(5131.0, lon, 5130.0, lon, x, y);
        EXPECT_NEAR(y, 1855.6, 0.05) << lon;
        EXPECT_NEAR(y, rad(1 / 60.0) * kRadius, 1e-6);
        EXPECT_EQ(x, 0);
    }

    // X is scaled by the cosine of the point's own latitude (60 deg), not the origin's (0).
    GpsCoord(6000.0, 100.0, 0.0, 0.0, x, y);
    EXPECT_DOUBLE_EQ(x, rad(1) * kRadius * std::cos(rad(60)));
    GpsCoord_FractDegree(60.0, 1.0, 0.0, 0.0, x, y);
    EXPECT_DOUBLE_EQ(x, rad(1) * kRadius * std::cos(rad(60)));
    EXPECT_DOUBLE_EQ(y, rad(60) * kRadius);

    // Nothing wraps at the 180 degree meridian.
    GpsCoord_FractDegree(0.0, 179.9, 0.0, -179.9, x, y);
    // 179.9 − (−179.9) is 359.8 degrees, the long way round, not −0.2.
    EXPECT_DOUBLE_EQ(x, rad(359.8) * kRadius);
    // 17954 is 179° 54', which is 179.9 degrees, so it gives the same 359.8 degrees.
    CalcDistBetweenCoords(0.0, 17954.0, 0.0, -17954.0, x, y); // 179 deg 54 min
    EXPECT_NEAR(x, rad(359.8) * kRadius, 1e-6);

    // Input that is no number leaves the outputs as they were.
    x = y = 3;
    CalcDistBetweenCoords_FractDegree(std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 3);
}

TEST(DegsMins2Rads, DegreesAndMinutesKeepTheSign)
{
    // 5130 is 51 + 30/60 = 51.5 degrees; 45 is 45 minutes, 0.75 degrees; the sign applies to the
    // whole value.
    EXPECT_DOUBLE_EQ(DegsMins2Rads(5130.0), rad(51.5));
    EXPECT_DOUBLE_EQ(DegsMins2Rads(-5130.0), rad(-51.5));
    EXPECT_DOUBLE_EQ(DegsMins2Rads(45.0), rad(0.75));
}

TEST(FpMod, RemaindersAndTheZeroDivisorSentinel)
{
    // FpMod follows the sign of the dividend, −7 giving −1, while FpModPos always lands in [0,
    // divisor), −7 giving 2. A zero divisor returns the fixed value shown, not NaN.
    EXPECT_EQ(FpMod(-7, 3), -1);
    EXPECT_EQ(FpModPos(-7, 3), 2);
    EXPECT_EQ(FpMod(7, 3), 1);
    EXPECT_EQ(FpModPos(7.5, 3), 1.5);
    EXPECT_EQ(FpMod(7, 0), 1.0000000200408773E+20);
    EXPECT_EQ(FpModPos(-7, 0), 1.0000000200408773E+20);
    EXPECT_NEAR(FpModPos(-1e9 - 0.5, 1), 0.5, 1e-6) << "far below zero";
}

TEST(ExtractSatCount, OneCharacterAboveZeroMarkedByTheTopBit)
{
    TestContext t;
    // Digits '1' to '9' and the characters after them up to '@' count from '0' (':' is 10, '@' is
    // 16). With the top bit set, the character less 128 is read and marked is set: 183 gives '7',
    // so 7.
    const struct { QString text; int count; bool marked; } cases[] = {
        {"", -1, false}, {"0", -1, false}, {"1", 1, false}, {"9", 9, false}, {":", 10, false},
        {";", 11, false}, {"<", 12, false}, {"=", 13, false}, {">", 14, false}, {"?", 15, false},
        {"@", 16, false}, {"A", 6, false}, {"V", -1, false}, {"12", -1, false}, {"a", -1, false},
        {"-1", -1, false}, {cp1252::decode(QByteArray(1, char(183))), 7, true},
        {cp1252::decode(QByteArray("\xC1x")), 6, true}, // "A" + 128, the rest dropped
        {cp1252::decode(QByteArray(1, char(128))), -1, false},
    };
    for (const auto &c : cases) {
        // Both outputs start at values the case does not expect, so each case shows that they are
        // written.
        int32_t count = 99;
        bool marked = !c.marked;
        ExtractSatCount(t.ctx(), c.text, count, marked);
        EXPECT_EQ(count, c.count) << c.text.toStdString();
        EXPECT_EQ(marked, c.marked) << c.text.toStdString();
    }
}
