#pragma once

// How the benchmarks measure: what a user meets, beside the machine's limit.
//
// A user's action is the first call in the program, on a store just filled,
// into memory the program has not used before; on a virtual machine the page
// faults of that memory can cost more than the work itself. So every figure
// is taken in a fresh child process (one fork per sample) and is the first
// call there. Beside it, in a child of its own started from the same state,
// the physical limit is measured:
//   memory-bound work: the same bytes written into fresh memory obtained the
//     fastest way the machine offers (a 2 MB-aligned mapping that asks for
//     transparent huge pages);
//   file work: the kernel's file copy of the same bytes (copy_file_range, as
//     cp does it), followed by fsync where the program's save syncs.
// Figures are medians over the samples; the ratio is the median of the
// samples' own ratios, so a busy moment slows both sides of one sample.
// Figures labelled "warm" are the best of repeated calls on state that is
// already in memory, which no user meets.
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "benchmark failed: %s\n", what);
    std::exit(1);
}

constexpr size_t kHugePage = size_t(2) << 20;

// Fresh memory the fastest way: a 2 MB-aligned anonymous mapping asking for
// transparent huge pages. Nothing is touched until written.
class FreshMemory {
public:
    explicit FreshMemory(size_t bytes) : m_bytes((bytes + kHugePage - 1) / kHugePage * kHugePage)
    {
        if (m_bytes == 0)
            return;
        m_raw = mmap(nullptr, m_bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m_raw == MAP_FAILED)
            fail("fresh memory");
        const uintptr_t start = reinterpret_cast<uintptr_t>(m_raw);
        m_data = reinterpret_cast<char *>((start + kHugePage - 1) / kHugePage * kHugePage);
        madvise(m_data, m_bytes, MADV_HUGEPAGE);
    }
    ~FreshMemory()
    {
        if (m_bytes)
            munmap(m_raw, m_bytes + kHugePage);
    }
    FreshMemory(const FreshMemory &) = delete;
    FreshMemory &operator=(const FreshMemory &) = delete;
    char *data() { return m_data; }

private:
    size_t m_bytes;
    void *m_raw = nullptr;
    char *m_data = nullptr;
};

// The limit of memory-bound work: obtaining fresh memory and writing the
// given number of bytes into it.
inline double freshWrite(size_t bytes)
{
    const auto t0 = Clock::now();
    FreshMemory memory(bytes);
    std::memset(memory.data(), 0x5A, bytes);
    const double t = since(t0);
    asm volatile("" : : "r"(memory.data()) : "memory");
    return t;
}

inline int64_t fileSize(const std::string &path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

// Reading a whole file into fresh memory (the limit of a loader).
inline double readIntoFreshMemory(const std::string &path)
{
    const auto t0 = Clock::now();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail("open for reading");
    struct stat st {};
    fstat(fd, &st);
    FreshMemory memory(size_t(st.st_size));
    for (off_t done = 0; done < st.st_size;) {
        const ssize_t n = read(fd, memory.data() + done, size_t(st.st_size - done));
        if (n <= 0)
            fail("read");
        done += n;
    }
    close(fd);
    return since(t0);
}

// The kernel's file copy into a new file, as cp makes it, with fsync when
// asked. The target is removed first (untimed).
inline double kernelCopy(const std::string &from, const std::string &to, bool sync)
{
    unlink(to.c_str());
    const auto t0 = Clock::now();
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in < 0 || out < 0)
        fail("open for copying");
    struct stat st {};
    fstat(in, &st);
    for (off_t left = st.st_size; left > 0;) {
        const ssize_t n = copy_file_range(in, nullptr, out, nullptr, size_t(left), 0);
        if (n <= 0)
            fail("copy_file_range");
        left -= n;
    }
    if (sync && fsync(out) != 0)
        fail("fsync");
    close(in);
    close(out);
    return since(t0);
}

// Touches and frees the given bytes of fresh memory. Run first in every
// child: a virtual machine whose host takes back the guest's free memory
// charges the first touch of that memory again, at about 12 us per 4 KB
// whatever the guest's page size. That cost belongs to the host and would
// fall unevenly on whichever side of a sample came first; paid beforehand
// in both children, it leaves them the same start. Writing far more than
// the processor's caches hold also empties them.
inline void warmGuestMemory(size_t bytes)
{
    FreshMemory memory(bytes);
    std::memset(memory.data(), 1, bytes);
}

// Empties the processor's caches (untimed, before a first call whose input
// the child has just made): 64 MB written, far more than they hold.
inline void emptyCaches() { warmGuestMemory(size_t(64) << 20); }

