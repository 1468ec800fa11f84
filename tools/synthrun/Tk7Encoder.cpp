/*
 * Encodes a scenario as the byte stream of the TK7 or KW60 logger, together with the truth of what
 * a decoder should read from it, optionally with injected stream faults. Each tk7 function appends
 * one packet: an id byte, big-endian fields and a check byte. encodeTk7 first places the faults on
 * samples, then walks the samples in order, writing each sample's packets. StreamBuilder enters a
 * packet into the truth only if it survives corruption, and counts packets and errors as a scanner
 * would. After the loop the truth columns, marked rows and summary keys, including one line per
 * fault, are assembled into the EncodedRun. parseFaults turns a comma-separated fault list into
 * StreamFault entries.
 */
#include "Tk7Encoder.h"

#include "Rng.h"
#include "RunSummary.h"
#include "Scenario.h"
#include "StreamTruth.h"
#include "runfiles/RunFileFormat.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace synth {

namespace tk7 {

namespace {

// One packet put together, then appended with its check byte.
class Packet {
public:
    // The id is always byte 0. The 16-byte buffer fits the largest packet here, the position
    // packet, which takes 14 bytes with its check byte.
    explicit Packet(uint8_t id) { m_b[m_n++] = id; }
    Packet &u8(uint8_t v)
    {
        m_b[m_n++] = v;
        return *this;
    }
    // Most significant byte first.
    Packet &be(uint32_t v, int bytes)
    {
        // Only the low `bytes` bytes are written; for example, v = 0x123456 with bytes = 3 gives
        // 12 34 56, and higher bits are dropped.
        for (int i = bytes - 1; i >= 0; --i)
            m_b[m_n++] = uint8_t(v >> (8 * i));
        return *this;
    }
    // The check byte: the sum of the bytes before it, modulo 256.
    void appendTo(QByteArray &out)
    {
        // The sum wraps at 256. For example, Packet(12).u8(1) appends 0C 01 0D.
        uint8_t sum = 0;
        for (int i = 0; i < m_n; ++i)
            sum = uint8_t(sum + m_b[i]);
        m_b[m_n++] = sum;
        out.append(reinterpret_cast<const char *>(m_b), m_n);
    }

private:
    uint8_t m_b[16];
    int m_n = 0;
};

// Rounds, then holds the result to 0..max, so negative inputs encode as 0.
uint32_t unsignedCode(double v, uint32_t max)
{
    return uint32_t(std::clamp(std::llround(v), 0LL, (long long)max));
}

// Sign (bit 7 set for positive) and whole g in the first byte, 1/256 g in the second.
uint32_t signedG(double g)
{
    // The magnitude is capped at 32767 so the sign bit stays separate. For example, +1.5 g gives
    // 0x8180 and -1.5 g gives 0x0180. A magnitude that rounds to zero always gets the positive
    // flag, so -0.001 g gives 0x8000.
    const long m = std::min(std::lround(std::fabs(g) * 256), 127L * 256 + 255);
    return uint32_t((g >= 0 || m == 0 ? 0x8000 : 0) | m);
}

} // namespace

// Written once, at the first sample, before any time stamp.
void identity(QByteArray &out, uint16_t serial, uint8_t versionA, uint8_t versionB)
{
    Packet(6).be(serial, 2).u8(versionA).u8(versionB).appendTo(out);
}

void timeOfWeek(QByteArray &out, uint32_t ms)
{
    Packet(7).be(ms, 4).appendTo(out);
}

void accelerations(QByteArray &out, double latG, double longG)
{
    Packet(8).be(signedG(latG), 2).be(signedG(longG), 2).appendTo(out);
}

// Only 24 bits are kept, so the stamp wraps after 16777216 hundredths.
void timeStamp(QByteArray &out, uint32_t hundredths)
{
    Packet(9).be(hundredths & 0xFFFFFF, 3).appendTo(out);
}

// Degrees times 1e7 are stored as a signed 32-bit two's-complement value. The accuracy is stored
// in hundredths.
void position(QByteArray &out, double longitude, double latitude, double accuracy)
{
    Packet(10)
        .be(uint32_t(int32_t(std::llround(longitude * 1e7))), 4)
        .be(uint32_t(int32_t(std::llround(latitude * 1e7))), 4)
        .be(unsignedCode(accuracy * 100, 0xFFFFFFFFu), 4)
        .appendTo(out);
}

void gpsSpeed(QByteArray &out, double metresPerSecond, double accuracy)
{
    Packet(11)
        .be(unsignedCode(metresPerSecond * 100, 0xFFFFFFFFu), 4)
        .be(unsignedCode(accuracy * 100, 0xFFFFFFFFu), 4)
        .appendTo(out);
}

void beacon(QByteArray &out, bool on)
{
    Packet(12).u8(on ? 1 : 0).appendTo(out);
}

void timePulse(QByteArray &out, bool on)
{
    Packet(13).u8(on ? 1 : 0).appendTo(out);
}

// Gives the period in ticks of 6 MHz; for example, 100 Hz gives 60000 ticks. Zero, negative or NaN
// input gives 0. So does any frequency below about 0.358 Hz, whose period would not fit in 24
// bits.
uint32_t periodTicks(double hz)
{
    if (!(hz > 0))
        return 0;
    const double ticks = std::round(6e6 / hz);
    return ticks > 0xFFFFFF ? 0 : uint32_t(ticks);
}

void frequency(QByteArray &out, uint8_t id, double hz)
{
    Packet(id).be(periodTicks(hz), 3).appendTo(out);
}

// Payloads longer than 255 bytes are cut to 255. The check byte here also covers the id (19) and
// the count byte.
void serialData(QByteArray &out, const QByteArray &bytes)
{
    const int n = int(std::min<qsizetype>(bytes.size(), 255));
    uint8_t sum = uint8_t(19 + n);
    for (int i = 0; i < n; ++i)
        sum = uint8_t(sum + uint8_t(bytes[i]));
    out += char(19);
    out += char(n);
    out.append(bytes.constData(), n);
    out += char(sum);
}

// The voltage is stored in millivolts, held to 0..65535.
void analogue(QByteArray &out, uint8_t id, double volts)
{
    Packet(id).be(unsignedCode(volts * 1000, 0xFFFF), 2).appendTo(out);
}

// The speed is divided by a fixed step; for example, 100 kph gives code 72513.
void wheelSpeed(QByteArray &out, double kph)
{
    Packet(30).be(unsignedCode(kph / 0.001379060159, 0xFFFFFF), 3).appendTo(out);
}

// Id 19, the serial packet, lies inside this range, so a scanner sees a serial packet's id as a
// known id.
bool isPacketId(uint8_t b)
{
    return (b >= 6 && b <= 27) || b == 30;
}

} // namespace tk7

