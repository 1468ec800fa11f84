#include "common/NumberText.h"

#include <QLocale>
#include <gtest/gtest.h>

using kv::fixedNumber;
using kv::generalNumber;

// The general text of a single: at most 7 significant digits, no trailing
// zeros, no thousands separator, the separator given.
TEST(GeneralNumber, SevenDigitsWithoutTrailingZerosInEitherSeparator)
{
    const struct {
        float value;
        const char *point, *comma;
    } cases[] = {
        {0.15f, "0.15", "0,15"}, // stored as 0.150000006
        {12.3f, "12.3", "12,3"},
        {5, "5", "5"},
        {1360.777f, "1360.777", "1360,777"},
        {65535, "65535", "65535"},
        {0.001f, "0.001", "0,001"},
        {0, "0", "0"},
        {-2.5f, "-2.5", "-2,5"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(generalNumber(c.value, QStringLiteral(".")), QString::fromLatin1(c.point));
        EXPECT_EQ(generalNumber(c.value, QStringLiteral(",")), QString::fromLatin1(c.comma));
    }
}

TEST(FixedNumber, FormatPatterns)
{
    const struct {
        double value;
        int decimals;
        const char *point, *comma;
    } cases[] = {
        {1.5f, 2, "1.50", "1,50"},          // "0.00 s"
        {4.56f - 1.5f, 2, "3.06", "3,06"},  // a difference of singles
        {0.152f, 3, "0.152", "0,152"},      // " 0.000 km"
        {294, 0, "294", "294"},             // "0 ft"
        {12345.5, 0, "12346", "12346"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(fixedNumber(c.value, c.decimals, QStringLiteral(".")), QString::fromLatin1(c.point));
        EXPECT_EQ(fixedNumber(c.value, c.decimals, QStringLiteral(",")), QString::fromLatin1(c.comma));
    }
}

TEST(UserDecimalPoint, FollowsTheLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(kv::userDecimalPoint(), QStringLiteral(","));
    EXPECT_EQ(generalNumber(1360.777f, kv::userDecimalPoint()), QStringLiteral("1360,777")) << "no thousands separator";
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(kv::userDecimalPoint(), QStringLiteral("."));
    QLocale::setDefault(before);
}
