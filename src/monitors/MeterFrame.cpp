/*
 * Turns the meter's 4-byte stream frames into signed g values and, for a capture, back into the
 * fraction and flag bytes of raw run records, which meterCaptureFile lays eight bytes to a record
 * before the run file encoder takes them.
 */
#include "monitors/MeterFrame.h"

#include "common/Numeric.h"
#include "common/SupportFunctions.h"
#include "runfiles/RunFileFormat.h"

#include <cmath>

namespace monitors {

MeterAccel DecodeAccelFrame(const uint8_t *frame)
{
    MeterAccel a;
    // Bit 4 adds a whole g to byte 1's 1/256 steps, so a flag byte of 0x90 with byte 1 at 128
    // gives -(0.5 + 1) = -1.5.
    float lon = frame[1] / 256.0f + ((frame[0] & 0x10) ? 1 : 0);
    float lat = frame[2] / 256.0f + ((frame[0] & 0x20) ? 1 : 0);
    a.longitudinal = (frame[0] & 0x80) ? -lon : lon;
    a.lateral = (frame[0] & 0x40) ? lat : -lat;
    return a;
}

namespace {

uint8_t fractionByte(float value)
{
    const double fraction = kv::FloatMod(std::fabs(double(value)), 1);
    // 1.5 keeps 0.5 and gives 128; the clamp holds the byte to 0..255.
    return uint8_t(std::clamp(kv::Fix(256 * fraction), 0.0, 255.0));
}

} // namespace

RawAccelBytes EncodeRawAccelBytes(float longitudinal, float lateral)
{
    RawAccelBytes r;
    r.longitudinal = fractionByte(longitudinal);
    r.lateral = fractionByte(lateral);
    // Here bit 5 marks a negative longitudinal value, unlike the stream's bit 7, so -1.5 becomes
    // byte 128 with flags 16 + 32 = 48.
    if (std::fabs(longitudinal) >= 1)
        r.flags |= 16;
    if (longitudinal < 0)
        r.flags |= 32;
    if (std::fabs(lateral) >= 1)
        r.flags |= 64;
    if (lateral > 0)
        r.flags |= 128;
    return r;
}

QByteArray meterCaptureFile(const std::vector<MeterAccel> &frames)
{
    std::vector<uint8_t> records(frames.size() * 8, 0);
    for (size_t k = 0; k < frames.size(); ++k) {
        const RawAccelBytes b = EncodeRawAccelBytes(frames[k].longitudinal, frames[k].lateral);
        uint8_t *rec = records.data() + 8 * k;
        rec[3] = b.longitudinal;
        rec[4] = b.lateral;
        rec[7] = b.flags;
    }
    return runfile::encodeRecordRun(runfile::KM60Raw, {}, records.data(), int32_t(frames.size()));
}

} // namespace monitors
