#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// Little-endian, packed binary reading and writing: the encoding of every
// binary file of the system. Texts are a 16-bit byte count and that many
// Windows-1252 bytes; flags are 16-bit, -1 for true.

// Reads values from a byte buffer. Reading past the end is not an error: the
// missing bytes read as zero and truncated() turns true, so a short file gives
// zeros and empty texts where its values are missing. Counts taken from a file
// must be checked with fits() before anything is allocated for them.
class BinaryReader {
public:
    explicit BinaryReader(QByteArray data);

    int64_t size() const { return m_data.size(); }
    int64_t pos() const { return m_pos; }
    int64_t remaining() const { return m_pos < size() ? size() - m_pos : 0; }
    bool atEnd() const { return m_pos >= size(); }
    void seek(int64_t pos) { m_pos = pos < 0 ? 0 : pos; }
    void skip(int64_t n) { seek(m_pos + n); }
    // True once any read has run past the end of the data.
    bool truncated() const { return m_truncated; }

    // True when count elements of elementSize bytes each can still be read.
    // A negative count never fits.
    bool fits(int64_t count, int64_t elementSize) const;

    uint8_t u8();
    int16_t i16();
    uint16_t u16();
    int32_t i32();
    float f32();
    double f64();
    bool flag() { return i16() != 0; }

    // Copies n bytes to dst, zero-filling what lies past the end.
    void read(void *dst, int64_t n);
    // n bytes, zero-filled past the end. Check fits(n, 1) first when n comes
    // from the file.
    QByteArray bytes(int64_t n);
    // A counted text as its raw bytes, and decoded from Windows-1252.
    QByteArray countedBytes();
    QString text();

    // Bulk reads of n little-endian values into dst (zero past the end).
    void readF32(float *dst, int64_t n);
    void readI32(int32_t *dst, int64_t n);

    const QByteArray &data() const { return m_data; }

private:
    QByteArray m_data;
    int64_t m_pos = 0;
    bool m_truncated = false;
};

// Appends values to a byte buffer.
class BinaryWriter {
public:
    BinaryWriter() = default;
    explicit BinaryWriter(int64_t reserve) { m_data.reserve(reserve); }

    void u8(uint8_t v);
    void i16(int16_t v);
    void u16(uint16_t v);
    void i32(int32_t v);
    void f32(float v);
    void f64(double v);
    void flag(bool v) { i16(v ? -1 : 0); }
    void write(const void *src, int64_t n);
    void bytes(const QByteArray &b) { write(b.constData(), b.size()); }
    // A counted text: 16-bit byte count and the Windows-1252 bytes. A text
    // longer than 65,535 bytes is cut to that length.
    void countedBytes(const QByteArray &b);
    void text(const QString &s);

    void writeF32(const float *src, int64_t n);
    void writeI32(const int32_t *src, int64_t n);

    int64_t size() const { return m_data.size(); }
    const QByteArray &data() const { return m_data; }
    QByteArray take() { return std::move(m_data); }

private:
    QByteArray m_data;
};
