#pragma once

#include <QByteArray>
#include <cstdint>

class Clock;
class EventPump;
class SerialTransport;

// The GPS receiver's binary protocol at its lowest layer: a UBX frame is
//
//   B5 62 | class | id | length N (16-bit little-endian) | N payload bytes | CK_A CK_B
//
// and the checksum is the 8-bit Fletcher sum over class, id, length and
// payload. The receiver keeps sending its periodic NMEA and UBX output while
// it is configured, so every wait looks for its frame anywhere in the bytes
// that come in.

// An outgoing frame of 8 + N bytes: sync and checksum bytes 0, then class, id,
// length and payload in place.
QByteArray makeUbxFrame(uint8_t messageClass, uint8_t messageId, const QByteArray &payload = {});

// Stores the Fletcher checksum of bytes 2 to size - 3 in the last two bytes,
// starting from the values already there (0 in every frame makeUbxFrame gives).
// A frame shorter than 4 bytes is left alone.
void AddUbxChecksum(QByteArray &frame);

// True when the whole frame at `at` in bytes (8 + its length) has arrived;
// the checksum is not looked at.
bool ubxFrameComplete(const QByteArray &bytes, qsizetype at);
// True when the whole frame at `at` has arrived and its checksum holds.
bool ubxChecksumHolds(const QByteArray &bytes, qsizetype at);

// The conversation's waits over the one serial port. Times are on the clock
// given (the fake clock in tests); while a wait runs the event pump lets the
// windows repaint, never take input.
class UbxTransport {
public:
    // How long an acknowledgement or an answer to a poll may take.
    static constexpr double kReplySeconds = 5.0;

    UbxTransport(SerialTransport &port, Clock &clock, EventPump &events);

    SerialTransport &port() const { return m_port; }

    // Writes the sync bytes into the frame and sends it one byte per write.
    void SendUbxMessage(QByteArray &frame);
    // Reads and drops everything buffered.
    void FlushInput();
    // True when an ACK-ACK for class/id came within 5 s. The wait ends as soon
    // as the first checksum byte behind the acknowledgement's eight-byte
    // pattern has arrived; an acknowledgement cut off after its pattern still
    // counts, at the end of the 5 s. The checksum is not looked at, and an
    // ACK-NAK is not an acknowledgement.
    bool WaitForAck(uint8_t messageClass, uint8_t messageId);
    // The payload of the first whole frame of class/id with a sound checksum
    // that comes within 5 s; empty when none did. A frame whose checksum fails
    // is passed over, and so is one whose length promises more bytes than
    // come.
    QByteArray ReadUbxResponse(uint8_t messageClass, uint8_t messageId);

private:
    // Takes in what is buffered, or waits a little for more; false once the
    // 5 s since `start` are over.
    bool collect(QByteArray &collected, double start);

    SerialTransport &m_port;
    Clock &m_clock;
    EventPump &m_events;
};
