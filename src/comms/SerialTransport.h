#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// The serial port as the device exchanges use it: bytes out, bytes in, at
// 115200 baud unless another line rate is set, 8 data bits, no parity, 1 stop
// bit and no handshaking. The program uses QSerialPort (QtSerialTransport);
// tests use a scripted fake. Nothing here converts text: what is written is
// sent byte for byte.
class SerialTransport {
public:
    static constexpr qint32 kDefaultLineRate = 115200;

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

    // The line rate in baud: the next open takes it, an open port at once.
    // Bytes still on their way when the rate changes go out at the new rate,
    // so a caller that changes rates drains first. False when the port
    // refuses the rate (the rate is kept for the next open all the same).
    bool setLineRate(qint32 baud)
    {
        m_lineRate = baud;
        return applyLineRate();
    }
    qint32 lineRate() const { return m_lineRate; }
    // Returns when everything written has left the port and its wire time has
    // passed, or after timeoutMs; false when the port is closed or the bytes
    // did not leave in time. A close or a change of rate right after a write
    // would otherwise cut the bytes off or send them at the wrong rate. (The
    // default suits a port whose writes leave at once.)
    virtual bool drain(int timeoutMs)
    {
        (void)timeoutMs;
        return isOpen();
    }

    // Where warnings go (modem lines that cannot be set and the like): the
    // debug log of the program.
    void setWarningSink(std::function<void(const QString &)> sink) { m_warn = std::move(sink); }

protected:
    // Puts lineRate() into force on an open port; a closed port takes it at
    // its next open.
    virtual bool applyLineRate() { return true; }

    void warn(const QString &text) const
    {
        if (m_warn)
            m_warn(text);
    }

private:
    std::function<void(const QString &)> m_warn;
    qint32 m_lineRate = kDefaultLineRate;
};
