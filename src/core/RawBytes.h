#pragma once

#include "core/MappedArray.h"

#include <cstdint>

// The raw device bytes of all runs back to back: rows of 8 bytes (record
// layout: TK40, KM60) or one byte stream (stream layout: TK7, KW60). They
// live in a MappedArray, so growing for a new run neither copies the runs
// before it nor clears the bytes the run is about to fill.
enum class RawLayout { Records, Stream };

class RawBytes {
public:
    RawLayout layout() const { return m_layout; }
    // Index of the last row (record layout) or byte (stream layout).
    int64_t upper() const
    {
        const auto n = static_cast<int64_t>(m_bytes.size());
        return (m_layout == RawLayout::Records ? n / 8 : n) - 1;
    }
    int64_t byteCount() const { return static_cast<int64_t>(m_bytes.size()); }

    // Rows 0..1 or bytes 0..1, all zero.
    void reset(RawLayout layout);
    // Resizes to end at the given row or byte, keeping what exists in both
    // sizes; new bytes are zero. Returns false, unchanged, when the memory
    // cannot be had.
    bool resize(int64_t newUpper);

    // Checked access to record i (8 bytes) and to byte i of the stream
    // (inline: the decoders call it for every record).
    uint8_t *record(int64_t i)
    {
        checkRecord(i);
        return m_bytes.data() + 8 * i;
    }
    const uint8_t *record(int64_t i) const
    {
        checkRecord(i);
        return m_bytes.data() + 8 * i;
    }
    // Byte k (1..8) of record i.
    uint8_t recordByte(int64_t i, int k) const { return record(i)[k - 1]; }
    uint8_t &byte(int64_t i)
    {
        checkByte(i);
        return m_bytes[static_cast<size_t>(i)];
    }
    uint8_t byte(int64_t i) const
    {
        checkByte(i);
        return m_bytes[static_cast<size_t>(i)];
    }

    uint8_t *data() { return m_bytes.data(); }
    const uint8_t *data() const { return m_bytes.data(); }

private:
    void checkRecord(int64_t i) const
    {
        if (m_layout != RawLayout::Records || i < 0 || i > upper())
            outOfRange();
    }
    void checkByte(int64_t i) const
    {
        if (i < 0 || i >= byteCount())
            outOfRange();
    }
    [[noreturn]] static void outOfRange();

    RawLayout m_layout = RawLayout::Records;
    MappedArray<uint8_t> m_bytes = zeros(16);

    static MappedArray<uint8_t> zeros(size_t bytes);
};
