/*
 * Builds, checksums and sends UBX frames, and waits on the serial port for their acknowledgements
 * or answers. A frame comes from makeUbxFrame with zeroed sync and checksum bytes, gets its
 * checksum from AddUbxChecksum and its sync bytes from SendUbxMessage. Both waits gather incoming
 * bytes through collect, which keeps the 5 s limit and hands the event pump its turns. Each wait
 * scans its growing buffer from a moving offset, so bytes already searched are not searched again.
 */
#include "gpsconfig/UbxTransport.h"

#include "comms/SerialTransport.h"
#include "core/Services.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint8_t kSync1 = 0xB5;
constexpr uint8_t kSync2 = 0x62;
constexpr qsizetype kHeaderBytes = 6;  // sync, class, id, length
constexpr qsizetype kFrameExtra = 8;   // header and the two checksum bytes

// A wait hands the event pump a turn at least this often.
constexpr int kSliceMs = 20;

// Reads the byte as unsigned, so sums and shifts are not spoiled by a negative char.
uint8_t at(const QByteArray &b, qsizetype i)
{
    return uint8_t(b[i]);
}

// Little-endian length at offsets 4 and 5 from the frame: 0x02 0x00 gives 2. Both bytes must
// already be in the buffer.
qsizetype payloadLength(const QByteArray &bytes, qsizetype frame)
{
    return qsizetype(at(bytes, frame + 4)) | (qsizetype(at(bytes, frame + 5)) << 8);
}

QByteArray pattern(std::initializer_list<uint8_t> values)
{
    QByteArray b;
    for (uint8_t v : values)
        b.append(char(v));
    return b;
}

} // namespace

QByteArray makeUbxFrame(uint8_t messageClass, uint8_t messageId, const QByteArray &payload)
{
    // All bytes start at zero; an empty payload gives an 8-byte frame with length 0.
    QByteArray frame(kFrameExtra + payload.size(), '\0');
    frame[2] = char(messageClass);
    frame[3] = char(messageId);
    frame[4] = char(payload.size() & 0xFF);
    frame[5] = char((payload.size() >> 8) & 0xFF);
    std::copy(payload.begin(), payload.end(), frame.begin() + kHeaderBytes);
    return frame;
}

void AddUbxChecksum(QByteArray &frame)
{
    const qsizetype n = frame.size();
    // Below 4 bytes there is no byte pair after offset 2 to hold a checksum.
    if (n < 4)
        return;
    uint8_t a = at(frame, n - 2);
    uint8_t b = at(frame, n - 1);
    for (qsizetype i = 2; i < n - 2; ++i) {
        a = uint8_t(a + at(frame, i));
        b = uint8_t(b + a);
    }
    frame[n - 2] = char(a);
    frame[n - 1] = char(b);
}

bool ubxFrameComplete(const QByteArray &bytes, qsizetype frame)
{
    const qsizetype have = bytes.size() - frame;
    // The first test makes sure bytes 4 and 5 exist before the length is read; a frame whose
    // length is 2 needs 10 bytes from its start.
    return have >= kFrameExtra && have >= kFrameExtra + payloadLength(bytes, frame);
}

bool ubxChecksumHolds(const QByteArray &bytes, qsizetype frame)
{
    if (!ubxFrameComplete(bytes, frame))
        return false;
    // end is the offset of CK_A, just after the payload.
    const qsizetype end = frame + kHeaderBytes + payloadLength(bytes, frame);
    uint8_t a = 0;
    uint8_t b = 0;
    for (qsizetype i = frame + 2; i < end; ++i) {
        a = uint8_t(a + at(bytes, i));
        b = uint8_t(b + a);
    }
    return at(bytes, end) == a && at(bytes, end + 1) == b;
}

UbxTransport::UbxTransport(SerialTransport &port, Clock &clock, EventPump &events)
    : m_port(port), m_clock(clock), m_events(events)
{
}

void UbxTransport::SendUbxMessage(QByteArray &frame)
{
    // A frame under two bytes has no room for the sync bytes and is not sent; the sync bytes are
    // written into the caller's own array.
    if (frame.size() < 2)
        return;
    frame[0] = char(kSync1);
    frame[1] = char(kSync2);
    for (qsizetype i = 0; i < frame.size(); ++i)
        m_port.write(frame.mid(i, 1));
}

void UbxTransport::FlushInput()
{
    m_port.readAll();
}

bool UbxTransport::collect(QByteArray &collected, double start)
{
    const double left = kReplySeconds - (m_clock.monotonic() - start);
    if (left <= 0)
        return false;
    // With 12.3 ms left the slice is ceil(12.3) = 13 ms; with 3 s left it is capped at 20 ms.
    const int sliceMs = std::clamp(int(std::ceil(left * 1000)), 1, kSliceMs);
    if (!m_port.isOpen()) {
        // A port that did not open again reads as silence, waited out on the clock.
        m_events.idle(sliceMs);
        return true;
    }
    // The pump gets its turn before any wait, so windows repaint even while bytes keep arriving;
    // the port is waited on only when nothing is buffered.
    m_events.yield();
    if (m_port.buffered() == 0)
        m_port.waitForBytes(1, sliceMs);
    collected += m_port.readAll();
    return true;
}

bool UbxTransport::WaitForAck(uint8_t messageClass, uint8_t messageId)
{
    // The first eight bytes of ACK-ACK (class 5, id 1, length 2) for the message.
    const QByteArray ack = pattern({kSync1, kSync2, 0x05, 0x01, 0x02, 0x00, messageClass, messageId});
    const double start = m_clock.monotonic();
    QByteArray collected;
    qsizetype found = -1;
    qsizetype from = 0;
    for (;;) {
        if (found < 0) {
            found = collected.indexOf(ack, from);
            if (found < 0)
                from = std::max<qsizetype>(0, collected.size() - (ack.size() - 1));
        }
        // The pattern and one byte behind it: the acknowledgement's CK_A.
        if (found >= 0 && collected.size() - found > ack.size())
            break;
        if (!collect(collected, start))
            break;
    }
    return found >= 0;
}

QByteArray UbxTransport::ReadUbxResponse(uint8_t messageClass, uint8_t messageId)
{
    const QByteArray header = pattern({kSync1, kSync2, messageClass, messageId});
    const double start = m_clock.monotonic();
    QByteArray collected;
    // Everything before `from` has been looked at and holds no answer.
    qsizetype from = 0;
    for (;;) {
        qsizetype firstOpen = -1; // the first frame still waiting for bytes
        // Every occurrence of the header is tried: an incomplete frame is noted and skipped, and
        // one with a failing checksum is passed over.
        for (qsizetype p = collected.indexOf(header, from); p >= 0; p = collected.indexOf(header, p + 1)) {
            if (!ubxFrameComplete(collected, p)) {
                if (firstOpen < 0)
                    firstOpen = p;
                continue;
            }
            if (ubxChecksumHolds(collected, p))
                return collected.mid(p + kHeaderBytes, payloadLength(collected, p));
        }
        // The next scan restarts at the first incomplete frame so it is checked again once more
        // bytes arrive; otherwise only the last three bytes are searched again.
        from = firstOpen >= 0 ? firstOpen : std::max<qsizetype>(0, collected.size() - (header.size() - 1));
        if (!collect(collected, start))
            return {};
    }
}
