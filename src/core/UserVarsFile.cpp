/*
 * Reads and writes the user channel definitions file as fixed 128-byte records. Each text record
 * holds a 16-bit little-endian length followed by CP1252 bytes. parseUserVars walks the records
 * three at a time, and recordAt zero-fills any record the data does not reach. userVarsBytes
 * writes the same layout back.
 */
#include "core/UserVarsFile.h"

#include "common/Cp1252.h"

#include <cstring>

namespace {

// Room for text in a record, after the two length bytes: 126 bytes.
constexpr int kMaxText = kUserVarRecordBytes - 2;

// One record of the file, zero past the end of the data.
QByteArray recordAt(const QByteArray &bytes, qsizetype index)
{
    QByteArray rec(kUserVarRecordBytes, '\0');
    const qsizetype at = index * kUserVarRecordBytes;
    if (at < bytes.size())
        std::memcpy(rec.data(), bytes.constData() + at,
                    static_cast<size_t>(std::min<qsizetype>(kUserVarRecordBytes, bytes.size() - at)));
    return rec;
}

QString recordText(const QByteArray &rec)
{
    // Clamped, so a length such as 0xFFFF still reads only this record's 126 text bytes.
    int len = static_cast<uint8_t>(rec[0]) | (static_cast<uint8_t>(rec[1]) << 8);
    if (len > kMaxText)
        len = kMaxText;
    return cp1252::decode(rec.constData() + 2, len);
}

void putText(QByteArray &out, const QString &text)
{
    QByteArray rec(kUserVarRecordBytes, '\0');
    // Text that encodes to more than 126 bytes is cut to 126, and the length bytes below store
    // that cut size.
    QByteArray b = cp1252::encode(text).left(kMaxText);
    rec[0] = static_cast<char>(b.size() & 0xFF);
    rec[1] = static_cast<char>(b.size() >> 8);
    std::memcpy(rec.data() + 2, b.constData(), static_cast<size_t>(b.size()));
    out += rec;
}

} // namespace

std::vector<UserVarDefinition> parseUserVars(const QByteArray &bytes)
{
    std::vector<UserVarDefinition> defs;
    // Rounds up, so a partial record counts. For example, 400 bytes give 4 records and two
    // definitions; the second takes its name from record 3 and reads its formula and flag as
    // zeros.
    const qsizetype records = (bytes.size() + kUserVarRecordBytes - 1) / kUserVarRecordBytes;
    for (qsizetype r = 0; r < records; r += 3) {
        UserVarDefinition d;
        d.Name = recordText(recordAt(bytes, r));
        d.Formula = recordText(recordAt(bytes, r + 1));
        const QByteArray flag = recordAt(bytes, r + 2);
        // The flag is true when either byte of the 16-bit value is nonzero.
        d.Flag = (flag[0] | flag[1]) != 0;
        defs.push_back(std::move(d));
    }
    return defs;
}

QByteArray userVarsBytes(const std::vector<UserVarDefinition> &defs)
{
    QByteArray out;
    out.reserve(static_cast<qsizetype>(defs.size()) * 3 * kUserVarRecordBytes);
    for (const auto &d : defs) {
        putText(out, d.Name);
        putText(out, d.Formula.isEmpty() ? QStringLiteral("0") : d.Formula);
        // The flag record is always written as zeros, whatever Flag holds.
        out += QByteArray(kUserVarRecordBytes, '\0');
    }
    return out;
}
