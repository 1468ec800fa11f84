#include "core/ScratchColumns.h"

ScratchColumns::Column ScratchColumns::take(size_t n)
{
    n = n == 0 ? 1 : n;
    // The smallest free column that is large enough; else the largest free
    // one, grown; else a new one. So a few columns serve every step.
    constexpr size_t none = SIZE_MAX;
    size_t fits = none, largest = none;
    for (size_t k = 0; k < m_slots.size(); ++k) {
        if (m_slots[k]->taken)
            continue;
        const size_t size = m_slots[k]->values.size();
        if (size >= n && (fits == none || size < m_slots[fits]->values.size()))
            fits = k;
        if (largest == none || size > m_slots[largest]->values.size())
            largest = k;
    }
    size_t chosen = fits != none ? fits : largest;
    if (chosen == none) {
        chosen = m_slots.size();
        m_slots.push_back(std::make_unique<Slot>());
    }
    Slot &slot = *m_slots[chosen];
    // Growing keeps nothing: the old values are of no use to the taker.
    if (slot.values.size() < n && !slot.values.resize(n, 0))
        throw std::bad_alloc();
    slot.taken = true;
    return Column(this, chosen, slot.values.data());
}
