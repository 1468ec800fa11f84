/*
 * Assembles the host's bytes into UBX frames, checks them, and answers each CFG command with an
 * ACK, a NAK or a poll answer, passing answers through the first matching fault rule. Answers and
 * periodic navigation or flood output are queued as Segments tagged with port 1's rate at the time
 * they are queued; takeOutput() drains that queue. The line is expected to set hostSpeed() before
 * the bytes it applies to, and to call tick() when nextTickNs() says. CFG-PRT on port 1 raises a
 * one-shot flag that discardUnsent() hands to the line.
 */
#include "Receiver.h"

#include <algorithm>

namespace devsim {

namespace {

constexpr uint8_t kSync1 = 0xB5;
constexpr uint8_t kSync2 = 0x62;
constexpr uint8_t kClassNav = 0x01;
constexpr uint8_t kClassAck = 0x05;
constexpr uint8_t kClassCfg = 0x06;
constexpr uint8_t kClassNmea = 0xF0;
// Longer frames are taken for noise: no command the receiver knows is longer.
constexpr int kMaxPayload = 1024;
// A flooding receiver looks at its line this often, and hands it at least
// this much of the line's time at once: the line is never idle for longer
// than one look, and answers wait behind one piece at most.
constexpr int64_t kFloodTickNs = 2000000;
constexpr int kFloodPieceMs = 20;

// Little-endian read; the caller must have checked that at and at + 1 are inside b.
uint16_t le16(const QByteArray &b, int at)
{
    return uint16_t(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8));
}

uint32_t le32(const QByteArray &b, int at)
{
    return uint32_t(le16(b, at)) | (uint32_t(le16(b, at + 2)) << 16);
}

// Appends the low byte first; only the low 16 bits of v are kept.
void put16(QByteArray &b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void put32(QByteArray &b, uint32_t v)
{
    put16(b, int(v & 0xFFFF));
    put16(b, int(v >> 16));
}

// Payload lengths of the navigation messages the receiver can send (those of
// the host's reset list); their contents are zeros but for the time of week.
int navPayloadLength(uint8_t id)
{
    switch (id) {
    case 0x01: return 20; // POSECEF
    case 0x02: return 28; // POSLLH
    case 0x03: return 16; // STATUS
    case 0x04: return 18; // DOP
    case 0x06: return 52; // SOL
    case 0x08: return 18; // POSUTM
    case 0x11: return 20; // VELECEF
    case 0x12: return 36; // VELNED
    case 0x20: return 16; // TIMEGPS
    case 0x21: return 20; // TIMEUTC
    case 0x22: return 20; // CLOCK
    case 0x30: return 8;  // SVINFO without channels
    case 0x31: return 16; // DGPS
    default: return -1;
    }
}

// The NMEA sentences GGA to ZDA (ids 0 to 8) at a fixed position; %1 is the
// time of day.
const char *nmeaBody(uint8_t id)
{
    switch (id) {
    case 0: return "GPGGA,%1,5130.1234,N,00007.5678,W,1,08,0.9,45.3,M,47.0,M,,";
    case 1: return "GPGLL,5130.1234,N,00007.5678,W,%1,A,A";
    case 2: return "GPGSA,A,3,04,05,09,12,17,24,25,29,,,,,1.8,0.9,1.5";
    case 3: return "GPGSV,1,1,04,04,45,120,42,05,30,200,40,09,60,080,45,12,15,300,35";
    case 4: return "GPRMC,%1,A,5130.1234,N,00007.5678,W,0.02,0.00,010126,,,A";
    case 5: return "GPVTG,0.00,T,,M,0.02,N,0.04,K,A";
    case 6: return "GPGRS,%1,1,0.1,-0.2,0.3,0.1,-0.1,0.2,0.0,0.1,,,,";
    case 7: return "GPGST,%1,1.2,2.1,1.5,45.0,1.3,1.1,2.0";
    case 8: return "GPZDA,%1,01,01,2026,00,00";
    default: return nullptr;
    }
}

} // namespace

// The two checksum bytes are running 8-bit sums over class, id, length and payload, starting at
// index 2 to skip the sync bytes. For example, class 0x05, id 0x01 and payload 06 00 run a and b
// over 05 01 02 00 06 00, ending at a = 0x0E and b = 0x37. The length field keeps only the low 16
// bits of the payload size.
QByteArray ubxFrame(uint8_t messageClass, uint8_t messageId, const QByteArray &payload)
{
    QByteArray f;
    f.append(char(kSync1));
    f.append(char(kSync2));
    f.append(char(messageClass));
    f.append(char(messageId));
    put16(f, int(payload.size()));
    f.append(payload);
    uint8_t a = 0;
    uint8_t b = 0;
    for (qsizetype i = 2; i < f.size(); ++i) {
        a = uint8_t(a + uint8_t(f[i]));
        b = uint8_t(b + a);
    }
    f.append(char(a));
    f.append(char(b));
    return f;
}

// The checksum is the XOR of every body byte, written as two upper-case hex digits, so a sum of
// 0x0A gives "0A".
QByteArray nmeaSentence(const QByteArray &body)
{
    uint8_t sum = 0;
    for (char c : body)
        sum ^= uint8_t(c);
    return "$" + body + "*" + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

// flash() starts equal to the running config. The first navigation tick falls one period after
// zero, and the period is held to at least 1 ms. m_nextFloodNs starts at 0, so a flood is due at
// once.
Receiver::Receiver(const ReceiverOptions &options)
    : m_options(options), m_config(options.config), m_flash(options.config)
{
    m_nextTickNs = int64_t(std::max(m_config.navPeriodMs, 1)) * 1000000;
}

void Receiver::receive(uint8_t byte)
{
    // A silent receiver drops every byte uncounted, so it never parses, records or answers
    // anything.
    if (m_options.silent)
        return;
    // A host speed of 0 counts as unknown, and its bytes are taken as valid.
    if (m_hostBaud > 0 && m_hostBaud != m_config.portBaud[1]) {
        // Sampled at the wrong rate, the byte is noise and breaks any frame.
        ++m_stats.noiseBytes;
        m_frame.clear();
        return;
    }
    if (m_frame.isEmpty()) {
        if (byte == kSync1)
            m_frame.append(char(byte));
        return;
    }
    // A repeated first sync byte keeps the frame at one byte, so B5 B5 62 still locks on.
    if (m_frame.size() == 1) {
        if (byte == kSync2)
            m_frame.append(char(byte));
        else if (byte != kSync1)
            m_frame.clear();
        return;
    }
    m_frame.append(char(byte));
    // Sync, class, id and the two length bytes must all be in before the length can be read.
    if (m_frame.size() < 6)
        return;
    const int length = le16(m_frame, 4);
    if (length > kMaxPayload) {
        ++m_stats.badFrames;
        m_frame.clear();
        return;
    }
    // The whole frame is 6 header bytes, then the payload, then 2 checksum bytes.
    if (m_frame.size() < 8 + length)
        return;
    // The buffer is cleared whatever the outcome, so the next byte starts a new hunt for sync. The
    // bytes of a bad frame are not rescanned for a sync inside them.
    const QByteArray whole = m_frame;
    m_frame.clear();
    const QByteArray payload = whole.mid(6, length);
    // Rebuilding the frame from its own fields and comparing it checks the checksum.
    if (ubxFrame(uint8_t(whole[2]), uint8_t(whole[3]), payload) != whole) {
        ++m_stats.badFrames;
        return;
    }
    frame(uint8_t(whole[2]), uint8_t(whole[3]), payload);
}

// Rules are tried in option order and the first one covering the command wins. Commands are
// numbered from 1. With firstCommand 3 and commandCount 2, commands 3 and 4 are faulted.
const ReceiverFaultRule *Receiver::faultFor(int command) const
{
    for (const ReceiverFaultRule &r : m_options.faults) {
        if (command < r.firstCommand)
            continue;
        if (r.commandCount == kEveryCommand || command < r.firstCommand + r.commandCount)
            return &r;
    }
    return nullptr;
}

void Receiver::frame(uint8_t messageClass, uint8_t messageId, const QByteArray &payload)
{
    // Only CFG frames are counted and answered; other classes are dropped without a reply.
    if (messageClass != kClassCfg)
        return;
    const int number = ++m_stats.commands;
    const ReceiverFaultRule *rule = faultFor(number);
    // The port rates are recorded as they were before this command, so a CFG-PRT entry shows the
    // rate it arrived at.
    m_commands.push_back({messageClass, messageId, payload, m_hostBaud, m_config.portBaud, rule != nullptr});

    QByteArray which;
    which.append(char(messageClass));
    which.append(char(messageId));
    // For OtherId, an ACK keeps its own id and names the next acknowledged id in payload byte 1,
    // while a poll answer carries the next message id. Silence returns before any statistic is
    // counted. CutAnswer keeps only the 8 bytes of header and the first two payload bytes.
    // BadChecksum inverts the last checksum byte.
    const auto send = [&](uint8_t c, uint8_t i, QByteArray p) {
        const bool ack = c == kClassAck;
        if (rule && rule->fault == ReceiverFault::OtherId) {
            // The answer names the next message instead.
            if (ack)
                p[1] = char(uint8_t(p[1]) + 1);
            else
                i = uint8_t(i + 1);
        }
        QByteArray bytes = ubxFrame(c, i, p);
        if (rule) {
            switch (rule->fault) {
            case ReceiverFault::Silence:
                return;
            case ReceiverFault::CutAnswer:
                bytes.truncate(8);
                break;
            case ReceiverFault::BadChecksum:
                bytes[bytes.size() - 1] = char(~uint8_t(bytes[bytes.size() - 1]));
                break;
            default:
                break;
            }
        }
        const int gap = rule && rule->fault == ReceiverFault::LateAnswer ? rule->delayMs : 0;
        // The rate is taken now, so an ACK queued before a CFG-PRT switch goes out at the old
        // rate.
        m_out.push_back({bytes, gap, m_config.portBaud[1]});
        if (ack && i == 0x01)
            ++m_stats.acks;
        else if (!ack)
            ++m_stats.answers;
    };
    const auto ack = [&] { send(kClassAck, 0x01, which); };
    const auto nak = [&] {
        ++m_stats.naks;
        // A NAK is never damaged by the rule that caused it.
        m_out.push_back({ubxFrame(kClassAck, 0x00, which), 0, m_config.portBaud[1]});
    };
    const auto answer = [&](const QByteArray &p) { send(kClassCfg, messageId, p); };

    // A Nak rule refuses even commands that would be accepted, and the command then has no effect.
    if (rule && rule->fault == ReceiverFault::Nak) {
        nak();
        return;
    }
    const int n = int(payload.size());
    switch (messageId) {
    case 0x00: { // CFG-PRT
        // Either a 1-byte poll naming the port or a 20-byte setting is accepted. Ports 0 to 3
        // index the four rates.
        if (n != 20 && n != 1) {
            nak();
            return;
        }
        const int port = uint8_t(payload[0]);
        if (port > 3) {
            nak();
            return;
        }
        // The poll answer is 20 bytes, the same layout as a setting, with the port's current rate
        // at offset 8.
        if (n == 1) {
            QByteArray p;
            p.append(char(port));
            p.append(char(0));
            put16(p, 0);
            put32(p, 0x08C0);
            put32(p, uint32_t(m_config.portBaud[size_t(port)]));
            put16(p, 3);
            put16(p, 3);
            put16(p, 0);
            put16(p, 0);
            answer(p);
            return;
        }
        // Of a setting, only the rate at offset 8 is used; every other field is ignored.
        const int baud = int(le32(payload, 8));
        if (baud <= 0) {
            nak();
            return;
        }
        // Acknowledged at the old rate, then the port switches; what port 1
        // still had to send at its old rate is lost.
        ack();
        // The flag is raised only when port 1's rate actually changes; setting the same rate keeps
        // the queued output.
        if (port == 1 && baud != m_config.portBaud[1])
            m_discard = true;
        m_config.portBaud[size_t(port)] = baud;
        return;
    }
    case 0x01: { // CFG-MSG
        // A 2-byte poll echoes class and id and appends the four port rates; an unknown message
        // answers with zeros.
        if (n == 2) {
            const auto rates = m_config.messageRates.value(ubxMessage(uint8_t(payload[0]), uint8_t(payload[1])),
                                                           {0, 0, 0, 0});
            QByteArray p = payload;
            for (uint8_t r : rates)
                p.append(char(r));
            answer(p);
            return;
        }
        if (n != 6 && n != 3) {
            nak();
            return;
        }
        const uint16_t m = ubxMessage(uint8_t(payload[0]), uint8_t(payload[1]));
        // Six bytes set the rates of all four ports; three bytes set only port 1's rate, leaving
        // the others as they were.
        if (n == 6)
            m_config.messageRates[m] = {uint8_t(payload[2]), uint8_t(payload[3]), uint8_t(payload[4]),
                                        uint8_t(payload[5])};
        else
            m_config.messageRates[m][1] = uint8_t(payload[2]); // the port it came on
        ack();
        return;
    }
    case 0x08: { // CFG-RATE
        if (n == 0) {
            QByteArray p;
            put16(p, m_config.navPeriodMs);
            put16(p, m_config.navRate);
            put16(p, m_config.timeRef);
            answer(p);
            return;
        }
        // A period of 0 is refused. The navigation rate and time reference are stored without any
        // check.
        if (n != 6 || le16(payload, 0) == 0) {
            nak();
            return;
        }
        m_config.navPeriodMs = le16(payload, 0);
        m_config.navRate = le16(payload, 2);
        m_config.timeRef = le16(payload, 4);
        ack();
        return;
    }
    case 0x03:   // CFG-NAV
    case 0x07: { // CFG-TP
        // CFG-NAV holds 28 bytes and CFG-TP 20 bytes. A poll answers zeros until a setting of
        // exactly that size has been stored.
        QByteArray &held = messageId == 0x03 ? m_config.navParameters : m_config.timePulse;
        const int size = messageId == 0x03 ? 28 : 20;
        if (n == 0) {
            answer(held.isEmpty() ? QByteArray(size, '\0') : held);
            return;
        }
        if (n != size) {
            nak();
            return;
        }
        held = payload;
        ack();
        return;
    }
    // Only payloads of 12 or 13 bytes are accepted. When the 32-bit field at offset 4 is non-zero,
    // the running config is copied into flash(); the other fields are not read.
    case 0x09: { // CFG-CFG
        if (n != 12 && n != 13) {
            nak();
            return;
        }
        if (le32(payload, 4) != 0)
            m_flash = m_config;
        ack();
        return;
    }
    default:
        nak();
        return;
    }
}

std::vector<Segment> Receiver::takeOutput()
{
    std::vector<Segment> out;
    // The swap leaves m_out empty for the next answers.
    out.swap(m_out);
    return out;
}

bool Receiver::discardUnsent()
{
    // The flag is reported once and reset by reading it.
    const bool d = m_discard;
    m_discard = false;
    return d;
}

std::optional<int64_t> Receiver::nextTickNs() const
{
    // A silent receiver never asks for a tick. A flooding one always asks for its next look, or
    // for the earlier of the look and the solution when output is on. A non-flooding receiver with
    // no output asks for none.
    if (m_options.silent)
        return std::nullopt;
    if (m_options.flood)
        return m_options.output ? std::min(m_nextTickNs, m_nextFloodNs) : m_nextFloodNs;
    if (!m_options.output)
        return std::nullopt;
    return m_nextTickNs;
}

void Receiver::tick(int64_t nowNs, bool lineBusy)
{
    if (!m_options.flood) {
        navigationTick(nowNs, lineBusy);
        return;
    }
    // The line calls when the earlier of the two is due; a microsecond's
    // slack for a caller's rounding, and one of them always runs.
    const int64_t due = nowNs + 1000;
    const bool navigation = m_options.output && m_nextTickNs <= due;
    if (navigation)
        navigationTick(nowNs, lineBusy);
    if (m_nextFloodNs <= due || !navigation)
        floodTick(nowNs, lineBusy || !m_out.empty());
}

void Receiver::floodTick(int64_t nowNs, bool lineBusy)
{
    // The next look is scheduled even when the line is busy, so the flood keeps its cadence.
    m_nextFloodNs = nowNs + kFloodTickNs;
    if (lineBusy)
        return;
    // Whole sentences, GGA to ZDA in turn, at least a piece's worth of the
    // line at port 1's rate.
    const qsizetype least = std::max<qsizetype>(1, qsizetype(m_config.portBaud[1]) / 10 * kFloodPieceMs / 1000);
    const QByteArray time = "120000.00";
    QByteArray piece;
    while (piece.size() < least) {
        piece += nmeaSentence(QByteArray(nmeaBody(uint8_t(m_floodSentence))).replace("%1", time));
        m_floodSentence = (m_floodSentence + 1) % 9;
    }
    m_stats.floodBytes += piece.size();
    m_out.push_back({piece, 0, m_config.portBaud[1]});
}

void Receiver::navigationTick(int64_t nowNs, bool lineBusy)
{
    // The epoch counts even when the line is busy, so output from a busy tick is lost rather than
    // delayed.
    ++m_epoch;
    ++m_stats.epochs;
    const int64_t period = int64_t(std::max(m_config.navPeriodMs, 1)) * 1000000;
    // Stepping from the last deadline keeps a steady cadence. A tick more than a period late
    // restarts from now instead of catching up in a burst. For example, with a 1 s period, a
    // deadline of 2 s and a call at 3.5 s, the next deadline is 4.5 s.
    m_nextTickNs += period;
    if (m_nextTickNs <= nowNs)
        m_nextTickNs = nowNs + period;
    if (lineBusy)
        return;
    const QByteArray bytes = navigationOutput();
    if (bytes.isEmpty())
        return;
    ++m_stats.epochsOutput;
    m_out.push_back({bytes, 0, m_config.portBaud[1]});
}

QByteArray Receiver::navigationOutput()
{
    // Noon plus the solutions so far.
    const int64_t ms = 12 * 3600 * 1000 + m_epoch * int64_t(m_config.navPeriodMs);
    const QByteArray time = QStringLiteral("%1%2%3.%4")
                                .arg((ms / 3600000) % 24, 2, 10, QLatin1Char('0'))
                                .arg((ms / 60000) % 60, 2, 10, QLatin1Char('0'))
                                .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
                                .arg((ms % 1000) / 10, 2, 10, QLatin1Char('0'))
                                .toLatin1();
    QByteArray out;
    for (auto it = m_config.messageRates.cbegin(); it != m_config.messageRates.cend(); ++it) {
        // Only port 1's rate counts. A rate of 2 sends the message on every second epoch, and 0
        // never sends it.
        const uint8_t rate = it.value()[1];
        if (rate == 0 || m_epoch % rate != 0)
            continue;
        const uint8_t messageClass = uint8_t(it.key() >> 8);
        const uint8_t messageId = uint8_t(it.key() & 0xFF);
        if (messageClass == kClassNmea) {
            // NMEA ids above 8, unknown NAV ids and every other class produce nothing.
            if (const char *body = nmeaBody(messageId))
                out += nmeaSentence(QByteArray(body).replace("%1", time));
        } else if (messageClass == kClassNav) {
            const int length = navPayloadLength(messageId);
            if (length < 0)
                continue;
            QByteArray p(length, '\0');
            if (length >= 4) { // time of week in ms
                // The time of week wraps at seven days and fills the first four payload bytes, low
                // byte first.
                const uint32_t tow = uint32_t(ms % (7LL * 24 * 3600 * 1000));
                for (int k = 0; k < 4; ++k)
                    p[k] = char((tow >> (8 * k)) & 0xFF);
            }
            out += ubxFrame(messageClass, messageId, p);
        }
    }
    return out;
}

} // namespace devsim
