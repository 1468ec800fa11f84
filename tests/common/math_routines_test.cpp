#include "common/KvError.h"
#include "common/MathRoutines.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

namespace {
constexpr double kPi = 3.141592654;
}

TEST(GetVal, ReadsTheTextsTheConfigurationAndTheUserWrite)
{
    const struct { const char *text; double value; } cases[] = {
        {"  -2.25  ", -2.25},
        {".5", 0.5},
        {"5.", 5.0},
        {"1.05", 1.05},
        {"1.0025", 1.0025},
        {"1.00", 1.0},
        {"1.2.3", 1.2},
        {"abc", 0.0},
        {"", 0.0},
        {"   ", 0.0},
        {".", 0.0},
        {"1,5", 15.0},     // "," is not a decimal point here
        {"5-3", -53.0},    // a "-" anywhere makes it negative
        {"1E-05", -105.0}, // no exponent form
        {"- 3", -3.0},
        {"12 34", 1234.0},
        {"1234567890123456789012345", 12345678901234567890.0}, // first 20 characters only
        {"   7.5abcdefghijklmnop999", 7.59},                  // blanks trimmed before the cut
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(kv::GetVal_NI(QString::fromLatin1(c.text)), c.value) << '"' << c.text << '"';
    EXPECT_FALSE(std::signbit(kv::GetVal_NI(QStringLiteral("-0"))));
}

TEST(GetVal, TakesACommaAsThePointAndChangesTheCallersText)
{
    QString text = QStringLiteral("1,5");
    EXPECT_DOUBLE_EQ(kv::GetVal(text), 1.5);
    EXPECT_EQ(text, QStringLiteral("1.5"));
    QString twoCommas = QStringLiteral("-1,2,3");
    EXPECT_DOUBLE_EQ(kv::GetVal(twoCommas), -1.2);
}

TEST(ValidNumber, AllowsDigitsSignsAndBothPoints)
{
    const struct { const char *text; bool valid; } cases[] = {
        {"", true}, {"12.5", true}, {"-1,5", true}, {"--..,,", true},
        {"1e5", false}, {" 1", false}, {"+1", false}, {"12a", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kv::ValidNumber(QString::fromLatin1(c.text)), c.valid) << c.text;
}

TEST(FormToSD, WritesSignificantDigitsWithThePlacesTheLogarithmGives)
{
    const struct { float value; int digits; const char *text; } cases[] = {
        {123.456f, 4, "123.5"},
        {5.0f, 4, "5.000"},
        {0.5f, 4, "0.500"},
        {-2.5f, 4, "-2.500"},
        {12345.0f, 4, "12345."},
        {1000.0f, 4, "1000.0"},      // ln(1000)/ln(10) falls just below 3
        {100.0f, 4, "100.0"},
        {1000000.0f, 4, "1000000."}, // six places in the pattern, seven digits shown
        {0.01234f, 3, ".012"},       // no digit before the point below 0.1
        {0.1f, 3, "0.10"},           // ln gives one place before the point here too
        {0.0f, 4, "0.0"},
        {99.99f, 3, "100.0"},        // the rounding carries into a new digit
        {9.996f, 3, "10.00"},
        {0.125f, 3, "0.13"},         // halves away from zero
        {-0.125f, 3, "-0.13"},
        {1.005f, 3, "1.01"},         // the single's decimal digits are rounded, not its binary value
        {2.0f, 0, "2."},
        {0.0001f, 3, ".000"},
        {-0.0001f, 3, "-.000"},
        {123456789.0f, 3, "123456800."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kv::FormToSD(c.value, c.digits).toStdString(), c.text) << c.value << " " << c.digits;
}

TEST(FormToSD, IgnoresTheLocaleAndRefusesNonFiniteValues)
{
    QLocale::setDefault(QLocale(QLocale::German));
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(kv::FormToSD(2.5f, 3), QStringLiteral("2.50"));
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());

    EXPECT_THROW(kv::FormToSD(INFINITY, 3), KvError);
    EXPECT_THROW(kv::FormToSD(NAN, 3), KvError);
}

TEST(Compare, MaxMinClipAndSwap)
{
    EXPECT_EQ(kv::FindMax(1, 2), 2);
    EXPECT_EQ(kv::FindMax(2, 1), 2);
    EXPECT_EQ(kv::FindMin(1, 2), 1);
    EXPECT_EQ(kv::FindMin(2, 1), 1);
    EXPECT_EQ(kv::FindClip(0, -0.5f, 1), 0);
    EXPECT_EQ(kv::FindClip(0, 0.5f, 1), 0.5f);
    EXPECT_EQ(kv::FindClip(0, 1.5f, 1), 1);
    EXPECT_EQ(kv::FindClip(0, NAN, 1), 1); // neither below nor within: high
    float a = 1, b = 2;
    kv::Swap(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
}

TEST(IsBetween, ToleratesATenThousandthEitherWay)
{
    const struct { double a, b, v; bool between; } cases[] = {
        {5, 1, 5.00005, true}, {1, 5, 5.001, false}, {5, 1, 0.99995, true},
        {1, 5, 0.999, false},  {1, 5, 3, true},      {2, 2, 2.00009, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kv::IsBetween(c.a, c.b, c.v), c.between) << c.a << " " << c.b << " " << c.v;
}

TEST(Constrain, WrapsIntoThePeriod)
{
    const float pi = static_cast<float>(kPi);
    EXPECT_FLOAT_EQ(kv::Constrain(4.0f, -pi, pi), 4.0f - 2 * pi);
    EXPECT_NEAR(kv::Constrain(-7.0f, -pi, pi), -7.0f + 2 * pi, 1e-5);
    EXPECT_NEAR(kv::Constrain(20.0f, -pi, pi), 20.0f - 6 * pi, 1e-5);
    EXPECT_EQ(kv::Constrain(1.0f, -pi, pi), 1.0f);
    EXPECT_EQ(kv::Constrain(pi, -pi, pi), pi); // the bounds themselves stay
    EXPECT_EQ(kv::Constrain(1.0f, 3.0f, 2.0f), 3.0f); // low above high: low

    // Far too large for the span to move it: must end, inside the bounds.
    const float wrapped = kv::Constrain(1e30f, -pi, pi);
    EXPECT_TRUE(wrapped >= -pi && wrapped <= pi) << wrapped;
}

TEST(Angles, InvSin)
{
    EXPECT_DOUBLE_EQ(kv::InvSin(0.5), std::asin(0.5));
    EXPECT_DOUBLE_EQ(kv::InvSin(-0.5), -std::asin(0.5));
    EXPECT_DOUBLE_EQ(kv::InvSin(0.0), 0.0);
    EXPECT_DOUBLE_EQ(kv::InvSin(1.0), std::atan(1e20));
    EXPECT_DOUBLE_EQ(kv::InvSin(-1.0), -std::atan(1e20));
    EXPECT_DOUBLE_EQ(kv::InvSin(1.5), std::atan(1e20));
}

TEST(Angles, Atan2RunsFromZeroToTwoPiWithTheSystemsPi)
{
    const struct { float y, x; double angle; } cases[] = {
        {0, 1, 0},
        {1, 1, kPi / 4},
        {1, 0, kPi / 2},
        {0, 0, std::atan(1e20)},
        {1, -1, 3 * kPi / 4},
        {0, -1, kPi},
        {-1, -1, kPi / 4 + kPi},
        {-1, 0, 3 * kPi / 2},
        {-1, 1, 2 * kPi - kPi / 4},
        {-0.0f, 1, 0},
    };
    for (const auto &c : cases) {
        const float r = kv::Atan2(c.y, c.x);
        EXPECT_FLOAT_EQ(r, static_cast<float>(c.angle)) << c.y << ", " << c.x;
        EXPECT_FALSE(std::signbit(r)) << c.y << ", " << c.x;
    }
    // 3.141592654, not the library's pi, decides the last bit.
    EXPECT_EQ(kv::Atan2(0, -1), static_cast<float>(kPi));
}

TEST(SimEquat, SolvesOrAnswersMinusOne)
{
    const struct { float a1, b1, c1, a2, b2, c2, x, y; } cases[] = {
        {1, 2, 5, 3, 1, 5, 1, 2},     // x + 2y = 5, 3x + y = 5
        {2, -1, 0, 1, 1, 3, 1, 2},
        {1, 0, 1, 0, 1, 2, -1, -1},   // solvable, but b1 = 0
        {1, 1, 2, 2, 2, 4, -1, -1},   // dependent rows
    };
    for (const auto &c : cases) {
        float x = 99, y = 99;
        kv::SimEquat(c.a1, c.b1, c.c1, c.a2, c.b2, c.c2, x, y);
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(y, c.y);
    }
}

TEST(LinearFilterVar, AveragesForwardAndKeepsTheEnds)
{
    // 0.03 s = 3 samples: index i takes the mean of i .. i+2 of the unfiltered
    // data for i = 2 .. 17; 0, 1 and 18 .. 20 keep their values.
    std::vector<float> v(21, 0.0f);
    v[1] = 3;
    v[10] = 3;
    v[19] = 3;
    kv::LinearFilterVar(v, 0.03f);
    const std::vector<float> expected = {0, 3, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 3, 0};
    EXPECT_EQ(v, expected);
}

TEST(LinearFilterVar, RoundsTheWindowHalfToEven)
{
    // 0.025 s is 2.5 samples, which rounds to 2: the mean of i+1 .. i+2.
    std::vector<float> v(21, 0.0f);
    v[10] = 3;
    kv::LinearFilterVar(v, 0.025f);
    std::vector<float> expected(21, 0.0f);
    expected[8] = 1.5f;
    expected[9] = 1.5f;
    expected[10] = 0.0f;
    EXPECT_EQ(v, expected);
}

TEST(LinearFilterVar, LeavesShortArraysAndNarrowWindowsAlone)
{
    const struct { size_t size; float width; bool changes; } cases[] = {
        {21, 0.01f, false}, // one sample
        {21, 0.0f, false},
        {21, -1.0f, false},
        {21, 1e12f, false},
        {13, 0.03f, false}, // upper 12 < 3 + 10
        {14, 0.03f, true},  // upper 13 = 3 + 10
    };
    for (const auto &c : cases) {
        std::vector<float> v(c.size);
        for (size_t i = 0; i < c.size; ++i)
            v[i] = static_cast<float>(i * i);
        const std::vector<float> before = v;
        kv::LinearFilterVar(v, c.width);
        EXPECT_EQ(v != before, c.changes) << c.size << " " << c.width;
    }
}

// The filter keeps the pending means in a ring instead of a copy of the
// column: for windows of every ring size up to a few hundred samples, the
// same bits as the same running sum over an untouched copy.
TEST(MovingAverage, EqualsTheMeansOfAnUnfilteredCopy)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-50.0f, 250.0f);
    for (const int32_t n : {2, 3, 4, 5, 8, 100, 101, 300}) {
        std::vector<float> v(1000);
        for (float &x : v)
            x = value(random);
        const std::vector<float> original = v;
        const int32_t upper = static_cast<int32_t>(v.size()) - 1;
        kv::movingAverage(v.data(), upper, n);

        std::vector<float> expected = original;
        const int32_t h1 = (n - 1) / 2, h2 = n - h1, last = upper - h2 - 1;
        double sum = 0.0;
        for (int32_t i = 0; i < n; ++i)
            sum += original[size_t(i)];
        for (int32_t i = h1; i <= last; ++i) {
            sum = sum - original[size_t(i - h1)] + original[size_t(i + h2)];
            if (i > h1)
                expected[size_t(i)] = static_cast<float>(sum / n);
        }
        EXPECT_EQ(std::memcmp(v.data(), expected.data(), v.size() * sizeof(float)), 0) << "window " << n;
    }
}

TEST(AverageOfRange, SumsInSinglePrecision)
{
    const float column[] = {99, 1, 2, 3, 6, 99};
    EXPECT_FLOAT_EQ(kv::averageOfRange(column, 1, 4), 3.0f);
    EXPECT_FLOAT_EQ(kv::averageOfRange(column, 2, 2), 2.0f);
    EXPECT_EQ(kv::averageOfRange(column, 3, 2), 0.0f);

    // 2^24 + 1 + 1 in single precision stays 2^24: the ones are lost.
    const float big[] = {16777216.0f, 1.0f, 1.0f};
    EXPECT_EQ(kv::averageOfRange(big, 0, 2), static_cast<float>(16777216.0 / 3.0));
}

TEST(PercentileOfRange, PicksIntOfNTimesTheSingleFraction)
{
    // rows 5 .. 105 hold 0 .. 100 shuffled.
    std::vector<float> column(110, -1.0f);
    std::vector<float> values(101);
    std::iota(values.begin(), values.end(), 0.0f);
    std::shuffle(values.begin(), values.end(), std::mt19937(7));
    std::copy(values.begin(), values.end(), column.begin() + 5);

    const struct { float fraction; float value; } cases[] = {
        {0.95f, 94}, // 0.95 in single precision is just below 0.95
        {0.5f, 50}, {0.0f, 0}, {1.0f, 100}, {1.5f, 100}, {-0.5f, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kv::percentileOfRange(column.data(), 5, 105, c.fraction), c.value) << c.fraction;

    EXPECT_EQ(kv::percentileOfRange(column.data(), 5, 5, 0.5f), 0.0f);
    EXPECT_EQ(kv::percentileOfRange(column.data(), 6, 5, 0.5f), 0.0f);
    EXPECT_EQ(column[5], values[0]) << "the column itself is not sorted";
}

TEST(QSort, SortsLargeAwkwardInputsWithinItsStacks)
{
    const int n = 200000;
    std::mt19937 random(11);
    std::vector<std::vector<float>> inputs;
    std::vector<float> v(n);
    std::iota(v.begin(), v.end(), 0.0f);
    inputs.push_back(v);                                    // sorted
    inputs.emplace_back(v.rbegin(), v.rend());              // reversed
    inputs.emplace_back(n, 1.5f);                           // all equal
    for (float &x : v)
        x = static_cast<float>(random() % 3);               // many equal values
    inputs.push_back(v);
    for (float &x : v)
        x = static_cast<float>(random() % 100000) / 7.0f;   // random
    inputs.push_back(v);
    // Up then down: the middle element is the largest at every step, the
    // worst case of this pivot (quadratic, so kept short), one part per pass.
    const int m = 3000;
    std::vector<float> organ(m);
    for (int i = 0; i < m; ++i)
        organ[static_cast<size_t>(i)] = static_cast<float>(std::min(i, m - i));
    inputs.push_back(organ);

    for (size_t k = 0; k < inputs.size(); ++k) {
        std::vector<float> sorted = inputs[k];
        const auto high = static_cast<int32_t>(sorted.size()) - 1;
        ASSERT_NO_THROW(kv::QSort(sorted.data(), 0, high)) << "input " << k;
        std::vector<float> expected = inputs[k];
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected) << "input " << k;
    }
}

TEST(QSort, SortsOnlyItsRangeAndPlacesTiesAsItAlwaysHas)
{
    float values[] = {9, 3, 1, 2, 0};
    kv::QSort(values, 1, 3);
    EXPECT_EQ(std::vector<float>(values, values + 5), (std::vector<float>{9, 1, 2, 3, 0}));
    kv::QSort(values, 2, 2);
    kv::QSort(values, 3, 1);
    EXPECT_EQ(std::vector<float>(values, values + 5), (std::vector<float>{9, 1, 2, 3, 0}));

    // Signed zeros compare equal, so where each ends up shows the order in
    // which equal values are exchanged (traced by hand through the partition).
    float zeros[] = {-0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f};
    kv::QSort(zeros, 0, 5);
    const bool negative[] = {true, false, false, true, false, true};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(std::signbit(zeros[i]), negative[i]) << i;
}
