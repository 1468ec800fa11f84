/*
 * Carries out the device handshake and the timed waits for replies over a SerialTransport.
 * ConnectToLogger finds the path through the port listing and opens it with retries. For a KM60 it
 * first sends the serial-mode bytes and 'e'. It then sends 'V' and expects exactly four bytes
 * whose first is 2, storing the serial number from the last two. All three public waits go through
 * waitFor, which polls the transport in short slices. waitFor restarts its silence timer whenever
 * the byte count grows and gives up at the silence limit, at a ceiling from replyCeiling, or on
 * the user's interrupt. Transport warnings go to the debug log from construction on.
 */
#include "comms/SerialLink.h"

#include "comms/SerialTransport.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"

#include <algorithm>

namespace {

const QString kNotAvailable =
    QStringLiteral("The serial port is not available, or has been locked by another application");
const QString kNoResponse =
    QStringLiteral("The device has not responded, please make sure it is connected correctly and turned on");
const QString kWrongResponse =
    QStringLiteral("The device has not responded or responded incorrectly, please make sure it is connected "
                   "correctly then turn it off and on to reset it");
const QString kWrongFirmware =
    QStringLiteral("The device may contain the incorrect version of firmware for this application or the serial "
                   "port is being used by another application (possibly a PDA)");

// How long one poll of a wait may block on the port: short enough that the
// window stays painted and a new byte restarts the silence promptly.
constexpr int kPollMs = 20;

// The bytes that take a KM60 into its serial mode, one write each.
constexpr uint8_t kMeterSerialMode[] = {254, 254, 254, 254, 254, 254, 254, 253};

// The byte becomes the QChar with the same code, so 254 logs as that Latin-1 character, not as a
// number.
QString byteChar(uint8_t b) { return QString(QChar(b)); }

} // namespace

SerialLink::SerialLink(AppContext &ctx, SerialTransport &port, PortListing listing)
    : m_ctx(ctx), m_port(port), m_listing(std::move(listing))
{
    // The lambda keeps a reference to ctx, so ctx must outlive any warning the transport raises
    // through this sink.
    m_port.setWarningSink([&ctx](const QString &text) { ctx.DebugLog(text); });
}

void SerialLink::log(const QString &text) const { m_ctx.DebugLog(text); }

bool SerialLink::isOpen() const { return m_port.isOpen(); }
qint64 SerialLink::buffered() { return m_port.buffered(); }
QByteArray SerialLink::read() { return m_port.readAll(); }
// What readAll returns is discarded; only the emptied buffer matters.
void SerialLink::drop() { m_port.readAll(); }

void SerialLink::command(char letter)
{
    m_port.write(QByteArray(1, letter));
    log(QStringLiteral("Serial: ") + QChar::fromLatin1(letter));
}

void SerialLink::sendByte(uint8_t value) { m_port.write(QByteArray(1, char(value))); }
void SerialLink::send(const QByteArray &bytes) { m_port.write(bytes); }

LinkStatus SerialLink::ConnectToLogger()
{
    // Failed stays the result for any early return and for any failure caught by trapErrors.
    LinkStatus status = LinkStatus::Failed;
    trapErrors(m_ctx, "ConnectToLogger", [&] {
        const bool meter = m_ctx.flags.HardwareKM60;
        log(QStringLiteral("try to open the serial port"));
        // An open port is closed first, with the KM60 'X' where it applies, so every connection
        // starts from a fresh open.
        if (m_port.isOpen())
            DisconnectFromLogger();

        log(QStringLiteral("setup the serial port"));
        // With no listing function an empty table is used, so only CommPortName can yield a path.
        const QString path = connectionPortPath(m_ctx, m_listing ? m_listing() : PortTable());
        log(QStringLiteral("current port status: ") + (m_port.isOpen() ? QStringLiteral("True") : QStringLiteral("False")));
        m_port.open(path);
        Pause(m_ctx, 0.05);
        // Once, then up to three retries 0.1 s apart: a port just released
        // by another program may take a moment to come free.
        for (int attempt = 2; !m_port.isOpen() && attempt <= 4; ++attempt) {
            Pause(m_ctx, 0.1);
            m_port.open(path);
            log(QStringLiteral("there was a problem opening the port on attempt ") + QString::number(attempt) +
                QStringLiteral(" error: ") + m_port.errorText());
        }
        if (!m_port.isOpen()) {
            NormOkOnly(m_ctx, kNotAvailable);
            return;
        }

        if (meter) {
            drop();
            log(QStringLiteral("if required set the meter into serial mode"));
            // The eight bytes are sent as eight separate one-byte writes, in the order of
            // kMeterSerialMode.
            for (uint8_t b : kMeterSerialMode) {
                sendByte(b);
                log(QStringLiteral("Serial : ") + byteChar(b));
            }
            log(QStringLiteral("enable multi vehicle support device Serial : e"));
            // Input is dropped before 'e' and again after the wait, so the reply to 'e' cannot be
            // counted as part of the version reply. Whether that wait succeeds is not checked.
            drop();
            sendByte('e');
            WaitForSerialInput(1);
            drop();
        }

        log(QStringLiteral("request the version number from the device Serial : V"));
        drop();
        sendByte('V');
        WaitForSerialInput(4); // the count buffered decides, not the wait
        const qint64 got = m_port.buffered();
        if (got == 0) {
            NormOkOnly(m_ctx, kNoResponse);
            DisconnectFromLogger();
            return;
        }
        // A reply with more than four bytes is also treated as wrong, and every byte is logged in
        // hex and decimal.
        if (got != 4) {
            NormOkOnly(m_ctx, kWrongResponse);
            log(QStringLiteral("response: "));
            const QByteArray reply = read();
            for (qsizetype i = 0; i < reply.size(); ++i) {
                const uint8_t b = uint8_t(reply[i]);
                log(QString::number(i) + QStringLiteral(" : ") + QString::number(b, 16).toUpper() +
                    QStringLiteral(" : ") + QString::number(b));
            }
            DisconnectFromLogger();
            return;
        }
        const QByteArray reply = read();
        const auto at = [&](int i) { return uint8_t(reply[i]); };
        log(QStringLiteral("device responded with ") + QString::number(at(0)) + QLatin1Char(':') +
            QString::number(at(1)) + QLatin1Char(':') + QString::number(at(2)) + QLatin1Char(':') +
            QString::number(at(3)));
        log(QStringLiteral("check device version "));
        if (at(0) != 2) {
            NormOkOnly(m_ctx, kWrongFirmware);
            status = LinkStatus::WrongFirmware;
            return;
        }
        // Bytes 2 and 3 are taken high byte first: 0x01 0x2C gives 300. Byte 1 is only logged.
        m_ctx.store.DeviceSerialNumber = int32_t(at(2)) * 256 + at(3);
        log(QStringLiteral("device serial # ") + QString::number(m_ctx.store.DeviceSerialNumber));
        status = LinkStatus::Connected;
    });
    return status;
}

