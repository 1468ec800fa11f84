#include "common/VectorState.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

namespace {

// Built for processors with the wide registers; called only on those.
__attribute__((target("avx"))) void zeroUpper() { _mm256_zeroupper(); }

bool hasWideRegisters()
{
    // The library's check includes the system saving those registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}

} // namespace

void kv::clearUpperVectorState()
{
    static const bool wide = hasWideRegisters();
    if (wide)
        zeroUpper();
}

#else

void kv::clearUpperVectorState() {}

#endif
