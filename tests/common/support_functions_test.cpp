/*
 * Checks the number helpers from SupportFunctions in one table: each row pairs a label, a lambda
 * that calls a routine and the value it must return. The text readers take a locale, so the C
 * locale and a German locale are built first and captured by reference; the other routines take
 * plain numbers or strings. The loop at the end runs every lambda and compares its result with the
 * expected value, naming the row when they differ.
 */
#include "common/SupportFunctions.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace kv;

// The small programs' number routines, one table: what a user types or a
// device sends, and the number each routine reads from it.
TEST(SupportFunctions, ReadNumbersFromWhatUsersTypeAndDevicesSend)
{
    const QLocale c = QLocale::c();
    // Makes the comma the decimal separator, so the row reading "1,5" expects 1.5, while the
    // C-locale rows read "." instead.
    const QLocale german(QLocale::German, QLocale::Germany);
    const struct {
        // Goes into the failure message, so it names both the routine and the input that failed.
        const char *routine;
        // A std::function returning double lets routines with other return types share the table;
        // the float results of TextToSingle and Clamp are widened with double() inside their
        // lambdas.
        std::function<double()> result;
        double expected;
    } cases[] = {
        {"TextToNumber 12 pulses", [&] { return TextToNumber(QStringLiteral("12 pulses"), c); }, 12},
        {"TextToNumber abc", [&] { return TextToNumber(QStringLiteral("abc"), c); }, 0},
        {"TextToNumber empty", [&] { return TextToNumber(QString(), c); }, 0},
        {"TextToNumber Serial Port 12", [&] { return TextToNumber(QStringLiteral("Serial Port 12"), c); }, 12},
        {"TextToNumber 0.4625 m", [&] { return TextToNumber(QStringLiteral("0.4625 m"), c); }, 0.4625},
        {"TextToNumber -3", [&] { return TextToNumber(QStringLiteral("-3"), c); }, -3},
        {"TextToNumber 1-2 is no number", [&] { return TextToNumber(QStringLiteral("1-2"), c); }, 0},
        {"TextToNumber 1,5 by a German user", [&] { return TextToNumber(QStringLiteral("1,5"), german); }, 1.5},
        {"TextToSingle 9600 baud", [&] { return double(TextToSingle(QStringLiteral("9600 baud"), c)); }, 9600},
        {"TextToSingle beyond a single", [&] { return double(TextToSingle(QString(60, QLatin1Char('9')), c)); }, 0},
        {"ParseDecimalText 01131.000", [] { return ParseDecimalText(QStringLiteral("01131.000")); }, 1131},
        {"ParseDecimalText 123519.00", [] { return ParseDecimalText(QStringLiteral("123519.00")); }, 123519},
        {"ParseDecimalText 4807.038", [] { return ParseDecimalText(QStringLiteral("4807.038")); }, 4807.038},
        {"ParseDecimalText 022.4", [] { return ParseDecimalText(QStringLiteral("022.4")); }, 22.4},
        {"ParseDecimalText no point", [] { return ParseDecimalText(QStringLiteral("08")); }, 8},
        {"ParseDecimalText ends with the point", [] { return ParseDecimalText(QStringLiteral("12.")); }, 0},
        {"ParseDecimalText begins with the point", [] { return ParseDecimalText(QStringLiteral(".5")); }, 0},
        {"ParseDecimalText a third part", [] { return ParseDecimalText(QStringLiteral("1.5.7")); }, 1.5},
        {"ParseDecimalText negative whole part", [] { return ParseDecimalText(QStringLiteral("-12.5")); }, -12.5},
        {"ParseDecimalText no digit", [] { return ParseDecimalText(QStringLiteral("N")); }, 0},
        {"ParseDecimalText a checksum field", [] { return ParseDecimalText(QStringLiteral("*6A")); }, 6},
        {"ParseDecimalText 400 digits", [] { return ParseDecimalText(QStringLiteral("1.") + QString(400, QLatin1Char('7'))); }, 1.7777777777777777},
        {"ArcSin -1", [] { return ArcSin(-1); }, -1.5697953},
        {"ArcSin 0.5", [] { return ArcSin(0.5); }, 0.5235988},
        {"ArcSin 1", [] { return ArcSin(1); }, 1.5697953},
        {"NmeaToDegrees 4807.038", [] { return NmeaToDegrees(4807.038); }, 48.1173},
        {"NmeaToDegrees 1131", [] { return NmeaToDegrees(1131); }, 11.516667},
        {"FloatMod 7.5 by 2", [] { return FloatMod(7.5, 2); }, 1.5},
        {"FloatMod -7.5 by 2", [] { return FloatMod(-7.5, 2); }, -1.5},
        {"FloatMod by 1", [] { return FloatMod(3.25, 1); }, 0.25},
        {"FloatMod by 0", [] { return FloatMod(3.25, 0); }, 9999},
        {"Clamp", [] { return double(Clamp(-1, 1.5f, 1)); }, 1},
    };
    // The tolerance 5e-7 covers expectations written to six or seven places: NmeaToDegrees(1131)
    // is 11 + 31/60 = 11.5166667, which is 3.3e-7 from the listed 11.516667, while 4807.038 gives
    // 48 + 7.038/60 = 48.1173 exactly.
    for (const auto &k : cases)
        EXPECT_NEAR(k.result(), k.expected, 5e-7) << k.routine;
}
