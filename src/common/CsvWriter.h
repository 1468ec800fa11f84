#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class QIODevice;

// Comma-separated text written as it is made: the bytes gather in a buffer
// of fixed size that goes to the device each time it fills, so a file of any
// length costs the same memory. Numbers are formatted straight into the
// buffer (std::to_chars), in the form the caller asks for. Every write to
// the device is checked; after the first failure nothing more is written
// and finish() reports it, so a full disk is never taken for a whole file.
namespace kv {

// How a number is written.
struct NumberForm {
    enum Kind : uint8_t {
        Shortest, // the shortest text that reads back as the same value
        General,  // at most `digits` significant digits, exponent form when shorter ("%g")
        Fixed,    // exactly `digits` decimals
        Single,   // the general form of a single (kv::formatSingle: "0.5", "1.5E-05")
    };
    Kind kind = Shortest;
    int digits = 0;
    char decimalSeparator = '.';
    // As a print statement writes a number to a text file: a blank before a
    // number that is not negative (its minus sign otherwise) and one after.
    bool printBlanks = false;
};

class CsvWriter {
public:
    static constexpr int64_t kDefaultBufferBytes = 64 * 1024;

    // The device must be open for writing; the writer never closes it.
    explicit CsvWriter(QIODevice &device, int64_t bufferBytes = kDefaultBufferBytes);
    // Without a device: the text gathers in memory, the buffer growing when
    // it must, until clear().
    explicit CsvWriter(int64_t bufferBytes);
    ~CsvWriter();
    CsvWriter(const CsvWriter &) = delete;
    CsvWriter &operator=(const CsvWriter &) = delete;

    void text(QByteArrayView bytes);
    void text(char c)
    {
        if (m_used == m_size)
            drain();
        m_buffer[m_used++] = c;
    }
    void number(float v, const NumberForm &form = {});
    // Row `row` of the columns, each value after a comma in its shortest
    // form. The text of each column's last value is kept, and a value that
    // repeats it (sampled channels hold their values often) is copied, not
    // formatted.
    void shortestFields(std::span<const float *const> columns, int64_t row);
    void number(double v, const NumberForm &form);
    void integer(int64_t v);

    // Writes what is buffered and flushes the device. False when any write
    // since the start failed (the reason in errorString()).
    bool finish();
    bool failed() const { return m_failed; }
    QString errorString() const { return m_error; }

    // What a writer without a device has gathered, and forgetting it.
    QByteArrayView gathered() const { return {m_buffer.get(), m_used}; }
    void clear() { m_used = 0; }

private:
    void drain();         // the buffer to the device (a larger buffer without one)
    char *room(int64_t n); // n bytes free at the buffer's end
    void put(const char *data, int64_t n);
    void fail();

    struct LastText {
        uint32_t bits = 0;
        uint8_t length = 0; // 0: nothing kept
        char text[16];
    };
    std::vector<LastText> m_columns;

    QIODevice *m_device = nullptr;
    std::unique_ptr<char[]> m_buffer;
    int64_t m_size = 0, m_used = 0;
    bool m_failed = false;
    QString m_error;
};

// Rows made on a few threads at once and written in their order through
// `csv`: the rows go in blocks to the threads, each block's text gathering
// in a buffer of its own (about a megabyte: `rowBytes` is the most one row
// takes), and a few blocks are in hand at a time, so the memory does not
// depend on the number of rows. format(out, first, end) writes rows first to
// end - 1 into out; it runs on any of the threads, several blocks at once,
// so it only reads what it shares. Once a write fails no further block is
// made (csv.failed() tells); an exception thrown by format reaches the
// caller after every thread has stopped. A single block is written straight
// through `csv` on the caller's thread.
using RowFormat = std::function<void(CsvWriter &out, int64_t first, int64_t end)>;
void writeRows(CsvWriter &csv, int64_t rows, int64_t rowBytes, const RowFormat &format);

} // namespace kv
