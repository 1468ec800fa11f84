#pragma once

#include <QByteArray>
#include <cstdint>

namespace devsim {

// What a host whose end of the line is set to another speed than the bytes
// were sent at reads in their place: noise, the same on every run.
class LineNoise {
public:
    QByteArray take(qsizetype n)
    {
        QByteArray noise(n, '\0');
        for (char &c : noise) {
            // xorshift32
            m_state ^= m_state << 13;
            m_state ^= m_state >> 17;
            m_state ^= m_state << 5;
            c = char(m_state >> 24);
        }
        return noise;
    }

private:
    uint32_t m_state = 0x2545F491;
};

} // namespace devsim
