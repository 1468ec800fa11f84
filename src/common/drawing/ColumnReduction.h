#pragma once

#include <cstdint>
#include <vector>

namespace draw {

// A point on the device, in whole pixels.
struct DevicePoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const DevicePoint &) const = default;
};

// Thins a polyline in device pixels without changing its picture. Points
// follow each other in groups that share a pixel column (floor of x); within
// a group every line is vertical, so the group's lines cover exactly the
// pixels from its lowest to its highest point, and its first, lowest, highest
// and last point drawn in that order cover the same. The lines between
// groups are kept as they are. Consecutive equal points are dropped. This
// holds for lines drawn in copy mode, solid, any width.
class ColumnReducer {
public:
    explicit ColumnReducer(std::vector<DevicePoint> &out) : m_out(out) {}

    void add(int32_t x, int32_t y)
    {
        if (m_open && x == m_x) {
            // Without branches: noisy data would mispredict them.
            m_min = y < m_min ? y : m_min;
            m_max = y > m_max ? y : m_max;
            m_last = y;
            return;
        }
        flush();
        m_open = true;
        m_x = x;
        m_first = m_min = m_max = m_last = y;
    }

    // Emits the last group.
    void finish() { flush(); }

private:
    void put(int32_t y)
    {
        const DevicePoint p{m_x, y};
        if (m_out.empty() || !(m_out.back() == p))
            m_out.push_back(p);
    }
    void flush()
    {
        if (!m_open)
            return;
        put(m_first);
        put(m_min);
        put(m_max);
        put(m_last);
        m_open = false;
    }

    std::vector<DevicePoint> &m_out;
    bool m_open = false;
    int32_t m_x = 0;
    int32_t m_first = 0, m_min = 0, m_max = 0, m_last = 0;
};

} // namespace draw
