/*
 * Keeps a float array in an anonymous private mapping of whole pages, m_size counting the floats
 * in use and m_mapped the bytes mapped. resize is the one place memory is mapped, remapped or
 * unmapped. The copy constructor sizes itself through resize, and copy assignment builds a copy
 * and moves it in. Moves hand over the pointer and both counts and leave the source empty; the
 * destructor unmaps what is left.
 */
#include "core/FloatColumn.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace {

size_t pageSize()
{
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

// Rounds a byte count up to whole pages: with 4096-byte pages, 10 floats (40 bytes) map 4096 bytes
// and 1025 floats (4100 bytes) map 8192.
size_t roundUp(size_t bytes) { return (bytes + pageSize() - 1) / pageSize() * pageSize(); }

} // namespace

FloatColumn::~FloatColumn()
{
    if (m_data)
        munmap(m_data, m_mapped);
}

FloatColumn::FloatColumn(const FloatColumn &other)
{
    if (!resize(other.m_size))
        throw std::bad_alloc();
    if (m_size)
        std::memcpy(m_data, other.m_data, m_size * sizeof(float));
}

FloatColumn &FloatColumn::operator=(const FloatColumn &other)
{
    if (this != &other) {
        FloatColumn copy(other);
        *this = std::move(copy);
    }
    return *this;
}

FloatColumn::FloatColumn(FloatColumn &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_mapped(std::exchange(other.m_mapped, 0))
{
}

FloatColumn &FloatColumn::operator=(FloatColumn &&other) noexcept
{
    if (this != &other) {
        if (m_data)
            munmap(m_data, m_mapped);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapped = std::exchange(other.m_mapped, 0);
    }
    return *this;
}

bool FloatColumn::resize(size_t n)
{
    // Caps n at half of what size_t can count in floats, so neither n * sizeof(float) nor the page
    // rounding below can overflow.
    if (n > SIZE_MAX / sizeof(float) / 2)
        return false;
    const size_t bytes = roundUp(n * sizeof(float));
    if (n == 0) {
        if (m_data)
            munmap(m_data, m_mapped);
        m_data = nullptr;
        m_size = m_mapped = 0;
        return true;
    }
    if (!m_data) {
        void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return false;
        m_data = static_cast<float *>(p);
        m_mapped = bytes;
        m_size = n;
        return true;
    }
    if (n > m_size) {
        // The tail of the last mapped page may hold values of an earlier,
        // longer size; clear it. Pages added by the remap are zero.
        const size_t clearTo = std::min(n, m_mapped / sizeof(float));
        // With 4096-byte pages, shrinking 1000 floats to 10 keeps the one page; growing back to
        // 1500 clears floats 10 to 1023 here, and the second page comes zeroed from the remap.
        if (clearTo > m_size)
            std::memset(m_data + m_size, 0, (clearTo - m_size) * sizeof(float));
    }
    if (bytes != m_mapped) {
        void *p = mremap(m_data, m_mapped, bytes, MREMAP_MAYMOVE);
        if (p == MAP_FAILED)
            return false;
        m_data = static_cast<float *>(p);
        m_mapped = bytes;
    }
    m_size = n;
    return true;
}
