#include "common/SupportFunctions.h"

#include <cfloat>
#include <cmath>

namespace kv {

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The number at the start of a text of digits and "-": an optional "-", then
// the digits up to the first other character (as a general conversion reads
// a number and stops). Its sign tells whether the "-" was there.
double leadingNumber(const QString &text, bool *negative = nullptr)
{
    qsizetype i = 0;
    const bool minus = !text.isEmpty() && text[0] == QLatin1Char('-');
    if (minus)
        ++i;
    double v = 0;
    for (; i < text.size() && isDigit(text[i]); ++i)
        v = v * 10 + (text[i].unicode() - '0');
    if (negative)
        *negative = minus;
    return minus ? -v : v;
}

} // namespace

double TextToNumber(const QString &text, const QLocale &locale)
{
    QString kept;
    for (QChar c : text)
        if (isDigit(c) || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char(','))
            kept.append(c);
    if (kept.isEmpty())
        return 0;
    bool ok = false;
    const double v = locale.toDouble(kept, &ok);
    return ok && std::isfinite(v) ? v : 0;
}

float TextToSingle(const QString &text, const QLocale &locale)
{
    const double v = TextToNumber(text, locale);
    return std::fabs(v) <= double(FLT_MAX) ? float(v) : 0.0f;
}

double ParseDecimalText(const QString &text)
{
    QString kept;
    for (QChar c : text)
        if (isDigit(c) || c == QLatin1Char('-') || c == QLatin1Char('.'))
            kept.append(c);
    if (kept.isEmpty())
        return 0;
    const qsizetype point = kept.indexOf(QLatin1Char('.'));
    if (point < 0) {
        const double v = leadingNumber(kept);
        return std::isfinite(v) ? v : 0;
    }
    const QString wholeText = kept.left(point);
    qsizetype end = kept.indexOf(QLatin1Char('.'), point + 1);
    if (end < 0)
        end = kept.size();
    const QString fractionText = kept.mid(point + 1, end - point - 1);
    if (wholeText.isEmpty() || fractionText.isEmpty())
        return 0;

    bool negative = false;
    const double whole = leadingNumber(wholeText, &negative);
    if (!std::isfinite(whole))
        return 0;
    // The fraction's digits read as a whole number, moved behind the point,
    // then one place further for each leading zero: "038" gives 0.038.
    // Digits beyond the 18th after the zeros cannot change a double.
    qsizetype zeros = 0;
    while (zeros < fractionText.size() && fractionText[zeros] == QLatin1Char('0'))
        ++zeros;
    double fraction = std::fabs(leadingNumber(fractionText.mid(zeros, 18)));
    while (fraction >= 1)
        fraction /= 10;
    for (qsizetype i = 0; i < zeros && fraction > 0; ++i)
        fraction /= 10;
    return negative ? whole - fraction : whole + fraction;
}

double ArcSin(double x)
{
    if (x >= 1)
        return std::atan(999.0);
    if (x <= -1)
        return std::atan(-999.0);
    return std::atan(x / std::sqrt(1 - x * x));
}

double NmeaToDegrees(double x)
{
    const double d = std::trunc(x / 100);
    return d + (x - d * 100) / 60;
}

double FloatMod(double a, double b)
{
    if (b == 0)
        return 9999;
    const double q = a / b;
    return b * (q - std::trunc(q));
}

} // namespace kv
