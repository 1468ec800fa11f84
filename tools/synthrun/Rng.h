#pragma once

#include <cmath>
#include <cstdint>

namespace synth {

// A small seeded generator (splitmix64) with uniform and normal draws. The
// standard library's distributions are not the same on every platform; this
// one is, so a seed gives the same run files everywhere.
class Rng {
public:
    explicit Rng(uint64_t seed) : m_state(seed) {}
    // A generator for one purpose (circuit, pace, noise...), so that changing
    // how many draws one purpose makes leaves the others as they were.
    Rng(uint64_t seed, uint64_t stream) : m_state(seed * 0x9E3779B97F4A7C15ull ^ (stream + 0x632BE59BD9B4E019ull))
    {
        next();
    }

    uint64_t next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // [0, 1)
    double uniform() { return double(next() >> 11) * 0x1.0p-53; }
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    // A whole number from lo to hi, both included.
    int range(int lo, int hi) { return lo + int(next() % uint64_t(hi - lo + 1)); }
    // Standard normal (Box-Muller).
    double normal()
    {
        if (m_haveSpare) {
            m_haveSpare = false;
            return m_spare;
        }
        double u = uniform();
        while (u <= 0.0)
            u = uniform();
        const double v = uniform();
        const double r = std::sqrt(-2.0 * std::log(u));
        m_spare = r * std::sin(2.0 * M_PI * v);
        m_haveSpare = true;
        return r * std::cos(2.0 * M_PI * v);
    }

private:
    uint64_t m_state;
    double m_spare = 0.0;
    bool m_haveSpare = false;
};

} // namespace synth
