/*
 * Checks and reads Intel HEX text: splitLines breaks the bytes on any line end, and parseHexText
 * passes each ":" line to readRecord, applies the extended base address in force and counts
 * end-of-file records. parseHexText keeps only the first fault found but goes on collecting every
 * record that reads. readHexFile adds the open and read failures, which leave readable false.
 * hexCheckReport turns the result into a verdict, one line per record and the data totals.
 */
#include "reflash/HexFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>

namespace reflash {

namespace {

// Returns -1 for any character that is not a hex digit, which readRecord treats as damage.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads one record line; an empty text when it is sound, else what is wrong.
QString readRecord(const QByteArray &line, HexRecord &r)
{
    // Drops the leading ":".
    const QByteArray digits = line.mid(1);
    for (char c : digits)
        if (hexValue(c) < 0)
            return QStringLiteral("a character that is not a hex digit");
    // At least 10 digits are needed for the 5 fixed bytes (count, two offset bytes, type,
    // checksum), and an even count so digits pair into bytes; ":00000001FF" has exactly 10.
    if (digits.size() < 10 || digits.size() % 2 != 0)
        return QStringLiteral("a record of the wrong length");
    QByteArray bytes;
    bytes.reserve(digits.size() / 2);
    for (qsizetype i = 0; i < digits.size(); i += 2)
        bytes.append(char(hexValue(digits[i]) * 16 + hexValue(digits[i + 1])));
    const auto *b = reinterpret_cast<const uint8_t *>(bytes.constData());
    r.byteCount = b[0];
    // The count plus the 5 fixed bytes, e.g. a count of 0x10 needs 21 bytes, or 42 digits.
    if (bytes.size() != r.byteCount + 5)
        return QStringLiteral("a byte count that disagrees with the record's length");
    // All bytes, checksum included, must add to 0 modulo 256: 00 00 00 01 FF sums to 256, which
    // wraps to 0.
    uint8_t sum = 0;
    for (uint8_t v : bytes)
        sum = uint8_t(sum + v);
    if (sum != 0)
        return QStringLiteral("a wrong checksum");
    // The offset is stored high byte first.
    r.offset = uint16_t(b[1] << 8 | b[2]);
    r.type = b[3];
    if (r.type > 5)
        return QStringLiteral("an unknown record type");
    // The data follows the 4 header bytes and leaves out the trailing checksum.
    r.data = bytes.mid(4, r.byteCount);
    // A record of the wrong size would be read with a made-up address (or
    // none), and every data record after it would land elsewhere.
    if ((r.type == 2 || r.type == 4) && r.byteCount != 2)
        return QStringLiteral("an extended address record without 2 data bytes");
    if ((r.type == 3 || r.type == 5) && r.byteCount != 4)
        return QStringLiteral("a start address record without 4 data bytes");
    if (r.type == 1 && r.byteCount != 0)
        return QStringLiteral("an end-of-file record that carries data");
    return QString();
}

// The file's lines without their ends: CR LF, a lone LF and a lone CR each
// end a line. The end of the last line does not start another.
QList<QByteArray> splitLines(const QByteArray &text)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.append(text.mid(start, i - start));
        // CR LF counts as one line end, so "a\r\nb" gives two lines and not an empty one between
        // them.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Text after the last line end still forms a line; "a\n\nb" gives "a", "", "b".
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

} // namespace

QString damagedFileText(int32_t line)
{
    return QStringLiteral("The hex file is damaged at line %1").arg(line);
}

HexFile parseHexText(const QByteArray &text)
{
    HexFile f;
    // readable is true once bytes are in hand; from here on, faults show only in damagedLine.
    f.readable = true;
    const QList<QByteArray> lines = splitLines(text);
    // Only the first fault is kept, so the report names the earliest line that spoils the file.
    const auto damaged = [&f](int32_t line, const QString &why) {
        if (f.damagedLine == 0) {
            f.damagedLine = line;
            f.damage = why;
        }
    };
    uint32_t base = 0;
    int32_t endRecords = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (!line.startsWith(':'))
            continue;
        const int32_t number = int32_t(i + 1);
        HexRecord r;
        r.lineNumber = number;
        r.text = line;
        if (const QString why = readRecord(line, r); !why.isEmpty()) {
            damaged(number, why);
            // A record that does not read is neither kept nor allowed to change the base address.
            continue;
        }
        // Any record after an end-of-file record spoils the file, yet it is still kept and shown
        // in the report.
        if (endRecords > 0)
            damaged(number, endRecords == 1 && r.type == 1 ? QStringLiteral("a second end-of-file record")
                                                           : QStringLiteral("a record after the end-of-file record"));
        if (r.type == 1)
            ++endRecords;
        // Extended segment (02) and extended linear (04) addresses apply to
        // the data records after them.
        if (r.type == 2)
            base = uint32_t(uint8_t(r.data[0]) << 8 | uint8_t(r.data[1])) << 4;
        else if (r.type == 4)
            base = uint32_t(uint8_t(r.data[0]) << 8 | uint8_t(r.data[1])) << 16;
        // The base is applied to every record type, after this record's own 02 or 04 has set it;
        // e.g. 04 with data 00 01 and offset 0x0010 gives 0x00010010.
        r.address = base + r.offset;
        // The sum is done in 64 bits so it cannot wrap: address 0xFFFFFFF0 with 16 bytes ends
        // exactly at 2^32 and passes, while 17 bytes fail.
        if (r.type == 0 && uint64_t(r.address) + uint64_t(r.byteCount) > (uint64_t(1) << 32)) {
            damaged(number, QStringLiteral("a data record that runs past the 32-bit address space"));
            continue;
        }
        f.records.push_back(std::move(r));
    }
    // Faults found after the loop, which belong to no line, are placed on the line after the last.
    const int32_t pastEnd = int32_t(lines.size() + 1);
    // The missing end-of-file fault is recorded only if no earlier fault stands, because damaged
    // keeps the first one.
    if (f.records.empty() && f.damagedLine == 0)
        damaged(pastEnd, QStringLiteral("no record line"));
    else if (endRecords == 0)
        damaged(pastEnd, QStringLiteral("no end-of-file record"));
    return f;
}

