#include "comms/QtSerialTransport.h"

#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <termios.h>

namespace {

// How long a write may take to leave the port: the longest command is a few
// bytes, so this bounds only a port that has stopped taking bytes at all.
constexpr int kWriteTimeoutMs = 2000;

// 8 data bits, no parity, 1 stop bit: a start bit makes ten bit times a byte.
constexpr qint64 kBitsPerByte = 10;

} // namespace

QtSerialTransport::QtSerialTransport()
{
    m_lineClock.start();
    QObject::connect(&m_port, &QSerialPort::errorOccurred, &m_port,
                     [this](QSerialPort::SerialPortError e) { onError(e); });
}

QtSerialTransport::~QtSerialTransport() { close(); }

void QtSerialTransport::onError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError: // an empty poll, not a failure
        return;
    case QSerialPort::UnsupportedOperationError:
        warn(QStringLiteral("serial port warning: ") + m_port.errorString());
        return;
    case QSerialPort::ReadError:
    case QSerialPort::ResourceError:
        m_error = m_port.errorString();
        warn(QStringLiteral("serial port closed after an error: ") + m_error);
        if (m_port.isOpen())
            m_port.close();
        return;
    default:
        m_error = m_port.errorString();
        warn(QStringLiteral("serial port error: ") + m_error);
        return;
    }
}

bool QtSerialTransport::open(const QString &device)
{
    close();
    m_error.clear();
    if (device.trimmed().isEmpty()) {
        m_error = QStringLiteral("no port given");
        return false;
    }
    m_port.setPortName(device.trimmed());
    // Unlimited: the largest reply (a packet of 8162 bytes) must never be cut.
    m_port.setReadBufferSize(0);
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_error = m_port.errorString();
        return false;
    }
    // Settings that a device cannot take (a pseudo-terminal has no modem
    // lines) are warnings: the bytes still flow.
    const bool set = m_port.setBaudRate(lineRate()) && m_port.setDataBits(QSerialPort::Data8) &&
                     m_port.setParity(QSerialPort::NoParity) && m_port.setStopBits(QSerialPort::OneStop) &&
                     m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!set)
        warn(QStringLiteral("serial port settings not all taken: ") + m_port.errorString());
    m_port.clearError();
    return m_port.isOpen();
}

void QtSerialTransport::close()
{
    if (m_port.isOpen())
        m_port.close();
}

bool QtSerialTransport::write(const QByteArray &bytes)
{
    if (!m_port.isOpen())
        return false;
    if (m_port.write(bytes) != bytes.size()) {
        m_error = m_port.errorString();
        return false;
    }
    // The line sends at its rate from when it is free: from now, or after
    // what it is still sending.
    const qint64 rate = std::max<qint64>(lineRate(), 1);
    m_lineFreeNs = std::max(m_lineFreeNs, m_lineClock.nsecsElapsed()) +
                   qint64(bytes.size()) * kBitsPerByte * 1000000000 / rate;
    return handOver(QDeadlineTimer(kWriteTimeoutMs));
}

bool QtSerialTransport::handOver(const QDeadlineTimer &deadline)
{
    while (m_port.isOpen() && m_port.bytesToWrite() > 0) {
        if (!m_port.waitForBytesWritten(int(std::max<qint64>(deadline.remainingTime(), 1))) ||
            deadline.hasExpired())
            break;
    }
    return m_port.isOpen() && m_port.bytesToWrite() == 0;
}

qint64 QtSerialTransport::buffered()
{
    if (!m_port.isOpen())
        return 0;
    m_port.waitForReadyRead(0);
    return m_port.isOpen() ? m_port.bytesAvailable() : 0;
}

bool QtSerialTransport::waitForBytes(qint64 n, int timeoutMs)
{
    const QDeadlineTimer deadline(std::max(timeoutMs, 0));
    while (m_port.isOpen() && m_port.bytesAvailable() < n) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || !m_port.waitForReadyRead(int(left)))
            break;
    }
    return m_port.isOpen() && m_port.bytesAvailable() >= n;
}

QByteArray QtSerialTransport::readAll()
{
    if (!m_port.isOpen())
        return {};
    m_port.waitForReadyRead(0);
    return m_port.readAll();
}

bool QtSerialTransport::applyLineRate()
{
    if (!m_port.isOpen())
        return true;
    if (m_port.setBaudRate(lineRate()))
        return true;
    m_error = m_port.errorString();
    warn(QStringLiteral("serial port rate %1 not taken: ").arg(lineRate()) + m_error);
    m_port.clearError();
    return false;
}

bool QtSerialTransport::drain(int timeoutMs)
{
    if (!m_port.isOpen())
        return false;
    const QDeadlineTimer deadline(std::max(timeoutMs, 0));
    if (!handOver(deadline))
        return false;
    // The kernel's drain has no time limit of its own; without handshaking it
    // ends once the driver has handed the bytes on.
    if (::tcdrain(int(m_port.handle())) != 0)
        warn(QStringLiteral("serial port drain: ") + QString::fromLocal8Bit(std::strerror(errno)));
    const qint64 leftNs = m_lineFreeNs - m_lineClock.nsecsElapsed();
    if (leftNs > 0) {
        if (leftNs / 1000000 > deadline.remainingTime())
            return false;
        QThread::usleep(static_cast<unsigned long>((leftNs + 999) / 1000));
    }
    return m_port.isOpen();
}
