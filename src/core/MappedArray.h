#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

// A growable array of plain values in its own anonymous memory mapping.
// Growing remaps the pages instead of copying them, and pages the kernel adds
// read as zero, so appending a run costs neither a copy of the earlier runs
// nor a pass to clear what is new. The sample matrix keeps one per column and
// the raw data one for all runs.
namespace detail {
// Maps, remaps or unmaps a block; returns nullptr when the memory cannot be
// had (the old block is then untouched). bytesNow is the mapped size.
void *remapBlock(void *block, size_t bytesNow, size_t bytesWanted);
size_t mappedBytes(size_t bytes); // rounded up to whole pages
} // namespace detail

template <class T>
class MappedArray {
    static_assert(std::is_trivially_copyable_v<T>, "values are moved by their bytes");

public:
    MappedArray() = default;
    ~MappedArray() { detail::remapBlock(m_data, m_mapped, 0); }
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
    T *data() { return m_data; }
    const T *data() const { return m_data; }
    T &operator[](size_t i) { return m_data[i]; }
    const T &operator[](size_t i) const { return m_data[i]; }

    // Changes the size keeping the values that exist in both sizes; new
    // values are zero. Returns false, unchanged, when the memory cannot be had.
    bool resize(size_t n)
    {
        if (n > SIZE_MAX / sizeof(T) / 2)
            return false;
        const size_t wanted = detail::mappedBytes(n * sizeof(T));
        if (n > m_size && m_data) {
            // The tail of the last mapped page may hold values of an earlier,
            // longer size; clear it. Pages added by the remap are zero.
            const size_t inPages = m_mapped / sizeof(T);
            const size_t clearTo = n < inPages ? n : inPages;
            for (size_t i = m_size; i < clearTo; ++i)
                m_data[i] = T{};
        }
        if (wanted != m_mapped) {
            void *p = detail::remapBlock(m_data, m_mapped, wanted);
            if (!p && wanted)
                return false;
            m_data = static_cast<T *>(p);
            m_mapped = wanted;
        }
        m_size = n;
        return true;
    }

private:
    void swap(MappedArray &o) noexcept
    {
        std::swap(m_data, o.m_data);
        std::swap(m_size, o.m_size);
        std::swap(m_mapped, o.m_mapped);
    }
    void copyFrom(const MappedArray &other)
    {
        if (!resize(other.m_size))
            throw std::bad_alloc();
        for (size_t i = 0; i < m_size; ++i)
            m_data[i] = other.m_data[i];
    }

    T *m_data = nullptr;
    size_t m_size = 0;
    size_t m_mapped = 0; // bytes mapped
};

using FloatColumn = MappedArray<float>;
