#pragma once

#include "LineNoise.h" // tools/devsim
#include "Responder.h"
#include "comms/SerialTransport.h"
#include "core/ScriptedServices.h"

#include <QByteArray>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

// A serial line on the test's fake clock. The host's writes take their wire
// time (ten bit times a byte at the host's rate); drain() moves the clock on
// until they have gone. Bytes come from the test (deliver) or from a device
// behind the line (a devsim Responder, e.g. the receiver), which hears every
// byte with the host's rate and answers in segments at rates of its own;
// bytes that reach a host set to another rate arrive as noise, and bytes that
// arrive while the port is closed are lost. Waits move the clock on to the
// next arrival or to their time-out, so 5 s waits cost nothing.
class FakeLink : public SerialTransport {
public:
    static constexpr const char *kPort = "/dev/ttyGPS0";

    explicit FakeLink(FakeClock &clock) : m_clock(clock), m_start(clock.time) {}

    QSet<QString> openable{QString::fromLatin1(kPort)};
    // The device behind the line; none: only what the test delivers comes.
    devsim::Responder *device = nullptr;

    struct Write {
        QByteArray bytes;
        qint32 baud = 0;
        double at = 0;
    };
    std::vector<Write> writes;
    // "open <rate>", "open failed", "close", "rate <rate>", in order.
    QStringList events;
    // The same events with the clock's time when each came, never cleared.
    struct Event {
        QString what;
        double at = 0;
    };
    std::vector<Event> history;
    // Closes and rate changes that came while written bytes were still on
    // the wire (cut off, or sent on at the new rate).
    int cutOff = 0;

    double now() const { return m_clock.time; }
    // Bytes that arrive `after` seconds from now, sent at `baud` (0: at
    // whatever rate the host reads).
    void deliver(const QByteArray &bytes, double after = 0, int baud = 0)
    {
        m_arrivals.push_back({now() + after, bytes, baud});
        sortArrivals();
    }
    // Everything written at the given rate (0: at any rate), joined.
    QByteArray written(qint32 baud = 0) const
    {
        QByteArray all;
        for (const Write &w : writes)
            if (baud == 0 || w.baud == baud)
                all += w.bytes;
        return all;
    }

    bool open(const QString &device) override
    {
        sync();
        m_open = openable.contains(device);
        note(m_open ? QStringLiteral("open %1").arg(lineRate()) : QStringLiteral("open failed"));
        return m_open;
    }
    bool isOpen() const override { return m_open; }
    void close() override
    {
        sync();
        if (!m_open)
            return;
        if (now() < m_hostFree)
            ++cutOff;
        m_open = false;
        m_buffer.clear();
        note(QStringLiteral("close"));
    }
    bool write(const QByteArray &bytes) override
    {
        sync();
        if (!m_open)
            return false;
        writes.push_back({bytes, lineRate(), now()});
        m_hostFree = std::max(m_hostFree, now()) + wireSeconds(bytes.size(), lineRate());
        if (device) {
            device->hostSpeed(lineRate());
            for (char c : bytes)
                device->receive(uint8_t(c));
            takeOutput(now());
        }
        return true;
    }
    qint64 buffered() override
    {
        sync();
        return m_buffer.size();
    }
    bool waitForBytes(qint64 n, int timeoutMs) override
    {
        const double deadline = now() + timeoutMs / 1000.0;
        for (;;) {
            sync();
            if (m_open && m_buffer.size() >= n)
                return true;
            const std::optional<double> next = nextEvent();
            if (!m_open || !next || *next > deadline) {
                m_clock.time = std::max(now(), deadline);
                sync();
                return m_open && m_buffer.size() >= n;
            }
            m_clock.time = std::max(now(), *next);
        }
    }
    QByteArray readAll() override
    {
        sync();
        QByteArray all;
        all.swap(m_buffer);
        return all;
    }
    QString errorText() const override { return m_open ? QString() : QStringLiteral("no such port"); }
    bool drain(int timeoutMs) override
    {
        sync();
        if (!m_open)
            return false;
        if (m_hostFree - now() > timeoutMs / 1000.0)
            return false;
        m_clock.time = std::max(now(), m_hostFree);
        sync();
        return m_open;
    }

