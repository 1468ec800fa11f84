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

// Numbers as the result tables and monitors show them: the general text of a
// single (at most 7 significant digits, no trailing zeros, no thousands
// separator, never exponent form) with the given decimal separator. On screen
// that is the user's (userDecimalPoint()); files and tool output take ".".
QString generalNumber(float v, const QString &decimalPoint);
// A fixed number of decimals (a format pattern such as "0.00"), rounded to
// nearest, with the given decimal separator.
QString fixedNumber(double v, int decimals, const QString &decimalPoint);
// The decimal separator of the user's locale.
QString userDecimalPoint();

// The general form of a single, as the exports and the graph's clipboard
// text write it: at most 7 significant digits, no trailing zeros, a leading
// zero kept ("0.5"), exponent form where the decimal exponent is below -4 or
// above 6 ("1.5E-05", "1.234568E+07", "-1E+20"); negative zero is "0". Not
// finite: "inf", "-inf", "nan".
QString singleText(float v, const QString &decimalPoint);
// The same into first..last (at least kSingleTextRoom bytes), with a decimal
// separator of one byte; returns the end of the text.
constexpr int kSingleTextRoom = 24;
char *formatSingle(char *first, char *last, float v, char decimalSeparator);
// The decimal separator as one byte for the byte-writing forms: the
// separator itself when it is one ASCII character, otherwise ".".
char decimalSeparatorByte(const QString &decimalPoint);

} // namespace kv
