// Numbers as text: every four input bytes as a single, and the input as a
// typed text.
// - Configuration numbers: the text has "." as its point, no exponent, no
//   trailing zero after the point, at most 7 significant digits and no "-0",
//   and reads back as the single nearest to its 7 significant digits.
// - A single's general text is printf's "%.7G" (its exponent with "E", "0"
//   for -0, not-finite values in lower case), with any one-byte decimal
//   separator in place of ".", and reads back within half a unit of its
//   7th digit.
// - The channel export's sample time: a time written with up to three
//   decimals ("," or "." as the point) gives its hundredths as rows, rounded
//   to nearest (ties left out: their double may fall either side); any typed
//   text gives no negative step unless it has a minus sign.
#include "FuzzSupport.h"

#include "common/NumberText.h"
#include "runfiles/CsvExports.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void requireConfigNumber(float v)
{
    const QString text = kv::configNumber(v);
    const QByteArray t = text.toLatin1();
    fuzz::require(!t.isEmpty() && t != "-0", "a configuration number without digits, or -0");
    int significant = 0, points = 0;
    bool leading = true;
    for (qsizetype i = t.startsWith('-') ? 1 : 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '.') {
            ++points;
            continue;
        }
        fuzz::require(c >= '0' && c <= '9', "a configuration number with other than digits, sign and point");
        leading = leading && c == '0';
        if (!leading)
            ++significant;
    }
    // Trailing zeros of a whole number are places, not digits.
    if (points == 0)
        for (qsizetype i = t.size() - 1; i > 0 && t[i] == '0' && significant > 0; --i)
            --significant;
    fuzz::require(points <= 1 && significant <= 7 && !(points == 1 && (t.endsWith('0') || t.endsWith('.'))),
                  "a configuration number not in its form");
    if (!std::isfinite(v))
        return;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.6e", double(v));
    fuzz::require(float(kv::readConfigNumber(text)) == std::strtof(digits, nullptr),
                  "a configuration number does not read back as its 7 digits");
}

void requireSingleText(float v)
{
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.7G", double(v));
    QString reference = QString::fromLatin1(expected);
    if (!std::isfinite(v))
        reference = reference.toLower();
    if (reference == QLatin1String("-0"))
        reference = QStringLiteral("0");
    const QString text = kv::singleText(v, QStringLiteral("."));
    fuzz::require(text == reference, "a single's text is not its %.7G");
    QString comma = text;
    comma.replace(QLatin1Char('.'), QLatin1Char(','));
    fuzz::require(kv::singleText(v, QStringLiteral(",")) == comma, "a single's text with another separator");
    char buf[kv::kSingleTextRoom];
    const char *end = kv::formatSingle(buf, buf + sizeof buf, v, ',');
    fuzz::require(QByteArray(buf, end - buf) == comma.toLatin1(), "formatSingle and singleText differ");
    if (std::isfinite(v))
        fuzz::require(std::fabs(std::strtod(text.toLatin1().constData(), nullptr) - double(v)) <=
                          5.000001e-7 * std::fabs(double(v)),
                      "a single's text does not read back within its 7 digits");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (size_t at = 0; at + 4 <= size; at += 4) {
        float v = 0;
        std::memcpy(&v, data + at, 4);
        requireConfigNumber(v);
        requireSingleText(v);
    }

    // Any text typed as the sample time, and read as a configuration number.
    const QString typed = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    const int32_t step = runfile::sampleStepRows(typed);
    fuzz::require(step >= 0 || typed.contains(QLatin1Char('-')), "a negative step without a minus sign");
    kv::readConfigNumber(typed);

    // A time of whole seconds and up to three decimals.
    if (size >= 4) {
        const uint32_t whole = (uint32_t(data[0]) << 8 | data[1]) % 20000;
        const uint32_t thousandths = (uint32_t(data[2]) << 8 | data[3]) % 1000;
        const int decimals = size > 4 ? data[4] % 4 : 3;
        const char point = size > 5 && (data[5] & 1) ? ',' : '.';
        const uint32_t scale[] = {1000, 100, 10, 1};
        const uint32_t shown = thousandths / scale[decimals]; // the digits written after the point
        char text[32];
        if (decimals == 0)
            std::snprintf(text, sizeof text, "%u", whole);
        else
            std::snprintf(text, sizeof text, "%u%c%0*u", whole, point, decimals, shown);
        // Thousandths of a second, and the rows: tenths of those, to nearest.
        const uint64_t ms = uint64_t(whole) * 1000 + uint64_t(shown) * scale[decimals];
        if (ms % 10 != 5) {
            const int64_t rows = int64_t((ms + 5) / 10);
            fuzz::require(runfile::sampleStepRows(QString::fromLatin1(text)) == rows,
                          "a sample time's rows are not its hundredths to nearest");
        }
    }
    return 0;
}