void SerialLink::DisconnectFromLogger()
{
    trapErrors(m_ctx, "DisconnectFromLogger", [&] {
        log(QStringLiteral("Disconnect from logger"));
        if (m_port.isOpen()) {
            if (m_ctx.flags.HardwareKM60)
                sendByte('X');
            m_port.close();
        }
    });
    // The pause and yield sit outside trapErrors, so they run even when closing fails.
    Pause(m_ctx, 0.1);
    m_ctx.events().yield();
}

namespace {
constexpr double kSilence = 3.0;
constexpr double kLongSilence = 10.0;
} // namespace

double SerialLink::replyCeiling(double since, int64_t bytes, double silence)
{
    // Negative counts are treated as 0. For 8162 bytes at the default 3 s silence, the ceiling is
    // since + 3 + 2 × 8162 / 11520 ≈ since + 4.42 s.
    return since + silence + 2.0 * double(std::max<int64_t>(bytes, 0)) / kLineBytesPerSecond;
}

bool SerialLink::WaitForSerialInput(int32_t count)
{
    return waitFor(count, kSilence, replyCeiling(m_ctx.clock().monotonic(), count, kSilence));
}

bool SerialLink::WaitForSerialInputLong(int32_t count)
{
    return waitFor(count, kLongSilence, replyCeiling(m_ctx.clock().monotonic(), count, kLongSilence));
}

bool SerialLink::WaitForSerialInputUntil(int32_t count, double ceiling)
{
    // The wait ends at whichever comes first: the caller's ceiling or this wait's own.
    return waitFor(count, kSilence,
                   std::min(ceiling, replyCeiling(m_ctx.clock().monotonic(), count, kSilence)));
}

bool SerialLink::waitFor(int32_t count, double limitSeconds, double ceiling)
{
    const Clock &clock = m_ctx.clock();
    const bool logging = m_ctx.logging();
    const auto routineLine = [&](qint64 n) {
        if (logging)
            log(QStringLiteral("Serial Wait routine: ") + QString::number(clock.secondsSinceMidnight(), 'f', 2) +
                QStringLiteral("   ") + QString::number(n));
    };
    if (logging)
        log(QStringLiteral("Wait for ") + QString::number(count) + QStringLiteral(" characters from the serial port"));

    // The limit counts the silence since the last new byte, on the monotonic
    // clock, so a long reply that keeps arriving is never cut off.
    double start = clock.monotonic();
    // highest is the largest count seen so far. Only growth past it restarts the silence timer, so
    // a count that stays the same keeps the timer running.
    qint64 highest = 0;
    qint64 n = m_port.buffered();
    routineLine(n);
    for (;;) {
        if (n >= count) {
            routineLine(n);
            if (logging)
                log(QString::number(n) + QStringLiteral(" bytes successfully recieved over the serial port"));
            return true;
        }
        if (n > highest) {
            start = clock.monotonic();
            highest = n;
        }
        const double now = clock.monotonic();
        // Silence is checked before the ceiling, so a wait that hits both logs the silence
        // message.
        if (now - start > limitSeconds) {
            if (logging)
                log(QStringLiteral("Error, only ") + QString::number(n) +
                    QStringLiteral(" byte recieved in the last second"));
            routineLine(n);
            return false;
        }
        if (now >= ceiling) {
            if (logging)
                log(QStringLiteral("Error, only ") + QString::number(n) +
                    QStringLiteral(" bytes recieved in the time the reply may take"));
            routineLine(n);
            return false;
        }
        // The interrupt is checked once per poll, after both timers. This is why an Abort takes
        // effect within about one slice.
        if (interrupted()) {
            if (logging)
                log(QStringLiteral("Wait ended by the user after ") + QString::number(n) + QStringLiteral(" bytes"));
            return false;
        }
        const double left = ceiling - now;
        // Each slice is normally 20 ms. Near the ceiling it shrinks to the time left in
        // milliseconds, but never below 1: with 5.5 ms left it waits 5 ms.
        m_port.waitForBytes(count, left < kPollMs / 1000.0 ? std::max(1, int(left * 1000.0)) : kPollMs);
        // Events are processed after each slice so the window stays responsive, and the count is
        // read again afterwards.
        m_ctx.events().yield();
        n = m_port.buffered();
    }
}
