#include "monitors/Tk40Link.h"

#include "comms/SerialTransport.h"
#include "core/Services.h"
#include "monitors/MonitorSupport.h"

namespace monitors {

namespace {

// How long a wait for a reply lasts without the bytes coming.
constexpr double kReplySeconds = 3.0;
// How long one look at the port may block inside a wait.
constexpr int kPollMs = 20;

// The logger's generation, the first byte of its version reply.
constexpr uint8_t kGeneration = 2;

// A span reply's character: "5" a 5 V channel, "2" a 12 V channel.
float spanOf(char c)
{
    if (c == '5')
        return 5;
    if (c == '2')
        return 12;
    return 0;
}

} // namespace

Tk40Link::Tk40Link(SerialTransport &port, const Services &services) : m_port(port), m_services(services) {}

bool Tk40Link::Connect(const QString &path)
{
    if (!m_port.open(path)) {
        m_services.prompts->message(QStringLiteral("There has been a problem opening serial port, it may be in use"));
        m_port.close();
        return false;
    }
    if (!EnterMonitorMode()) {
        m_port.close();
        return false;
    }
    SpanVolts[0] = GetAnalogueSpan(1);
    SpanVolts[1] = GetAnalogueSpan(2);
    return true;
}

QByteArray Tk40Link::versionReply()
{
    m_port.readAll();
    m_port.write(QByteArrayLiteral("V"));
    WaitSeconds(m_services, 0.2, false);
    WaitForBytes(4); // what has come decides, not the wait
    QByteArray reply = m_port.readAll();
    if (reply.size() < 4)
        reply.append(4 - reply.size(), '\0');
    return reply;
}

bool Tk40Link::EnterMonitorMode()
{
    WaitSeconds(m_services, 0.2, false);
    if (uint8_t(versionReply()[0]) == kGeneration)
        return true;
    WaitSeconds(m_services, 1.0, false);
    const QByteArray second = versionReply();
    if (uint8_t(second[0]) == kGeneration)
        return true;
    m_services.prompts->message(second[0] != 0 ? QStringLiteral("Incorrect Logger Firmware Version")
                                               : QStringLiteral("Logger Communications Error"));
    return false;
}

float Tk40Link::GetAnalogueSpan(int channel)
{
    // "S0" toggles channel 2's span; the reply shows both spans, channel 2
    // first. Sent twice, it leaves the logger as it was, and the second
    // reply shows the spans in force.
    m_port.readAll();
    m_port.write(QByteArrayLiteral("S0"));
    if (!WaitForBytes(2))
        return 0;
    m_port.readAll();
    m_port.write(QByteArrayLiteral("S0"));
    if (!WaitForBytes(2))
        return 0;
    const QByteArray reply = m_port.readAll();
    const qsizetype at = channel == 1 ? 1 : 0;
    return at < reply.size() ? spanOf(reply[at]) : 0;
}

bool Tk40Link::WaitForBytes(int n)
{
    const Clock &clock = *m_services.clock;
    const double start = clock.monotonic();
    for (;;) {
        if (m_port.buffered() >= n)
            return true;
        if (!m_port.isOpen() || clock.monotonic() - start > kReplySeconds)
            return false;
        m_port.waitForBytes(n, kPollMs);
    }
}

void Tk40Link::MonitorStart()
{
    m_port.readAll();
    m_port.write(QByteArrayLiteral("z"));
}

} // namespace monitors
