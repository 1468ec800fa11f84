#pragma once

#include "common/MathRoutines.h"

#include <QLocale>
#include <QString>

// The number routines of the small programs (the live monitors, the GPS
// tool, the reflash tools), module SupportFunctions. They read numbers out of
// what a user types or a device sends, where anything may stand around the
// digits, and never fail: text that holds no number reads as 0.
namespace kv {

// The small programs' names for FindMax, FindMin and FindClip.
inline float MaxOf(float a, float b) { return FindMax(a, b); }
inline float MinOf(float a, float b) { return FindMin(a, b); }
// min when value < min, max when value > max, else value.
inline float Clamp(float min, float value, float max) { return FindClip(min, value, max); }

// Every digit, "-", "." and "," of the text, in order, read as a number the
// way the user's locale writes numbers ("12 pulses" is 12, "Serial Port 3"
// is 3); 0 when nothing is kept or the kept text is not a number there.
double TextToNumber(const QString &text, const QLocale &locale = QLocale());
// The same in single precision; 0 also for a number beyond its range.
float TextToSingle(const QString &text, const QLocale &locale = QLocale());

// An unsigned decimal text such as an NMEA field, whatever the locale: the
// digits, "-" and "." are kept; the part before the first "." is the whole
// number, the digits after it the fraction ("4807.038" is 4807.038). A text
// that begins or ends with the point reads as 0, and so does one without a
// digit; a second point and what follows it are ignored. A whole part
// written with "-" takes the fraction off ("-12.5" is -12.5).
double ParseDecimalText(const QString &text);

// Arcsine in radians for -1 <= x <= 1 as atan(x / sqrt(1 - x^2)), where the
// ratio is taken as +-999 at the ends (+-1.5697953, 89.94 degrees). Values
// beyond the ends count as the ends.
double ArcSin(double x);

// An NMEA ddmm.mmmm (or dddmm.mmmm) value in decimal degrees: 4807.038 is
// 48.1173.
double NmeaToDegrees(double x);

// b * (a / b - Fix(a / b)), the remainder with a's sign; 9999 when b is 0.
double FloatMod(double a, double b);

} // namespace kv
