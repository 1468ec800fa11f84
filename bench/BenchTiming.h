#pragma once

// Timing helpers of the benchmarks: wall and processor time of a stretch,
// the first and best of several timings, and the physical limit most
// figures are printed beside (a copy of the same bytes into fresh memory).
// On a shared, loaded machine the wall time also counts the time the thread
// waited; the processor time beside it does not.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <time.h>

namespace bench {

inline double ms(std::chrono::steady_clock::time_point a)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

inline double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Wall and processor time from construction.
struct Stopwatch {
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    double cpu = threadCpuMs();
    double wallMs() const { return ms(wall); }
    double cpuMs() const { return threadCpuMs() - cpu; }
};

// First and best of several timings.
struct Timing {
    double first = 0, best = 1e9, firstCpu = 0, bestCpu = 1e9;
    void add(int i, double t, double cpu = 0)
    {
        if (i == 0) {
            first = t;
            firstCpu = cpu;
        }
        best = std::min(best, t);
        bestCpu = std::min(bestCpu, cpu);
    }
    void print(const char *what, int repeats) const
    {
        std::printf("  %-34s %8.2f ms first (%.2f of CPU), %8.2f ms best of %d (%.2f of CPU)\n", what, first,
                    firstCpu, best, repeats, bestCpu);
    }
};

inline double copyIntoFreshMemory(const void *bytes, size_t size)
{
    std::unique_ptr<char[]> fresh(new char[size]);
    const auto t0 = std::chrono::steady_clock::now();
    std::memcpy(fresh.get(), bytes, size);
    const double t = ms(t0);
    volatile char sink = fresh[size - 1];
    (void)sink;
    return t;
}

} // namespace bench