// Any kind not listed gives an empty name.
const char *faultName(StreamFault::Kind k)
{
    switch (k) {
    case StreamFault::Corrupt: return "corrupt";
    case StreamFault::MissingStamp: return "missing-stamp";
    case StreamFault::Gap: return "gap";
    case StreamFault::Repeat: return "repeat";
    case StreamFault::Backward: return "backward";
    case StreamFault::Serial: return "serial";
    }
    return "";
}

// "all" adds one fault of each kind with no time (at = -1) and size 0. A bad item stops parsing
// and returns false, but faults pushed before it remain in the vector.
bool parseFaults(const QString &text, std::vector<StreamFault> &faults, QString *error)
{
    const StreamFault::Kind all[] = {StreamFault::Corrupt, StreamFault::MissingStamp, StreamFault::Gap,
                                     StreamFault::Repeat,  StreamFault::Backward,     StreamFault::Serial};
    auto fail = [error](const char *what, const QString &item) {
        if (error)
            *error = QStringLiteral("%1 in fault \"%2\"").arg(QLatin1String(what), item);
        return false;
    };
    // Items are "kind", "kind:size", "kind@seconds" or "kind:size@seconds".
    for (QString item : text.split(',', Qt::SkipEmptyParts)) {
        item = item.trimmed();
        if (item == QLatin1String("all")) {
            for (auto k : all)
                faults.push_back({k, -1, 0});
            continue;
        }
        const QString whole = item;
        StreamFault f;
        bool ok = true;
        // The '@' part is cut first, so the time must come last. "gap@2:5" fails as a bad time.
        if (const int at = item.indexOf('@'); at >= 0) {
            f.at = item.mid(at + 1).toDouble(&ok);
            if (!ok || f.at < 0)
                return fail("bad time", whole);
            item.truncate(at);
        }
        if (const int colon = item.indexOf(':'); colon >= 0) {
            f.size = item.mid(colon + 1).toInt(&ok);
            if (!ok || f.size < 1)
                return fail("bad size", whole);
            item.truncate(colon);
        }
        bool known = false;
        // The kind must match a fault name exactly, and the comparison is case-sensitive.
        for (auto k : all)
            if (item == QLatin1String(faultName(k))) {
                f.kind = k;
                known = true;
            }
        if (!known)
            return fail("unknown kind", whole);
        faults.push_back(f);
    }
    return true;
}

