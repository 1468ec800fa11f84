#pragma once

#include "comms/PortTable.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

class AppContext;
class SerialTransport;

// Bytes a second at 115200 baud with 8 data bits, no parity, 1 stop bit:
// ten bit times a byte.
constexpr double kLineBytesPerSecond = 11520;

// How a connection ended. Only Connected lets an action go on; the
// connection routine has told the user why in the other cases.
enum class LinkStatus {
    Failed,        // no port, or no proper reply: the port is closed
    WrongFirmware, // the device answered with another generation: the port stays open
    Connected,     // the port is open and the device identified
};

// The one serial port of the program and the conventions every device
// exchange shares: the connection handshake of the TK40 logger and the KM60
// meter, the waits for replies, single-letter commands and one-byte values.
// The program owns one link for its whole life (a port left open by an
// action is closed by the next connection); each test makes its own.
class SerialLink {
public:
    using PortListing = std::function<PortTable()>;

    SerialLink(AppContext &ctx, SerialTransport &port, PortListing listing = &PortTable::fromSystem);

    AppContext &ctx() const { return m_ctx; }
    SerialTransport &port() const { return m_port; }

    // Opens the port named by the configuration (CommPortName, or CommPort
    // through the port table), wakes a KM60 and asks the device for its
    // version. On success the device's serial number is in
    // store.DeviceSerialNumber (0 is a serial number like any other).
    LinkStatus ConnectToLogger();
    // Ends a connection: "X" to a KM60, the port closed; always pauses 0.1 s.
    void DisconnectFromLogger();
    // True as soon as count bytes are buffered; false after 3 s (10 s) pass
    // without a new byte, or once the wait has lasted its ceiling: twice the
    // line time of the count, plus those 3 s (10 s). So a device trickling
    // bytes holds no wait for longer than the reply could take. Also false
    // at once when the wait is interrupted (setInterrupt). Nothing is read.
    bool WaitForSerialInput(int32_t count);
    bool WaitForSerialInputLong(int32_t count);
    // WaitForSerialInput that ends at the latest at the given time of the
    // monotonic clock: for a reply read in several waits (see replyCeiling).
    bool WaitForSerialInputUntil(int32_t count, double ceiling);
    // The time by which a reply of this many bytes, asked for at `since`
    // (monotonic clock), must have arrived: twice its line time plus the
    // silence a wait allows.
    static double replyCeiling(double since, int64_t bytes, double silence = 3.0);

    // While set and true, every wait ends at once, unanswered: the user has
    // pressed Abort. Looked at after each poll; empty: waits run their course.
    void setInterrupt(std::function<bool()> interrupted) { m_interrupted = std::move(interrupted); }
    bool interrupted() const { return m_interrupted && m_interrupted(); }

    bool isOpen() const;
    // The count of buffered bytes.
    qint64 buffered();
    // Everything buffered (the buffer is then empty).
    QByteArray read();
    // Reads and drops everything buffered.
    void drop();
    // A command letter or argument character, logged as "Serial: x".
    void command(char letter);
    // One binary value as one byte, not logged.
    void sendByte(uint8_t value);
    // Bytes as they are, not logged.
    void send(const QByteArray &bytes);

private:
    bool waitFor(int32_t count, double limitSeconds, double ceiling);
    void log(const QString &text) const;

    AppContext &m_ctx;
    SerialTransport &m_port;
    PortListing m_listing;
    std::function<bool()> m_interrupted;
};

// Lets the user's Abort end the link's waits for as long as it lives.
class WaitInterrupt {
public:
    WaitInterrupt(SerialLink &link, std::function<bool()> interrupted) : m_link(link)
    {
        m_link.setInterrupt(std::move(interrupted));
    }
    ~WaitInterrupt() { m_link.setInterrupt({}); }
    WaitInterrupt(const WaitInterrupt &) = delete;
    WaitInterrupt &operator=(const WaitInterrupt &) = delete;

private:
    SerialLink &m_link;
};
