#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

// A growable array of plain values in its own anonymous memory mapping.
//
// Pages the kernel adds read as zero, so a new array or the part a resize adds
// is never cleared by hand, and the memory is touched only where values are
// written. From an eighth of a huge page on (256 KB, a column of an 11-minute
// run), the mapping is whole huge pages on a huge-page boundary and asks for
// transparent huge pages: a 4 KB page fault costs tens of microseconds under
// virtualisation, so filling a column of a one-hour run (1.4 MB) page by page
// costs more than the work done in it. Below that the array takes whole 4 KB
// pages, so a matrix of short runs does not hold 2 MB per column, and an
// array of at most 2 KB lives on the heap (no system call for each of the
// empty store's 202 columns). Growing moves the pages (mremap) instead of
// copying them, so appending a run costs neither a copy of the earlier runs
// nor a pass to clear what is new. The sample matrix keeps one per column and
// the raw data one for all runs.
namespace detail {

// An array's storage: its address and the bytes held (nullptr and 0 for none).
struct MappedBlock {
    void *data = nullptr;
    size_t bytes = 0;
};

// The bytes held for an array of the given bytes: whole pages, or whole
// huge pages where huge pages are to be had and the array is large enough
// (or, for a small array, the bytes rounded to 16 on the heap).
size_t mappedBytes(size_t bytes);
// Resizes the storage to mappedBytes(bytes), keeping its first `keep` bytes.
// False when the memory cannot be had; the block is then as it was.
bool resizeBlock(MappedBlock &block, size_t bytes, size_t keep);
void releaseBlock(MappedBlock &block);

// Whether this machine gives transparent huge pages to a mapping that asks
// for them ("always" or "madvise" in /sys/kernel/mm/transparent_hugepage/enabled),
// and their size.
bool hugePagesOffered();
size_t hugePageSize();

} // namespace detail

template <class T>
class MappedArray {
    static_assert(std::is_trivially_copyable_v<T>, "values are moved by their bytes");

public:
    MappedArray() = default;
    ~MappedArray() { detail::releaseBlock(m_block); }
    MappedArray(const MappedArray &other) { copyFrom(other); }
    MappedArray &operator=(const MappedArray &other)
    {
        if (this != &other) {
            MappedArray copy(other);
            swap(copy);
        }
        return *this;
    }
    MappedArray(MappedArray &&other) noexcept { swap(other); }
    MappedArray &operator=(MappedArray &&other) noexcept
    {
        MappedArray gone(static_cast<MappedArray &&>(other));
        swap(gone);
        return *this;
    }

    size_t size() const { return m_size; }
    T *data() { return static_cast<T *>(m_block.data); }
    const T *data() const { return static_cast<const T *>(m_block.data); }
    T &operator[](size_t i) { return data()[i]; }
    const T &operator[](size_t i) const { return data()[i]; }

    // Changes the size keeping the values that exist in both sizes; new
    // values are zero. Returns false, unchanged, when the memory cannot be had.
    // zeroFrom: the caller knows the values from there on to be zero, so
    // they need not be carried over when the mapping is replaced (a fresh
    // column growing into huge pages is then not touched at all).
    bool resize(size_t n, size_t zeroFrom = SIZE_MAX)
    {
        if (n > SIZE_MAX / sizeof(T) / 2)
            return false;
        if (n > m_size) {
            // Values of an earlier, longer size may remain in the storage;
            // only those are cleared. What lies beyond was never written.
            T *p = data();
            for (size_t i = m_size; i < n && i < m_used; ++i)
                p[i] = T{};
        }
        size_t keep = n < m_size ? n : m_size;
        keep = (keep < zeroFrom ? keep : zeroFrom) * sizeof(T);
        if (!detail::resizeBlock(m_block, n * sizeof(T), keep))
            return false;
        const size_t room = m_block.bytes / sizeof(T);
        m_used = m_used < room ? m_used : room;
        if (n > m_used)
            m_used = n;
        m_size = n;
        return true;
    }

private:
    void swap(MappedArray &o) noexcept
    {
        std::swap(m_block, o.m_block);
        std::swap(m_size, o.m_size);
        std::swap(m_used, o.m_used);
    }
    void copyFrom(const MappedArray &other)
    {
        if (!resize(other.m_size))
            throw std::bad_alloc();
        for (size_t i = 0; i < m_size; ++i)
            data()[i] = other.data()[i];
    }

    detail::MappedBlock m_block;
    size_t m_size = 0;
    size_t m_used = 0; // values from here to the end of the storage are zero
};

using FloatColumn = MappedArray<float>;
