#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace synth {

// Memory for the large per-row arrays (an hour is 360,000 rows). Touching
// fresh memory page by page is slow, so arrays of a megabyte or more are
// placed on 2 MiB boundaries and offered to the system as huge pages.
template <class T>
struct HugePageAllocator {
    using value_type = T;
    static constexpr size_t kHuge = size_t(2) << 20;

    HugePageAllocator() = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U> &) {}

    T *allocate(size_t n)
    {
        const size_t bytes = n * sizeof(T);
        if (bytes < (size_t(1) << 20))
            return std::allocator<T>().allocate(n);
        const size_t size = (bytes + kHuge - 1) / kHuge * kHuge;
        void *p = std::aligned_alloc(kHuge, size);
        if (!p)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        madvise(p, size, MADV_HUGEPAGE);
#endif
        return static_cast<T *>(p);
    }
    void deallocate(T *p, size_t n)
    {
        if (n * sizeof(T) < (size_t(1) << 20))
            std::allocator<T>().deallocate(p, n);
        else
            std::free(p);
    }
    template <class U>
    bool operator==(const HugePageAllocator<U> &) const { return true; }
};

template <class T>
using Rows = std::vector<T, HugePageAllocator<T>>;

// Offers the whole 2 MiB blocks inside a large buffer as huge pages.
inline void adviseHugePages(void *data, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const size_t huge = HugePageAllocator<char>::kHuge;
    const size_t from = (reinterpret_cast<size_t>(data) + huge - 1) / huge * huge;
    const size_t to = (reinterpret_cast<size_t>(data) + bytes) / huge * huge;
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace synth
