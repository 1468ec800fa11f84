#include "processing/Tk7Packets.h"

#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"
#include "core/RawBytes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>
#if defined(__linux__)
#include <sched.h>
#endif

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

namespace {

// ManageTimeStep followed in the stamps' own units, free of the run's first
// stamp: `time` is the first stamp plus the sample index, the row the first
// stamp plus the row. A walk over part of a stream starts its clock at its
// own first stamp, which gives the same as the whole walk's clock wherever
// that stamp is in step there (or is the run's first).
struct StampClock {
    bool started = false;
    int64_t first = 0;
    int64_t time = 0;
    int64_t behind = 0;   // time less the row (the row stays on a stamp far back)
    int64_t furthest = 0; // the furthest row (see settle)
    // A stamp packet's id and stamp (big-endian, as the stream has them)
    // when the stamp is in step with time and row; 0 when none is.
    uint32_t inStepWord = 0;

    // A step the walk's loop takes without a branch: isStamp when the packet
    // is a stamp whose word is inStepWord, else the packet is not a stamp.
    // Such a stamp moves time and row on by one: the loop counts them in
    // the word alone, and settle() brings time and the furthest row up to it.
    [[gnu::always_inline]] void stepInStep(bool isStamp)
    {
        inStepWord += isStamp; // past 2^24 - 1 the word's id is no longer a stamp's: no stamp is then in step
    }
    void settle()
    {
        if (inStepWord != 0)
            time = int64_t(inStepWord) - (int64_t(id::TimeStamp) << 24) - 1;
        furthest = std::max(furthest, time - behind);
    }
    void step(uint32_t stamp)
    {
        const int64_t t = stamp;
        if (!started) {
            started = true;
            first = time = furthest = t;
            behind = 0;
            setInStepWord();
            return;
        }
        settle();
        const int64_t next = time + 1;
        int64_t row = time - behind;
        if (t > next && t - next >= 10)
            time = row = next; // too much missing: the next row
        else if (t > next || t - next > -10)
            time = row = t; // in step, filled up to it, or back to its row
        else
            time = next; // far back: ignored, the row stays
        behind = time - row;
        furthest = std::max(furthest, row);
        setInStepWord();
    }
    void setInStepWord()
    {
        inStepWord = behind == 0 && time + 1 <= 0xFFFFFF ? uint32_t(id::TimeStamp) << 24 | uint32_t(time + 1) : 0;
    }
    // True when `after`, a clock started on the stamps after this one's,
    // gives what this one would have on them: when this one's step to its
    // first stamp lands on that stamp's time (and so its row) as its start
    // did.
    bool goesOnWith(const StampClock &after) const
    {
        if (!started || !after.started)
            return true;
        StampClock next = *this;
        next.step(uint32_t(after.first));
        return next.time == after.first;
    }
    void goOnWith(const StampClock &after)
    {
        if (!after.started)
            return;
        if (!started) {
            *this = after;
            return;
        }
        time = after.time;
        behind = after.behind;
        inStepWord = after.inStepWord;
        furthest = std::max(furthest, after.furthest);
    }
    int64_t lastSampleIndex() const { return started ? furthest - first : -1; }
};

struct StretchWalk {
    int64_t from = 0; // the first step counted
    int64_t exit = 0; // where the walk left the stretch
    int64_t packets = 0, errors = 0;
    bool firstStepIsPacket = false;
    StampClock clock;
};

// A walk's state in the loop.
struct Cursor {
    int64_t p = 0, stop = 0;
    int64_t packets = 0, errors = 0;
    StampClock clock;
};

// The stream as goodPacketAt reads it. From a packet below `fast`, 16 bytes
// can be read and the stream does not end within them.
struct Stream {
    const uint8_t *data;
    int64_t size, last, end, fast;
};

uint32_t stampOf(const uint8_t *packet) { return uint32_t(packet[1]) << 16 | uint32_t(packet[2]) << 8 | packet[3]; }

// Any step, out of the loop: it takes the cursor by value, so the loop keeps
// its own in registers.
[[gnu::noinline]] Cursor stepAnyhow(const Stream &s, Cursor c)
{
    const int32_t length = goodPacketAt(s.data, s.size, s.last, c.p);
    if (length <= 0) {
        ++c.errors;
        ++c.p;
        return c;
    }
    ++c.packets;
    if (s.data[c.p] == id::TimeStamp)
        c.clock.step(stampOf(s.data + c.p));
    c.p += length;
    return c;
}

#if defined(__SSE2__)
// For the fast steps, by id: the length of a packet of up to 16 bytes (0
// for an unknown id and for the serial-data packet, which take the other
// steps), and the mask of its bytes before the check byte.
constexpr std::array<uint8_t, 256> kFastLengths = [] {
    std::array<uint8_t, 256> t = kPacketLengths;
    t[id::Serial] = 0;
    return t;
}();
alignas(16) constexpr std::array<std::array<uint8_t, 16>, 256> kFastMasks = [] {
    std::array<std::array<uint8_t, 16>, 256> m{};
    for (size_t i = 0; i < 256; ++i)
        m[i] = kSumMasks[size_t(std::max(kFastLengths[i] - 1, 0))];
    return m;
}();

// A step below `fast`. Nearly every packet is a packet of up to 16 bytes
// with its check byte right, and nearly every stamp is in step: those take
// no branch on what they are, which the processor would often guess wrong.
[[gnu::always_inline]] inline void stepFast(const Stream &s, Cursor &c)
{
    const uint8_t *packet = s.data + c.p;
    const uint8_t packetId = packet[0];
    const int32_t length = kFastLengths[packetId];
    __m128i bytes, mask;
    std::memcpy(&bytes, packet, 16);
    std::memcpy(&mask, kFastMasks[packetId].data(), 16);
    const __m128i sums = _mm_sad_epu8(_mm_and_si128(bytes, mask), _mm_setzero_si128());
    const uint8_t sum = uint8_t(uint32_t(_mm_cvtsi128_si32(sums)) + uint32_t(_mm_extract_epi16(sums, 4)));
    const uint32_t word = uint32_t(packetId) << 24 | stampOf(packet);
    const bool isStamp = packetId == id::TimeStamp;
    const bool other =
        (length == 0) | (sum != packet[(length - 1) & 15]) | (isStamp & (word != c.clock.inStepWord));
    if (other) [[unlikely]] {
        c = stepAnyhow(s, c);
        return;
    }
    ++c.packets;
    c.clock.stepInStep(isStamp);
    c.p += length;
}
#endif

// One walk, and two or four walks stepped in turn: a step waits only for
// the step before it in its own walk, so the processor overlaps the walks.
[[gnu::noinline]] void walkOne(const Stream &s, Cursor &cursor)
{
    Cursor a = cursor;
#if defined(__SSE2__)
    const int64_t fastStop = std::min(a.stop, s.fast);
    while (a.p < fastStop)
        stepFast(s, a);
#endif
    while (a.p < a.stop)
        a = stepAnyhow(s, a);
    a.clock.settle();
    cursor = a;
}

[[gnu::noinline]] void walkTwo(const Stream &s, Cursor &first, Cursor &second)
{
#if defined(__SSE2__)
    Cursor a = first, b = second;
    const int64_t aStop = std::min(a.stop, s.fast), bStop = std::min(b.stop, s.fast);
    while (a.p < aStop && b.p < bStop) {
        stepFast(s, a);
        stepFast(s, b);
    }
    first = a;
    second = b;
#endif
    walkOne(s, first);
    walkOne(s, second);
}

[[gnu::noinline]] void walkFour(const Stream &s, Cursor *c)
{
#if defined(__SSE2__)
    Cursor a = c[0], b = c[1], d = c[2], e = c[3];
    const int64_t aStop = std::min(a.stop, s.fast), bStop = std::min(b.stop, s.fast);
    const int64_t dStop = std::min(d.stop, s.fast), eStop = std::min(e.stop, s.fast);
    while (a.p < aStop && b.p < bStop && d.p < dStop && e.p < eStop) {
        stepFast(s, a);
        stepFast(s, b);
        stepFast(s, d);
        stepFast(s, e);
    }
    c[0] = a;
    c[1] = b;
    c[2] = d;
    c[3] = e;
#endif
    walkTwo(s, c[0], c[1]);
    walkTwo(s, c[2], c[3]);
}

constexpr int64_t kWalksTogether = 4;
constexpr int64_t kMaxHelpers = 7;

// The walks (as PacketWalker's) of `count` stretches (1 to 4), stretch k
// from bounds[k] up to the first step at or after bounds[k + 1]. The first,
// with firstInStep, is known to be where the walk passes: every step
// counts, on the given clock. The others count, on a clock of their own,
// from their first good packet; the steps before it are errors one byte
// apart, which a walk that comes in between the stretch's start and that
// packet also takes.
void walkStretches(const Stream &s, const int64_t *bounds, int64_t count, bool firstInStep, const StampClock &clock,
                   StretchWalk *walks)
{
    std::array<Cursor, kWalksTogether> c;
    for (int64_t k = 0; k < count; ++k) {
        Cursor &w = c[size_t(k)];
        w.p = bounds[k];
        w.stop = std::min(bounds[k + 1], s.end);
        walks[k].firstStepIsPacket = w.p < w.stop && goodPacketAt(s.data, s.size, s.last, w.p) > 0;
        if (k == 0 && firstInStep)
            w.clock = clock;
        else
            while (w.p < w.stop && goodPacketAt(s.data, s.size, s.last, w.p) <= 0)
                ++w.p;
        walks[k].from = w.p;
    }
    switch (count) {
    case 1:
        walkOne(s, c[0]);
        break;
    case 2:
        walkTwo(s, c[0], c[1]);
        break;
    case 3:
        walkTwo(s, c[0], c[1]);
        walkOne(s, c[2]);
        break;
    default:
        walkFour(s, c.data());
        break;
    }
    for (int64_t k = 0; k < count; ++k) {
        const Cursor &w = c[size_t(k)];
        walks[k].exit = w.p;
        walks[k].packets = w.packets;
        walks[k].errors = w.errors;
        walks[k].clock = w.clock;
    }
}

} // namespace

