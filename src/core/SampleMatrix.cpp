#include "core/SampleMatrix.h"

#include "common/KvError.h"

#include <algorithm>
#include <new>

namespace {
[[noreturn]] void outOfRange() { throw KvError(KvError::SubscriptOutOfRange, QStringLiteral("Subscript out of range")); }
} // namespace

float &SampleMatrix::at(int32_t row, int32_t column)
{
    if (!contains(row, column))
        outOfRange();
    return m_cols[static_cast<size_t>(column)][static_cast<size_t>(row)];
}

float SampleMatrix::at(int32_t row, int32_t column) const
{
    if (!contains(row, column))
        outOfRange();
    return m_cols[static_cast<size_t>(column)][static_cast<size_t>(row)];
}

float *SampleMatrix::column(int32_t c)
{
    if (c < 0 || c >= columns())
        outOfRange();
    return m_cols[static_cast<size_t>(c)].data();
}

const float *SampleMatrix::column(int32_t c) const
{
    if (c < 0 || c >= columns())
        outOfRange();
    return m_cols[static_cast<size_t>(c)].data();
}

void SampleMatrix::reset(int32_t lastRow, int32_t columns)
{
    m_cols.clear();
    m_lastRow = 0;
    if (!resize(lastRow, columns))
        throw std::bad_alloc();
}

bool SampleMatrix::resize(int32_t lastRow, int32_t columns)
{
    lastRow = std::max(lastRow, 0);
    columns = std::max(columns, 0);
    const size_t rows = static_cast<size_t>(lastRow) + 1;
    try {
        // New columns first, so that a failure leaves the matrix as it was.
        std::vector<FloatColumn> added;
        for (int32_t c = this->columns(); c < columns; ++c) {
            added.emplace_back();
            if (!added.back().resize(rows))
                return false;
        }
        m_cols.reserve(static_cast<size_t>(std::max(columns, this->columns())));
        const int32_t kept = std::min(columns, this->columns());
        const size_t oldRows = static_cast<size_t>(m_lastRow) + 1;
        for (int32_t c = 0; c < kept; ++c) {
            if (!m_cols[static_cast<size_t>(c)].resize(rows)) {
                // Put back the columns already resized.
                for (int32_t k = 0; k < c; ++k)
                    m_cols[static_cast<size_t>(k)].resize(oldRows);
                return false;
            }
            m_cols[static_cast<size_t>(c)][0] = 0.0f;
        }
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