    static double wireSeconds(qsizetype bytes, int baud) { return baud > 0 ? double(bytes) * 10.0 / baud : 0; }

protected:
    bool applyLineRate() override
    {
        sync();
        if (m_open && now() < m_hostFree)
            ++cutOff;
        note(QStringLiteral("rate %1").arg(lineRate()));
        return true;
    }

private:
    struct Arrival {
        double at;
        QByteArray bytes;
        int baud;
    };

    void note(const QString &event)
    {
        events << event;
        history.push_back({event, now()});
    }
    void sortArrivals()
    {
        std::stable_sort(m_arrivals.begin(), m_arrivals.end(),
                         [](const Arrival &a, const Arrival &b) { return a.at < b.at; });
    }
    std::optional<double> nextTick() const
    {
        if (!device)
            return std::nullopt;
        const std::optional<int64_t> ns = device->nextTickNs();
        if (!ns)
            return std::nullopt;
        return m_start + double(*ns) / 1e9;
    }
    std::optional<double> nextEvent() const
    {
        std::optional<double> next = nextTick();
        if (!m_arrivals.empty() && (!next || m_arrivals.front().at < *next))
            next = m_arrivals.front().at;
        return next;
    }
    // The device's output, sent from `at` on: each segment after the one
    // before it has left the line, its gap later, taking its wire time.
    void takeOutput(double at)
    {
        if (device->discardUnsent()) {
            m_arrivals.erase(std::remove_if(m_arrivals.begin(), m_arrivals.end(),
                                            [&](const Arrival &a) { return a.at > at; }),
                             m_arrivals.end());
            m_deviceFree = at;
        }
        for (devsim::Segment &s : device->takeOutput()) {
            double from = std::max(at, m_deviceFree);
            from += s.gapMs / 1000.0;
            m_deviceFree = from + wireSeconds(s.bytes.size(), s.baud);
            m_arrivals.push_back({m_deviceFree, std::move(s.bytes), s.baud});
        }
        sortArrivals();
    }
    // Brings the line up to the clock: solutions the device computed and
    // bytes that arrived meanwhile, in the order of their times.
    void sync()
    {
        for (;;) {
            const std::optional<double> tick = nextTick();
            const bool tickFirst = tick && *tick <= now() && (m_arrivals.empty() || *tick < m_arrivals.front().at);
            if (tickFirst) {
                device->tick(int64_t(std::llround((*tick - m_start) * 1e9)), m_deviceFree > *tick);
                takeOutput(*tick);
                continue;
            }
            if (m_arrivals.empty() || m_arrivals.front().at > now())
                return;
            const Arrival a = m_arrivals.front();
            m_arrivals.erase(m_arrivals.begin());
            if (!m_open)
                continue; // nobody listens: lost on the line
            if (a.baud > 0 && a.baud != lineRate())
                m_buffer += m_noise.take(a.bytes.size());
            else
                m_buffer += a.bytes;
        }
    }

    FakeClock &m_clock;
    const double m_start;
    bool m_open = false;
    QByteArray m_buffer;
    std::vector<Arrival> m_arrivals;
    double m_hostFree = 0;   // when the host's last byte has left the line
    double m_deviceFree = 0; // when the device's last byte has left the line
    devsim::LineNoise m_noise;
};

// An event pump whose idle time passes on the fake clock, so pauses end.
class ClockPump : public EventPump {
public:
    explicit ClockPump(FakeClock &clock) : m_clock(clock) {}
    int yields = 0;
    void yield() override { ++yields; }
    void idle(int milliseconds) override
    {
        ++yields;
        m_clock.time += std::max(milliseconds, 1) / 1000.0;
    }

private:
    FakeClock &m_clock;
};

// Bytes written out by hand in hexadecimal; blanks are ignored.
inline QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}
