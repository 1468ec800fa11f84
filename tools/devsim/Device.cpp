#include "Device.h"

#include "Runs.h"

#include <algorithm>

namespace devsim {

namespace {

// The KM60 leaves its normal mode on seven 254s and a 253.
constexpr uint8_t kWakeByte = 254;
constexpr uint8_t kWakeEnd = 253;
constexpr int kWakeCount = 7;

// The host writes a command's arguments at most a fraction of a second after
// its letter.
constexpr int kArgumentQuietMs = 2000;

// Memory past the end of a run reads as erased flash.
constexpr char kErased = '\xFF';

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

char spanChar(int volts)
{
    return volts == 5 ? '5' : '2';
}

QByteArray modeReply(bool on)
{
    // Two characters; the host reads only the first.
    return QByteArray(on ? "Y\r" : "N\r", 2);
}

} // namespace

Device::Device(const Options &options, std::vector<Run> runs)
    : m_options(options), m_runs(std::move(runs)), m_settings(options.settings),
      m_state(options.kind == Kind::KM60Meter ? State::Asleep : State::Command), m_rng(options.faultSeed),
      m_memory(options.meterImage, options.memoryFaults), m_erase(options.erase)
{
}

void Device::receive(uint8_t byte)
{
    if (m_options.silent || m_erase.busy())
        return; // an erasing device hears the host but takes nothing
    switch (m_state) {
    case State::Asleep:
        if (byte == kWakeByte) {
            ++m_wakeCount;
        } else {
            if (byte == kWakeEnd && m_wakeCount >= kWakeCount)
                m_state = State::Command;
            m_wakeCount = 0;
        }
        return;
    case State::Command:
        command(byte);
        return;
    case State::Argument:
        argument(byte);
        return;
    case State::Download:
        if (byte == 'O') {
            m_cursor += 4 * int64_t(m_blocks);
            ++m_transmission;
            sendPacket();
        } else if (byte == 'A') {
            m_state = State::Command;
            m_out.clear();
            m_discard = true;
            ++m_stats.stops;
        } else if (byte == 'R') {
            // A command letter of the device's own, never a size: it
            // answers nothing here, so a host sending it sees silence.
        } else {
            m_blocks = byte;
            ++m_transmission;
            sendPacket();
        }
        return;
    }
}

void Device::command(uint8_t letter)
{
    m_command = letter;
    m_args.clear();
    const bool overridden = m_options.replyOverrides.contains(char(letter));
    if (tk40()) {
        switch (letter) {
        case 'S':
        case 'l':
        case 's':
        case 'M':
            m_state = State::Argument;
            return;
        case 'h':
            // The trigger byte goes out first; the next byte is the new one.
            if (overridden) {
                complete();
            } else if (m_settings.autoStartSupported) {
                reply(QByteArray(1, char(m_settings.trigger)));
                m_state = State::Argument;
            }
            return;
        case 'V':
        case 'c':
        case 'H':
        case 'N':
        case 'E':
            complete();
            return;
        default:
            break;
        }
    } else {
        switch (letter) {
        case 's':
        case 'M':
        case 'F':
            m_state = State::Argument;
            return;
        case 'S':
        case 'V':
        case 'e':
        case 'N':
        case 'X':
        case 'E':
            complete();
            return;
        default:
            break;
        }
    }
    // A letter the device does not know is ignored, unless a test gave it a reply.
    if (overridden)
        complete();
}

void Device::argument(uint8_t byte)
{
    m_args.append(char(byte));
    if (m_command == 'l' && m_args.size() == 1 && (byte == '0' || byte == '1'))
        return; // the threshold count follows
    if (m_command == 'F' && m_args.size() < kLineWriteArguments)
        return; // the meter's line write: address, 16 bytes, check
    m_state = State::Command;
    complete();
}

void Device::complete()
{
    m_state = State::Command;
    const auto over = m_options.replyOverrides.constFind(char(m_command));
    if (over != m_options.replyOverrides.constEnd()) {
        reply(*over);
        return;
    }
    if (!tk40() && (m_command == 'S' || m_command == 'F')) {
        reply(m_command == 'S' ? m_memory.dump() : m_memory.writeLine(m_args));
        return;
    }
    if (m_command == 'E') {
        m_erase.start();
        return;
    }
    const uint8_t arg0 = m_args.isEmpty() ? 0 : uint8_t(m_args[0]);
    switch (m_command) {
    case 'V': {
        const int sn = m_options.serialNumber;
        reply(bytes({m_options.generation, 0, (sn >> 8) & 0xFF, sn & 0xFF}));
        return;
    }
    case 'e':
        reply(QByteArray(1, 'e'));
        return;
    case 'X':
        m_state = State::Asleep;
        m_wakeCount = 0;
        return;
    case 'c':
        m_settings.checksums = !m_settings.checksums;
        reply(modeReply(m_settings.checksums));
        return;
    case 'S':
        // "2" toggles channel 1, "0" channel 2; the reply is channel 2's span, then channel 1's.
        if (arg0 == '2')
            m_settings.span1 = m_settings.span1 == 5 ? 12 : 5;
        else if (arg0 == '0')
            m_settings.span2 = m_settings.span2 == 5 ? 12 : 5;
        reply(bytes({spanChar(m_settings.span2), spanChar(m_settings.span1)}));
        return;
    case 'h':
        m_settings.trigger = arg0;
        return;
    case 'H':
        m_settings.autoStart = !m_settings.autoStart;
        reply(modeReply(m_settings.autoStart));
        return;
    case 'l':
        if (arg0 == '2')
            reply(bytes({m_settings.upper, m_settings.lower, m_settings.fullScale}));
        else if (arg0 == '0' && m_args.size() == 2)
            m_settings.lower = uint8_t(m_args[1]);
        else if (arg0 == '1' && m_args.size() == 2)
            m_settings.upper = uint8_t(m_args[1]);
        return;
    case 'N':
        reply(encodeDirectory(m_options.kind, m_runs));
        return;
    case 's':
        m_settings.packetSize = arg0;
        reply(QByteArray(1, char(arg0)));
        return;
    case 'M':
        // The argument is the directory position less one; a position
        // beyond the directory gets nothing.
        if (arg0 >= m_runs.size())
            return;
        m_run = arg0 + 1;
        m_cursor = 0;
        m_blocks = m_settings.packetSize;
        m_transmission = 0;
        m_state = State::Download;
        ++m_stats.downloads;
        sendPacket();
        return;
    default:
        return;
    }
}

void Device::reply(const QByteArray &bytes)
{
    const int chunk = m_options.replyChunk;
    if (chunk <= 0 || bytes.size() <= chunk) {
        if (!bytes.isEmpty())
            m_out.push_back({bytes, 0});
        return;
    }
    for (qsizetype at = 0; at < bytes.size(); at += chunk)
        m_out.push_back({bytes.mid(at, chunk), at == 0 ? 0 : m_options.replyChunkGapMs});
}

void Device::sendPacket()
{
    // n blocks of 32 bytes (4n records from the cursor), the check byte (the
    // exclusive-or of the data; 0 while a logger's checksums are off) and a
    // last byte the host does not read: the check byte's complement, so a
    // host that reads the wrong byte as the check always fails.
    const Run &run = m_runs[size_t(m_run - 1)];
    const qsizetype dataBytes = 32 * qsizetype(m_blocks);
    // The packet of the run's bytes from `from` on.
    const auto packetFrom = [&](qsizetype from) {
        QByteArray packet(dataBytes + 2, kErased);
        if (from < run.records.size()) {
            const qsizetype n = std::min<qsizetype>(dataBytes, run.records.size() - from);
            std::copy_n(run.records.constData() + from, n, packet.data());
        }
        uint8_t check = 0;
        if (!tk40() || m_settings.checksums)
            for (qsizetype i = 0; i < dataBytes; ++i)
                check ^= uint8_t(packet[i]);
        packet[dataBytes] = char(check);
        packet[dataBytes + 1] = char(~check);
        return packet;
    };
    QByteArray packet = packetFrom(8 * m_cursor);

    PacketLog log{m_run, m_transmission, m_cursor, m_blocks, std::nullopt};
    ++m_stats.packets;
    const FaultRule *rule = nullptr;
    for (const FaultRule &r : m_options.faults) {
        if (r.run != 0 && r.run != m_run)
            continue;
        if (m_transmission < r.firstPacket)
            continue;
        if (r.packetCount != kEveryPacket && m_transmission >= r.firstPacket + r.packetCount)
            continue;
        if (r.probability > 0 && std::uniform_real_distribution<double>(0, 1)(m_rng) >= r.probability)
            continue;
        rule = &r;
        break;
    }
    if (!rule) {
        m_out.push_back({packet, 0});
        m_packets.push_back(log);
        return;
    }
    log.fault = rule->fault;
    ++m_stats.faults;
    m_packets.push_back(log);
    const qsizetype size = packet.size();
    switch (rule->fault) {
    case Fault::FlipByte:
        packet[std::clamp<qsizetype>(rule->byteIndex, 0, size - 1)] ^= char(0xFF);
        m_out.push_back({packet, 0});
        break;
    case Fault::ShortPacket: {
        const qsizetype keep = rule->keepBytes < 0 ? dataBytes : std::min<qsizetype>(rule->keepBytes, size);
        if (keep > 0)
            m_out.push_back({packet.left(keep), 0});
        break;
    }
    case Fault::Silence:
        break;
    case Fault::DelayedTail: {
        const qsizetype tail = std::clamp<qsizetype>(rule->tailBytes, 0, size);
        if (tail < size)
            m_out.push_back({packet.left(size - tail), 0});
        if (tail > 0)
            m_out.push_back({packet.right(tail), rule->delayMs});
        break;
    }
    case Fault::ShiftedPacket:
        m_out.push_back({packetFrom(8 * m_cursor + 1), 0});
        break;
    }
}

void Device::tick(int64_t nowNs, bool)
{
    bool erased = false;
    const QByteArray piece = m_erase.tick(nowNs, erased);
    if (!piece.isEmpty())
        m_out.push_back({piece, 0});
    if (erased)
        m_runs.clear();
}

void Device::giveUp()
{
    if (m_state == State::Download || m_state == State::Argument) {
        m_state = State::Command;
        ++m_stats.abandoned;
    }
}

bool Device::awaitingArgument() const
{
    return m_state == State::Argument;
}

std::optional<int> Device::quietLimitMs() const
{
    if (m_state == State::Argument)
        return kArgumentQuietMs;
    if (m_state != State::Download)
        return std::nullopt;
    if (m_options.downloadIdleMs > 0)
        return m_options.downloadIdleMs;
    // Longer than the host's wait for a packet (3 s, the meter's 10 s and its
    // pauses), so only a host that has left the download loses it.
    return tk40() ? 5000 : 12000;
}

std::vector<Segment> Device::takeOutput()
{
    return std::exchange(m_out, {});
}

bool Device::discardUnsent()
{
    return std::exchange(m_discard, false);
}

} // namespace devsim
