#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// The serial port as the device exchanges use it: bytes out, bytes in, at
// 115200 baud, 8 data bits, no parity, 1 stop bit and no handshaking. The
// program uses QSerialPort (QtSerialTransport); tests use a scripted fake.
// Nothing here converts text: what is written is sent byte for byte.
class SerialTransport {
public:
    virtual ~SerialTransport() = default;

    // Opens the device (a path such as /dev/ttyUSB0) at the line settings
    // above. False when it cannot be opened; errorText() says why.
    virtual bool open(const QString &device) = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    // Sends the bytes as they are. False when the port is closed or the
    // bytes could not be written.
    virtual bool write(const QByteArray &bytes) = 0;
    // The count of bytes received and not yet read, after taking in what the
    // port holds now (it never blocks).
    virtual qint64 buffered() = 0;
    // Blocks until at least n bytes are buffered or timeoutMs have passed;
    // true when the n bytes are there. Bytes that arrive stay buffered.
    virtual bool waitForBytes(qint64 n, int timeoutMs) = 0;
    // Everything buffered, which empties the buffer.
    virtual QByteArray readAll() = 0;
    // The last failure in words, for the debug log.
    virtual QString errorText() const = 0;

    // Where warnings go (modem lines that cannot be set and the like): the
    // debug log of the program.
    void setWarningSink(std::function<void(const QString &)> sink) { m_warn = std::move(sink); }

protected:
    void warn(const QString &text) const
    {
        if (m_warn)
            m_warn(text);
    }

private:
    std::function<void(const QString &)> m_warn;
};
