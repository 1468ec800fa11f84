#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <memory>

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
    void number(double v, const NumberForm &form);
    void integer(int64_t v);

    // Writes what is buffered and flushes the device. False when any write
    // since the start failed (the reason in errorString()).
    bool finish();
    bool failed() const { return m_failed; }
    QString errorString() const { return m_error; }

private:
    void shortest(float v);
    void drain();         // the buffer to the device
    char *room(int64_t n); // n bytes free at the buffer's end
    void put(const char *data, int64_t n);
    void fail();

    // The shortest texts of recent values, by their bits: sampled channels
    // repeat their values often, and a copy costs far less than the
    // formatting.
    struct Remembered {
        uint32_t bits = 0;
        uint8_t length = 0; // 0: nothing remembered
        char text[15];
    };
    static constexpr size_t kRemembered = 4096;
    std::unique_ptr<Remembered[]> m_remembered;

    QIODevice &m_device;
    std::unique_ptr<char[]> m_buffer;
    int64_t m_size = 0, m_used = 0;
    bool m_failed = false;
    QString m_error;
};

} // namespace kv
