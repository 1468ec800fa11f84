#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class AppContext;
class RawBytes;

// The packet stream of the TK7 logger (and of the KW60, which uses the same
// format). A run is one unbroken byte stream: a time-stamp packet starts each
// 10 ms sample and the packets of that sample's channels follow it.
//
// A packet is an id byte, its payload and a check byte equal to the sum of
// the id and payload bytes modulo 256. Multi-byte fields are big-endian.
// Lengths count the id, the payload and the check byte.
namespace tk7 {

namespace id {
constexpr uint8_t Identity = 6;   // 6: serial number (16 bits), firmware version A, B
constexpr uint8_t TimeOfWeek = 7; // 6: GPS time of week in ms (32 bits)
constexpr uint8_t Accel = 8;      // 6: lateral, longitudinal (sign bit 7 set = positive, whole g, 1/256 g)
constexpr uint8_t TimeStamp = 9;  // 5: 1/100 s (24 bits)
constexpr uint8_t Position = 10;  // 14: longitude, latitude (1e-7 degree, signed), accuracy (1/100 m)
constexpr uint8_t Speed = 11;     // 10: speed, speed accuracy (1/100 m/s)
constexpr uint8_t Beacon = 12;    // 3: track-side beacon state
constexpr uint8_t TimePulse = 13; // 3: GPS time pulse state
constexpr uint8_t Frequency1 = 14; // 5: to 17, frequency inputs 1 to 4: period in ticks of 1/6 MHz
constexpr uint8_t Engine = 18;    // 5: engine pulse period, as the frequency inputs
constexpr uint8_t Serial = 19;    // n + 3: n, then n bytes from an external serial device
constexpr uint8_t FirstAdc = 20;  // 4: to 27, analogue inputs in millivolts (16 bits)
constexpr uint8_t LastAdc = 27;
constexpr uint8_t SpeedPulse = 30; // 5: speed input, 0.001379060159 km/h a step (24 bits)
} // namespace id

// Length of a packet of this id, 0 for an id outside the packet set. The
// serial-data packet's length is 3 plus its count byte.
inline constexpr std::array<uint8_t, 256> kPacketLengths = [] {
    std::array<uint8_t, 256> t{};
    t[id::Identity] = t[id::TimeOfWeek] = t[id::Accel] = 6;
    t[id::TimeStamp] = 5;
    t[id::Position] = 14;
    t[id::Speed] = 10;
    t[id::Beacon] = t[id::TimePulse] = 3;
    for (int i = id::Frequency1; i <= id::Engine; ++i)
        t[size_t(i)] = 5;
    t[id::Serial] = 3; // plus the count byte
    for (int i = id::FirstAdc; i <= id::LastAdc; ++i)
        t[size_t(i)] = 4;
    t[id::SpeedPulse] = 5;
    return t;
}();
inline int32_t packetLength(uint8_t packetId) { return kPacketLengths[packetId]; }

// True when the packet of the given length at p ends at or before `last` and
// its check byte is right.
bool CheckCheckSumTK7(const uint8_t *stream, int64_t p, int32_t length, int64_t last);

// Value readers; each takes the packet's first payload byte.
struct Identity {
    int32_t serial = 0;
    uint8_t versionA = 0, versionB = 0;
};
Identity DecodeSerialNumber(const uint8_t *payload);
float DecodeAdc(const uint8_t *payload); // volts
struct Accelerations {
    float lateral = 0, longitudinal = 0; // g
};
Accelerations DecodeAccelerometer(const uint8_t *payload);
struct GpsPosition {
    double longitude = 0, latitude = 0; // degrees
    float accuracy = 0;
};
GpsPosition DecodeGpsPosition(const uint8_t *payload);
struct GpsSpeed {
    float speed = 0, accuracy = 0; // m/s
};
GpsSpeed DecodeGpsSpeed(const uint8_t *payload);
float DecodeDigital(const uint8_t *payload); // 1 when the byte is 1, else 0
uint32_t DecodeU24(const uint8_t *payload);
float DecodeFreq(const uint8_t *payload);       // Hz; 0 for a period of 0
float DecodeSpeedPulse(const uint8_t *payload); // km/h
// Unsigned 32 bits in single precision: above 2^24 the low bits are lost,
// as the logger's own software reads them.
float ExtractU32(const uint8_t *p);
double ExtractI32(const uint8_t *p);

// kSumMasks[n]: the first n of 16 bytes kept.
inline constexpr std::array<std::array<uint8_t, 16>, 16> kSumMasks = [] {
    std::array<std::array<uint8_t, 16>, 16> m{};
    for (size_t n = 0; n < 16; ++n)
        for (size_t k = 0; k < n; ++k)
            m[n][k] = 0xFF;
    return m;
}();

// The sum of the packet's bytes before its check byte, modulo 256, is the
// check byte. A packet of up to 16 bytes with 16 bytes of data (of `size`)
// from its start is summed in one go.
inline bool checkByteRight(const uint8_t *data, int64_t size, int64_t p, int32_t length)
{
    const uint8_t *packet = data + p;
#if defined(__SSE2__)
    if (length <= 16 && p + 16 <= size) {
        __m128i bytes, mask;
        std::memcpy(&bytes, packet, 16);
        std::memcpy(&mask, kSumMasks[size_t(length - 1)].data(), 16);
        const __m128i sums = _mm_sad_epu8(_mm_and_si128(bytes, mask), _mm_setzero_si128());
        const uint32_t sum = uint32_t(_mm_cvtsi128_si32(sums)) + uint32_t(_mm_extract_epi16(sums, 4));
        return uint8_t(sum) == packet[length - 1];
    }
#endif
    uint32_t sum = 0;
    for (int32_t k = 0; k < length - 1; ++k)
        sum += packet[k];
    return uint8_t(sum) == packet[length - 1];
}

// What a walk finds at p (below the stream's end) in data of `size` bytes
// whose last stream byte is `last`: the length of a good packet; 0 for an
// id outside the packet set; -1 for a packet cut by the stream's end or with
// a wrong check byte.
inline int32_t goodPacketAt(const uint8_t *data, int64_t size, int64_t last, int64_t p)
{
    const uint8_t packetId = data[p];
    int32_t length = kPacketLengths[packetId];
    if (length == 0)
        return 0;
    if (packetId == id::Serial && p + 1 <= last)
        length += data[p + 1];
    if (p + length - 1 > last || !checkByteRight(data, size, p, length))
        return -1;
    return length;
}

// Walks one run's stream packet by packet: a good packet is passed whole
// (the serial-data packet included, so its bytes are never read as ids); a
// bad check byte or an unknown id is one formatting error and the walk
// resynchronises at the next byte. The pre-scan and the decoder share it, so
// both see the same packets and count the same errors.
class PacketWalker {
public:
    enum class Kind : uint8_t { Packet, BadCheck, UnknownId };
    struct Step {
        Kind kind = Kind::Packet;
        uint8_t id = 0;
        int64_t pos = 0;    // of the id byte in the raw data
        int32_t length = 1; // of a good packet; 1 otherwise
    };