StreamScan ScanStreamInStretches(const RawBytes &raw, int64_t rawStart, int64_t rawEnd, int stretches, int threads)
{
    Stream s{raw.data(), raw.byteCount(), std::min(rawEnd, raw.byteCount() - 1), std::min(rawEnd, raw.byteCount()),
             0};
    s.fast = std::min(s.size - 16, s.last - 15);
    const int64_t start = std::max<int64_t>(rawStart, 0);
    StreamScan scan;
    if (start >= s.end)
        return scan;
    const int64_t n = std::clamp<int64_t>(stretches, 1, s.end - start);
    std::vector<int64_t> bounds(static_cast<size_t>(n) + 1);
    for (int64_t k = 0; k <= n; ++k)
        bounds[size_t(k)] = start + (s.end - start) * k / n;

    // The stretches in groups walked together, each group taken by the first
    // thread free: a thread that starts late (or cannot be had) takes fewer.
    // Starting a thread costs its starter a good part of a millisecond, so
    // each thread starts the next one and this one starts only the first.
    std::vector<StretchWalk> walks(static_cast<size_t>(n));
    const int64_t groups = (n + kWalksTogether - 1) / kWalksTogether;
    const int64_t helpers = std::clamp<int64_t>(std::min<int64_t>(threads, groups) - 1, 0, kMaxHelpers);
    std::array<std::thread, kMaxHelpers> helper; // helper[k] started by thread k (0: this one)
    std::atomic<int64_t> nextGroup{0};
    std::function<void(int64_t)> work = [&](int64_t self) {
        if (self < helpers) {
            try {
                helper[size_t(self)] = std::thread(work, self + 1);
            } catch (const std::system_error &) {
                // none to be had: the threads there are take every group
            }
        }
        for (int64_t g; (g = nextGroup.fetch_add(1)) < groups;) {
            const int64_t first = g * kWalksTogether;
            walkStretches(s, bounds.data() + first, std::min(kWalksTogether, n - first), first == 0, {},
                          walks.data() + first);
        }
        if (self < helpers && helper[size_t(self)].joinable())
            helper[size_t(self)].join();
    };
    work(0);

    // The stretches joined in order: `at` is where the one walk stands.
    StampClock clock;
    int64_t at = start;
    for (int64_t k = 0; k < n; ++k) {
        const int64_t stop = bounds[size_t(k) + 1];
        if (at >= stop)
            continue; // a packet of the stretch before covers this one
        StretchWalk w = walks[size_t(k)];
        if (at <= w.from && clock.goesOnWith(w.clock)) {
            w.errors += w.from - at; // the bytes the stretch's walk stepped over one by one
        } else {
            const std::array<int64_t, 2> again{at, stop};
            walkStretches(s, again.data(), 1, true, clock, &w);
        }
        if (k == 0)
            scan.firstStepIsPacket = w.firstStepIsPacket;
        scan.packets += w.packets;
        scan.errors += w.errors;
        clock.goOnWith(w.clock);
        at = w.exit;
    }
    scan.steps = scan.packets + scan.errors;
    scan.lastSampleIndex = clock.lastSampleIndex();
    return scan;
}

} // namespace tk7

