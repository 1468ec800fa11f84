/*
 * Checks the colour ramp GraphColorGen2 and the byte order of rgbColour, and checks the sentences
 * SatCountText builds for a range of scores.
 */
#include "common/ColourRoutines.h"

#include <gtest/gtest.h>

// The level is clamped in place: −5 becomes 0 and 900 becomes 767. Red rises over 0–255, then
// green from 256, so 300 gives green 44 (300 − 256), then blue from 512, so 600 gives blue 88.
TEST(GraphColorGen2, RampsFromBlackThroughRedAndYellowToWhite)
{
    const struct { int32_t level; int32_t clamped; uint32_t r, g, b; } cases[] = {
        {-5, 0, 0, 0, 0},       {0, 0, 0, 0, 0},         {100, 100, 100, 0, 0},
        {255, 255, 255, 0, 0},  {256, 256, 255, 0, 0},   {300, 300, 255, 44, 0},
        {511, 511, 255, 255, 0}, {512, 512, 255, 255, 0}, {600, 600, 255, 255, 88},
        {767, 767, 255, 255, 255}, {900, 767, 255, 255, 255},
    };
    for (const auto &c : cases) {
        int32_t level = c.level;
        EXPECT_EQ(kv::GraphColorGen2(level), kv::rgbColour(c.r, c.g, c.b)) << c.level;
        EXPECT_EQ(level, c.clamped) << c.level;
    }
    // Red goes in the low byte and blue in bits 16 to 23.
    EXPECT_EQ(kv::rgbColour(0x12, 0x34, 0x56), 0x00563412u);
}

// The wording changes just below each of 100, 64, 49, 36, 25 and 16, and any score above 100 is
// excellent. Scores from 1 to 9, and negative ones, get only the lead and the number, while 0 gets
// a sentence of its own.
TEST(SatCountText, ClassifiesScoresAboveEachSquare)
{
    const QString lead = QStringLiteral(" The satelite lock score for this run is ");
    const QString as = QStringLiteral(" ,the GPS data is therefore classified as ");
    const struct { float score; const char *wording; } cases[] = {
        {101, "excellent."},
        {100, "good."},
        {65, "good."},
        {64, "satisfactory."},
        {50, "satisfactory."},
        {49, "satisfactory, but could be improved."},
        {37, "satisfactory, but could be improved."},
        {36, "poor and may contain some inaccuracies."},
        {26, "poor and may contain some inaccuracies."},
        {25, "poor and will be inaccurate for at least some of the run."},
        {17, "poor and will be inaccurate for at least some of the run."},
        {16, "very poor and likely to be inaccurate."},
        {10, "very poor and likely to be inaccurate."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kv::SatCountText(c.score), lead + QString::number(c.score) + as + QLatin1String(c.wording))
            << c.score;

    EXPECT_EQ(kv::SatCountText(9), lead + QStringLiteral("9"));
    EXPECT_EQ(kv::SatCountText(1), lead + QStringLiteral("1"));
    EXPECT_EQ(kv::SatCountText(-4), lead + QStringLiteral("-4"));
    EXPECT_EQ(kv::SatCountText(0), QStringLiteral(" The run does not contain any GPS information."));
}
