#pragma once

#include "comms/SerialTransport.h"
#include "core/ScriptedServices.h"

#include <QByteArray>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

// A serial port with a scripted device behind it, on the test's fake clock.
// Bytes the device sends arrive at set times; waits move the clock on to the
// next arrival or to their time-out, so a wait of seconds costs nothing.
class FakeTransport : public SerialTransport {
public:
    explicit FakeTransport(FakeClock &clock) : m_clock(clock) {}

    // Device paths that open.
    QSet<QString> openable{QStringLiteral("/dev/ttyFAKE0")};
    QStringList openAttempts;
    int closes = 0;
    // Every write, as it was made.
    std::vector<QByteArray> writes;
    // The device: called after each write with its bytes.
    std::function<void(FakeTransport &, const QByteArray &)> device;

    double now() const { return m_clock.time; }
    // Bytes that arrive `after` seconds from now.
    void deliver(const QByteArray &bytes, double after = 0)
    {
        m_arrivals.push_back({m_clock.time + after, bytes});
        std::stable_sort(m_arrivals.begin(), m_arrivals.end(),
                         [](const Arrival &a, const Arrival &b) { return a.at < b.at; });
    }
    // Everything written, joined.
    QByteArray written() const
    {
        QByteArray all;
        for (const QByteArray &w : writes)
            all += w;
        return all;
    }
    // Bytes still on their way.
    int64_t pending() const
    {
        int64_t n = 0;
        for (const Arrival &a : m_arrivals)
            n += a.bytes.size();
        return n;
    }

    bool open(const QString &device) override
    {
        openAttempts << device;
        m_open = openable.contains(device);
        return m_open;
    }
    bool isOpen() const override { return m_open; }
    void close() override
    {
        if (m_open)
            ++closes;
        m_open = false;
        m_buffer.clear();
        m_arrivals.clear();
    }
    bool write(const QByteArray &bytes) override
    {
        if (!m_open)
            return false;
        writes.push_back(bytes);
        if (device)
            device(*this, bytes);
        return true;
    }
    qint64 buffered() override
    {
        take(m_clock.time);
        return m_buffer.size();
    }
    bool waitForBytes(qint64 n, int timeoutMs) override
    {
        const double deadline = m_clock.time + timeoutMs / 1000.0;
        take(m_clock.time);
        while (m_buffer.size() < n && !m_arrivals.empty() && m_arrivals.front().at <= deadline) {
            m_clock.time = std::max(m_clock.time, m_arrivals.front().at);
            take(m_clock.time);
        }
        if (m_buffer.size() >= n)
            return true;
        m_clock.time = deadline;
        return false;
    }
    QByteArray readAll() override
    {
        take(m_clock.time);
        QByteArray all = m_buffer;
        m_buffer.clear();
        return all;
    }
    QString errorText() const override { return m_open ? QString() : QStringLiteral("no such port"); }

private:
    struct Arrival {
        double at;
        QByteArray bytes;
    };
    void take(double now)
    {
        while (!m_arrivals.empty() && m_arrivals.front().at <= now) {
            m_buffer += m_arrivals.front().bytes;
            m_arrivals.pop_front();
        }
    }

    FakeClock &m_clock;
    bool m_open = false;
    QByteArray m_buffer;
    std::deque<Arrival> m_arrivals;
};

// Bytes written out by hand: bytes({2, 0, 1, 44}).
inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(uint8_t(v)));
    return b;
}
