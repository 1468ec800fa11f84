/*
 * Keeps one float array per column plus, for each column, the first row from which every value is
 * known to be zero, and every method keeps that mark honest. Writable access pushes the mark past
 * what it hands out, zeroing pulls it back, and resizing builds any new columns aside before
 * touching the old ones. Methods that write through a handed-out pointer must take it from
 * column() or at() so the mark moves first.
 */
#include "core/SampleMatrix.h"

#include "common/KvError.h"

#include <algorithm>
#include <new>

namespace {
// Every checked access in the matrix fails through this one KvError.
[[noreturn]] void outOfRange() { throw KvError(KvError::SubscriptOutOfRange, QStringLiteral("Subscript out of range")); }
} // namespace

SampleMatrix::Column &SampleMatrix::checked(int32_t c)
{
    if (c < 0 || c >= columns())
        outOfRange();
    return m_cols[static_cast<size_t>(c)];
}

const SampleMatrix::Column &SampleMatrix::checked(int32_t c) const
{
    if (c < 0 || c >= columns())
        outOfRange();
    return m_cols[static_cast<size_t>(c)];
}

float &SampleMatrix::at(int32_t row, int32_t column)
{
    if (!contains(row, column))
        outOfRange();
    Column &col = m_cols[static_cast<size_t>(column)];
    // The caller may write through the reference, so the row counts as possibly non-zero: with
    // zeroFrom 5, at(10, c) moves it to 11.
    col.zeroFrom = std::max(col.zeroFrom, row + 1);
    return col.values[static_cast<size_t>(row)];
}

float SampleMatrix::at(int32_t row, int32_t column) const
{
    if (!contains(row, column))
        outOfRange();
    return m_cols[static_cast<size_t>(column)].values[static_cast<size_t>(row)];
}

float *SampleMatrix::column(int32_t c)
{
    Column &col = checked(c);
    // A whole column can be written anywhere, so no row is known to be zero any more.
    col.zeroFrom = m_lastRow + 1;
    return col.values.data();
}

const float *SampleMatrix::column(int32_t c) const { return checked(c).values.data(); }

int32_t SampleMatrix::zeroFrom(int32_t c) const { return checked(c).zeroFrom; }

void SampleMatrix::zeroRows(int32_t c, int32_t first, int32_t last)
{
    Column &col = checked(c);
    first = std::max(first, 0);
    last = std::min(last, m_lastRow);
    if (last < first)
        return;
    // Rows from zeroFrom on already hold zero and are not written: with zeroFrom 50, zeroRows(c,
    // 10, 100) fills rows 10..49 only and then sets zeroFrom to 10; with zeroFrom 150 it fills
    // 10..100 and leaves the mark at 150.
    const int32_t written = std::min(last, col.zeroFrom - 1);
    if (written >= first)
        std::fill(col.values.data() + first, col.values.data() + written + 1, 0.0f);
    // Every row from first on is zero now if the rows after last were.
    if (col.zeroFrom <= last + 1)
        col.zeroFrom = std::min(col.zeroFrom, first);
}

void SampleMatrix::reset(int32_t lastRow, int32_t columns)
{
    m_cols.clear();
    // With no columns left, resize builds every column as a new one.
    m_lastRow = 0;
    if (!resize(lastRow, columns))
        throw std::bad_alloc();
}

bool SampleMatrix::resize(int32_t lastRow, int32_t columns)
{
    // Negative sizes are taken as 0, so the matrix always keeps at least row 0.
    lastRow = std::max(lastRow, 0);
    columns = std::max(columns, 0);
    const size_t rows = static_cast<size_t>(lastRow) + 1;
    try {
        // New columns first, so that a failure leaves the matrix as it was.
        std::vector<Column> added;
        for (int32_t c = this->columns(); c < columns; ++c) {
            added.emplace_back();
            // A failure here returns before any existing column or the row count has changed.
            if (!added.back().values.resize(rows))
                return false;
        }
        m_cols.reserve(static_cast<size_t>(std::max(columns, this->columns())));
        const int32_t kept = std::min(columns, this->columns());
        const size_t oldRows = static_cast<size_t>(m_lastRow) + 1;
        for (int32_t c = 0; c < kept; ++c) {
            Column &col = m_cols[static_cast<size_t>(c)];
            if (!col.values.resize(rows, static_cast<size_t>(col.zeroFrom))) {
                // Put back the columns already resized.
                for (int32_t k = 0; k < c; ++k)
                    m_cols[static_cast<size_t>(k)].values.resize(oldRows);
                return false;
            }
        }
        // Rows in both shapes keep what they knew; the rows added are zero.
        const int32_t bothUpTo = std::min(lastRow, m_lastRow);
        for (int32_t c = 0; c < kept; ++c) {
            Column &col = m_cols[static_cast<size_t>(c)];
            // Rows past the old last row are zero, and rows past a new, smaller last row are gone:
            // shrinking from 1000 to 500 rows turns a mark of 700 into 501.
            col.zeroFrom = std::min(col.zeroFrom, bothUpTo + 1);
            if (col.zeroFrom > 0) {
                col.values[0] = 0.0f;
                // If only row 0 could hold something and it has just been zeroed, the whole column
                // is now zero.
                if (col.zeroFrom == 1)
                    col.zeroFrom = 0;
            }
        }
        // Drops the columns beyond the new count when the shape narrows.
        m_cols.resize(static_cast<size_t>(kept));
        for (auto &col : added)
            m_cols.push_back(std::move(col));
        m_lastRow = lastRow;
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    } catch (const std::length_error &) {
        return false;
    }
}
