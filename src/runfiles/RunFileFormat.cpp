#include "runfiles/RunFileFormat.h"

#include "common/BinaryIO.h"

namespace runfile {

QByteArray encodeRecordRun(int32_t code, const std::array<uint8_t, 8> &rawHeader,
                           const uint8_t *records, int32_t recordCount)
{
    const int64_t rows = int64_t(recordCount) + 1;
    BinaryWriter w(12 + 8 * rows);
    w.i32(kMagic);
    w.i32(code);
    w.i32(recordCount);
    // Column blocks: byte k of row 0, row 1, ..., row n.
    QByteArray block(static_cast<qsizetype>(rows), Qt::Uninitialized);
    for (int k = 0; k < 8; ++k) {
        char *b = block.data();
        b[0] = static_cast<char>(rawHeader[k]);
        for (int64_t r = 1; r < rows; ++r)
            b[r] = static_cast<char>(records[(r - 1) * 8 + k]);
        w.bytes(block);
    }
    return w.take();
}

QByteArray encodeStreamRun(int32_t code, const QByteArray &stream)
{
    BinaryWriter w(8 + stream.size());
    w.i32(kMagic);
    w.i32(code);
    w.bytes(stream);
    return w.take();
}

} // namespace runfile
