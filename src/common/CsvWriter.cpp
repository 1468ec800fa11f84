#include "common/CsvWriter.h"

#include "common/NumberText.h"

#include <QFileDevice>
#include <algorithm>
#include <charconv>
#include <cstring>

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
    : m_device(device), m_size(std::max(bufferBytes, 2 * kNumberRoom))
{
    m_buffer = std::make_unique<char[]>(size_t(m_size));
}

CsvWriter::~CsvWriter() = default;

void CsvWriter::fail()
{
    if (!m_failed)
        m_error = m_device.errorString();
    m_failed = true;
}

void CsvWriter::put(const char *data, int64_t n)
{
    if (m_failed || n <= 0)
        return;
    if (m_device.write(data, n) != n)
        fail();
}

void CsvWriter::drain()
{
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

void CsvWriter::shortest(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    if (!m_remembered)
        m_remembered = std::make_unique<Remembered[]>(kRemembered);
    static_assert(kRemembered == 1u << 12);
    Remembered &r = m_remembered[(bits * 2654435761u) >> 20];
    char *first = room(kNumberRoom);
    if (r.length != 0 && r.bits == bits) {
        std::memcpy(first, r.text, r.length);
        m_used += r.length;
        return;
    }
    const int64_t length = std::to_chars(first, first + kNumberRoom, v).ptr - first;
    m_used += length;
    if (length <= int64_t(sizeof r.text)) { // nine digits, a sign and an exponent at most
        r.bits = bits;
        r.length = uint8_t(length);
        std::memcpy(r.text, first, size_t(length));
    }
}

void CsvWriter::number(float v, const NumberForm &form)
{
    if (form.kind == NumberForm::Shortest && form.decimalSeparator == '.') {
        shortest(v);
        return;
    }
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
    drain();
    // A file with a buffer of its own (a QFile over a FILE *, or opened
    // buffered) may meet the failure only when that buffer goes out.
    if (auto *file = qobject_cast<QFileDevice *>(&m_device); file && !m_failed && !file->flush())
        fail();
    return !m_failed;
}

} // namespace kv
