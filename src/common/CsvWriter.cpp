#include "common/CsvWriter.h"

#include "common/NumberText.h"

#include <QFileDevice>
#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace kv {

namespace {

// Room asked for each number: the longest fixed form of a double (309
// digits before the point) with the most decimals allowed.
constexpr int kMaxDigits = 120;
constexpr int64_t kNumberRoom = 512;

template <class T>
char *format(char *first, char *last, T v, const NumberForm &form)
{
    const int digits = std::clamp(form.digits, 0, kMaxDigits);
    std::to_chars_result r{};
    switch (form.kind) {
    case NumberForm::Shortest:
        r = std::to_chars(first, last, v);
        break;
    case NumberForm::General:
        r = std::to_chars(first, last, v, std::chars_format::general, std::max(digits, 1));
        break;
    case NumberForm::Fixed:
        r = std::to_chars(first, last, v, std::chars_format::fixed, digits);
        break;
    case NumberForm::Single:
        return formatSingle(first, last, static_cast<float>(v), form.decimalSeparator);
    }
    if (form.decimalSeparator != '.')
        std::replace(first, r.ptr, '.', form.decimalSeparator);
    return r.ptr;
}

template <class T>
char *formatNumber(char *first, char *last, T v, const NumberForm &form)
{
    if (!form.printBlanks)
        return format(first, last, v, form);
    // The number goes one place in; a minus sign then takes the blank's place.
    char *end = format(first + 1, last - 1, v, form);
    if (first[1] == '-') {
        std::memmove(first, first + 1, size_t(end - first - 1));
        --end;
    } else {
        first[0] = ' ';
    }
    *end++ = ' ';
    return end;
}

} // namespace

CsvWriter::CsvWriter(QIODevice &device, int64_t bufferBytes)
    : m_device(&device), m_size(std::max(bufferBytes, 2 * kNumberRoom))
{
    m_buffer = std::make_unique_for_overwrite<char[]>(size_t(m_size));
}

CsvWriter::CsvWriter(int64_t bufferBytes) : m_size(std::max(bufferBytes, 2 * kNumberRoom))
{
    m_buffer = std::make_unique_for_overwrite<char[]>(size_t(m_size));
}

CsvWriter::~CsvWriter() = default;

void CsvWriter::fail()
{
    if (!m_failed)
        m_error = m_device->errorString();
    m_failed = true;
}

void CsvWriter::put(const char *data, int64_t n)
{
    // A disk that fills takes what fits of a write and says nothing; the
    // rest goes again, so that the write that fails is the one that carries
    // the system's reason.
    while (!m_failed && n > 0) {
        const qint64 done = m_device->write(data, n);
        if (done <= 0) {
            fail();
            return;
        }
        data += done;
        n -= done;
    }
}

void CsvWriter::drain()
{
    if (!m_device) { // gathering: the buffer grows instead
        const int64_t size = 2 * m_size;
        auto larger = std::make_unique_for_overwrite<char[]>(size_t(size));
        std::memcpy(larger.get(), m_buffer.get(), size_t(m_used));
        m_buffer = std::move(larger);
        m_size = size;
        return;
    }
    put(m_buffer.get(), m_used);
    m_used = 0;
}

char *CsvWriter::room(int64_t n)
{
    if (m_size - m_used < n)
        drain();
    return m_buffer.get() + m_used;
}

void CsvWriter::text(QByteArrayView bytes)
{
    const int64_t n = bytes.size();
    while (!m_device && n > m_size - m_used)
        drain();
    if (n > m_size - m_used) {
        drain();
        if (n >= m_size) { // too long to gather: straight to the device
            put(bytes.data(), n);
            return;
        }
    }
    std::memcpy(m_buffer.get() + m_used, bytes.data(), size_t(n));
    m_used += n;
}

void CsvWriter::shortestFields(std::span<const float *const> columns, int64_t row)
{
    // Room for a field: the comma, then the text (15 bytes at most; the
    // copies take 16).
    constexpr int64_t kField = 1 + 24;
    if (m_columns.size() < columns.size())
        m_columns.resize(columns.size());
    size_t k = 0;
    while (k < columns.size()) {
        const size_t fit = std::min(columns.size() - k, size_t((m_size - m_used) / kField));
        if (fit == 0) {
            drain();
            continue;
        }
        char *out = m_buffer.get() + m_used;
        for (const size_t end = k + fit; k < end; ++k) {
            *out++ = ',';
            const float v = columns[k][row];
            uint32_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            LastText &last = m_columns[k];
            if (last.length != 0 && last.bits == bits) {
                std::memcpy(out, last.text, sizeof last.text);
                out += last.length;
                continue;
            }
            char *const text = out;
            out = std::to_chars(text, text + kField - 1, v).ptr;
            last.bits = bits;
            last.length = uint8_t(out - text);
            std::memcpy(last.text, text, sizeof last.text); // whole, which costs less than the length
        }
        m_used = out - m_buffer.get();
    }
}