namespace {

using C = StreamTruth::Column;

// The logger's analogue wiring: which packet id carries which input.
struct AnalogueInput {
    uint8_t id;
    C column;
};
// Maps packet ids 20 to 27 to truth columns. The id order differs from the input numbering; id 27,
// for example, carries input 1.
constexpr AnalogueInput kAnalogueInputs[] = {
    {20, C::PowerSupply}, {21, C::Analogue6}, {22, C::Analogue7}, {23, C::Analogue5},
    {24, C::Analogue4},   {25, C::Analogue2}, {26, C::Analogue3}, {27, C::Analogue1},
};

// Packets into the stream and, unless a fault spoils them, into the truth.
// Counts packets and formatting errors as a reader that knows every packet
// but the serial one sees them: a serial packet's bytes are read as ids too.
class StreamBuilder {
public:
    StreamBuilder(bool kw60, double pulsesPerRev, int32_t rows, const std::array<bool, StreamTruth::ColumnCount> &kept)
        : truth(kw60, pulsesPerRev, rows, kept)
    {
        bytes.reserve(qsizetype(rows) * 40);
        adviseHugePages(bytes.data(), size_t(bytes.capacity()));
    }

    QByteArray bytes;
    StreamTruth truth;
    int64_t packets = 0, errors = 0;
    // A value of -1 means no corruption is pending. spoil resets it, so each Corrupt fault spoils
    // at most one packet.
    int32_t corruptFrom = -1; // sample from which the next suitable packet is spoiled
    qsizetype *spoiltOffset = nullptr; // where to note the stream offset of the spoilt byte
    int32_t *spoiltRow = nullptr;      // and the row its packet was meant for

    // The offset where the next packet starts, which commit and spoil use to find that packet's
    // bytes.
    qsizetype mark() const { return bytes.size(); }

    // Called after a packet from `start` was appended. A packet open to
    // corruption is spoiled when a fault waits and the packet is one whose
    // bytes after the id start no packet: then a reader skips exactly it.
    // Returns whether the packet reaches a reader intact.
    bool commit(qsizetype start, int32_t sample, bool corruptible = false)
    {
        // Packets that are not corruptible always count. If spoil refuses a packet, the fault
        // stays armed and tries the next corruptible packet.
        if (corruptible && corruptFrom >= 0 && sample >= corruptFrom && spoil(start))
            return false;
        ++packets;
        return true;
    }

