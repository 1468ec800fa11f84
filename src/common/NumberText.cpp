#include "common/NumberText.h"

#include "common/MathRoutines.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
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

} // namespace kv
