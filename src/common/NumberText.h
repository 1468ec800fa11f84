#pragma once

#include <QString>

// Numbers as the system writes them into its text files: "." as the decimal
// point whatever the locale, at most 7 significant digits (single precision),
// never in exponent form, so that every reader of the configuration files can
// take them back.
namespace kv {

QString configNumber(float v);
QString configNumber(double v, int significantDigits);
// A whole number in decimal.
inline QString intText(long long v) { return QString::number(v); }

} // namespace kv
