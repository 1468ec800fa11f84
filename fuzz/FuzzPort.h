#pragma once

#include "comms/SerialTransport.h"
#include "core/ScriptedServices.h"

#include <QByteArray>
#include <algorithm>

namespace fuzz {

// A serial port whose device sends the given bytes in chunks of a fixed
// size: a chunk arrives each time a reader waits for bytes, a little later
// on the fake clock. Once every chunk has come, a wait lasts its whole time
// on the clock. What is written is kept.
class ChunkedPort : public SerialTransport {
public:
    // Clock time each chunk takes to come: small enough that a whole input
    // arrives well inside any of the readers' time limits.
    static constexpr double kChunkSeconds = 1e-5;

    ChunkedPort(FakeClock &clock, const QByteArray &stream, qsizetype chunk)
        : m_clock(clock), m_stream(stream), m_chunk(std::max<qsizetype>(chunk, 1))
    {
    }

    // Bytes and chunks handed over so far.
    qsizetype sentBytes() const { return m_sent; }
    qsizetype chunksSent() const { return (m_sent + m_chunk - 1) / m_chunk; }
    bool allSent() const { return m_sent >= m_stream.size(); }
    // Makes the next chunk arrive; false when none is left.
    bool arrive()
    {
        if (allSent())
            return false;
        const qsizetype n = std::min(m_chunk, m_stream.size() - m_sent);
        m_buffer += m_stream.mid(m_sent, n);
        m_sent += n;
        m_clock.time += kChunkSeconds;
        return true;
    }

    QByteArray written;

    bool open(const QString &) override { return m_open = true; }
    bool isOpen() const override { return m_open; }
    void close() override { m_open = false; }
    bool write(const QByteArray &bytes) override
    {
        written += bytes;
        return m_open;
    }
    qint64 buffered() override { return m_buffer.size(); }
    bool waitForBytes(qint64 n, int timeoutMs) override
    {
        while (m_buffer.size() < n)
            if (!arrive()) {
                m_clock.time += timeoutMs / 1000.0;
                return false;
            }
        return true;
    }
    QByteArray readAll() override
    {
        QByteArray all;
        all.swap(m_buffer);
        return all;
    }
    QString errorText() const override { return {}; }

private:
    FakeClock &m_clock;
    QByteArray m_stream;
    qsizetype m_chunk;
    qsizetype m_sent = 0;
    QByteArray m_buffer;
    bool m_open = true;
};

} // namespace fuzz
