/*
 * Replays a TK7 logger's recorded byte stream at a fixed byte rate while the host has the port
 * open, with faults inserted into chosen packets. prepare() loads the stream and finds its packet
 * starts, and hostOpen() restarts the rate clock. tick() works out how many bytes are due, builds
 * packets with nextPacket() into m_ahead until enough are waiting, and queues them for
 * takeOutput(). A cut fault stops a packet partway and restarts the clock after its pause.
 */
#include "Tk7Stream.h"

#include "runfiles/RunFileFormat.h"

#include <QFile>
#include <algorithm>
#include <cmath>

namespace devsim {

namespace {

// The longest the line waits between two looks at what is due.
constexpr int64_t kTickNs = 5'000'000;

// Total length of the packet with this id; 0 for a byte that is no id.
int packetLength(uint8_t id)
{
    switch (id) {
    case 6:
    case 7:
    case 8:
        return 6;
    case 9:
    case 30:
        return 5;
    case 10:
        return 14;
    case 11:
        return 10;
    case 12:
    case 13:
        return 3;
    default:
        break;
    }
    if (id >= 14 && id <= 18)
        return 5;
    if (id >= 20 && id <= 27)
        return 4;
    return 0;
}

} // namespace

std::vector<int64_t> tk7PacketStarts(const QByteArray &stream)
{
    std::vector<int64_t> starts;
    const auto *b = reinterpret_cast<const uint8_t *>(stream.constData());
    const int64_t n = stream.size();
    for (int64_t p = 0; p < n;) {
        starts.push_back(p);
        // Packet 19 is 3 plus its count byte long, or the rest of the stream when no count byte is
        // left. The clamp makes a non-id (length 0) one byte long and shortens a last packet that
        // the stream cuts off. Example: 6 and five more bytes, then 19, 2 and three more bytes,
        // give starts 0 and 6.
        int64_t length = b[p] == 19 ? (p + 1 < n ? 3 + b[p + 1] : n - p) : packetLength(b[p]);
        p += std::clamp<int64_t>(length, 1, n - p);
    }
    return starts;
}

Tk7Stream::Tk7Stream(Tk7StreamOptions options) : m_options(std::move(options)) {}

bool Tk7Stream::prepare(QString *error)
{
    m_stream = m_options.stream;
    if (m_stream.isEmpty()) {
        QFile f(m_options.runFile);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = m_options.runFile + QStringLiteral(": ") + f.errorString();
            return false;
        }
        const runfile::StreamRun run = runfile::readStreamRun(f.readAll());
        if (!run.ok() || run.code != runfile::TK7Raw) {
            *error = m_options.runFile + QStringLiteral(": not a raw run file of the TK7 stream (code 200)");
            return false;
        }
        m_stream = run.stream;
    }
    if (m_stream.isEmpty()) {
        *error = QStringLiteral("the TK7 stream holds no bytes");
        return false;
    }
    if (m_options.bytesPerSecond < 1 || m_options.bytesPerSecond > kLineBytesPerSecond) {
        *error = QStringLiteral("the TK7 stream's rate lies from 1 to %1 bytes a second").arg(kLineBytesPerSecond);
        return false;
    }
    for (const Tk7StreamFault &f : m_options.faults)
        if (f.packet < 0 || f.pauseMs < 0) {
            *error = QStringLiteral("a TK7 stream fault needs a packet from 0 and a pause from 0 ms");
            return false;
        }
    m_starts = tk7PacketStarts(m_stream);
    return true;
}

void Tk7Stream::hostOpen(bool open, int64_t nowNs)
{
    m_open = open;
    if (open) {
        // Each open counts the rate afresh from the start delay, but bytes already made in m_ahead
        // stay, so the stream goes on where it stopped.
        m_clockNs = nowNs + int64_t(m_options.startDelayMs) * 1'000'000;
        m_dueBytes = 0;
    }
}

std::optional<int64_t> Tk7Stream::nextTickNs() const
{
    if (!m_open || (m_finished && m_ahead.isEmpty()))
        return std::nullopt;
    // When the next byte falls due, but never sooner than a few ms after
    // the last look, so a fast stream goes out in pieces of a few ms.
    const double byteNs = 1e9 / m_options.bytesPerSecond;
    // Example: at 1000 bytes a second each byte takes 1 ms, so with 4 bytes already due the next
    // falls 5 ms after m_clockNs.
    const int64_t due = m_clockNs + int64_t(std::ceil(double(m_dueBytes + 1) * byteNs));
    return std::max(due, m_lastTickNs + kTickNs);
}

void Tk7Stream::nextPacket()
{
    if (m_next >= m_starts.size()) {
        if (!m_options.repeat) {
            m_finished = true;
            return;
        }
        // Repeating starts the stream over, but m_packets keeps counting, so each fault's packet
        // number is hit only once.
        m_next = 0;
    }
    const int64_t start = m_starts[m_next];
    const int64_t end = m_next + 1 < m_starts.size() ? m_starts[m_next + 1] : m_stream.size();
    QByteArray packet = m_stream.mid(start, end - start);
    for (const Tk7StreamFault &f : m_options.faults) {
        if (f.packet != m_packets)
            continue;
        switch (f.kind) {
        case Tk7StreamFault::Kind::BadCheck:
            // The packet's last byte goes up by one and wraps at 255.
            packet.back() = char(uint8_t(packet.back()) + 1);
            break;
        case Tk7StreamFault::Kind::UnknownId:
            // The extra byte goes ahead of the packet and does not count as a packet.
            m_ahead += char(f.value);
            break;
        case Tk7StreamFault::Kind::CutPacket:
            // The cut falls halfway into this packet and at least one byte in: a 14-byte packet
            // after 3 waiting bytes gives 3 + 7 = 10.
            m_cutAt = m_ahead.size() + std::max<qsizetype>(packet.size() / 2, 1);
            m_cutPauseMs = f.pauseMs;
            break;
        }
    }
    m_ahead += packet;
    ++m_next;
    ++m_packets;
}

void Tk7Stream::tick(int64_t nowNs, bool)
{
    m_lastTickNs = nowNs;
    if (!m_open || nowNs < m_clockNs)
        return;
    // The bytes the rate allows since m_clockNs, less those already handed over: at 1000 bytes a
    // second, 12 ms in with 4 handed over, want is 8.
    const int64_t want =
        int64_t(std::floor(double(nowNs - m_clockNs) * m_options.bytesPerSecond / 1e9)) - m_dueBytes;
    if (want <= 0)
        return;
    // One cut at a time: the packets after a cut are made once it has gone.
    while (m_ahead.size() < want && m_cutAt < 0 && !m_finished)
        nextPacket();
    qsizetype n = std::min<qsizetype>(want, m_ahead.size());
    const bool pause = m_cutAt >= 0 && m_cutAt <= n;
    if (pause)
        n = m_cutAt;
    if (n > 0) {
        m_out.push_back({m_ahead.left(n), 0});
        m_sent += m_ahead.left(n);
        m_ahead.remove(0, n);
        m_dueBytes += n;
    }
    if (pause) {
        // The rate counts again from the end of the pause.
        m_cutAt = -1;
        m_clockNs = nowNs + int64_t(m_cutPauseMs) * 1'000'000;
        m_dueBytes = 0;
    } else if (m_cutAt >= 0) {
        // Keeps the cut on the same byte of m_ahead once n bytes have left its front.
        m_cutAt -= n;
    }
}

} // namespace devsim
