#include "common/MathRoutines.h"

#include "common/KvError.h"
#include "common/Numeric.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

namespace kv {

namespace {

// The program's own figure for pi (not M_PI), so that angles agree to the
// last bit wherever the program computes them.
constexpr double kPi = 3.141592654;

// Digits only: the whole number they spell, in double precision.
double digitValue(const QString &digits)
{
    return digits.isEmpty() ? 0.0 : digits.toDouble();
}

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

double GetVal_NI(const QString &text) { return GetVal_NI(text, 20); }

double GetVal_NI(const QString &text, qsizetype keep)
{
    // Only blanks are trimmed, not tabs: a leading tab counts towards the 20.
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from] == QLatin1Char(' '))
        ++from;
    while (to > from && text[to - 1] == QLatin1Char(' '))
        --to;
    const QString t = text.mid(from, keep < 0 ? to - from : std::min<qsizetype>(to - from, keep));
    if (t.isEmpty())
        return 0.0;

    const bool negative = t.contains(QLatin1Char('-'));
    QString kept;
    for (QChar c : t)
        if (isAsciiDigit(c) || c == QLatin1Char('.'))
            kept.append(c);

    const QStringList pieces = kept.split(QLatin1Char('.'));
    const double whole = digitValue(pieces.value(0));
    const QString fractionDigits = pieces.value(1);

    // A fraction of more than about 308 digits is beyond a double as a whole
    // number, and scaling infinity never ends: its first 300 digits give
    // the value as nearly as a double holds it.
    double fraction = digitValue(fractionDigits);
    if (std::isinf(fraction))
        fraction = digitValue(fractionDigits.left(300));
    while (fraction >= 1.0)
        fraction /= 10.0;
    for (QChar c : fractionDigits) {
        if (c != QLatin1Char('0'))
            break;
        fraction /= 10.0;
    }

    const double result = whole + fraction;
    if (result == 0.0)
        return 0.0; // never -0, which would show as "-0" in text
    return negative ? -result : result;
}

double GetVal(QString &text)
{
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return GetVal_NI(text);
}

bool ValidNumber(const QString &text)
{
    for (QChar c : text)
        if (!isAsciiDigit(c) && c != QLatin1Char('-') && c != QLatin1Char('.') && c != QLatin1Char(','))
            return false;
    return true;
}

QString FormToSD(float value, int32_t digits)
{
    if (value == 0.0f)
        return QStringLiteral("0.0");
    if (!std::isfinite(value))
        throw KvError(KvError::Overflow, QStringLiteral("Overflow"));

    const double magnitude = std::fabs(static_cast<double>(value));
    // Natural logarithms on purpose: ln(1000) / ln(10) is 2.9999999999999996,
    // so exact powers of ten get one place fewer before the point than log10
    // would give, and the labels have always looked that way.
    int32_t wholePlaces = static_cast<int32_t>(std::trunc(std::log(magnitude) / std::log(10.0))) + 1;
    if (wholePlaces < 0)
        wholePlaces = 0;
    const int32_t places = digits > wholePlaces ? digits - wholePlaces : 0;

    // The single's own 7 significant digits are what gets rounded, half away
    // from zero, so 1.005 to two places is 1.01 as it reads, not 1.00 as the
    // binary value just below it would give.
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 6);
    const std::string sci(buf, res.ptr);           // d.dddddde+XX
    const std::string mantissa = sci.substr(0, 1) + sci.substr(2, 6);
    const int exponent = std::stoi(sci.substr(sci.find('e') + 1));

    // units: the value as a whole number of 10^-places, as decimal digits.
    const long kept = static_cast<long>(exponent) + 1 + places;
    std::string units;
    if (kept >= static_cast<long>(mantissa.size())) {
        units = mantissa + std::string(static_cast<size_t>(kept) - mantissa.size(), '0');
    } else if (kept >= 0) {
        units = mantissa.substr(0, static_cast<size_t>(kept));
        if (mantissa[static_cast<size_t>(kept)] >= '5') {
            int i = static_cast<int>(units.size()) - 1;
            while (i >= 0 && units[static_cast<size_t>(i)] == '9')
                units[static_cast<size_t>(i--)] = '0';
            if (i >= 0)
                ++units[static_cast<size_t>(i)];
            else
                units.insert(units.begin(), '1');
        }
    }

    if (units.size() < static_cast<size_t>(places))
        units.insert(0, static_cast<size_t>(places) - units.size(), '0');
    std::string whole = units.substr(0, units.size() - static_cast<size_t>(places));
    const std::string fraction = units.substr(whole.size());
    const size_t firstDigit = whole.find_first_not_of('0');
    whole = firstDigit == std::string::npos ? std::string() : whole.substr(firstDigit);
    if (whole.size() < static_cast<size_t>(wholePlaces))
        whole.insert(0, static_cast<size_t>(wholePlaces) - whole.size(), '0');

    // A negative value keeps its sign even where it rounds to nothing ("-.000").
    std::string out = (value < 0.0f ? "-" : "") + whole + "." + fraction;
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

