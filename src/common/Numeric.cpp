#include "common/Numeric.h"

#include "common/KvError.h"

#include <cmath>
#include <limits>

namespace kv {

double Int(double x) { return std::floor(x); }

double Fix(double x) { return std::trunc(x); }

double RoundHalfEven(double x)
{
    // nearbyint follows the current rounding mode, which is round-to-nearest-even
    // unless someone changed it; do it by hand so nothing outside can.
    const double f = std::floor(x);
    const double diff = x - f;
    if (diff < 0.5)
        return f;
    if (diff > 0.5)
        return f + 1.0;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

int16_t CInt(double x)
{
    const double r = RoundHalfEven(x);
    if (!(r >= -32768.0 && r <= 32767.0))
        throw KvError(KvError::Overflow, QStringLiteral("Overflow"));
    return static_cast<int16_t>(r);
}

int32_t CLng(double x)
{
    const double r = RoundHalfEven(x);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        throw KvError(KvError::Overflow, QStringLiteral("Overflow"));
    return static_cast<int32_t>(r);
}

float CSng(double x)
{
    const float f = static_cast<float>(x);
    if (std::isinf(f))
        throw KvError(KvError::Overflow, QStringLiteral("Overflow"));
    return f;
}

bool fitsSingle(double x) { return std::isfinite(static_cast<float>(x)); }

int32_t Mod(double a, double b)
{
    const int32_t ia = CLng(a);
    const int32_t ib = CLng(b);
    if (ib == 0)
        throw KvError(KvError::DivisionByZero, QStringLiteral("Division by zero"));
    if (ib == -1)
        return 0; // avoids the overflow of INT_MIN % -1
    return ia % ib; // C++ keeps the dividend's sign
}

} // namespace kv
