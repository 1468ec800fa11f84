#include "core/RawBytes.h"

#include "common/KvError.h"

#include <new>

namespace {
[[noreturn]] void outOfRange() { throw KvError(KvError::SubscriptOutOfRange, QStringLiteral("Subscript out of range")); }
int64_t unit(RawLayout l) { return l == RawLayout::Records ? 8 : 1; }
} // namespace

int64_t RawBytes::upper() const { return static_cast<int64_t>(m_bytes.size()) / unit(m_layout) - 1; }

void RawBytes::reset(RawLayout layout)
{
    m_layout = layout;
    std::vector<uint8_t>(static_cast<size_t>(2 * unit(layout)), 0).swap(m_bytes);
}

bool RawBytes::resize(int64_t newUpper)
{
    if (newUpper < 0)
        newUpper = 0;
    try {
        m_bytes.resize(static_cast<size_t>((newUpper + 1) * unit(m_layout)), 0);
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    } catch (const std::length_error &) {
        return false;
    }
}

uint8_t *RawBytes::record(int64_t i)
{
    if (m_layout != RawLayout::Records || i < 0 || i > upper())
        outOfRange();
    return m_bytes.data() + 8 * i;
}

const uint8_t *RawBytes::record(int64_t i) const
{
    if (m_layout != RawLayout::Records || i < 0 || i > upper())
        outOfRange();
    return m_bytes.data() + 8 * i;
}

uint8_t &RawBytes::byte(int64_t i)
{
    if (i < 0 || i >= byteCount())
        outOfRange();
    return m_bytes[static_cast<size_t>(i)];
}

uint8_t RawBytes::byte(int64_t i) const
{
    if (i < 0 || i >= byteCount())
        outOfRange();
    return m_bytes[static_cast<size_t>(i)];
}