float FindMax(float a, float b) { return a <= b ? b : a; }

float FindMin(float a, float b) { return a <= b ? a : b; }

float FindClip(float low, float value, float high)
{
    if (value < low)
        return low;
    if (value <= high)
        return value;
    return high;
}

bool IsBetween(double a, double b, double value)
{
    return std::min(a, b) - 0.0001 <= value && value <= std::max(a, b) + 0.0001;
}

float Constrain(float value, float low, float high)
{
    if (!(low < high))
        return low;
    const float span = high - low;
    // A value so large that adding the span no longer moves it would loop for
    // ever; such a value is reduced by the remainder instead.
    while (value < low) {
        const float next = value + span;
        if (next == value)
            return low + static_cast<float>(std::fmod(static_cast<double>(value) - low, span) + span);
        value = next;
    }
    while (value > high) {
        const float next = value - span;
        if (next == value)
            return low + static_cast<float>(std::fmod(static_cast<double>(value) - low, span));
        value = next;
    }
    return value;
}

double InvSin(double x)
{
    // The callers pass mean accelerations in g; at or beyond +-1 the answer
    // is held at +-pi/2 rather than failing on the square root.
    if (x >= 1.0)
        return std::atan(1e20);
    if (x <= -1.0)
        return -std::atan(1e20);
    return std::atan(x / std::sqrt(1.0 - x * x));
}

float Atan2(float y, float x)
{
    double r;
    if (x != 0.0f)
        r = std::atan(static_cast<double>(y / x)); // the quotient in single precision
    else if (y > 0.0f)
        r = kPi / 2.0;
    else if (y < 0.0f)
        r = -kPi / 2.0;
    else
        r = std::atan(1e20);
    if (x < 0.0f)
        r += kPi;
    while (r < 0.0)
        r += 2.0 * kPi;
    while (r > 2.0 * kPi)
        r -= 2.0 * kPi;
    return r == 0.0 ? 0.0f : static_cast<float>(r); // never -0
}

void SimEquat(float a1, float b1, float c1, float a2, float b2, float c2, float &X, float &Y)
{
    if (b1 == 0.0f) {
        X = Y = -1.0f;
        return;
    }
    const float e = a2 - b2 * a1 / b1;
    if (e == 0.0f) {
        X = Y = -1.0f;
        return;
    }
    X = (c2 - b2 * c1 / b1) / e;
    Y = (c1 - a1 * X) / b1;
}

void Swap(float &a, float &b) { std::swap(a, b); }

