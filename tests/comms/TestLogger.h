#pragma once

#include "FakeTransport.h"

#include <functional>
#include <set>
#include <vector>

// A TK40 logger in a few lines, for the download's tests: it answers the
// version request, the checksum toggle, the run directory, the size command
// and the packet dialogue from the runs it holds, and can spoil packets. As
// a KM60 meter (`meter`) it answers "e" too and lists each run with its type.
struct TestLogger {
    // Prefix: bytes ahead of the packet; NoCheckByte: the check byte is
    // lost, the byte after it arrives.
    enum class Fault { None, Flip, Short, Silent, LateTail, Prefix, NoCheckByte };

    std::vector<QByteArray> runs; // each run's records, 8 bytes each, record 0 first
    bool meter = false;
    std::vector<int> types;       // meter: each run's type (0 continuous; 3, 5, 7 summary runs)
    // The fault of the packet with this number (from 0, resends counted).
    std::function<Fault(int)> fault = [](int) { return Fault::None; };
    double replyDelay = 0.001;
    // Seconds per byte of a packet, which then arrives byte by byte; 0: at once.
    double byteTime = 0;
    int tailBytes = 10;                          // LateTail: the bytes that come late
    QByteArray prefix = QByteArray(7, '\x11');  // Prefix: the bytes ahead
    uint8_t lastByte = 0x5A;                     // the byte after the check byte
    std::set<int> silentRuns;                    // positions whose download gets no packet
    int unansweredSize = 0;                      // this "s" (from 1) gets no reply

    // What it saw: the host's answer to every packet ('O', 'A' or a size).
    std::vector<int> replies;
    std::vector<int> requested; // the positions asked for with "M" (from 1)
    int packetsSent = 0;
    bool stopped = false;

    void attach(FakeTransport &t)
    {
        t.device = [this](FakeTransport &port, const QByteArray &w) {
            for (char c : w)
                take(port, uint8_t(c));
        };
    }

    // The run directory the logger sends for "N": no GPS time.
    QByteArray directory() const
    {
        QByteArray d;
        int end = 0;
        for (size_t i = 0; i < runs.size(); ++i) {
            // The meter's end address is its length and run number less one.
            const int length = int(runs[i].size() / 8);
            end = meter ? (i == 0 ? length : length + int(i) - 1) : end + length;
            const int type = meter && i < types.size() ? types[i] : 0;
            d += bytes({int(i), (end >> 16) & 255, (end >> 8) & 255, end & 255, type, 0, '?', 0, 0, 0, 0, 0, 0});
        }
        return d + QByteArray(5, '\0');
    }

private:
    enum class Expect { Command, Size, Position, Reply };

    void take(FakeTransport &t, uint8_t b)
    {
        switch (m_expect) {
        case Expect::Command:
            if (b == 'V')
                t.deliver(bytes({2, 0, 1, 44}), replyDelay);
            else if (b == 'e' && meter)
                t.deliver("e", replyDelay);
            else if (b == 'c')
                t.deliver((m_checksums = !m_checksums) ? QByteArray("Y\r") : QByteArray("N\r"), replyDelay);
            else if (b == 'N')
                t.deliver(directory(), replyDelay);
            else if (b == 's')
                m_expect = Expect::Size;
            else if (b == 'M')
                m_expect = Expect::Position;
            return;
        case Expect::Size:
            m_n = b;
            if (++m_sizes != unansweredSize)
                t.deliver(bytes({b}), replyDelay);
            m_expect = Expect::Command;
            return;
        case Expect::Position:
            m_run = b;
            requested.push_back(b + 1);
            m_record = 0;
            stopped = false;
            m_expect = Expect::Reply;
            sendPacket(t);
            return;
        case Expect::Reply:
            replies.push_back(b);
            if (b == 'A') {
                stopped = true;
                m_expect = Expect::Command;
            } else if (b == 'O') {
                m_record += 4 * m_n;
                if (m_record * 8 < runs[size_t(m_run)].size())
                    sendPacket(t);
            } else {
                m_n = b; // the same packet again at this size
                sendPacket(t);
            }
            return;
        }
    }

    void sendPacket(FakeTransport &t)
    {
        if (silentRuns.count(m_run + 1))
            return;
        const QByteArray &run = runs[size_t(m_run)];
        QByteArray data = run.mid(qsizetype(m_record) * 8, m_n * 32);
        data.append(QByteArray(m_n * 32 - data.size(), '\0'));
        uint8_t x = 0;
        for (char c : data)
            x ^= uint8_t(c);
        QByteArray packet = data + char(x) + char(lastByte);
        QByteArray tail;
        switch (fault(packetsSent++)) {
        case Fault::None: break;
        case Fault::Flip: packet[7] = char(packet[7] ^ 0x10); break;
        case Fault::Short: packet.truncate(m_n * 32); break;
        case Fault::Silent: return;
        case Fault::LateTail: // the last bytes come after more than the host waits
            tail = packet.right(tailBytes);
            packet.chop(tailBytes);
            break;
        case Fault::Prefix: packet.prepend(prefix); break;
        case Fault::NoCheckByte: packet.remove(m_n * 32, 1); break;
        }
        // One thing at a time: a packet starts once the last one has gone.
        double at = std::max(t.now() + replyDelay, m_busyUntil);
        if (byteTime > 0) {
            for (char c : packet) {
                t.deliver(QByteArray(1, c), at - t.now());
                at += byteTime;
            }
        } else {
            t.deliver(packet, at - t.now());
        }
        if (!tail.isEmpty()) {
            at += 4.0;
            t.deliver(tail, at - t.now());
        }
        m_busyUntil = at;
    }

    double m_busyUntil = 0;

    Expect m_expect = Expect::Command;
    int m_sizes = 0;
    bool m_checksums = false;
    int m_n = 0;
    int m_run = 0;
    int64_t m_record = 0;
};

// n records whose bytes tell where they are: record k is k as four bytes,
// then its own index within the run's blocks and a mark.
inline QByteArray patternRecords(int n, int seed = 0)
{
    QByteArray r;
    for (int k = 0; k < n; ++k) {
        const int v = k + seed * 7919;
        r += bytes({v & 255, (v >> 8) & 255, (v >> 16) & 255, seed, 0, 0xFF, k % 251, 0xA5});
    }
    return r;
}