    // The payload is a complete accelerations packet (6 bytes) and time-stamp packet (5 bytes),
    // padded with text to 32 bytes. A scanner that does not know id 19 reads the two embedded
    // packets as real ones. It counts the id, the count byte, each text byte and the check byte as
    // errors: 3 + 21 = 24.
    void serialLookalike(uint32_t stamp)
    {
        // An external device's message that happens to hold a well-formed
        // accelerations packet and a time stamp, then text.
        QByteArray payload;
        tk7::accelerations(payload, 1.9, -1.9);
        tk7::timeStamp(payload, stamp);
        const int embeddedPackets = 2;
        const qsizetype embedded = payload.size();
        const char text[] = "EXTERNAL DEVICE RECORD";
        for (int i = 0; payload.size() < 32; ++i)
            payload += text[i % (sizeof(text) - 1)];
        // Keep the check byte clear of the packet ids too.
        for (char last = 'A'; last <= 'Z'; ++last) {
            payload[payload.size() - 1] = last;
            uint8_t sum = uint8_t(19 + payload.size());
            for (char c : payload)
                sum = uint8_t(sum + uint8_t(c));
            if (!tk7::isPacketId(sum))
                break;
        }
        tk7::serialData(bytes, payload);
        truth.serialBytes(int(payload.size()));
        packets += embeddedPackets;
        errors += 3 + (payload.size() - embedded); // id, count, text bytes and check byte
    }

private:
    // Refuses packets whose inner bytes contain an id, because a scanner would resync there
    // instead of skipping the whole packet. Otherwise it flips the highest bit of the check byte
    // that gives a non-id value; for example, check 0x0D becomes 0x8D.
    bool spoil(qsizetype start)
    {
        const qsizetype end = bytes.size();
        for (qsizetype i = start + 1; i < end - 1; ++i)
            if (tk7::isPacketId(uint8_t(bytes[i])))
                return false;
        const uint8_t check = uint8_t(bytes[end - 1]);
        for (int bit = 7; bit >= 0; --bit) {
            const uint8_t spoilt = uint8_t(check ^ (1u << bit));
            if (!tk7::isPacketId(spoilt)) {
                bytes[end - 1] = char(spoilt);
                // After a failed check the id byte and every later byte of the packet are non-ids,
                // so each one counts as an error.
                errors += end - start; // the id fails its check, every byte after it is skipped
                if (spoiltOffset)
                    *spoiltOffset = end - 1;
                if (spoiltRow)
                    *spoiltRow = truth.row();
                corruptFrom = -1;
                return true;
            }
        }
        return false;
    }
};

// A fault bound to the sample it strikes, with the truth row and stream offset it produced, both
// filled in while encoding.
struct PlannedFault {
    StreamFault fault;
    int32_t sample = 0;
    int32_t truthRow = -1; // the decoder's row when the fault happened
    qsizetype byteOffset = -1;
};

} // namespace

