#include "comms/QtSerialTransport.h"

#include <QDeadlineTimer>

namespace {

// How long a write may take to leave the port: the longest command is a few
// bytes, so this bounds only a port that has stopped taking bytes at all.
constexpr int kWriteTimeoutMs = 2000;

} // namespace

QtSerialTransport::QtSerialTransport()
{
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
    const bool set = m_port.setBaudRate(QSerialPort::Baud115200) && m_port.setDataBits(QSerialPort::Data8) &&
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
    const QDeadlineTimer deadline(kWriteTimeoutMs);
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