HexFile readHexFile(const QString &path)
{
    QFile file(path);
    // A missing path or a directory leaves readable false and damagedLine 0.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        HexFile f;
        f.damage = QStringLiteral("the file cannot be read");
        return f;
    }
    const QByteArray text = file.readAll();
    // A failure during reading is reported the same way as a failure to open.
    if (file.error() != QFileDevice::NoError) {
        HexFile f;
        f.damage = QStringLiteral("the file cannot be read");
        return f;
    }
    return parseHexText(text);
}

QString hexCheckReport(const HexFile &file)
{
    QString out;
    // An unreadable file gives only its verdict line.
    if (!file.readable)
        return QStringLiteral("verdict: ") + file.damage + QLatin1Char('\n');
    out += QStringLiteral("verdict: ") +
           (file.sound() ? QStringLiteral("sound")
                         : damagedFileText(file.damagedLine) + QStringLiteral(" (") + file.damage + QLatin1Char(')')) +
           QLatin1Char('\n');
    // Upper-case hex padded with zeros, e.g. 255 at width 2 gives "FF".
    const auto hex = [](uint32_t v, int width) { return QStringLiteral("%1").arg(v, width, 16, QLatin1Char('0')).toUpper(); };
    int64_t dataBytes = 0;
    // Starting at the extremes lets the first data record set both bounds.
    uint32_t lowest = UINT32_MAX, highest = 0;
    for (const HexRecord &r : file.records) {
        out += QStringLiteral("line %1 type %2 address %3 bytes %4\n")
                   .arg(r.lineNumber)
                   .arg(hex(r.type, 2), hex(r.address, 8))
                   .arg(r.byteCount);
        // A data record with no bytes adds nothing, and its last-byte address would fall before
        // its start.
        if (r.type == 0 && r.byteCount > 0) {
            dataBytes += r.byteCount;
            lowest = std::min(lowest, r.address);
            // The bound is the last byte, e.g. 16 bytes at 0x00010000 end at 0x0001000F.
            highest = std::max(highest, r.address + uint32_t(r.byteCount) - 1);
        }
    }
    out += QStringLiteral("records %1 data-bytes %2 lowest %3 highest %4\n")
               .arg(file.records.size())
               .arg(dataBytes)
               .arg(dataBytes > 0 ? hex(lowest, 8) : QStringLiteral("-"), dataBytes > 0 ? hex(highest, 8) : QStringLiteral("-"));
    return out;
}

} // namespace reflash