void movingAverage(float *values, int32_t upper, int32_t n)
{
    if (values == nullptr || n < 2 || n > upper)
        return;
    const int32_t h1 = (n - 1) / 2;
    const int32_t h2 = n - h1;

    // Every mean comes from unfiltered values, yet no copy of the array is
    // made: index i is read for the last time as the oldest value of the
    // window of i + h1, so its mean waits in a ring of h1 + 1 until then.
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i)
        sum += values[i];
    const int32_t ring = h1 + 1;
    std::vector<float> pending(static_cast<size_t>(ring));
    auto slot = [&](int32_t i) -> float & { return pending[static_cast<size_t>(i % ring)]; };
    const int32_t last = upper - h2 - 1;
    // Index h1 keeps its value: its mean is computed but never written back.
    // The ring's slot of i moves on by one with i (it starts at h1 % ring,
    // which is h1); the slot of i - h1 is the one after it, as -h1 and 1
    // are the same modulo the ring.
    size_t at = static_cast<size_t>(h1);
    for (int32_t i = h1; i <= last; ++i) {
        sum = sum - values[i - h1] + values[i + h2];
        pending[at] = static_cast<float>(sum / n);
        at = at + 1 == static_cast<size_t>(ring) ? 0 : at + 1;
        if (i - h1 > h1)
            values[i - h1] = pending[at];
    }
    for (int32_t i = std::max(last - h1 + 1, h1 + 1); i <= last; ++i)
        values[i] = slot(i);
}

void LinearFilterVar(float *values, int32_t upper, float width)
{
    const float samples = width * 100.0f; // single precision, as the width is held
    if (!(samples >= 0.0f && samples < 2.0e9f))
        return;
    const int32_t n = CLng(samples);
    if (n > upper - 10)
        return;
    movingAverage(values, upper, n);
}

float averageOfRange(const float *column, int32_t first, int32_t last)
{
    if (last < first)
        return 0.0f;
    float sum = 0.0f;
    for (int32_t i = first; i <= last; ++i)
        sum += column[i];
    return static_cast<float>(static_cast<double>(sum) / (static_cast<double>(last) - first + 1.0));
}

float percentileOfRange(const float *column, int32_t first, int32_t last, float fraction)
{
    if (last <= first)
        return 0.0f;
    const float f = FindClip(0.0f, fraction, 1.0f);
    const int32_t n = last - first;
    std::vector<float> sorted(column + first, column + last + 1);
    QSort(sorted.data(), 0, n);
    // The product is formed in double from the single f: 0.95 held in single
    // precision is just below 0.95, so 100 * f picks index 94, not 95.
    return sorted[static_cast<size_t>(Int(static_cast<double>(n) * static_cast<double>(f)))];
}

void QSort(float *values, int32_t low, int32_t high)
{
    constexpr int kDepth = 33;
    std::array<int32_t, kDepth> lows{};
    std::array<int32_t, kDepth> highs{};
    int top = 0;
    auto push = [&](int32_t l, int32_t h) {
        if (top == kDepth)
            throw KvError(KvError::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        lows[static_cast<size_t>(top)] = l;
        highs[static_cast<size_t>(top)] = h;
        ++top;
    };

    push(low, high);
    while (top > 0) {
        --top;
        int32_t l = lows[static_cast<size_t>(top)];
        int32_t h = highs[static_cast<size_t>(top)];
        while (l < h) {
            const int32_t m = l + (h - l) / 2;
            std::swap(values[l], values[m]);
            const float pivot = values[l];
            int32_t i = l + 1;
            int32_t j = h;
            for (;;) {
                while (i < j && values[i] < pivot)
                    ++i;
                while (j >= i && values[j] > pivot)
                    --j;
                if (i >= j)
                    break;
                std::swap(values[i], values[j]);
                ++i;
                --j;
            }
            std::swap(values[l], values[j]);

            if (j - l > h - j) {
                if (j - 1 > l)
                    push(l, j - 1);
                l = j + 1;
            } else {
                if (j + 1 < h)
                    push(j + 1, h);
                h = j - 1;
            }
        }
    }
}

} // namespace kv
