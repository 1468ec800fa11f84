/*
 * Turns a run's stored records into the live frames a KM60 would have sent. Each record's frame is
 * repeated once per sample it stands for, and the header and GPS records are skipped.
 */
#include "MeterFrames.h"

namespace devsim {

namespace {

// The records of a fix that follow a record flagged for it.
constexpr int kGpsRecords = 3;

QByteArray frameOf(const uint8_t *rec)
{
    const uint8_t flags = rec[7];
    QByteArray f(4, '\0');
    // Record bits 4, 6, 7 and 5 become frame bits 4, 5, 6 and 7, so two of the flags move between
    // the two layouts.
    f[0] = char(((flags & 0x10) ? 0x10 : 0) | ((flags & 0x40) ? 0x20 : 0) | ((flags & 0x80) ? 0x40 : 0) |
                ((flags & 0x20) ? 0x80 : 0));
    f[1] = char(rec[3]);
    f[2] = char(rec[4]);
    f[3] = 13;
    return f;
}

} // namespace

std::vector<QByteArray> meterFrames(const Run &run)
{
    std::vector<QByteArray> frames;
    const int32_t n = run.recordCount();
    if (n < 2)
        return frames;
    const auto *rec = reinterpret_cast<const uint8_t *>(run.records.constData());
    const int samples = rec[0] == 0 || rec[0] > 20 ? 1 : rec[0];
    for (int32_t r = 1; r < n; ++r) {
        const uint8_t *record = rec + 8 * int64_t(r);
        for (int k = 0; k < samples; ++k)
            frames.push_back(frameOf(record));
        if (record[0] & 0x04)
            r += kGpsRecords;
    }
    return frames;
}

} // namespace devsim
