#pragma once

#include "Responder.h"
#include "Tk7StreamOptions.h"

#include <QString>

namespace devsim {

// The TK7 logger as a Responder: it hears the host and answers nothing, and
// while the host has the port open it sends its stream at the set byte
// rate, packet after packet with the faults put in, on the line's ticks.
// Closed, it sends nothing; at the next open it goes on where it was.
class Tk7Stream : public Responder {
public:
    explicit Tk7Stream(Tk7StreamOptions options);

    // Reads the run file; false with the reason when the stream cannot be
    // sent.
    bool prepare(QString *error);

    void receive(uint8_t) override {}
    std::vector<Segment> takeOutput() override { return std::exchange(m_out, {}); }
    bool discardUnsent() override { return false; }
    std::optional<int> quietLimitMs() const override { return std::nullopt; }
    void giveUp() override {}
    void hostOpen(bool open, int64_t nowNs) override;
    std::optional<int64_t> nextTickNs() const override;
    void tick(int64_t nowNs, bool lineBusy) override;

    // Every byte handed to the line, in order.
    const QByteArray &sent() const { return m_sent; }
    // Packets begun, the packet of a fault included.
    int64_t packetsSent() const { return m_packets; }
    // The whole stream has gone and does not repeat.
    bool finished() const { return m_finished && m_ahead.isEmpty(); }

private:
    // Appends the next packet, faults put in, to m_ahead.
    void nextPacket();

    Tk7StreamOptions m_options;
    QByteArray m_stream;
    std::vector<int64_t> m_starts; // where each packet of the stream starts
    size_t m_next = 0;             // the stream's next packet
    int64_t m_packets = 0;

    QByteArray m_ahead;       // made, not yet handed to the line
    qsizetype m_cutAt = -1;   // a pause falls before this byte of m_ahead
    int m_cutPauseMs = 0;
    bool m_open = false;
    bool m_finished = false;
    int64_t m_clockNs = 0;    // the rate counts from here (after the open and any pause)
    int64_t m_dueBytes = 0;   // bytes handed to the line since m_clockNs
    int64_t m_lastTickNs = 0;
    QByteArray m_sent;
    std::vector<Segment> m_out;
};

// Where each packet of a TK7 stream starts, by the packet layout: an id
// byte, its payload and a check byte, the length fixed by the id (the
// serial-data packet 19: 3 + its count byte); a byte that is no id is a
// packet of one byte. Ids and lengths: 6, 7, 8 (6 bytes), 9 (5), 10 (14),
// 11 (10), 12, 13 (3), 14 to 18 (5), 19 (3 + n), 20 to 27 (4), 30 (5).
std::vector<int64_t> tk7PacketStarts(const QByteArray &stream);

} // namespace devsim
