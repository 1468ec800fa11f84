#pragma once

#include "core/MappedArray.h"

#include <cstdint>
#include <vector>

// The sample matrix: rows 0..lastRow (100 rows per second of run time),
// one contiguous float array per column. Row 0 belongs to no run.
//
// Each column remembers from which row on it is known to hold only zeros:
// rows the matrix added and nobody has been given to write since. Zeroing a
// run's rows before it is processed then skips those rows, so the memory of
// a fresh run is touched only where values are written.
class SampleMatrix {
public:
    SampleMatrix() { reset(1, 202); }

    int32_t lastRow() const { return m_lastRow; }
    int32_t columns() const { return static_cast<int32_t>(m_cols.size()); }

    // Checked access (KvError SubscriptOutOfRange outside the matrix). The
    // writable forms count what they hand out as written.
    float &at(int32_t row, int32_t column);
    float at(int32_t row, int32_t column) const;
    // A whole column for loops that have checked their own range.
    float *column(int32_t c);
    const float *column(int32_t c) const;
    bool contains(int32_t row, int32_t column) const
    {
        return row >= 0 && row <= m_lastRow && column >= 0 && column < columns();
    }

    // Rows first..last of column c (clipped to the matrix) made zero,
    // writing only the rows that may hold something else.
    void zeroRows(int32_t c, int32_t first, int32_t last);
    // The first row of column c from which every row is known to be zero.
    int32_t zeroFrom(int32_t c) const;

    // Rows 0..lastRow and the given columns, all zero.
    void reset(int32_t lastRow, int32_t columns);
    // Bytes that a matrix of that shape holds.
    static int64_t bytesFor(int32_t lastRow, int32_t columns)
    {
        return (int64_t(lastRow) + 1) * int64_t(columns) * int64_t(sizeof(float));
    }
    // Changes the shape keeping every value of rows 1 onwards present in both
    // shapes; new cells and row 0 are zero. Growing remaps the columns'
    // memory rather than copying it. Returns false, with the matrix
    // unchanged, when the memory cannot be had.
    bool resize(int32_t lastRow, int32_t columns);

private:
    struct Column {
        FloatColumn values;
        int32_t zeroFrom = 0;
    };
    Column &checked(int32_t c);
    const Column &checked(int32_t c) const;

    std::vector<Column> m_cols;
    int32_t m_lastRow = 1;
};