void CsvWriter::number(float v, const NumberForm &form)
{
    char *first = room(kNumberRoom);
    m_used += formatNumber(first, first + kNumberRoom, v, form) - first;
}

void CsvWriter::number(double v, const NumberForm &form)
{
    char *first = room(kNumberRoom);
    m_used += formatNumber(first, first + kNumberRoom, v, form) - first;
}

void CsvWriter::integer(int64_t v)
{
    char *first = room(kNumberRoom);
    m_used += std::to_chars(first, first + kNumberRoom, v).ptr - first;
}

bool CsvWriter::finish()
{
    if (!m_device)
        return true;
    drain();
    // A file with a buffer of its own (a QFile over a FILE *, or opened
    // buffered) may meet the failure only when that buffer goes out.
    if (auto *file = qobject_cast<QFileDevice *>(m_device); file && !m_failed && !file->flush())
        fail();
    return !m_failed;
}

namespace {

// A block's text: short enough that a few in hand stay small beside the
// run, long enough that a write costs little beside its making (blocks of
// 256 KB measured slower).
constexpr int64_t kBlockBytes = 1024 * 1024;

int formattingThreads()
{
    // A thread is left for the writing. On a machine shared with other work
    // a fourth thread measured no faster than three.
    return std::clamp(int(std::thread::hardware_concurrency()) - 1, 1, 3);
}

} // namespace

void writeRows(CsvWriter &csv, int64_t rows, int64_t rowBytes, const RowFormat &format)
{
    const int64_t blockRows = std::max<int64_t>(1, kBlockBytes / std::max<int64_t>(rowBytes, 1));
    const int64_t blocks = rows > 0 ? (rows + blockRows - 1) / blockRows : 0;
    const int threads = int(std::min<int64_t>(formattingThreads(), blocks));
    auto blockEnd = [&](int64_t block) { return std::min(rows, (block + 1) * blockRows); };
    auto oneByOne = [&] {
        for (int64_t b = 0; b < blocks && !csv.failed(); ++b)
            format(csv, b * blockRows, blockEnd(b));
    };
    if (threads < 2) {
        oneByOne();
        return;
    }

    // Block b is made in slot b % inHand once block b - inHand is written.
    // Each slot on cache lines of its own: its writer's count changes with
    // every field.
    struct alignas(128) Slot {
        CsvWriter out{kBlockBytes + 2 * kNumberRoom};
        int64_t ready = -1; // the block it holds, made whole
    };
    const int64_t inHand = 2 * threads;
    std::vector<Slot> ring(static_cast<size_t>(inHand));
    std::mutex mutex;
    std::condition_variable changed;
    int64_t claimed = 0, written = 0;
    bool stop = false;
    std::exception_ptr error;

    auto work = [&] {
        std::unique_lock lock(mutex);
        while (!stop && claimed < blocks) {
            const int64_t b = claimed++;
            Slot &slot = ring[size_t(b % inHand)];
            changed.wait(lock, [&] { return stop || written > b - inHand; });
            if (stop)
                break;
            lock.unlock();
            slot.out.clear();
            try {
                format(slot.out, b * blockRows, blockEnd(b));
            } catch (...) {
                lock.lock();
                if (!error)
                    error = std::current_exception();
                stop = true;
                changed.notify_all();
                break;
            }
            lock.lock();
            slot.ready = b;
            changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(size_t(threads));
    for (int t = 0; t < threads; ++t) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error &) { // no thread to be had: the ones running do the work
            if (workers.empty()) {
                oneByOne();
                return;
            }
            break;
        }
    }

    for (int64_t b = 0; b < blocks; ++b) {
        Slot &slot = ring[size_t(b % inHand)];
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return stop || slot.ready == b; });
            if (stop)
                break;
        }
        csv.text(slot.out.gathered());
        std::lock_guard lock(mutex);
        written = b + 1;
        stop = stop || csv.failed();
        changed.notify_all();
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
        changed.notify_all();
    }
    for (std::thread &worker : workers)
        worker.join();
    if (error)
        std::rethrow_exception(error);
}

} // namespace kv
