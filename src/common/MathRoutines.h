#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// The shared number routines of the analysis program: reading numbers from
// text whatever the locale, significant-digit text for labels and read-outs,
// small comparisons, angles, a two-equation solver, a moving average and the
// sort behind the percentile of a channel.
namespace kv {

// Reads a number written with "." as the decimal point. Only the first 20
// characters count; a "-" anywhere makes it negative; every character other
// than a digit or "." is dropped and only the first two pieces between points
// are used. No exponent form: "1E-05" reads as -105. Unreadable text gives 0.
double GetVal_NI(const QString &text);
// The same rules over the first `keep` characters, or the whole text when
// keep is negative.
double GetVal_NI(const QString &text, qsizetype keep);
// As GetVal_NI, after replacing every "," in text by "." (text is changed),
// so that values typed by the user may use either as the decimal point.
double GetVal(QString &text);
// True when every character is a digit, "-", "." or ","; "" is valid.
bool ValidNumber(const QString &text);

// value to `digits` significant digits with "." as the decimal point: the
// places before the point come from the decimal logarithm, so 1000 gives
// "1000.0", 12345 gives "12345." and 0.01234 with 3 digits gives ".012".
// Zero gives "0.0". Raises KvError Overflow for a value that is not finite.
QString FormToSD(float value, int32_t digits);

float FindMax(float a, float b);
float FindMin(float a, float b);
// value held between low and high.
float FindClip(float low, float value, float high);
// True when value lies between a and b (either order) with 0.0001 to spare.
bool IsBetween(double a, double b, double value);
// Wraps value periodically into low..high (for example -pi..pi); returns low
// when low is not below high.
float Constrain(float value, float low, float high);

// Arcsine in radians; arguments at or beyond +-1 give +-pi/2.
double InvSin(double x);
// Angle of the vector (x, y) in radians, 0 to 2*pi; (0, 0) gives pi/2.
float Atan2(float y, float x);
// Solves a1*X + b1*Y = c1, a2*X + b2*Y = c2. X = Y = -1 means no solution,
// which is also the answer whenever b1 is 0.
void SimEquat(float a1, float b1, float c1, float a2, float b2, float c2, float &X, float &Y);
void Swap(float &a, float &b);

// Moving average of values[0..upper] in place, over a window of width
// seconds at 100 samples a second. Each filtered value is the mean of the
// window's samples taken from the unfiltered data; the first and last half
// windows keep their values. A window below 2 samples, or one within 10 of
// the array's length, leaves the array unchanged.
void LinearFilterVar(float *values, int32_t upper, float width);
// The window of LinearFilterVar given in samples, without its limits: each of
// values[h1 + 1 .. upper - h2 - 1] becomes the mean of the n unfiltered
// values from h2 - n + 1 before it to h2 after it (h1 = (n - 1) / 2, h2 =
// n - h1). Nothing happens for n below 2 or above upper.
void movingAverage(float *values, int32_t upper, int32_t n);
inline void LinearFilterVar(std::vector<float> &values, float width)
{
    LinearFilterVar(values.data(), static_cast<int32_t>(values.size()) - 1, width);
}

// Mean of column[first..last], summed in single precision; 0 when last <
// first. The caller checks that the rows exist.
float averageOfRange(const float *column, int32_t first, int32_t last);
// The value at Int(n * fraction) of the sorted copy of column[first..last],
// where n = last - first and fraction is clipped to 0..1. 0 unless last > first.
float percentileOfRange(const float *column, int32_t first, int32_t last, float fraction);

// Sorts values[low..high] ascending: an iterative quicksort on the middle
// element that stacks the larger part, so its two 33-entry stacks never fill.
// Input whose middle element is always an extreme (up then down) takes
// quadratic time.
void QSort(float *values, int32_t low, int32_t high);

} // namespace kv
