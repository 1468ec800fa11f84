#include "common/NumberText.h"

#include "common/MathRoutines.h"

#include <QLocale>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kv {

QString configNumber(double v, int significantDigits)
{
    if (!std::isfinite(v) || v == 0.0)
        return QStringLiteral("0");
    if (significantDigits < 1)
        significantDigits = 1;

    // Scientific form gives the rounded digits and the exponent without any
    // locale; the point is then placed by hand.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific,
                             significantDigits - 1);
    std::string s(buf, res.ptr);
    const bool negative = s[0] == '-';
    if (negative)
        s.erase(0, 1);
    const auto ePos = s.find('e');
    const int exponent = std::stoi(s.substr(ePos + 1));
    std::string digits;
    for (char c : s.substr(0, ePos))
        if (c != '.')
            digits.push_back(c);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out;
    if (exponent >= 0) {
        const size_t whole = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            out = digits + std::string(whole - digits.size(), '0');
        } else {
            out = digits.substr(0, whole) + "." + digits.substr(whole);
        }
    } else {
        out = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    if (negative)
        out.insert(out.begin(), '-');
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

QString configNumber(float v) { return configNumber(static_cast<double>(v), 7); }

double readConfigNumber(const QString &text) { return GetVal_NI(text, -1); }

namespace {

QString withDecimalPoint(QString text, const QString &decimalPoint)
{
    if (decimalPoint != QLatin1String("."))
        text.replace(QLatin1Char('.'), decimalPoint);
    return text;
}

} // namespace

QString generalNumber(float v, const QString &decimalPoint) { return withDecimalPoint(configNumber(v), decimalPoint); }

QString fixedNumber(double v, int decimals, const QString &decimalPoint)
{
    if (!std::isfinite(v))
        v = 0;
    return withDecimalPoint(QString::number(v, 'f', std::max(decimals, 0)), decimalPoint);
}

QString userDecimalPoint() { return QLocale().decimalPoint(); }

namespace {

// "%.7G" by std::to_chars, the slow way (about 80 ns a number), for what the
// fast way leaves to it: numbers that are not finite, and those whose 8th
// significant digit lies too near a tie for double arithmetic to decide.
char *formatSingleExactly(char *first, char *last, float v, char decimalSeparator)
{
    const auto r = std::to_chars(first, last, v, std::chars_format::general, 7);
    for (char *c = first; c < r.ptr; ++c) {
        if (*c == 'e')
            *c = 'E';
        else if (*c == '.')
            *c = decimalSeparator;
    }
    return r.ptr;
}

// The doubles nearest to the powers of ten 10^-34 to 10^53 (scaling a
// single to seven digits takes 10^-33 to 10^45).
constexpr int kLowestPower = -34;
constexpr int kHighestPower = 53;
struct PowersOfTen {
    double p[kHighestPower - kLowestPower + 1];
    constexpr PowersOfTen() : p{}
    {
        // Exact from 10^0 to 10^22; the others within an ulp, which the
        // tie test below leaves room for.
        double up = 1;
        for (int k = 0; k <= kHighestPower; ++k, up *= 10)
            p[k - kLowestPower] = up;
        double down = 1;
        for (int k = 1; k <= -kLowestPower; ++k) {
            down *= 10;
            p[-k - kLowestPower] = 1 / down;
        }
    }
};
constexpr PowersOfTen kPowers;

} // namespace

char *formatSingle(char *first, char *last, float v, char decimalSeparator)
{
    if (!std::isfinite(v) || last - first < kSingleTextRoom)
        return formatSingleExactly(first, last, v, decimalSeparator);
    char *out = first;
    if (v == 0.0f) { // no "-0"
        *out++ = '0';
        return out;
    }
    const double a = std::fabs(double(v)); // exact
    // The decimal exponent from the binary one (log10(2) = 0.30103), put
    // right after scaling to seven digits. Subnormal singles go the exact way.
    const int binary = int((std::bit_cast<uint32_t>(v) >> 23) & 0xFF) - 127;
    if (binary == -127)
        return formatSingleExactly(first, last, v, decimalSeparator);
    int e10 = (binary * 78913) >> 18; // floor(binary * log10(2)) for |binary| < 2^11
    double x = a * kPowers.p[6 - e10 - kLowestPower];
    if (x >= 1e7) {
        ++e10;
        x = a * kPowers.p[6 - e10 - kLowestPower];
    } else if (x < 1e6) {
        --e10;
        x = a * kPowers.p[6 - e10 - kLowestPower];
    }
    // Rounded to nearest. A tie, and a value so near one that the scaling
    // may have moved it across, goes the exact way (printf rounds the exact
    // value, ties to even).
    const double whole = std::floor(x);
    const double fraction = x - whole;
    if (std::fabs(fraction - 0.5) < 1e-6 || x < 1e6 || x >= 1e7)
        return formatSingleExactly(first, last, v, decimalSeparator);
    uint32_t d = uint32_t(whole) + (fraction > 0.5 ? 1 : 0);
    if (d >= 10000000) {
        d /= 10;
        ++e10;
    }
    // The seven digits two at a time: 1 + 2 + 2 + 2.
    static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                     "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                     "8081828384858687888990919293949596979899";
    char digits[8];
    const uint32_t high = d / 10000, low = d % 10000;
    digits[0] = char('0' + high / 100);
    std::memcpy(digits + 1, kPairs + 2 * (high % 100), 2);
    std::memcpy(digits + 3, kPairs + 2 * (low / 100), 2);
    std::memcpy(digits + 5, kPairs + 2 * (low % 100), 2);
    int n = 7;
    while (n > 1 && digits[n - 1] == '0')
        --n;

    if (v < 0)
        *out++ = '-';
    if (e10 < -4 || e10 > 6) {
        *out++ = digits[0];
        if (n > 1) {
            *out++ = decimalSeparator;
            for (int i = 1; i < n; ++i)
                *out++ = digits[i];
        }
        *out++ = 'E';
        *out++ = e10 < 0 ? '-' : '+';
        const int e = std::abs(e10);
        if (e >= 100)
            *out++ = char('0' + e / 100);
        *out++ = char('0' + e / 10 % 10);
        *out++ = char('0' + e % 10);
    } else if (e10 >= 0) {
        for (int i = 0; i <= e10; ++i)
            *out++ = i < n ? digits[i] : '0';
        if (n > e10 + 1) {
            *out++ = decimalSeparator;
            for (int i = e10 + 1; i < n; ++i)
                *out++ = digits[i];
        }
    } else {
        *out++ = '0';
        *out++ = decimalSeparator;
        for (int i = -1; i > e10; --i)
            *out++ = '0';
        for (int i = 0; i < n; ++i)
            *out++ = digits[i];
    }
    return out;
}

char decimalSeparatorByte(const QString &decimalPoint)
{
    if (decimalPoint.size() == 1 && decimalPoint[0].unicode() < 0x80)
        return static_cast<char>(decimalPoint[0].unicode());
    return '.';
}

QString singleText(float v, const QString &decimalPoint)
{
    char buf[kSingleTextRoom];
    const char *end = formatSingle(buf, buf + sizeof buf, v, '.');
    QString text = QString::fromLatin1(buf, end - buf);
    if (decimalPoint != QLatin1String("."))
        text.replace(QLatin1Char('.'), decimalPoint);
    return text;
}

} // namespace kv
