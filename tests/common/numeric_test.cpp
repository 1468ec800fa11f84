/*
 * Tests the kv rounding, conversion and configuration-number helpers, mostly through tables of
 * inputs and expected results. CInt, CLng, Mod and CSng throw KvError when a result falls outside
 * their range. configNumber writes a single in plain decimal with at most seven significant
 * digits, whatever the locale. readConfigNumber reads that text back over its whole length.
 */
#include "common/KvError.h"
#include "common/NumberText.h"
#include "common/Numeric.h"

#include <QLocale>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

TEST(Rounding, CIntRoundsHalfToEven)
{
    // Only exact halves go to the even neighbour: 2.5 gives 2 and 1.5 gives 2, while 2.4999 and
    // 2.5001 round to the nearer integer.
    const struct { double in; int out; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(kv::CInt(c.in), c.out) << c.in;
        EXPECT_EQ(kv::CLng(c.in), c.out) << c.in;
    }
    // 32767.5 rounds to 32768 and throws, while -32768.4 rounds to -32768 and is returned, so CInt
    // accepts -32768 to 32767.
    EXPECT_THROW(kv::CInt(32767.5), KvError);
    EXPECT_EQ(kv::CInt(-32768.4), -32768);
    EXPECT_THROW(kv::CLng(3e9), KvError);
}

TEST(Rounding, IntFloorsFixTruncates)
{
    EXPECT_EQ(kv::Int(-2.5), -3);
    EXPECT_EQ(kv::Fix(-2.5), -2);
    EXPECT_EQ(kv::Int(2.5), 2);
    EXPECT_EQ(kv::Fix(2.5), 2);
}

TEST(Rounding, ModKeepsTheDividendsSign)
{
    EXPECT_EQ(kv::Mod(7, 3), 1);
    EXPECT_EQ(kv::Mod(-7, 3), -1);
    EXPECT_EQ(kv::Mod(7, -3), 1);
    EXPECT_EQ(kv::Mod(7.5, 3), 2); // 7.5 rounds to 8
    // The divisor 0.4 rounds to 0, so the division has no result.
    EXPECT_THROW(kv::Mod(1, 0.4), KvError);
}

TEST(ConfigNumber, NeverWritesExponentFormAndKeepsSevenDigits)
{
    const struct { float in; const char *out; } cases[] = {
        {0.25f, "0.25"}, {-2.5f, "-2.5"}, {100.0f, "100"}, {1e-05f, "0.00001"},
        {1.0f / 3.0f, "0.3333333"}, {123456789.0f, "123456800"}, {0.0f, "0"}, {-1.0f, "-1"},
        {3.4e38f, "340000000000000000000000000000000000000"}, {9999999.5f, "10000000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kv::configNumber(c.in).toStdString(), c.out);
}

TEST(ConfigNumber, IgnoresTheLocale)
{
    QLocale::setDefault(QLocale(QLocale::German));
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(kv::configNumber(0.25f), QStringLiteral("0.25"));
    // Putting both locales back keeps "." as the separator for the tests run after this one.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
}

TEST(Rounding, CSngRoundsToSingleOrOverflows)
{
    EXPECT_EQ(kv::CSng(0.1), 0.1f);
    EXPECT_EQ(kv::CSng(-3.4028234e38), -3.4028234e38f);
    EXPECT_THROW(kv::CSng(3.5e38), KvError);
    EXPECT_THROW(kv::CSng(-1e300), KvError);
}

// Every single, written and read back, is the single nearest to its 7
// significant digits: a sweep of bit patterns over every exponent, both signs.
TEST(ConfigNumber, ReadsBackAsItsSevenDigits)
{
    // A step of 4099 walks the bit patterns from the smallest denormal up to just below infinity.
    for (uint64_t bits = 1; bits < 0x7f800000u; bits += 4099) {
        for (uint32_t sign : {0u, 0x80000000u}) {
            const float v = std::bit_cast<float>(static_cast<uint32_t>(bits) | sign);
            char digits[32];
            // "%.6e" gives one digit before the point and six after it, the seven significant
            // digits that strtof turns back into the expected single.
            std::snprintf(digits, sizeof digits, "%.6e", double(v));
            const float expected = std::strtof(digits, nullptr);
            const QString text = kv::configNumber(v);
            ASSERT_EQ(static_cast<float>(kv::readConfigNumber(text)), expected) << text.toStdString();
        }
    }
}

// A configuration value is read over its whole text, so a fraction may have
// more digits than a double can hold as a whole number.
TEST(ConfigNumber, ReadsAFractionOfHundredsOfDigits)
{
    const QString ones = QStringLiteral("1.") + QString(400, QLatin1Char('1'));
    EXPECT_DOUBLE_EQ(kv::readConfigNumber(ones), 1.0 + 1.0 / 9);
    EXPECT_DOUBLE_EQ(kv::readConfigNumber(QStringLiteral("-2.") + QString(320, QLatin1Char('5'))), -2.0 - 5.0 / 9);
    // The 350 zeros push the sevens far below what a double can hold, so only 5.0 remains.
    const QString tiny = QStringLiteral("5.") + QString(350, QLatin1Char('0')) + QString(400, QLatin1Char('7'));
    EXPECT_DOUBLE_EQ(kv::readConfigNumber(tiny), 5.0);
}