// Runs body in a new child process and returns its figures (seconds).
template <size_t N, class Body>
std::array<double, N> inChild(Body body)
{
    int fds[2];
    if (pipe(fds) != 0)
        fail("pipe");
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        fail("fork");
    if (pid == 0) {
        close(fds[0]);
        const std::array<double, N> figures = body();
        const bool sent = write(fds[1], figures.data(), sizeof figures) == ssize_t(sizeof figures);
        std::fflush(nullptr);
        _exit(sent ? 0 : 1); // no destructors: the parent owns the folders
    }
    close(fds[1]);
    std::array<double, N> figures{};
    size_t got = 0;
    while (got < sizeof figures) {
        const ssize_t n = read(fds[0], reinterpret_cast<char *>(figures.data()) + got, sizeof figures - got);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got != sizeof figures || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail("a sample's process");
    return figures;
}

// The samples of a figure and its limit: for each sample s, a child
// measuring figures(s) and another measuring limit(figures), whose result
// goes into slot limitSlot. Each child first warms warmBytes of memory.
template <size_t N, class Figures, class Limit>
std::vector<std::array<double, N>> measure(int samples, size_t limitSlot, size_t warmBytes, Figures figures,
                                           Limit limit)
{
    std::vector<std::array<double, N>> out;
    for (int s = 0; s < samples; ++s) {
        std::array<double, N> f = inChild<N>([&] {
            warmGuestMemory(warmBytes);
            return figures(s);
        });
        f[limitSlot] = inChild<1>([&] {
            warmGuestMemory(warmBytes);
            return std::array<double, 1>{limit(f)};
        })[0];
        out.push_back(f);
    }
    return out;
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

template <size_t N>
double medianOf(const std::vector<std::array<double, N>> &samples, size_t k)
{
    std::vector<double> v;
    for (const auto &s : samples)
        v.push_back(s[k]);
    return median(v);
}

// The median of figure k over limit l, sample by sample.
template <size_t N>
double medianRatio(const std::vector<std::array<double, N>> &samples, size_t k, size_t l)
{
    std::vector<double> v;
    for (const auto &s : samples)
        v.push_back(s[k] / s[l]);
    return median(v);
}

template <size_t N>
double best(const std::vector<std::array<double, N>> &samples, size_t k)
{
    double b = 1e300;
    for (const auto &s : samples)
        b = std::min(b, s[k]);
    return b;
}

// The kernel's huge-page settings, as the first line of every report.
inline std::string setting(const char *path)
{
    std::string text;
    if (FILE *f = std::fopen(path, "r")) {
        char line[128] = {};
        if (std::fgets(line, sizeof line, f))
            text = line;
        std::fclose(f);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text.empty() ? std::string("(not offered)") : text;
}

inline void printMachine(int samples)
{
    std::printf("machine: transparent huge pages \"%s\", defrag \"%s\"\n",
                setting("/sys/kernel/mm/transparent_hugepage/enabled").c_str(),
                setting("/sys/kernel/mm/transparent_hugepage/defrag").c_str());
    std::printf("each figure: the median of %d samples, each a fresh process (the host's first touch of its "
                "memory paid beforehand, caches emptied)\n",
                samples);
}

inline void printTime(const char *label, double seconds)
{
    std::printf("  %-58s %9.2f ms\n", label, seconds * 1e3);
}

// A figure against its limit: how many times the limit's time it takes, and
// the share of the limit's speed that is.
inline void printRatio(const char *label, double ratio, const char *goal)
{
    std::printf("  %-58s %9.2fx the limit's time, %5.1f %% of its speed%s%s\n", label, ratio, 100.0 / ratio,
                goal[0] ? "  goal: " : "", goal);
}

// The best of calls to timed(k), k = 0 .. calls - 1, each returning its own
// time in seconds.
template <class Timed>
double bestOf(int calls, Timed timed)
{
    double b = 1e300;
    for (int k = 0; k < calls; ++k)
        b = std::min(b, timed(k));
    return b;
}

// A limit body writing a sample matrix of the rows and columns that a
// figure's body put into the given slots.
template <size_t N>
auto matrixWrite(size_t rowsSlot, size_t columnsSlot)
{
    return [rowsSlot, columnsSlot](const std::array<double, N> &f) {
        return freshWrite(size_t(f[rowsSlot] * f[columnsSlot]) * sizeof(float));
    };
}

// A figure, its limit and their ratio, each a median over the samples.
template <size_t N>
void printAgainstLimit(const std::vector<std::array<double, N>> &samples, size_t figure, const char *figureLabel,
                       size_t limit, const char *limitLabel, const char *goal)
{
    printTime(figureLabel, medianOf(samples, figure));
    printTime(limitLabel, medianOf(samples, limit));
    printRatio("ratio", medianRatio(samples, figure, limit), goal);
}

inline int samplesFromArgs(int argc, char **argv, int fallback)
{
    if (argc > 1) {
        const int n = std::atoi(argv[1]);
        if (n > 0)
            return n;
    }
    return fallback;
}

} // namespace bench
