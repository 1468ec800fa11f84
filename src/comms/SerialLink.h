#pragma once

#include "comms/PortTable.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

class AppContext;
class SerialTransport;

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
    // without a new byte. Nothing is read.
    bool WaitForSerialInput(int32_t count);
    bool WaitForSerialInputLong(int32_t count);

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
    bool waitFor(int32_t count, double limitSeconds);
    void log(const QString &text) const;

    AppContext &m_ctx;
    SerialTransport &m_port;
    PortListing m_listing;
};
