#pragma once

#include <cstdint>

// The rounding and remainder rules of the system's arithmetic. Every place
// that turns a number into a whole number goes through these.
namespace kv {

// Largest whole number not above x (floor).
double Int(double x);
// x with its fraction dropped (towards zero).
double Fix(double x);
// Round half to even into a 16-bit integer; KvError Overflow outside its range.
int16_t CInt(double x);
// Round half to even into a 32-bit integer; KvError Overflow outside its range.
int32_t CLng(double x);
// To single precision, rounded to nearest; KvError Overflow when the value
// rounds beyond the single's range (an infinite one included).
float CSng(double x);
// Whether x rounds to a finite single: what a channel can hold.
bool fitsSingle(double x);
// Round half to even, without a range check (for sizes and indices held in 64 bits).
double RoundHalfEven(double x);
// Remainder of whole-number division with the sign of the dividend. Both
// operands are first rounded half to even; a zero divisor raises
// KvError DivisionByZero.
int32_t Mod(double a, double b);

// Flags in files are 16-bit: -1 true, 0 false.
constexpr int16_t flagToI16(bool b) { return b ? -1 : 0; }
constexpr bool i16ToFlag(int16_t v) { return v != 0; }

} // namespace kv
