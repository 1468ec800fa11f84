#include "monitors/Km60Link.h"

#include "comms/SerialTransport.h"
#include "monitors/MonitorSupport.h"

namespace monitors {

namespace {

// How long a wait lasts without a new byte.
constexpr double kReplySeconds = 3.0;
// How long one look at the port may block before other events run.
constexpr int kPollMs = 10;
// How long "X" may take to leave the port before it is closed.
constexpr int kDrainMs = 500;
// The meter's generation, the first byte of its version reply.
constexpr uint8_t kGeneration = 2;

} // namespace

Km60Link::Km60Link(SerialTransport &port, const Services &services) : m_port(port), m_services(services) {}

int Km60Link::OpenAndConnectMeter(const QString &path)
{
    Prompts &prompts = *m_services.prompts;
    if (path.isEmpty() || !m_port.open(path)) {
        prompts.message(QStringLiteral("The serial port is not available, or is locked by another application"));
        return 0;
    }
    // "X" first, in case the meter was left in its serial mode or streaming.
    m_port.write(QByteArrayLiteral("X"));
    WaitSeconds(m_services, 0.2, true);
    m_port.readAll();
    // The serial-mode sequence: seven 254s and a 253, one write each.
    for (int i = 0; i < 7; ++i)
        m_port.write(QByteArray(1, char(254)));
    m_port.write(QByteArray(1, char(253)));
    m_port.readAll();
    WaitSeconds(m_services, 0.2, true);
    m_port.write(QByteArrayLiteral("V"));
    WaitForBytes(4); // what has come decides, not the wait
    const qint64 count = m_port.buffered();
    if (count == 0) {
        prompts.message(QStringLiteral("The device has not responded, please make sure it is connected correctly and "
                                       "turned on"));
        return 0;
    }
    if (count != 4) {
        prompts.message(QStringLiteral("The device has responded incorrectly, please turn it off and on to reset it"));
        return 0;
    }
    const QByteArray reply = m_port.readAll();
    if (uint8_t(reply.at(0)) == kGeneration)
        return 1;
    prompts.message(QStringLiteral("The device may contain the incorrect version of firmware for this application"));
    return -1;
}

void Km60Link::CloseMeterPort()
{
    if (!m_port.isOpen())
        return;
    m_port.write(QByteArrayLiteral("X"));
    m_port.drain(kDrainMs);
    m_port.close();
}

bool Km60Link::WaitForBytes(int n)
{
    const Clock &clock = *m_services.clock;
    double since = clock.monotonic();
    qint64 seen = m_port.buffered();
    for (;;) {
        const qint64 now = m_port.buffered();
        if (now >= n)
            return true;
        if (now > seen) {
            seen = now;
            since = clock.monotonic();
        }
        if (!m_port.isOpen() || clock.monotonic() - since > kReplySeconds)
            return false;
        m_port.waitForBytes(n, kPollMs);
        if (m_services.events)
            m_services.events->yield();
    }
}

} // namespace monitors