using namespace tk7;

namespace {

// The stretches of a stream's row count: at least this many bytes each, at
// most this many (walked four at a time).
constexpr int64_t kStretchBytes = int64_t(256) << 10;
constexpr int64_t kMaxStretches = 32;
// A second thread measured a fifth faster on an hour's stream; more were
// slower, each taking up to milliseconds to start on a shared machine.
constexpr int kMaxThreads = 2;

// Threads for the row count, this one included: the cores left idle over
// the last minute, as the load average counts them. A thread started on a
// busy machine waits for a core and holds up the count instead of helping.
// (The processor affinity is a system call; the core count of the standard
// library reads files, a tenth of a millisecond on a first call.)
int threadsForRowCount()
{
    double load = 0;
    if (getloadavg(&load, 1) != 1)
        return 1;
#if defined(__linux__)
    cpu_set_t set;
    const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
#else
    const int cores = int(std::thread::hardware_concurrency());
#endif
    return std::clamp(cores - int(std::ceil(load)), 1, kMaxThreads);
}

} // namespace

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
        if (!ctx.logging() && positionAsked < 0 && sampleAsked < 0) {
            // The row count alone, the load's question: the stream in
            // stretches, walked four at a time on each thread there is room for.
            const int64_t bytes = int64_t(run.RawEnd) - run.RawStart;
            const StreamScan scan = ScanStreamInStretches(
                ctx.store.RawData, run.RawStart, run.RawEnd,
                int(std::clamp<int64_t>(bytes / kStretchBytes, 1, kMaxStretches)),
                bytes >= kWalksTogether * kStretchBytes * 2 ? threadsForRowCount() : 1);
            lastSampleIndex = scan.lastSampleIndex;
            // The notices the walk would have shown on the way: each
            // multiple of 25 errors above 50 the count passed through.
            if (scan.steps > 0) {
                const int64_t from = errorCount + (scan.firstStepIsPacket ? 0 : 1);
                for (int64_t e = std::max<int64_t>((from + 24) / 25 * 25, 75); e <= errorCount + scan.errors; e += 25)
                    ShowPleaseWait(ctx, QStringLiteral("Scanning... ") + QString::number(e) +
                                            QStringLiteral(" errors found."));
            }
            errorCount += scan.errors;
            packetCount += scan.packets;
            ctx.DebugLog(QStringLiteral("-----------Completed checking for errors in raw data--------------"));
            return;
        }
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
