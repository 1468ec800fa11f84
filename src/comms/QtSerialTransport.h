#pragma once

#include "comms/SerialTransport.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSerialPort>

// The serial transport over QSerialPort. Input is pumped with
// waitForReadyRead inside the bounded waits, so no event handler is needed.
// Failures to set modem lines are warnings only (a pseudo-terminal has none);
// the first read or resource error closes the port, so a device that has gone
// reads as silence and the next connection starts afresh.
//
// The transport keeps its own account of when the line will have sent what
// was written (ten bit times a byte at the line rate): drain() waits for the
// kernel's drain and then for that moment too, because a USB adapter's or a
// pseudo-terminal's drain returns while the bytes are still on their way.
class QtSerialTransport : public SerialTransport {
public:
    QtSerialTransport();
    ~QtSerialTransport() override;
    // The port itself, for a reader that waits for its readyRead and
    // aboutToClose signals (the live monitors' receive events); reads and
    // writes still go through this transport.
    QIODevice &device() { return m_port; }

    bool open(const QString &device) override;
    bool isOpen() const override { return m_port.isOpen(); }
    void close() override;
    bool write(const QByteArray &bytes) override;
    qint64 buffered() override;
    bool waitForBytes(qint64 n, int timeoutMs) override;
    QByteArray readAll() override;
    QString errorText() const override { return m_error; }
    bool drain(int timeoutMs) override;

protected:
    bool applyLineRate() override;

private:
    void onError(QSerialPort::SerialPortError error);
    // Waits until QSerialPort has handed every byte to the system.
    bool handOver(const QDeadlineTimer &deadline);

    QSerialPort m_port;
    QString m_error;
    QElapsedTimer m_lineClock;
    qint64 m_lineFreeNs = 0; // on m_lineClock: when the last byte written has left the line
};
