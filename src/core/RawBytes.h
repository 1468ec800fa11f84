#pragma once

#include <cstdint>
#include <vector>

// The raw device bytes of all runs back to back: rows of 8 bytes (record
// layout: TK40, KM60) or one byte stream (stream layout: TK7, KW60).
enum class RawLayout { Records, Stream };

class RawBytes {
public:
    RawLayout layout() const { return m_layout; }
    // Index of the last row (record layout) or byte (stream layout).
    int64_t upper() const;
    int64_t byteCount() const { return static_cast<int64_t>(m_bytes.size()); }

    // Rows 0..1 or bytes 0..1, all zero.
    void reset(RawLayout layout);
    // Resizes to end at the given row or byte, keeping what exists in both
    // sizes; new bytes are zero. Returns false, unchanged, when the memory
    // cannot be had.
    bool resize(int64_t newUpper);

    // Checked access to record i (8 bytes) and to byte i of the stream.
    uint8_t *record(int64_t i);
    const uint8_t *record(int64_t i) const;
    // Byte k (1..8) of record i.
    uint8_t recordByte(int64_t i, int k) const { return record(i)[k - 1]; }
    uint8_t &byte(int64_t i);
    uint8_t byte(int64_t i) const;

    uint8_t *data() { return m_bytes.data(); }
    const uint8_t *data() const { return m_bytes.data(); }

private:
    RawLayout m_layout = RawLayout::Records;
    std::vector<uint8_t> m_bytes = std::vector<uint8_t>(16, 0);
};
