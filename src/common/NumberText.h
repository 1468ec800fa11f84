#pragma once

#include <QString>

// Numbers as the system writes them into its text files: "." as the decimal
// point whatever the locale, at most 7 significant digits (single precision),
// never in exponent form, so that every reader of the configuration files can
// take them back.
namespace kv {

QString configNumber(float v);
// Reads a number of the configuration files back: GetVal_NI's rules over the
// whole text. (GetVal_NI keeps 20 characters, and without exponent form a
// single takes up to 46: 1e20 is 21 digits, 1e-19 has 19 places.) Every
// number configNumber(float) writes reads back as the single nearest to its
// 7 significant digits.
double readConfigNumber(const QString &text);
QString configNumber(double v, int significantDigits);
// A whole number in decimal.
inline QString intText(long long v) { return QString::number(v); }

} // namespace kv