    // The stream of raw bytes rawStart to rawEnd (the run's range); ids are
    // read below rawEnd, packets may end on it.
    PacketWalker(const AppContext &ctx, const RawBytes &raw, int64_t rawStart, int64_t rawEnd);

    // The next packet or error; false when the stream is done.
    bool next(Step &step)
    {
        if (m_pos >= m_end)
            return false;
        const int64_t p = m_pos;
        const int32_t length = goodPacketAt(m_data, m_size, m_last, p);
        if (length <= 0)
            return length == 0 ? unknownId(step, p, m_data[p]) : badCheck(step, p, m_data[p]);
        step = {Kind::Packet, m_data[p], p, length};
        ++m_packets;
        m_pos += length;
        return true;
    }
    const uint8_t *payload(const Step &step) const { return m_data + step.pos + 1; }
    // Where the next step starts.
    int64_t position() const { return m_pos; }
    int64_t packets() const { return m_packets; }
    int64_t errors() const { return m_errors; }

private:
    bool unknownId(Step &step, int64_t p, uint8_t packetId);
    bool badCheck(Step &step, int64_t p, uint8_t packetId);
    const AppContext &m_ctx;
    const uint8_t *m_data = nullptr;
    int64_t m_size = 0; // bytes of raw data
    int64_t m_pos = 0, m_end = 0, m_last = -1;
    int64_t m_packets = 0, m_errors = 0;
};

// Time stamps into rows. T0 is the run's first stamp; Index the sample index
// (-1 before the first stamp). Rows are counted from the run's first row and
// may fall outside the run (a stamp older than the first one).
struct TimeStepState {
    bool firstStamp = true; // set at the start of each pass
    uint32_t T0 = 0;
    int64_t Index = -1;
};

struct TimeStep {
    enum Kind : uint8_t {
        InStep,     // the next sample: row gets its time, and what it lacks from the row before
        Filled,     // fewer than 10 samples missing: rows fillFrom..row get their times
        Compressed, // 10 or more missing: the sample takes the next row, as InStep
        Reused,     // a repeated or slightly earlier stamp: back to its row, nothing written
        Ignored     // 10 or more samples back: the row stays
    };
    Kind kind = InStep;
    int64_t row = 0;
    int64_t fillFrom = 0;
};

// The time step of the stamp at raw position pos; `row` is the current row,
// kept when the stamp is ignored. Out-of-step stamps are logged.
TimeStep ManageTimeStep(const AppContext &ctx, TimeStepState &state, uint32_t stamp, int64_t pos, int64_t row);

// The pre-scan's counts over a stream.
struct StreamScan {
    int64_t lastSampleIndex = -1; // as ScanRawDataTK7's
    int64_t packets = 0, errors = 0;
    int64_t steps = 0;            // 0 for an empty stream
    bool firstStepIsPacket = false;
};

// The walk of rawStart to rawEnd (as PacketWalker's) cut into `stretches`
// stretches, walked four at a time on up to `threads` threads (this one
// included). A stretch's walk starts at its first good packet and takes its
// first time stamp as in step; where the walk before it does not end in
// step with it (it passes over that packet, or that stamp would not take
// its own time and row after it), the stretch is walked again from where
// the walk before it ended. The answer is the one walk's, whatever the
// bytes. Logs nothing.
StreamScan ScanStreamInStretches(const RawBytes &raw, int64_t rawStart, int64_t rawEnd, int stretches,
                                 int threads);

} // namespace tk7

// The dry run over run r's stream. lastSampleIndex: the furthest row after
// RunStart that a time stamp reaches, -1 without a stamp (the run store
// reserves RunStart to RunStart + lastSampleIndex, so every row the decoder
// fills is the run's own). streamPosition: in, a raw position; out, the
// sample index in force at the last packet before it (-1 when none).
// sampleIndex: in, a sample index; out, the raw position of the time stamp
// that starts that sample or the last one before it (-1 when none).
// errorCount and packetCount are added to.
void ScanRawDataTK7(AppContext &ctx, int32_t run, int64_t &lastSampleIndex, int64_t &streamPosition,
                    int64_t &sampleIndex, int64_t &errorCount, int64_t &packetCount);

// The scan's lastSampleIndex alone: the run store's row count of stream runs.
int64_t tk7LastSampleIndex(AppContext &ctx, int32_t run);
// The scan's answer for a sample index alone: the raw position of the time
// stamp that starts the sample, or of the last one before it (-1 when none).
int64_t tk7SamplePosition(AppContext &ctx, int32_t run, int64_t sample);
