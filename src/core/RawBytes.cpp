/*
 * Holds the out-of-line parts of RawBytes: the range error, the zero-filled allocation, and the
 * reset and resize that size the buffer in 8-byte rows or single bytes according to the layout.
 */
#include "core/RawBytes.h"

#include "common/KvError.h"

#include <new>

namespace {
// The number of bytes per index: 8 for a record row, 1 for a stream byte.
int64_t unit(RawLayout l) { return l == RawLayout::Records ? 8 : 1; }
} // namespace

void RawBytes::outOfRange()
{
    throw KvError(KvError::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
}

MappedArray<uint8_t> RawBytes::zeros(size_t n)
{
    MappedArray<uint8_t> bytes;
    if (!bytes.resize(n))
        throw std::bad_alloc();
    return bytes;
}

void RawBytes::reset(RawLayout layout)
{
    m_layout = layout;
    // Upper index 1, which is 16 bytes in record layout and 2 bytes in stream layout.
    m_bytes = zeros(static_cast<size_t>(2 * unit(layout)));
}

bool RawBytes::resize(int64_t newUpper)
{
    // A negative upper index still keeps one unit (index 0).
    if (newUpper < 0)
        newUpper = 0;
    // For example, upper 3 in record layout asks for (3 + 1) * 8 = 32 bytes. MappedArray::resize's
    // result is returned as it is.
    return m_bytes.resize(static_cast<size_t>((newUpper + 1) * unit(m_layout)));
}
