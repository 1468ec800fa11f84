#include "processing/Tk7Packets.h"

#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"
#include "core/RawBytes.h"

#include <algorithm>
#include <array>

namespace tk7 {

namespace {

constexpr double kTickSeconds = 1.6666667e-7; // the period counter runs at 6 MHz
constexpr double kSpeedStep = 0.001379060159;  // km/h per count of the speed input

uint32_t u16(const uint8_t *p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t u24(const uint8_t *p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }
uint32_t u32(const uint8_t *p) { return uint32_t(p[0]) << 24 | u24(p + 1); }

// One acceleration: bit 7 of the first byte set means positive, its other
// bits are whole g, the second byte 1/256 g.
float acceleration(const uint8_t *p)
{
    const float g = float(p[0] & 0x7F) + float(p[1]) / 256.0f;
    return (p[0] & 0x80) ? g : -g;
}

} // namespace

bool CheckCheckSumTK7(const uint8_t *stream, int64_t p, int32_t length, int64_t last)
{
    if (length < 2 || p < 0 || p + length - 1 > last)
        return false;
    uint32_t sum = 0;
    for (int64_t k = p; k < p + length - 1; ++k)
        sum += stream[k];
    return uint8_t(sum) == stream[p + length - 1];
}

Identity DecodeSerialNumber(const uint8_t *payload)
{
    return {int32_t(u16(payload)), payload[2], payload[3]};
}

float DecodeAdc(const uint8_t *payload) { return float(u16(payload) / 1000.0); }

Accelerations DecodeAccelerometer(const uint8_t *payload)
{
    return {acceleration(payload), acceleration(payload + 2)};
}

GpsPosition DecodeGpsPosition(const uint8_t *payload)
{
    return {ExtractI32(payload) * 1e-7, ExtractI32(payload + 4) * 1e-7, ExtractU32(payload + 8) / 100.0f};
}

GpsSpeed DecodeGpsSpeed(const uint8_t *payload)
{
    return {ExtractU32(payload) / 100.0f, ExtractU32(payload + 4) / 100.0f};
}

float DecodeDigital(const uint8_t *payload) { return payload[0] == 1 ? 1.0f : 0.0f; }

uint32_t DecodeU24(const uint8_t *payload) { return u24(payload); }

float DecodeFreq(const uint8_t *payload)
{
    const double period = u24(payload) * kTickSeconds;
    return period > 0 ? float(1.0 / period) : 0.0f;
}

float DecodeSpeedPulse(const uint8_t *payload) { return float(u24(payload) * kSpeedStep); }

float ExtractU32(const uint8_t *p) { return float(u32(p)); }

double ExtractI32(const uint8_t *p) { return double(int32_t(u32(p))); }

PacketWalker::PacketWalker(const AppContext &ctx, const RawBytes &raw, int64_t rawStart, int64_t rawEnd)
    : m_ctx(ctx), m_data(raw.data()), m_size(raw.byteCount())
{
    m_last = std::min(rawEnd, raw.byteCount() - 1);
    m_end = std::min(rawEnd, raw.byteCount());
    m_pos = std::max<int64_t>(rawStart, 0);
}

bool PacketWalker::unknownId(Step &step, int64_t p, uint8_t packetId)
{
    step = {Kind::UnknownId, packetId, p, 1};
    ++m_errors;
    ++m_pos;
    return true;
}

bool PacketWalker::badCheck(Step &step, int64_t p, uint8_t packetId)
{
    if (m_ctx.logging())
        m_ctx.DebugLog(QStringLiteral("check error @ ") + QString::number(p));
    step = {Kind::BadCheck, packetId, p, 1};
    ++m_errors;
    ++m_pos;
    return true;
}

TimeStep ManageTimeStep(const AppContext &ctx, TimeStepState &state, uint32_t stamp, int64_t pos, int64_t row)
{
    if (state.firstStamp) {
        state.firstStamp = false;
        state.Index = -1;
        state.T0 = stamp;
    }
    ++state.Index;
    const int64_t d = int64_t(stamp) - int64_t(state.T0);
    const int64_t index = state.Index;
    auto log = [&](const char *text) {
        if (ctx.logging())
            ctx.DebugLog(QString::fromLatin1(text) + QString::number(pos));
    };
    if (d == index)
        return {TimeStep::InStep, index, index};
    if (d > index) {
        if (d - index >= 10) {
            // The missing time is not reproduced: the sample takes the next row.
            log("The number of samples and the time index are inconsistant, too much missing to correct for @");
            return {TimeStep::Compressed, index, index};
        }
        log("The number of samples and the time index are inconsistant, adding time vector @");
        state.Index = d;
        return {TimeStep::Filled, d, index};
    }
    log("The number of samples and the time index are inconsistant @");
    if (d - index > -10) {
        state.Index = d;
        return {TimeStep::Reused, d, d};
    }
    return {TimeStep::Ignored, row, row};
}

} // namespace tk7

using namespace tk7;

void ScanRawDataTK7(AppContext &ctx, int32_t r, int64_t &lastSampleIndex, int64_t &streamPosition,
                    int64_t &sampleIndex, int64_t &errorCount, int64_t &packetCount)
{
    const int64_t positionAsked = streamPosition;
    const int64_t sampleAsked = sampleIndex;
    lastSampleIndex = -1;
    streamPosition = -1;
    sampleIndex = -1;
    trapErrors(ctx, "ScanRawDataTK7", [&] {
        const RunRecord &run = ctx.store.run(r);
        ctx.DebugLog(QStringLiteral("-----------Checking for errors in raw data--------------"));
        PacketWalker walker(ctx, ctx.store.RawData, run.RawStart, run.RawEnd);
        TimeStepState time;
        int64_t row = 0;      // from RunStart, as the time stamps place it
        int64_t reached = -1; // the sample index in force
        int64_t errorsShown = 0;
        // The answers are kept in locals (registers) while the walk runs,
        // and handed back however it ends.
        int64_t last = -1, position = -1, sample = -1;
        struct HandBack {
            int64_t &from1, &from2, &from3, &to1, &to2, &to3;
            ~HandBack()
            {
                to1 = from1;
                to2 = from2;
                to3 = from3;
            }
        } handBack{last, position, sample, lastSampleIndex, streamPosition, sampleIndex};
        const bool logging = ctx.logging();
        bool progressChecked = false;
        PacketWalker::Step step;
        while (walker.next(step)) {
            const int64_t p = step.pos;
            const bool packet = step.kind == PacketWalker::Kind::Packet;
            if (packet) {
                if (step.id != id::Identity && step.id != id::TimeOfWeek) {
                    if (p < positionAsked)
                        position = reached;
                    if (step.id == id::TimeStamp && sampleAsked > reached)
                        sample = p;
                }
                if (step.id == id::TimeStamp) {
                    row = ManageTimeStep(ctx, time, DecodeU24(walker.payload(step)), p, row).row;
                    reached = row;
                    last = std::max(last, row);
                }
            } else if (logging) {
                if (step.kind == PacketWalker::Kind::UnknownId)
                    ctx.DebugLog(QStringLiteral("Channel Not Known @ ") + QString::number(p));
                else if (step.id != id::Identity && step.id != id::TimeOfWeek)
                    ctx.DebugLog(QStringLiteral("Checksum Error @ ") + QString::number(p));
            }
            // The count changes only with an error (the first step may
            // already find the count carried in high enough).
            if (packet && progressChecked)
                continue;
            progressChecked = true;
            const int64_t errors = errorCount + walker.errors();
            if (errors > 50 && errors % 25 == 0 && errors != errorsShown) {
                errorsShown = errors;
                ShowPleaseWait(ctx, QStringLiteral("Scanning... ") + QString::number(errors) +
                                        QStringLiteral(" errors found."));
            }
        }
        errorCount += walker.errors();
        packetCount += walker.packets();
        ctx.DebugLog(QStringLiteral("-----------Completed checking for errors in raw data--------------"));
    });
}

int64_t tk7LastSampleIndex(AppContext &ctx, int32_t run)
{
    int64_t last = -1, position = -1, sample = -1, errors = 0, packets = 0;
    ScanRawDataTK7(ctx, run, last, position, sample, errors, packets);
    return last;
}

int64_t tk7SamplePosition(AppContext &ctx, int32_t run, int64_t sample)
{
    int64_t last = -1, position = -1, errors = 0, packets = 0;
    ScanRawDataTK7(ctx, run, last, position, sample, errors, packets);
    return sample;
}
