// Any bytes as a firmware hex file, through the loaders' check and
// hexcheck's report. Whatever the check accepts or refuses: a file is sound
// exactly when no line is named as damaged, and a damaged file names a line
// of the file (or the one after it) and says why; every record kept reads as
// its text says (count, offset, type, data and a checksum that sums to 0),
// in file order; the report gives the verdict, a line per record and the
// totals, and a sound file's data all lie within the 32-bit address space;
// the file read from disk reads as the same bytes parsed. A sound
// file's records alone, one per line, are again a sound file of the same
// records.
#include "FuzzSupport.h"

#include "reflash/HexFile.h"

#include <QStringList>
#include <algorithm>
#include <cstdint>

namespace {

using reflash::HexFile;
using reflash::HexRecord;

int hexDigit(char c)
{
    const QByteArray digits = "0123456789ABCDEF";
    const qsizetype at = digits.indexOf(c >= 'a' && c <= 'f' ? char(c - 'a' + 'A') : c);
    return at < 0 ? -1 : int(at);
}

// The record's text, from what it read: the same digits (any case).
void requireReadsAsWritten(const HexRecord &r)
{
    const QByteArray &t = r.text;
    fuzz::require(t.startsWith(':') && t.size() == 11 + 2 * r.byteCount, "a record's length is not its count's");
    QByteArray bytes;
    for (qsizetype i = 1; i + 1 < t.size(); i += 2) {
        const int high = hexDigit(t[i]), low = hexDigit(t[i + 1]);
        fuzz::require(high >= 0 && low >= 0, "a record kept with a character that is not a hex digit");
        bytes.append(char(high * 16 + low));
    }
    uint8_t sum = 0;
    for (char b : bytes)
        sum = uint8_t(sum + uint8_t(b));
    fuzz::require(sum == 0, "a record kept whose checksum does not hold");
    fuzz::require(uint8_t(bytes[0]) == r.byteCount && uint16_t(uint8_t(bytes[1]) << 8 | uint8_t(bytes[2])) == r.offset &&
                      uint8_t(bytes[3]) == r.type && bytes.mid(4, r.byteCount) == r.data,
                  "a record does not read as its text");
}

QString hex(uint32_t v, int width) { return QStringLiteral("%1").arg(v, width, 16, QLatin1Char('0')).toUpper(); }

void requireReport(const HexFile &f)
{
    const QStringList lines = reflash::hexCheckReport(f).split(QLatin1Char('\n'));
    fuzz::require(lines.size() == qsizetype(f.records.size()) + 3 && lines.back().isEmpty(),
                  "the report has not a line per record besides the verdict and the totals");
    if (f.sound())
        fuzz::require(lines[0] == QLatin1String("verdict: sound"), "a sound file's verdict");
    else
        fuzz::require(lines[0].startsWith(QStringLiteral("verdict: ") + reflash::damagedFileText(f.damagedLine)),
                      "a damaged file's verdict does not name its line");
    int64_t dataBytes = 0;
    uint32_t lowest = UINT32_MAX;
    for (size_t k = 0; k < f.records.size(); ++k) {
        const HexRecord &r = f.records[k];
        fuzz::require(lines[qsizetype(k) + 1] == QStringLiteral("line %1 type %2 address %3 bytes %4")
                                                    .arg(r.lineNumber)
                                                    .arg(hex(r.type, 2), hex(r.address, 8))
                                                    .arg(r.byteCount),
                      "a record's line of the report");
        if (r.type == 0 && r.byteCount > 0) {
            if (f.sound())
                fuzz::require(uint64_t(r.address) + r.byteCount <= uint64_t(UINT32_MAX) + 1,
                              "a sound file's data record runs past the 32-bit address space");
            dataBytes += r.byteCount;
            lowest = std::min(lowest, r.address);
        }
    }
    fuzz::require(lines[lines.size() - 2].startsWith(
                      QStringLiteral("records %1 data-bytes %2 lowest %3 ")
                          .arg(f.records.size())
                          .arg(dataBytes)
                          .arg(dataBytes > 0 ? hex(lowest, 8) : QStringLiteral("-"))),
                  "the report's totals");
}

bool sameRecords(const HexFile &a, const HexFile &b)
{
    if (a.records.size() != b.records.size())
        return false;
    for (size_t k = 0; k < a.records.size(); ++k) {
        const HexRecord &x = a.records[k], &y = b.records[k];
        if (x.text != y.text || x.byteCount != y.byteCount || x.offset != y.offset || x.type != y.type ||
            x.address != y.address || x.data != y.data)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const HexFile f = reflash::parseHexText(input);
    fuzz::require(f.readable, "bytes in memory read as unreadable");
    fuzz::require(f.sound() == (f.damagedLine == 0), "sound and a damaged line at once");
    const int32_t lines = int32_t(input.count('\n') + input.count('\r') + 1);
    if (!f.sound())
        fuzz::require(f.damagedLine >= 1 && f.damagedLine <= lines + 1 && !f.damage.isEmpty(),
                      "a damaged file names no line of the file, or no damage");
    int32_t previous = 0;
    for (const HexRecord &r : f.records) {
        fuzz::require(r.lineNumber > previous && r.lineNumber <= lines, "records out of the file's line order");
        previous = r.lineNumber;
        requireReadsAsWritten(r);
    }
    requireReport(f);

    const HexFile fromDisk = reflash::readHexFile(fuzz::writeFile(QStringLiteral("input.hex"), input));
    fuzz::require(fromDisk.readable && fromDisk.damagedLine == f.damagedLine && fromDisk.damage == f.damage &&
                      sameRecords(fromDisk, f),
                  "the file read from disk reads otherwise than its bytes");

    if (f.sound()) {
        QByteArray alone;
        for (const HexRecord &r : f.records)
            alone += r.text + '\n';
        const HexFile again = reflash::parseHexText(alone);
        fuzz::require(again.sound() && sameRecords(again, f), "a sound file's records alone read otherwise");
    }
    return 0;
}
