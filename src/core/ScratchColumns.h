#pragma once

#include "core/MappedArray.h"

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

// Columns of working values for the steps of processing (a copy of a column
// being rewritten, a heading before it is smoothed). A step takes one for
// its own length and gives it back; the memory stays with the program, so
// the next step and the next run find its pages already in place: the
// kernel clears each page once, not once per step. A column taken holds
// whatever the last user left in it; it is the taker's to fill.
class ScratchColumns {
public:
    class Column {
    public:
        Column(Column &&other) noexcept : m_pool(other.m_pool), m_slot(other.m_slot), m_data(other.m_data)
        {
            other.m_pool = nullptr;
        }
        Column(const Column &) = delete;
        Column &operator=(const Column &) = delete;
        Column &operator=(Column &&) = delete;
        ~Column()
        {
            if (m_pool)
                m_pool->giveBack(m_slot);
        }
        float *data() const { return m_data; }
        float &operator[](size_t i) const { return m_data[i]; }

    private:
        friend class ScratchColumns;
        Column(ScratchColumns *pool, size_t slot, float *data) : m_pool(pool), m_slot(slot), m_data(data) {}
        ScratchColumns *m_pool;
        size_t m_slot;
        float *m_data;
    };

    // A column of at least n values, whatever they hold; std::bad_alloc when
    // the memory cannot be had.
    Column take(size_t n);

private:
    struct Slot {
        MappedArray<float> values;
        bool taken = false;
    };
    void giveBack(size_t slot) { m_slots[slot]->taken = false; }
    std::vector<std::unique_ptr<Slot>> m_slots;
};
