#include "common/NumberText.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>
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

// The general form of a single that the exports and the graph's clipboard
// write: 7 significant digits at most, the exponent form only outside
// 1E-04 to 9999999, a leading zero kept, the separator given.
TEST(SingleText, GeneralFormOfASingle)
{
    const struct {
        float value;
        const char *point, *comma;
    } cases[] = {
        {0, "0", "0"},
        {-0.0f, "0", "0"},
        {2, "2", "2"},
        {-1.5f, "-1.5", "-1,5"},
        {0.5f, "0.5", "0,5"},
        {0.1f, "0.1", "0,1"}, // stored as 0.100000001
        {0.0001f, "0.0001", "0,0001"},
        {0.00001f, "1E-05", "1E-05"},
        {0.000015f, "1.5E-05", "1,5E-05"},
        {1234567, "1234567", "1234567"},
        {9.99999999e-5f, "0.0001", "0,0001"}, // rounds up out of the exponent form
        {12345678, "1.234568E+07", "1,234568E+07"},
        {-1E+20f, "-1E+20", "-1E+20"}, // the graph's break point
        {std::numeric_limits<float>::max(), "3.402823E+38", "3,402823E+38"},
        {std::numeric_limits<float>::denorm_min(), "1.401298E-45", "1,401298E-45"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(kv::singleText(c.value, QStringLiteral(".")), QString::fromLatin1(c.point)) << c.point;
        EXPECT_EQ(kv::singleText(c.value, QStringLiteral(",")), QString::fromLatin1(c.comma)) << c.point;
        char buf[kv::kSingleTextRoom];
        EXPECT_EQ(QByteArray(buf, kv::formatSingle(buf, buf + sizeof buf, c.value, ',') - buf), c.comma);
    }
    EXPECT_EQ(kv::decimalSeparatorByte(QStringLiteral(",")), ',');
    EXPECT_EQ(kv::decimalSeparatorByte(QString(QChar(0x066B))), '.') << "no byte for the Arabic separator";
}

// The fast way of formatSingle gives what printf's "%.7G" gives (the
// reference: std::to_chars, trailing zeros dropped as %G drops them) for
// floats of every exponent, the values beside every power of ten (where the
// exponent changes) and numbers whose 8th digit is a tie.
TEST(SingleText, SameAsPrintfForEveryKindOfSingle)
{
    auto reference = [](float v) {
        char buf[64];
        std::string s(buf, std::to_chars(buf, buf + sizeof buf, v == 0 ? 0.0f : v, std::chars_format::general, 7).ptr);
        for (char &c : s)
            c = c == 'e' ? 'E' : c;
        return s;
    };
    auto fast = [](float v) {
        char buf[kv::kSingleTextRoom];
        return std::string(buf, kv::formatSingle(buf, buf + sizeof buf, v, '.'));
    };
    std::vector<float> values;
    uint32_t bits = 12345;
    for (int i = 0; i < 2'000'000; ++i) {
        bits = bits * 1664525u + 1013904223u; // every exponent, sign and mantissa
        float v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v))
            values.push_back(v);
    }
    for (int e = -45; e <= 38; ++e) {
        const float p = std::pow(10.0f, float(e));
        float below = p, above = p;
        for (int k = 0; k < 8; ++k) {
            values.insert(values.end(), {below, above, -below});
            below = std::nextafter(below, 0.0f);
            above = std::nextafter(above, 1e39f);
        }
    }
    for (float v : {1234567.5f, 1234568.5f, 12345675.0f, 12345685.0f, 0.5f, 16777215.0f, 99999995.0f, 9999999.0f})
        values.insert(values.end(), {v, -v});
    int wrong = 0;
    for (float v : values)
        if (fast(v) != reference(v) && ++wrong < 10)
            ADD_FAILURE() << std::hexfloat << v << ": " << fast(v) << " and not " << reference(v);
    EXPECT_EQ(wrong, 0);
}
