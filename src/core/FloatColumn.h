#pragma once

#include <cstddef>
#include <cstdint>

// One column of the sample matrix: a float array in its own anonymous memory
// mapping. Growing remaps the pages instead of copying them, and pages the
// kernel adds read as zero, so appending a run costs neither a copy of the
// earlier runs nor a pass to clear the new rows.
class FloatColumn {
public:
    FloatColumn() = default;
    ~FloatColumn();
    // Copies hold their own memory (a copy that cannot get its memory throws
    // std::bad_alloc).
    FloatColumn(const FloatColumn &other);
    FloatColumn &operator=(const FloatColumn &other);
    FloatColumn(FloatColumn &&other) noexcept;
    FloatColumn &operator=(FloatColumn &&other) noexcept;

    size_t size() const { return m_size; }
    float *data() { return m_data; }
    const float *data() const { return m_data; }
    float &operator[](size_t i) { return m_data[i]; }
    float operator[](size_t i) const { return m_data[i]; }

    // Changes the size keeping the values that exist in both sizes; new
    // values are 0. Returns false, unchanged, when the memory cannot be had.
    bool resize(size_t n);

private:
    float *m_data = nullptr;
    size_t m_size = 0;
    size_t m_mapped = 0; // bytes mapped
};
