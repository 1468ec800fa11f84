#include "core/Tk40GpsText.h"

#include "common/Cp1252.h"
#include "core/AppContext.h"
#include "core/RawBytes.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tk40 {

void gpsBlockBytes(const RawBytes &raw, int64_t i, char (&text)[kGpsTextBytes])
{
    for (int k = 0; k < kGpsRecords; ++k) {
        const uint8_t *rec = raw.record(i + kGpsRecords - 1 - k);
        std::copy(rec, rec + 8, text + 8 * k);
    }
}

QString gpsBlockText(const RawBytes &raw, int64_t i)
{
    char text[kGpsTextBytes];
    gpsBlockBytes(raw, i, text);
    return cp1252::decode(text, sizeof text);
}

GpsFields::GpsFields(const char *text, int n)
{
    int from = 0;
    for (int i = 0; i <= n; ++i) {
        if (i < n && text[i] != ',')
            continue;
        if (count < kKept)
            fields[count] = {text + from, i - from};
        ++count;
        from = i + 1;
    }
}

bool GpsField::isNumber() const
{
    return std::all_of(text, text + size, [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; });
}

double GpsField::value() const
{
    // As kv::GetVal_NI reads the same text: blanks trimmed, at most 20
    // characters, a '-' anywhere makes it negative, only digits and points
    // count, and the fraction is the digits after the first point scaled
    // below 1 and then once more for each leading zero.
    const char *from = text;
    const char *to = text + size;
    while (from < to && *from == ' ')
        ++from;
    while (to > from && to[-1] == ' ')
        --to;
    to = std::min(to, from + 20);
    if (from == to)
        return 0.0;
    char digits[2][20];
    int length[2] = {0, 0};
    int piece = 0;
    bool negative = false;
    for (const char *c = from; c < to; ++c) {
        if (*c == '-')
            negative = true;
        if (*c == '.')
            ++piece;
        else if (*c >= '0' && *c <= '9' && piece < 2)
            digits[piece][length[piece]++] = *c;
    }
    // Up to 15 digits the whole number is exact in a double, as the
    // correctly rounded conversion of the string gives it.
    auto number = [&](int k) {
        if (length[k] <= 15) {
            uint64_t v = 0;
            for (int i = 0; i < length[k]; ++i)
                v = v * 10 + uint64_t(digits[k][i] - '0');
            return double(v);
        }
        double v = 0.0;
        std::from_chars(digits[k], digits[k] + length[k], v);
        return v;
    };
    const double whole = number(0);
    double fraction = number(1);
    while (fraction >= 1.0)
        fraction /= 10.0;
    for (int k = 0; k < length[1] && digits[1][k] == '0'; ++k)
        fraction /= 10.0;
    const double result = whole + fraction;
    if (result == 0.0)
        return 0.0;
    return negative ? -result : result;
}

QString GpsField::toString() const { return cp1252::decode(text, size); }

namespace {

// Digits with at most one point, and at least one digit.
bool isDecimal(GpsField f)
{
    int digits = 0, points = 0;
    for (int i = 0; i < f.size; ++i) {
        if (f.text[i] >= '0' && f.text[i] <= '9')
            ++digits;
        else if (f.text[i] == '.')
            ++points;
        else
            return false;
    }
    return digits > 0 && points <= 1;
}

bool isTimeOfDay(GpsField f)
{
    if (!isDecimal(f) || f.size < 6 || (f.size > 6 && f.text[6] != '.'))
        return false;
    auto two = [&](int at) { return (f.text[at] - '0') * 10 + (f.text[at + 1] - '0'); };
    return f.text[0] != '.' && f.text[2] != '.' && f.text[4] != '.' && two(0) <= 23 && two(2) <= 59 && two(4) <= 60;
}

// Degrees and minutes (dddmm.mmmm) within the given degrees.
bool isDegreesMinutes(GpsField f, double maxDegrees)
{
    if (!isDecimal(f))
        return false;
    const double v = f.value();
    const double degrees = std::floor(v / 100);
    const double minutes = v - degrees * 100;
    return minutes < 60 && degrees + minutes / 60 <= maxDegrees;
}

} // namespace

bool isWellFormedFix(const GpsFields &f)
{
    return isTimeOfDay(f[1]) && isDegreesMinutes(f[3], 90) && isDegreesMinutes(f[5], 180) && isDecimal(f[7]);
}

int32_t satelliteCount(const AppContext &ctx, GpsField field, bool &marked)
{
    // As ExtractSatCount: an empty field reads "0"; a first byte of 129 or
    // more marks the field and stands, less 128, for the whole field.
    char only = '0';
    if (field.size > 0)
        only = field.text[0];
    marked = static_cast<uint8_t>(only) >= 129;
    if (marked) {
        only = static_cast<char>(static_cast<uint8_t>(only) - 128);
        field = {&only, 1};
    } else if (field.size == 0) {
        field = {&only, 1};
    }
    if (ctx.logging())
        ctx.DebugLog(QStringLiteral("sat string=") + field.toString());
    if (field.size != 1)
        return -1;
    const auto c = static_cast<uint8_t>(field.text[0]);
    if (c >= '1' && c <= '@')
        return c - '0';
    return c == 'A' ? 6 : -1;
}

} // namespace tk40