EncodedRun encodeTk7(const Scenario &sc, const StreamOptions &options)
{
    const bool kw60 = options.kw60;
    const CarParameters &car = sc.options.vehicle;
    const int32_t n = sc.rows;
    // The first stamp, the serial number and the GPS latencies are drawn from this generator in
    // this order, so reordering the draws changes every value.
    Rng rng(sc.options.seed, kw60 ? 6 : 5);
    const uint32_t firstStamp = uint32_t(1000 + rng.range(0, 90000));
    const uint16_t serial = uint16_t(1000 + rng.range(0, 8999));
    const uint8_t versionA = 2, versionB = 7;

    // Faults at their samples; those without a time spread over the run.
    std::vector<PlannedFault> plan;
    const int spread = int(std::count_if(options.faults.begin(), options.faults.end(),
                                         [](const StreamFault &f) { return f.at < 0; }));
    int spreadIndex = 0;
    for (StreamFault f : options.faults) {
        PlannedFault p;
        // Faults without a time are spaced evenly. For example, with n = 1000 and two such faults
        // they fall at samples 333 and 666.
        if (f.at < 0)
            p.sample = int32_t(int64_t(n) * ++spreadIndex / (spread + 1));
        else
            p.sample = int32_t(std::lround(f.at * 100));
        // Size 0 comes from "all" entries. It defaults to a 5-sample gap and a 3-step backward
        // jump.
        if (f.kind == StreamFault::Gap && f.size == 0)
            f.size = 5;
        if (f.kind == StreamFault::Backward && f.size == 0)
            f.size = 3;
        p.fault = f;
        // Samples are held to 1..n-2, so the first sample, which carries the identity packet, is
        // never faulted.
        p.sample = std::clamp(p.sample, 1, std::max(1, n - 2));
        plan.push_back(p);
    }
    // Gives each sample the index of its fault, or -1. A gap covers size samples, so gap:5 at 250
    // covers samples 250 to 254. A later fault overwrites an earlier one on shared samples.
    std::vector<int16_t> faultAt(size_t(n), -1);
    for (size_t i = 0; i < plan.size(); ++i) {
        const PlannedFault &p = plan[i];
        const int32_t last = p.fault.kind == StreamFault::Gap ? std::min(n - 1, p.sample + p.fault.size - 1) : p.sample;
        for (int32_t j = p.sample; j <= last; ++j)
            faultAt[size_t(j)] = int16_t(i);
    }

    // GPS packets follow their time pulse by a few rows, always before the next pulse.
    const double periodRows = 100.0 / sc.gpsHz;
    // At 10 Hz a fix period is 10 rows, giving a latency bound of 8. Above 20 Hz the bound stays
    // at 3.
    const int maxLatency = std::clamp(int(periodRows) - 2, 3, 30);
    std::vector<int32_t> due(sc.fixes.size());
    for (size_t i = 0; i < sc.fixes.size(); ++i)
        due[i] = sc.fixes[i].row + rng.range(3, maxLatency);

    // Truth columns of the family, in channel order.
    struct Out {
        const char *name;
        C column;
        int decimals;
        double absTol, relTol;
        bool tk7, kw60;
    };
    // Lists the columns of both families; the last two flags choose TK7, KW60 or both. The KW60
    // speed columns fill the same SpeedMph/SpeedKph columns as TK7's GPS speed, with a tighter
    // tolerance.
    const Out outs[] = {
        {"Time [s]", C::Time, 2, 0.001, 0, true, true},
        {"Accel Longitudinal [g]", C::AccelLong, 4, 0.0025, 0, true, true},
        {"Accel Lateral [g]", C::AccelLat, 4, 0.0025, 0, true, true},
        {"Engine Speed [rpm]", C::EngineSpeed, 1, 0.5, 0.001, true, true},
        {"GPS Speed [mph]", C::SpeedMph, 3, 0.02, 0, true, false},
        {"GPS Speed [kph]", C::SpeedKph, 3, 0.02, 0, true, false},
        {"Speed [mph]", C::SpeedMph, 3, 0.002, 0, false, true},
        {"Speed [kph]", C::SpeedKph, 3, 0.002, 0, false, true},
        {"Position X [m]", C::PositionX, 3, 0.02, 0, true, true},
        {"Position Y [m]", C::PositionY, 3, 0.02, 0, true, true},
        {"Analogue 1 [V]", C::Analogue1, 4, 0.001, 0, true, false},
        {"Analogue 2 [V]", C::Analogue2, 4, 0.001, 0, true, false},
        {"Analogue 3 [V]", C::Analogue3, 4, 0.001, 0, true, false},
        {"Analogue 4 [V]", C::Analogue4, 4, 0.001, 0, true, false},
        {"Analogue 5 [V]", C::Analogue5, 4, 0.001, 0, true, false},
        {"Analogue 6 [V]", C::Analogue6, 4, 0.001, 0, true, false},
        {"Analogue 7 [V]", C::Analogue7, 4, 0.001, 0, true, false},
        {"Power Supply [V]", C::PowerSupply, 4, 0.001, 0, true, false},
        {"Frequency 1 [Hz]", C::Frequency1, 3, 0.01, 0.0001, true, false},
        {"Track Side Beacon [-]", C::Beacon, 0, 0.001, 0, true, true},
        {"GPS Speed Acc [m/s]", C::SpeedAccuracy, 3, 0.01, 0, true, true},
        {"GPS Pos Acc [m]", C::PosAccuracy, 3, 0.01, 0, true, true},
        {"GPS time of week [ms]", C::TimeOfWeek, 0, 64, 0, true, false},
        {"Serial Bytes Rx [-]", C::SerialBytes, 0, 0.001, 0, true, true},
    };
    // Tells StreamTruth which columns the family keeps, so columns the family does not use are not
    // kept.
    std::array<bool, StreamTruth::ColumnCount> kept{};
    for (const Out &o : outs)
        if (kw60 ? o.kw60 : o.tk7)
            kept[o.column] = true;

    StreamBuilder b(kw60, car.enginePulsesPerRev, n, kept);
    QByteArray &out = b.bytes;
    StreamTruth &truth = b.truth;
    // Both indices walk sc.fixes forward only: nextPulse by fix row and nextDue by due row.
    size_t nextPulse = 0, nextDue = 0;
    bool pulseHigh = false, beaconSent = false;
    for (int32_t j = 0; j < n; ++j) {
        PlannedFault *fault = faultAt[size_t(j)] >= 0 ? &plan[size_t(faultAt[size_t(j)])] : nullptr;
        const StreamFault::Kind kind = fault ? fault->fault.kind : StreamFault::Corrupt;
        // A gap writes nothing for its samples. Pulses and GPS packets that fall due inside it are
        // skipped for good, not delayed.
        if (fault && kind == StreamFault::Gap) {
            if (j == fault->sample)
                fault->truthRow = truth.row();
            // Nothing of these samples reaches the stream, GPS packets included.
            while (nextPulse < sc.fixes.size() && sc.fixes[nextPulse].row <= j)
                ++nextPulse;
            while (nextDue < due.size() && due[nextDue] <= j)
                ++nextDue;
            continue;
        }
        if (j == 0) {
            const qsizetype s = b.mark();
            tk7::identity(out, serial, versionA, versionB);
            b.commit(s, j);
        }

        // Stamps follow the sample index, so a gap shows as a jump of its size. Repeat reuses the
        // previous sample's stamp, and Backward steps back by size.
        uint32_t stamp = firstStamp + uint32_t(j);
        if (fault && kind == StreamFault::Repeat)
            stamp -= 1;
        if (fault && kind == StreamFault::Backward)
            stamp -= uint32_t(fault->fault.size);
        if (!(fault && kind == StreamFault::MissingStamp)) {
            const qsizetype s = b.mark();
            tk7::timeStamp(out, stamp);
            if (b.commit(s, j))
                truth.timeStamp(stamp);
        }
        // The truth row is taken after the stamp, so it is the row this sample's data lands in.
        if (fault)
            fault->truthRow = truth.row();
        // Arms the builder, so the next corruptible packet from this sample on is spoilt. Only
        // accelerations, frequency and wheel-speed packets are corruptible.
        if (fault && kind == StreamFault::Corrupt) {
            b.corruptFrom = j;
            b.spoiltOffset = &fault->byteOffset;
            b.spoiltRow = &fault->truthRow;
        }

        qsizetype s = b.mark();
        tk7::accelerations(out, sc.sensorLat[j], sc.sensorLong[j]);
        if (b.commit(s, j, true)) {
            truth.set(C::AccelLat, sc.sensorLat[j]);
            truth.set(C::AccelLong, sc.sensorLong[j]);
        }
        // The serial look-alike goes straight after the accelerations packet and is never
        // corrupted.
        if (fault && kind == StreamFault::Serial)
            b.serialLookalike(stamp);

        s = b.mark();
        tk7::frequency(out, 18, sc.engineHz(j));
        if (b.commit(s, j, true))
            truth.engineFrequency(tk7::periodTicks(sc.engineHz(j)) ? sc.engineHz(j) : 0);

        if (!kw60) {
            const double wheelHz = sc.wheelHz(j);
            s = b.mark();
            tk7::frequency(out, 14, wheelHz);
            if (b.commit(s, j, true))
                truth.set(C::Frequency1, tk7::periodTicks(wheelHz) ? wheelHz : 0);
            // Analogue inputs are sent every fifth sample, that is 20 times per second.
            if (j % 5 == 0) {
                const double t = Scenario::timeOf(j);
                for (const AnalogueInput &in : kAnalogueInputs) {
                    double v = 0;
                    switch (in.column) {
                    case C::Analogue1: v = 0.5 + 4 * sc.throttle[j]; break;     // throttle position
                    case C::Analogue2: v = 0.5 + 4 * sc.brake[j]; break;        // brake pressure
                    // Rises from 1.2 V toward 1.5 V with a time constant of 300 s.
                    case C::Analogue3: v = 1.2 + 0.3 * (1 - std::exp(-t / 300)); break; // coolant
                    case C::Analogue4: v = 0.8 + 3 * sc.rpm[j] / car.maxRpm; break; // oil pressure
                    case C::Analogue5: v = 2.5; break;
                    case C::Analogue6: v = 1.234; break;
                    case C::Analogue7: v = 3.3; break;
                    // Only the PowerSupply column (id 20) reaches the default branch.
                    default: v = 13.8 - 0.4 * sc.throttle[j]; break;            // supply
                    }
                    s = b.mark();
                    tk7::analogue(out, in.id, v);
                    if (b.commit(s, j))
                        truth.set(in.column, v);
                }
            }
        } else {
            const double kph = sc.speed[j] * 3.6;
            s = b.mark();
            tk7::wheelSpeed(out, kph);
            if (b.commit(s, j, true))
                truth.wheelSpeed(kph);
        }

        // A beacon packet is sent only when the beacon state changes.
        if (bool(sc.beacon[j]) != beaconSent) {
            beaconSent = sc.beacon[j];
            s = b.mark();
            tk7::beacon(out, beaconSent);
            if (b.commit(s, j))
                truth.set(C::Beacon, beaconSent ? 1 : 0);
        }

        // Sends every fix whose due row has been reached. TK7 puts a time-of-week packet before
        // each fix's position and speed.
        while (nextDue < due.size() && due[nextDue] <= j) {
            const GpsFix &f = sc.fixes[nextDue++];
            if (!kw60) {
                s = b.mark();
                tk7::timeOfWeek(out, uint32_t(f.timeOfWeekMs));
                if (b.commit(s, j))
                    truth.timeOfWeek(f.timeOfWeekMs);
            }
            s = b.mark();
            tk7::position(out, f.longitude, f.latitude, f.posAccuracy);
            if (b.commit(s, j))
                truth.position(f.latitude, f.longitude, f.posAccuracy);
            s = b.mark();
            tk7::gpsSpeed(out, f.speed, f.speedAccuracy);
            if (b.commit(s, j))
                truth.gpsSpeed(f.speed, f.speedAccuracy);
        }

        bool pulse = false;
        while (nextPulse < sc.fixes.size() && sc.fixes[nextPulse].row <= j)
            pulse = sc.fixes[nextPulse++].row == j;
        // A pulse gives an "on" packet on the fix row and an "off" packet on the row after.
        if (pulse || pulseHigh) {
            pulseHigh = pulse;
            s = b.mark();
            tk7::timePulse(out, pulse);
            if (b.commit(s, j))
                truth.timePulse(pulse);
        }
    }
    truth.finish();

    const int32_t code = kw60 ? runfile::KW60Raw : runfile::TK7Raw;
    EncodedRun run;
    run.file = runfile::encodeStreamRun(code, out);

    Truth &t = run.truth;
    const int32_t rows = truth.rows();
    t.setRows(rows);
    run.rowSamples = truth.samples();
    for (int32_t r : truth.fixRows())
        t.markRow(r);
    const Rows<float> &beacon = truth.values(C::Beacon);
    for (int32_t r = 0; r < rows; ++r)
        if (beacon[size_t(r)] != 0)
            t.markRow(r);
    // Marks five rows on each side of every fault's truth row, plus the gap's length for gaps.
    for (const PlannedFault &p : plan)
        for (int32_t r = p.truthRow - 5; r <= p.truthRow + 5 + (p.fault.kind == StreamFault::Gap ? p.fault.size : 0); ++r)
            t.markRow(r);
    for (const Out &o : outs)
        if (kw60 ? o.kw60 : o.tk7)
            t.addColumn(o.name, o.decimals, o.absTol, o.relTol, truth.takeValues(o.column));

    t.add("family", QByteArray(kw60 ? "KW60" : "TK7"));
    t.add("type_code", int64_t(code));
    t.add("rows", int64_t(rows));
    t.add("stream_bytes", int64_t(out.size()));
    t.add("first_time_stamp", int64_t(firstStamp));
    t.add("serial_number", int64_t(serial));
    t.add("firmware", QByteArray::number(versionA) + '-' + QByteArray::number(versionB));
    t.add("scan_packets", b.packets);
    t.add("scan_errors", b.errors);
    if (truth.hasOrigin()) {
        t.add("gps_origin_latitude", truth.originLatitude(), 7);
        t.add("gps_origin_longitude", truth.originLongitude(), 7);
    }
    // Each fault line reads kind, sample and truth row, then the size for gap and backward faults
    // and the file offset for corrupt faults. For example: "gap,250,248,5".
    for (const PlannedFault &p : plan) {
        QByteArray v = QByteArray(faultName(p.fault.kind)) + ',' + QByteArray::number(p.sample) + ',' +
                       QByteArray::number(p.truthRow);
        if (p.fault.kind == StreamFault::Gap || p.fault.kind == StreamFault::Backward)
            v += ',' + QByteArray::number(p.fault.size);
        if (p.fault.kind == StreamFault::Corrupt)
            v += ',' + QByteArray::number(qlonglong(p.byteOffset + 8)); // file offset of the spoilt byte
        t.add("fault", v);
    }
    addScenarioSummary(t, sc);
    addVehicleOptions(t, carOptions(sc, kw60 ? Family::KW60 : Family::TK7));
    return run;
}

} // namespace synth
