/*
 * Reads and writes the little-endian packed values of the binary files. The reader copies bytes
 * out of its buffer at a position that each read advances, zero-filling what lies past the end and
 * noting the truncation. The writer appends bytes to a buffer that grows. Counted texts go through
 * the Windows-1252 codec in both directions.
 */
#include "common/BinaryIO.h"

#include "common/Cp1252.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "the binary files are little-endian and read by copying; add byte swapping for this host");

BinaryReader::BinaryReader(QByteArray data) : m_data(std::move(data)) {}

bool BinaryReader::fits(int64_t count, int64_t elementSize) const
{
    if (count < 0 || elementSize < 0)
        return false;
    if (elementSize == 0 || count == 0)
        return true;
    // Dividing remaining() instead of multiplying count keeps a huge count from a file from
    // overflowing; with 10 bytes left and 4-byte elements, 10 / 4 is 2, so a count of 3 does not
    // fit.
    return count <= remaining() / elementSize;
}

void BinaryReader::read(void *dst, int64_t n)
{
    if (n <= 0)
        return;
    const int64_t avail = remaining();
    const int64_t take = n < avail ? n : avail;
    if (take > 0)
        std::memcpy(dst, m_data.constData() + m_pos, static_cast<size_t>(take));
    if (take < n) {
        std::memset(static_cast<char *>(dst) + take, 0, static_cast<size_t>(n - take));
        m_truncated = true;
    }
    // The position moves by the whole n even when the data ran short, so pos() can pass size().
    // remaining() then reports 0 and every later read is zero-filled.
    m_pos += n;
}

uint8_t BinaryReader::u8()
{
    uint8_t v;
    read(&v, 1);
    return v;
}

int16_t BinaryReader::i16()
{
    int16_t v;
    read(&v, 2);
    return v;
}

uint16_t BinaryReader::u16()
{
    uint16_t v;
    read(&v, 2);
    return v;
}

int32_t BinaryReader::i32()
{
    int32_t v;
    read(&v, 4);
    return v;
}

float BinaryReader::f32()
{
    float v;
    read(&v, 4);
    return v;
}

double BinaryReader::f64()
{
    double v;
    read(&v, 8);
    return v;
}

QByteArray BinaryReader::bytes(int64_t n)
{
    if (n <= 0)
        return {};
    QByteArray out(static_cast<qsizetype>(n), Qt::Uninitialized);
    read(out.data(), n);
    return out;
}

QByteArray BinaryReader::countedBytes()
{
    // An unsigned count, so a text holds 0 to 65,535 bytes and a count of 0 gives an empty array.
    const uint16_t n = u16();
    return bytes(n);
}

QString BinaryReader::text() { return cp1252::decode(countedBytes()); }

// Each value takes 4 bytes, so n values are n * 4 bytes copied as they lie, relying on the
// little-endian host checked above.
void BinaryReader::readF32(float *dst, int64_t n) { read(dst, n * 4); }

void BinaryReader::readI32(int32_t *dst, int64_t n) { read(dst, n * 4); }

void BinaryWriter::write(const void *src, int64_t n)
{
    if (n > 0)
        m_data.append(static_cast<const char *>(src), static_cast<qsizetype>(n));
}

void BinaryWriter::u8(uint8_t v) { write(&v, 1); }
void BinaryWriter::i16(int16_t v) { write(&v, 2); }
void BinaryWriter::u16(uint16_t v) { write(&v, 2); }
void BinaryWriter::i32(int32_t v) { write(&v, 4); }
void BinaryWriter::f32(float v) { write(&v, 4); }
void BinaryWriter::f64(double v) { write(&v, 8); }

void BinaryWriter::countedBytes(const QByteArray &b)
{
    // The count field is 16 bits, so a 70,000-byte text is written as its first 65,535 bytes and
    // the rest is dropped.
    const qsizetype n = b.size() > 0xFFFF ? 0xFFFF : b.size();
    u16(static_cast<uint16_t>(n));
    write(b.constData(), n);
}

void BinaryWriter::text(const QString &s) { countedBytes(cp1252::encode(s)); }

void BinaryWriter::writeF32(const float *src, int64_t n) { write(src, n * 4); }

void BinaryWriter::writeI32(const int32_t *src, int64_t n) { write(src, n * 4); }
